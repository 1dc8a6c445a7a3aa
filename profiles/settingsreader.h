// Reading one setting: the seam between what the robot decides and where its settings are kept.
// The program reads the profile file at every use, so a value saved in the options dialog counts
// from the next read; unit tests give the values from memory (tests/support/settingsmap.h).
#pragma once

#include <cstdint>
#include <string>

namespace profiles {

// The keys with their sections and defaults are listed in profiles/profilefile.h.
enum class Setting;

class SettingsReader {
  public:
    virtual ~SettingsReader() = default;

    // The value of one key at this moment: the value kept, or the key's default when none is.
    virtual std::string Read(Setting setting) const = 0;
    // A switch is on only when its value is exactly "TRUE".
    bool ReadSwitch(Setting setting) const;
    // Raises "SECTION/KEY: '%s' is not a valid integer value (accepted: ...)" when the value is
    // not a whole number.
    std::int32_t ReadWholeNumber(Setting setting) const;
};

// The profile that is loaded at the moment of each read: the file that the base folder and the
// profile name name then (the program's BaseDir and CurrentProfile, which loading another profile
// changes). Both strings must outlive the reader.
class LoadedProfile : public SettingsReader {
  public:
    LoadedProfile(const std::string& baseDir, const std::string& profileName)
        : baseDir_(baseDir), profileName_(profileName) {}

    std::string Read(Setting setting) const override;

  private:
    const std::string& baseDir_;
    const std::string& profileName_;
};

}  // namespace profiles
