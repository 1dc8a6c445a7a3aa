// Reading one setting: the seam between what the robot decides and where its settings are kept.
// The program reads the profile file at every use, so a value saved in the options dialog counts
// from the next read; unit tests give the values from memory (tests/support/settingsmap.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

    // Between Hold and its Release, a reader that looks at a file looks once and answers every
    // read from that look: one step of the robot (a received line, an answer going out) reads
    // its settings as they were at its start. Holds nest; the default reader ignores them.
    virtual void Hold() const {}
    virtual void Release() const {}
};

// Holds a reader's settings while it lives.
class HeldSettings {
  public:
    explicit HeldSettings(const SettingsReader& reader) : reader_(reader) { reader_.Hold(); }
    ~HeldSettings() { reader_.Release(); }
    HeldSettings(const HeldSettings&) = delete;
    HeldSettings& operator=(const HeldSettings&) = delete;

  private:
    const SettingsReader& reader_;
};

// The profile that is loaded at the moment of each read: the file that the base folder and the
// profile name name then (the program's BaseDir and CurrentProfile, which loading another profile
// changes). Both strings must outlive the reader.
class LoadedProfile : public SettingsReader {
  public:
    LoadedProfile(const std::string& baseDir, const std::string& profileName)
        : baseDir_(baseDir), profileName_(profileName) {}

    std::string Read(Setting setting) const override;
    void Hold() const override { ++holds_; }
    void Release() const override;

  private:
    const std::string& baseDir_;
    const std::string& profileName_;
    // While held: the file's lines from its first read, and the file they came from (loading
    // another profile meanwhile means another file).
    mutable int holds_ = 0;
    mutable std::optional<std::vector<std::string>> heldLines_;
    mutable std::string heldPath_;
};

}  // namespace profiles
