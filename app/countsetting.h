// One setting that is a count (a whole number of 0 or more), read with its default standing in
// for a stored value that is not one. A value edited by hand must not stop the robot: the
// default counts instead, and the operator hears of it once per bad value, not once per read.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "profiles/settingsreader.h"

namespace app {

class CountSetting {
  public:
    // One line for the operator, Windows-1252 bytes.
    using Note = std::function<void(const std::string&)>;

    explicit CountSetting(profiles::Setting setting) : setting_(setting) {}

    std::int32_t Read(const profiles::SettingsReader& settings, const Note& note);

  private:
    profiles::Setting setting_;
    // The bad value last reported; cleared once the setting is good again.
    std::optional<std::string> reported_;
};

}  // namespace app
