// Question and message boxes behind a replaceable presenter.
#include "profiles/dialogboxes.h"

#include <QMessageBox>
#include <utility>

#include "platform/cp1252.h"

namespace profiles {
namespace {

// Plain text: the boxes never show markup, whatever a name holds.
QMessageBox::StandardButton Show(QWidget* parent, QMessageBox::Icon icon, const std::string& title,
                                 const std::string& text, QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, platform::FromCp1252(title), platform::FromCp1252(text), buttons, parent);
    // Qt's default, AutoText, would render a text that looks like HTML, so the format is set
    // before exec shows the box.
    box.setTextFormat(Qt::PlainText);
    // exec runs a nested event loop and returns only once the box is closed.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

// Built empty on first use and shared by reference, so a presenter set later reaches both callers
// below; while it is empty they show real boxes.
DialogBoxPresenter& Presenter() {
    static DialogBoxPresenter presenter;
    return presenter;
}

}  // namespace

void SetDialogBoxPresenter(DialogBoxPresenter presenter) {
    Presenter() = std::move(presenter);
}

bool AskYesNo(QWidget* parent, const std::string& title, const std::string& text) {
    if (Presenter()) {
        return Presenter()(parent, BoxKind::Question, title, text);
    }
    // Only Yes gives true: closing the box with Escape counts as No.
    return Show(parent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void ShowMessage(QWidget* parent, const std::string& title, const std::string& text) {
    if (Presenter()) {
        // The presenter's answer is dropped, since a message has nothing to decide.
        Presenter()(parent, BoxKind::Error, title, text);
        return;
    }
    Show(parent, QMessageBox::Critical, title, text, QMessageBox::Ok);
}

}  // namespace profiles
