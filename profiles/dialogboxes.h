// The question and message boxes of the profile dialog, replaceable so that tests can answer
// them and see what would have been shown.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace profiles {

enum class BoxKind { Question, Error };

// title and text are Windows-1252 bytes. For a question the result is true for Yes; a message
// box's result is ignored.
using DialogBoxPresenter = std::function<bool(QWidget* parent, BoxKind kind,
                                              const std::string& title, const std::string& text)>;
void SetDialogBoxPresenter(DialogBoxPresenter presenter);  // empty restores the real boxes

// A question box with the buttons Yes and No; true for Yes.
bool AskYesNo(QWidget* parent, const std::string& title, const std::string& text);
// A message box with the error icon and an OK button.
void ShowMessage(QWidget* parent, const std::string& title, const std::string& text);

}  // namespace profiles
