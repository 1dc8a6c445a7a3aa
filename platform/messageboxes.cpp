// The operator's message boxes behind one replaceable presenter.
#include "platform/messageboxes.h"

#include <QMessageBox>
#include <exception>
#include <utility>

#include "platform/cp1252.h"
#include "platform/errorbox.h"

namespace platform {
namespace {

MessageBoxPresenter& Presenter() {
    static MessageBoxPresenter presenter;
    return presenter;
}

// Plain text: a box may quote a profile name or a path, which must not be read as markup.
QMessageBox::StandardButton ShowRealBox(QWidget* parent, BoxKind kind, const std::string& title,
                                        const std::string& text) {
    const bool question = kind == BoxKind::Question;
    QMessageBox box(question ? QMessageBox::Question : QMessageBox::Critical, FromCp1252(title),
                    FromCp1252(text),
                    question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool Present(QWidget* parent, BoxKind kind, const std::string& title, const std::string& text) {
    if (Presenter()) {
        return Presenter()(parent, kind, title, text);
    }
    return ShowRealBox(parent, kind, title, text) == QMessageBox::Yes;
}

}  // namespace

MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter) {
    return std::exchange(Presenter(), std::move(presenter));
}

bool AskYesNo(QWidget* parent, const std::string& title, const std::string& text) {
    return Present(parent, BoxKind::Question, title, text);
}

void ShowMessage(QWidget* parent, const std::string& title, const std::string& text) {
    Present(parent, BoxKind::Error, title, text);
}

void ShowErrorBox(QWidget* parent, const std::string& message) {
    Present(parent, BoxKind::Error, kProgramTitle, ErrorBoxText(message));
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
