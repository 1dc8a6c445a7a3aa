// The options dialog: every setting of the loaded profile in one window. Its controls are bound
// to the profile's keys through one table, so showing and applying walk the same list.
#pragma once

#include <QDialog>
#include <array>
#include <initializer_list>
#include <string>
#include <variant>

#include "profiles/profilefile.h"
#include "profiles/radiogroup.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace profiles {

class TOptionsForm : public QDialog {
    Q_OBJECT
  public:
    // The control that shows one setting: an edit (the text), a check box (a switch), the radio
    // group (a whole number) or a list of fixed choices (the chosen text).
    using Control = std::variant<QLineEdit*, QCheckBox*, TRadioGroup*, QComboBox*>;

    // currentProfile and baseDir belong to the program's shared state and outlive the dialog.
    TOptionsForm(const std::string& currentProfile, const std::string& baseDir,
                 QWidget* parent = nullptr);

    const Control& ControlOf(Setting setting) const;
    QPushButton* ApplyButton() const { return applyButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }
    // As large as the groups need, but never taller than a screen with availableHeight pixels
    // of room; the dialog does this for its own screen when it is made.
    void FitToScreenHeight(int availableHeight);
    // The SASL password, masked. It is never filled from anywhere; what is typed replaces the
    // saved password on "Apply", an empty field keeps it.
    QLineEdit* SaslPasswordEdit() const { return saslPasswordEdit_; }
    // The key of the command channel, kept beside the password and handled the same way.
    QLineEdit* CommandChannelKeyEdit() const { return commandChannelKeyEdit_; }

    // Fills every control from the loaded profile, in the order of the key table. A Sex value
    // that is not a whole number raises, leaving the controls after it as they were.
    void FormShow();
    // Writes every control into the loaded profile, in the same order, then closes.
    void ApplyButtonClick();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // Each makes one group box with its controls, binding every control to its setting.
    QGroupBox* BuildIrcGroup();
    QGroupBox* BuildPersonGroup();
    QGroupBox* BuildMiscGroup();
    QGroupBox* BuildDebugGroup();
    QGroupBox* BuildCommandGroup();
    QGroupBox* BuildConnectionGroup();
    QGroupBox* BuildSendPaceGroup();
    QGroupBox* BuildProtectionGroup();
    void LayOut(std::initializer_list<QGroupBox*> left, std::initializer_list<QGroupBox*> right);
    // Enters control as the one that shows setting; returns it.
    template <class Widget>
    Widget* Bind(Setting setting, Widget* control);

    // Ticking "Use TLS" while the port is the plain-text 6667 offers the TLS port 6697.
    void TLSCheckBoxClick(bool checked);

    std::array<Control, kSettingKeys.size()> controls_{};
    QLineEdit* saslPasswordEdit_ = nullptr;
    QLineEdit* commandChannelKeyEdit_ = nullptr;
    QPushButton* cancelButton_;
    QPushButton* applyButton_;
    QScrollArea* groupsArea_ = nullptr;  // the groups scroll on a screen too low for them
    const std::string& currentProfile_;
    const std::string& baseDir_;
};

}  // namespace profiles
