// Helpers for driving the real windows: a temporary working folder and recorders for the error
// box and the question/message boxes.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/errorbox.h"
#include "profiles/dialogboxes.h"
#include "tests/support/tempfolder.h"

namespace windowtesting {

// A fresh folder that is the working directory while the object lives (the program takes its
// base directory and knowledge files from there).
class WorkFolder : public testsupport::TempFolder {
  public:
    WorkFolder() : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(Path());
    }
    // Runs before the base removes the folder, so the folder is never the working directory
    // while it is removed.
    ~WorkFolder() { std::filesystem::current_path(previous_); }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    // The three knowledge files with one keyword group and its answers, so start-up is quiet.
    void WriteKnowledgeFiles() const {
        WriteFile("KeyWords.PM2", "3 = hello\r\n");
        WriteFile("Answers.PM2", "1 = what?\r\n2 = again?\r\n3 = hi there\r\n");
        WriteFile("Reactions.PM2", "3 = 3\r\n");
    }
    // A file inside the folder, by its name relative to it.
    void WriteFile(const std::string& name, const std::string& bytes) const {
        testsupport::WriteBytes(*this / name, bytes);
    }

  private:
    std::filesystem::path previous_;
};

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

}  // namespace windowtesting
