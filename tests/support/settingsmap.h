// Settings from memory for unit tests: a test that needs one setting names it here instead of
// writing a profile file. A key that is not set reads as its default, as in a profile file
// without it, and a value set between two reads counts from the second, as a value saved in the
// options dialog does.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <utility>

#include "profiles/profilefile.h"
#include "profiles/settingsreader.h"

namespace testsupport {

class SettingsMap : public profiles::SettingsReader {
  public:
    SettingsMap() = default;
    SettingsMap(std::initializer_list<std::pair<const profiles::Setting, std::string>> values)
        : values_(values) {}

    void Set(profiles::Setting setting, std::string value) { values_[setting] = std::move(value); }
    // Every key reads as its default again.
    void Clear() { values_.clear(); }

    std::string Read(profiles::Setting setting) const override {
        const auto found = values_.find(setting);
        return found != values_.end() ? found->second : profiles::KeyOf(setting).defaultValue;
    }

  private:
    std::map<profiles::Setting, std::string> values_;
};

}  // namespace testsupport
