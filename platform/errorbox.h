// The error box shown for an error in a handler that the operator triggered: the error's text
// with a full stop appended unless it ends in one, the program's title, the error icon.
#pragma once

#include <exception>
#include <functional>
#include <string>

class QWidget;

namespace platform {

inline constexpr const char* kProgramTitle = "Parlo-M4T II";

// The text the box shows for a message: a full stop appended unless it already ends in one.
std::string ErrorBoxText(const std::string& message);

// Shows the box (modal). Tests replace the presenter to see what would be shown.
void ShowErrorBox(QWidget* parent, const std::string& message);
using ErrorBoxPresenter = std::function<void(QWidget* parent, const std::string& text)>;
void SetErrorBoxPresenter(ErrorBoxPresenter presenter);  // empty restores the real box

// Runs an operator-triggered handler; a platform::Error or std::exception leaving it is shown in
// the error box and the program goes on.
void RunGuarded(QWidget* parent, const std::function<void()>& handler);

}  // namespace platform
