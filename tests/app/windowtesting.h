// Helpers for driving the real windows: a temporary working folder and recorders for the error
// box and the question/message boxes.
#pragma once

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QRegularExpression>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/errorbox.h"
#include "platform/messageboxes.h"
#include "tests/support/tempfolder.h"

namespace windowtesting {

// The memo's text without the local time in front of each line ("[12:01:07] "), which no test
// can know beforehand.
inline QString MemoText(const QPlainTextEdit* memo) {
    static const QRegularExpression kTime(QStringLiteral("^\\[[^\\]]*\\] "),
                                          QRegularExpression::MultilineOption);
    return memo->toPlainText().remove(kTime);
}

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

// The error box is the box with the error icon and the program's title; the dialogs' own boxes
// carry titles of their own.
inline bool IsErrorBox(platform::BoxKind kind, const std::string& title) {
    return kind == platform::BoxKind::Error && title == platform::kProgramTitle;
}

// Takes over the message-box presenter while it lives: the boxes that handles() accepts go to
// take(), every other box to the presenter that was there before, so that recorders for
// different boxes can live side by side.
class BoxRecorder {
  protected:
    using Handles = std::function<bool(platform::BoxKind, const std::string& title)>;
    using Take =
        std::function<bool(platform::BoxKind, const std::string& title, const std::string& text)>;

    BoxRecorder(Handles handles, Take take) {
        previous_ = platform::SetMessageBoxPresenter(
            [this, handles = std::move(handles), take = std::move(take)](
                QWidget* parent, platform::BoxKind kind, const std::string& title,
                const std::string& text) {
                if (handles(kind, title)) {
                    return take(kind, title, text);
                }
                if (previous_) {
                    return previous_(parent, kind, title, text);
                }
                // A real box would wait for a click that no test gives.
                ADD_FAILURE() << "a box nobody records: " << title << ": " << text;
                return false;
            });
    }
    ~BoxRecorder() { platform::SetMessageBoxPresenter(std::move(previous_)); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

  private:
    platform::MessageBoxPresenter previous_;
};

// Records every error box instead of showing it.
class ErrorBoxes : private BoxRecorder {
  public:
    ErrorBoxes()
        : BoxRecorder(IsErrorBox,
                      [this](platform::BoxKind, const std::string&, const std::string& text) {
                          texts.push_back(text);
                          return false;
                      }) {}

    std::vector<std::string> texts;
};

struct ShownBox {
    platform::BoxKind kind;
    std::string title;
    std::string text;
};

// Records the dialogs' question and message boxes and answers the questions from a script (No
// when the script has run out).
class DialogBoxes : private BoxRecorder {
  public:
    DialogBoxes()
        : BoxRecorder(
              [](platform::BoxKind kind, const std::string& title) {
                  return !IsErrorBox(kind, title);
              },
              [this](platform::BoxKind kind, const std::string& title, const std::string& text) {
                  shown.push_back({kind, title, text});
                  if (answers.empty()) {
                      return false;
                  }
                  const bool answer = answers.front();
                  answers.pop_front();
                  return answer;
              }) {}

    std::deque<bool> answers;
    std::vector<ShownBox> shown;
};

}  // namespace windowtesting
