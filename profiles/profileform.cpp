// The profile dialog. Profile names are Windows-1252 bytes like every other text of the program;
// they are turned into Unicode only to be shown.
#include "profiles/profileform.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <utility>

#include "platform/callwhenbound.h"
#include "platform/cp1252.h"
#include "platform/messageboxes.h"
#include "profiles/profilelock.h"
#include "profiles/profilestore.h"

namespace profiles {
namespace {

// Lets the operator pick, create or delete a profile, with the name field as the source for what
// the buttons act on. A click in the list copies the item's stored name into that field, the
// field's change signal switches the buttons, and the handlers read the name back as bytes for the
// profile store. Creating and loading write it through a reference into the caller's string, close
// the dialog and then call the ProfileLoaded hook. The string must be set before accept(), because
// closing runs done() and FormClose, which reads it.
constexpr const char* kPlaceholder = "No profiles found...";
// The profile's own name, apart from what the item shows beside it.
constexpr int kNameRole = Qt::UserRole + 1;

// The refusal when a robot is online with the profile: deleting or emptying its file would pull
// the settings from under it.
std::string InUseRefusal(const std::string& baseDir, const std::string& name) {
    // ProfileInUse is built here only for its wording and is not thrown; an empty result means
    // that nobody holds the profile. The text is copied into the returned string before the
    // temporary exception is destroyed.
    const auto holder = ProfileHolder(baseDir, name);
    return holder ? ProfileInUse(name, holder->pid).what() : std::string();
}

// Keeps the list in alphabetical order without regard to case.
class ProfileListItem : public QListWidgetItem {
  public:
    using QListWidgetItem::QListWidgetItem;
    // The list widget sorts with this operator, so the store's byte order does not survive: "Zeta"
    // comes before "alpha" in bytes but after it here.
    bool operator<(const QListWidgetItem& other) const override {
        return QString::compare(text(), other.text(), Qt::CaseInsensitive) < 0;
    }
};

}  // namespace

TProfileForm::TProfileForm(std::string& currentProfile, const std::string& baseDir,
                           ProfileFormHooks hooks, QWidget* parent)
    : QDialog(parent),
      currentProfile_(currentProfile),
      baseDir_(baseDir),
      hooks_(std::move(hooks)),
      profileListBox_(new QListWidget(this)),
      profileEdit_(new QLineEdit(this)),
      createButton_(new QPushButton(QStringLiteral("Create"), this)),
      loadButton_(new QPushButton(QStringLiteral("Load"), this)),
      deleteButton_(new QPushButton(QStringLiteral("Delete"), this)),
      cancelButton_(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("ProfileForm"));
    setWindowTitle(QStringLiteral("Profile"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(321, 137);

    profileListBox_->setObjectName(QStringLiteral("ProfileListBox"));
    profileListBox_->setGeometry(8, 8, 225, 97);
    profileListBox_->setSortingEnabled(true);
    profileEdit_->setObjectName(QStringLiteral("ProfileEdit"));
    profileEdit_->setGeometry(8, 109, 225, 21);

    createButton_->setObjectName(QStringLiteral("CreateButton"));
    loadButton_->setObjectName(QStringLiteral("LoadButton"));
    deleteButton_->setObjectName(QStringLiteral("DeleteButton"));
    cancelButton_->setObjectName(QStringLiteral("CancelButton"));
    createButton_->setGeometry(241, 8, 72, 23);
    loadButton_->setGeometry(241, 37, 72, 23);
    deleteButton_->setGeometry(241, 66, 72, 23);
    cancelButton_->setGeometry(241, 107, 72, 23);
    // The name field starts empty and textChanged has not fired yet, so the buttons must be
    // disabled by hand. With autoDefault off on all four buttons, Enter in the name field presses
    // none of them.
    for (QPushButton* button : {createButton_, loadButton_, deleteButton_}) {
        button->setEnabled(false);
        button->setAutoDefault(false);
    }
    cancelButton_->setAutoDefault(false);

    connect(profileListBox_, &QListWidget::itemClicked, this, [this] { ProfileListBoxClick(); });
    connect(profileListBox_, &QListWidget::itemDoubleClicked, this,
            [this] { ProfileListBoxDblClick(); });
    connect(profileEdit_, &QLineEdit::textChanged, this, [this] { ProfileEditChange(); });
    // These handlers can throw, for instance from CheckProfileName, and Qt does not support
    // exceptions leaving a slot, hence RunGuarded around them.
    connect(createButton_, &QPushButton::clicked, this,
            [this] { platform::RunGuarded(this, [this] { CreateButtonClick(); }); });
    connect(loadButton_, &QPushButton::clicked, this,
            [this] { platform::RunGuarded(this, [this] { LoadButtonClick(); }); });
    connect(deleteButton_, &QPushButton::clicked, this,
            [this] { platform::RunGuarded(this, [this] { DeleteButtonClick(); }); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { reject(); });
}

std::string TProfileForm::EditedName() const {
    return platform::ToCp1252(profileEdit_->text());
}

void TProfileForm::SetStatus(const std::string& text) {
    platform::CallWhenBound(hooks_.SetStatusText, text);
}

void TProfileForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    platform::RunGuarded(this, [this] { ListProfiles(); });
}

void TProfileForm::ListProfiles() {
    profileListBox_->clear();
    // Emptying a filled field fires textChanged, which also disables Create, Load and Delete until
    // a name is entered again.
    profileEdit_->clear();
    // The namespace must be spelled out: inside the class the bare name finds this member function
    // instead of the store's.
    for (const std::string& profile : profiles::ListProfiles(baseDir_)) {
        // Undoes the disabling below when an earlier listing found nothing.
        profileListBox_->setEnabled(true);
        QString shown = platform::FromCp1252(profile);
        // ProfileHolder checks the name and may throw: a file called "..ini" is listed as ".",
        // which CheckProfileName refuses. Catching inside the loop keeps one such entry from
        // ending the listing.
        try {
            if (const auto holder = ProfileHolder(baseDir_, profile)) {
                shown += holder->pid > 0
                             ? QStringLiteral(" (in use by process %1)").arg(holder->pid)
                             : QStringLiteral(" (in use)");
            }
        } catch (const std::exception&) {
            // A name the store refuses is listed as it is; the buttons refuse it.
        }
        auto* item = new ProfileListItem(shown);
        // The item's text may carry the "in use" suffix, so the bare name is kept apart for the
        // click handler; otherwise the suffix would end up in the name field.
        item->setData(kNameRole, platform::FromCp1252(profile));
        profileListBox_->addItem(item);
    }
    if (profileListBox_->count() == 0) {
        profileListBox_->addItem(new ProfileListItem(QString::fromLatin1(kPlaceholder)));
        profileListBox_->setEnabled(false);
    }
}

void TProfileForm::ProfileListBoxClick() {
    if (const QListWidgetItem* item = profileListBox_->currentItem()) {
        const QVariant name = item->data(kNameRole);
        // Only items made from a profile carry kNameRole; the placeholder has none and yields an
        // invalid QVariant.
        profileEdit_->setText(name.isValid() ? name.toString() : item->text());
    }
}

// Works on the name field, not on the item: the first click of the pair has already emitted
// itemClicked and put the name there.
void TProfileForm::ProfileListBoxDblClick() {
    platform::RunGuarded(this, [this] { LoadButtonClick(); });
}

// CheckProfileName lets an empty name pass, so this is where the buttons are kept from acting on
// one.
void TProfileForm::ProfileEditChange() {
    const bool named = !profileEdit_->text().isEmpty();
    createButton_->setEnabled(named);
    loadButton_->setEnabled(named);
    deleteButton_->setEnabled(named);
}

void TProfileForm::CreateButtonClick() {
    const std::string name = EditedName();
    CheckProfileName(name);
    MakeProfileFolder(baseDir_);
    const QString typed = profileEdit_->text().toLower();
    for (int i = 0; i < profileListBox_->count(); ++i) {
        if (profileListBox_->item(i)->text().toLower() != typed) {
            continue;
        }
        if (const std::string inUse = InUseRefusal(baseDir_, name); !inUse.empty()) {
            platform::ShowMessage(this, "Error", inUse);
            return;
        }
        if (!platform::AskYesNo(this, "Profile exists",
                                "The Profile already exists. Do you want to overwrite it?")) {
            return;
        }
    }
    // Throws when the file cannot be made, and does so before currentProfile_ changes, so after a
    // failure the previously loaded profile is still the current one.
    CreateProfile(baseDir_, name);
    currentProfile_ = name;
    SetStatus("Profile: " + currentProfile_);
    accept();
    Loaded();
}

void TProfileForm::LoadButtonClick() {
    LoadProfile(EditedName());
    accept();
    Loaded();
}

// Checks only the form of the name; it neither opens the profile's file nor looks whether there is
// one.
void TProfileForm::LoadProfile(const std::string& name) {
    CheckProfileName(name);
    currentProfile_ = name;
    SetStatus("Profile: " + currentProfile_);
}

void TProfileForm::Loaded() {
    // After the dialog closed: a profile that cannot be remembered is loaded all the same.
    platform::CallWhenBound(hooks_.ProfileLoaded, currentProfile_);
}

void TProfileForm::DeleteButtonClick() {
    const std::string name = EditedName();
    // ProfileExists also checks the name, so a refused one throws here before any question is
    // asked.
    if (!ProfileExists(baseDir_, name)) {
        platform::ShowMessage(this, "Error", "The Profile does not exist.");
        return;
    }
    if (const std::string inUse = InUseRefusal(baseDir_, name); !inUse.empty()) {
        platform::ShowMessage(this, "Error", inUse);
        return;
    }
    // A deleted profile cannot be brought back, and the button sits next to Load.
    if (!platform::AskYesNo(this, "Delete profile", "Delete profile " + name + "?")) {
        return;
    }
    DeleteProfile(baseDir_,
                  name);  // a failed deletion is not reported; the list shows what is left
    ListProfiles();
    currentProfile_.clear();
    SetStatus("Profile: [none]");
}

// Runs on Cancel too: a profile loaded earlier is then still named in currentProfile_, and the
// hook gets true.
void TProfileForm::FormClose() {
    platform::CallWhenBound(hooks_.EnableOnlineAndOptions, !currentProfile_.empty());
}

// FormClose comes first so that the main window is updated before QDialog::done hides the dialog
// and emits its signals.
void TProfileForm::done(int result) {
    FormClose();
    QDialog::done(result);
}

}  // namespace profiles
