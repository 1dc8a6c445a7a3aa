// The error box: the one place where an error that ends an operator-triggered handler reaches the
// operator.
#include "platform/errorbox.h"

#include <QMessageBox>
#include <utility>

#include "platform/cp1252.h"

namespace platform {
namespace {

ErrorBoxPresenter& Presenter() {
    static ErrorBoxPresenter presenter;
    return presenter;
}

}  // namespace

std::string ErrorBoxText(const std::string& message) {
    if (!message.empty() && message.back() == '.') {
        return message;
    }
    return message + ".";
}

void ShowErrorBox(QWidget* parent, const std::string& message) {
    const std::string text = ErrorBoxText(message);
    if (Presenter()) {
        Presenter()(parent, text);
        return;
    }
    // Plain text: a message may quote a profile name or a path, which must not be read as markup.
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kProgramTitle), FromCp1252(text),
                    QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void SetErrorBoxPresenter(ErrorBoxPresenter presenter) {
    Presenter() = std::move(presenter);
}

void RunGuarded(QWidget* parent, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        // platform::Error is a std::exception too; both end the handler the same way.
        ShowErrorBox(parent, error.what());
    }
}

}  // namespace platform
