// The profile dialog: lists the profiles and creates (empty), loads or deletes one; loading or
// creating sets the loaded profile's name. What it does to the files is the profile store's
// (profilestore.h); the dialog adds the questions, the list and the status.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace profiles {

// What the dialog changes in the main window, which this library does not know.
struct ProfileFormHooks {
    std::function<void(const std::string& text)> SetStatusText;  // Windows-1252 bytes
    std::function<void(bool enabled)> EnableOnlineAndOptions;
    // A profile was loaded or created (and so loaded); the program remembers it.
    std::function<void(const std::string& name)> ProfileLoaded;
};

class TProfileForm : public QDialog {
    Q_OBJECT
  public:
    // currentProfile and baseDir belong to the program's shared state and outlive the dialog.
    TProfileForm(std::string& currentProfile, const std::string& baseDir, ProfileFormHooks hooks,
                 QWidget* parent = nullptr);

    QListWidget* ProfileListBox() const { return profileListBox_; }
    QLineEdit* ProfileEdit() const { return profileEdit_; }
    QPushButton* CreateButton() const { return createButton_; }
    QPushButton* LoadButton() const { return loadButton_; }
    QPushButton* DeleteButton() const { return deleteButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }

    void ListProfiles();

    // What Load does with a name, without the dialog: raises "Invalid filename" for a name that
    // is no plain file name, else makes it the loaded profile and shows it in the status bar.
    void LoadProfile(const std::string& name);

    void done(int result) override;  // every way of closing passes here

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void ProfileListBoxClick();
    void ProfileListBoxDblClick();
    void ProfileEditChange();
    void CreateButtonClick();
    void LoadButtonClick();
    void DeleteButtonClick();
    void FormClose();

    std::string EditedName() const;  // the edit's text as Windows-1252 bytes
    void SetStatus(const std::string& text);
    void Loaded();

    std::string& currentProfile_;
    const std::string& baseDir_;
    ProfileFormHooks hooks_;

    QListWidget* profileListBox_;
    QLineEdit* profileEdit_;
    QPushButton* createButton_;
    QPushButton* loadButton_;
    QPushButton* deleteButton_;
    QPushButton* cancelButton_;
};

}  // namespace profiles
