// Question and message boxes behind a replaceable presenter.
#include "profiles/dialogboxes.h"

#include <QMessageBox>
#include <utility>

#include "platform/cp1252.h"

namespace profiles {
namespace {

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
    return QMessageBox::question(parent, platform::FromCp1252(title), platform::FromCp1252(text),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void ShowMessage(QWidget* parent, const std::string& title, const std::string& text) {
    if (Presenter()) {
        Presenter()(parent, BoxKind::Error, title, text);
        return;
    }
    QMessageBox::critical(parent, platform::FromCp1252(title), platform::FromCp1252(text));
}

}  // namespace profiles
