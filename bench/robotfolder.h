// A robot's working folder for the app benchmarks: a profile with no typing delay and a knowledge
// base of 100 groups of 10 patterns each ("word<g>*other<p>" answered by "Answer number <g>"),
// in a temporary folder that goes with the object.
#pragma once

#include <unistd.h>

#include <QCoreApplication>
#include <filesystem>
#include <string>

#include "app/appstate.h"
#include "profiles/profilefile.h"
#include "profiles/settingsreader.h"

namespace benchsupport {

inline QCoreApplication& Application() {
    static int argc = 1;
    static char name[] = "bench_app";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return application;
}

struct RobotFolder {
    RobotFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "parlo-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        state.BaseDir = dir + "/";
        state.CurrentProfile = "bot";
        std::filesystem::create_directory(state.BaseDir + "PROFILES");
        Set(profiles::Setting::CharTime, "0");
        Set(profiles::Setting::SaveUnknownReply, "FALSE");
        for (int g = 3; g <= 100; ++g) {
            for (int p = 0; p < 10; ++p) {
                state.Knowledge.AddKeyword(
                    g, "word" + std::to_string(g) + "*other" + std::to_string(p));
            }
            state.Knowledge.SetReaction(g, std::to_string(g));
            state.Knowledge.AddAnswer(g, "Answer number " + std::to_string(g) + ", [NAME].");
        }
        state.Knowledge.AddAnswer(1, "What do you mean?");
        state.Knowledge.AddAnswer(2, "We talked about that already.");
    }
    ~RobotFolder() { std::filesystem::remove_all(dir); }
    RobotFolder(const RobotFolder&) = delete;
    RobotFolder& operator=(const RobotFolder&) = delete;

    void Set(profiles::Setting setting, const std::string& value) {
        profiles::Profile(state.BaseDir, state.CurrentProfile).Write(setting, value);
    }

    std::string dir;
    app::AppState state;
    // Read from the profile file at every use, as the robot reads them.
    profiles::LoadedProfile settings{state.BaseDir, state.CurrentProfile};
};

}  // namespace benchsupport
