// The operator's message boxes: the error box that ends an operator-triggered handler, and the
// question and message boxes of the dialogs. All of them pass through one replaceable presenter,
// so that tests can answer them and see what would have been shown.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace platform {

enum class BoxKind { Question, Error };

// title and text are Windows-1252 bytes. For a question the result is true for Yes; the result of
// any other box is ignored.
using MessageBoxPresenter = std::function<bool(QWidget* parent, BoxKind kind,
                                               const std::string& title, const std::string& text)>;
// Installs presenter (empty restores the real boxes) and returns the one it replaces, so that a
// test can hand on the boxes it does not handle and put the old presenter back.
MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter);

// A question box with the buttons Yes and No; true for Yes.
bool AskYesNo(QWidget* parent, const std::string& title, const std::string& text);
// A message box with the error icon and an OK button.
void ShowMessage(QWidget* parent, const std::string& title, const std::string& text);
// The error box: ErrorBoxText of message, titled with the program's title, with the error icon.
void ShowErrorBox(QWidget* parent, const std::string& message);

// Runs an operator-triggered handler; a platform::Error or std::exception leaving it is shown in
// the error box and the program goes on.
void RunGuarded(QWidget* parent, const std::function<void()>& handler);

}  // namespace platform
