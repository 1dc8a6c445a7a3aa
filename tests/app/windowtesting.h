// Helpers for driving the real windows: a temporary working folder, recorders for the error box
// and the question/message boxes, and pumping the event loop until something has happened.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/errorbox.h"
#include "profiles/dialogboxes.h"

namespace windowtesting {

// A fresh folder that is the working directory while the object lives (the program takes its
// base directory and knowledge files from there).
class WorkFolder {
  public:
    WorkFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "parlo-windows-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot create a temporary folder";
        }
        path_ = pattern + "/";
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~WorkFolder() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const std::string& Path() const { return path_; }  // ends in "/"
    std::string operator/(const std::string& name) const { return path_ + name; }

    // The three knowledge files with one keyword group and its answers, so start-up is quiet.
    void WriteKnowledgeFiles() const {
        WriteFile("KeyWords.PM2", "3 = hello\r\n");
        WriteFile("Answers.PM2", "1 = what?\r\n2 = again?\r\n3 = hi there\r\n");
        WriteFile("Reactions.PM2", "3 = 3\r\n");
    }
    void WriteFile(const std::string& name, const std::string& bytes) const {
        std::ofstream out(path_ + name, std::ios::binary);
        out << bytes;
    }

  private:
    std::string path_;
    std::filesystem::path previous_;
};

inline bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Records every error box instead of showing it.
class ErrorBoxes {
  public:
    ErrorBoxes() {
        platform::SetErrorBoxPresenter(
            [this](QWidget*, const std::string& text) { texts.push_back(text); });
    }
    ~ErrorBoxes() { platform::SetErrorBoxPresenter({}); }
    ErrorBoxes(const ErrorBoxes&) = delete;
    ErrorBoxes& operator=(const ErrorBoxes&) = delete;

    std::vector<std::string> texts;
};

struct ShownBox {
    profiles::BoxKind kind;
    std::string title;
    std::string text;
};

// Records the question and message boxes and answers the questions from a script (No when the
// script has run out).
class DialogBoxes {
  public:
    DialogBoxes() {
        profiles::SetDialogBoxPresenter([this](QWidget*, profiles::BoxKind kind,
                                               const std::string& title, const std::string& text) {
            shown.push_back({kind, title, text});
            if (answers.empty()) {
                return false;
            }
            const bool answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    ~DialogBoxes() { profiles::SetDialogBoxPresenter({}); }
    DialogBoxes(const DialogBoxes&) = delete;
    DialogBoxes& operator=(const DialogBoxes&) = delete;

    std::deque<bool> answers;
    std::vector<ShownBox> shown;
};

// Services the event loop until the condition holds or the time is up; the result is the
// condition's last value. Needed wherever the IRC reader hands lines to this thread.
inline bool PumpUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace windowtesting
