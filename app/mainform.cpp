// The main window: its controls, wired to the robot's core, and the enabling of the connection
// buttons.
#include "app/mainform.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>

#include "app/aboutform.h"
#include "platform/cp1252.h"
#include "platform/messageboxes.h"
#include "profiles/optionsform.h"
#include "profiles/profileform.h"

namespace app {
namespace {

constexpr int kClientWidth = 684;
constexpr int kClientHeight = 254;
constexpr int kStatusBarHeight = 19;

}  // namespace

TMainForm::TMainForm(AppState& state, QWidget* parent)
    : QMainWindow(parent), robot_(state, *this), IRCClient(robot_.IRCClient), state_(state) {
    BuildWindow();
    platform::RunGuarded(this, [this] { FormCreate(); });
}

TMainForm::~TMainForm() = default;

void TMainForm::BuildWindow() {
    setObjectName(QStringLiteral("MainForm"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    onlineButton_ = new QPushButton(QStringLiteral("Online"), panel);
    onlineButton_->setObjectName(QStringLiteral("OnlineButton"));
    onlineButton_->setGeometry(4, 4, 75, 21);
    onlineButton_->setEnabled(false);
    offlineButton_ = new QPushButton(QStringLiteral("Offline"), panel);
    offlineButton_->setObjectName(QStringLiteral("OfflineButton"));
    offlineButton_->setGeometry(83, 4, 75, 21);
    offlineButton_->setEnabled(false);

    statusMemo_ = new QPlainTextEdit(panel);
    statusMemo_->setObjectName(QStringLiteral("StatusMemo"));
    statusMemo_->setGeometry(4, 30, 665, 169);
    statusMemo_->setReadOnly(true);
    statusMemo_->setUndoRedoEnabled(false);
    statusMemo_->setTabChangesFocus(true);
    statusMemo_->setFocusPolicy(Qt::ClickFocus);  // the Tab key passes it by

    sendEdit_ = new QLineEdit(panel);
    sendEdit_->setObjectName(QStringLiteral("SendEdit"));
    sendEdit_->setGeometry(4, 205, 673, 21);
    setCentralWidget(panel);

    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("StatusBar"));
    statusBar_->setSizeGripEnabled(false);
    statusBar_->setFixedHeight(kStatusBarHeight);
    statusPanel_ = new QLabel(QStringLiteral("Profile: [none]"), statusBar_);
    statusPanel_->setObjectName(QStringLiteral("StatusPanel"));
    statusPanel_->setTextFormat(Qt::PlainText);  // a profile name is shown as typed
    statusBar_->addWidget(statusPanel_, 1);
    sendQueuePanel_ = new QLabel(statusBar_);
    sendQueuePanel_->setObjectName(QStringLiteral("SendQueuePanel"));
    sendQueuePanel_->setVisible(false);
    statusBar_->addPermanentWidget(sendQueuePanel_);
    setStatusBar(statusBar_);

    QMenuBar* menu = menuBar();
    menu->setObjectName(QStringLiteral("MainMenu1"));
    program1_ = menu->addMenu(QStringLiteral("Program"));
    program1_->setObjectName(QStringLiteral("Program1"));
    profil1_ = program1_->addAction(QStringLiteral("Profile"));
    profil1_->setObjectName(QStringLiteral("Profil1"));
    quit1_ = program1_->addAction(QStringLiteral("Quit"));
    quit1_->setObjectName(QStringLiteral("Quit1"));
    options1_ = menu->addAction(QStringLiteral("Options"));
    options1_->setObjectName(QStringLiteral("Options1"));
    options1_->setEnabled(false);
    about1_ = menu->addAction(QStringLiteral("About"));
    about1_->setObjectName(QStringLiteral("About1"));

    setFixedSize(kClientWidth, menu->sizeHint().height() + kClientHeight);

    const auto guarded = [this](void (TMainForm::*handler)()) {
        return [this, handler] {
            platform::RunGuarded(this, [this, handler] { (this->*handler)(); });
        };
    };
    connect(onlineButton_, &QPushButton::clicked, this, guarded(&TMainForm::OnlineButtonClick));
    connect(offlineButton_, &QPushButton::clicked, this, guarded(&TMainForm::OfflineButtonClick));
    connect(sendEdit_, &QLineEdit::returnPressed, this, guarded(&TMainForm::SendEditKeyPress));
    connect(profil1_, &QAction::triggered, this, guarded(&TMainForm::Profil1Click));
    connect(quit1_, &QAction::triggered, this, [this] { close(); });
    connect(options1_, &QAction::triggered, this, guarded(&TMainForm::Options1Click));
    connect(about1_, &QAction::triggered, this, guarded(&TMainForm::About1Click));
}

void TMainForm::FormCreate() {
    setWindowTitle(QString::fromLatin1(kCaption));
    SetStatusText("Profile: [none]");
    robot_.StartUp();
}

void TMainForm::AttachDialogs(TAboutForm* about, profiles::TProfileForm* profile,
                              profiles::TOptionsForm* options) {
    aboutForm_ = about;
    profileForm_ = profile;
    optionsForm_ = options;
}

void TMainForm::SetStatusText(const std::string& text) {
    profileStatus_ = text;
    if (reconnectStatus_.empty())
        statusPanel_->setText(platform::FromCp1252(text));
}

void TMainForm::ShowReconnectStatus(const std::string& text) {
    reconnectStatus_ = text;
    statusPanel_->setText(platform::FromCp1252(text.empty() ? profileStatus_ : text));
}

void TMainForm::EnableOnlineAndOptions(bool enabled) {
    // While the robot gets back onto its server by itself, Online would only get in its way.
    onlineButton_->setEnabled(enabled && !robot_.Reconnecting());
    options1_->setEnabled(enabled);
}

void TMainForm::AppendMemoLine(const std::string& line) {
    statusMemo_->appendPlainText(platform::FromCp1252(line));
}

void TMainForm::ClearMemo() {
    statusMemo_->clear();
}

void TMainForm::EnableConnectionButtons(bool online, bool offline) {
    onlineButton_->setEnabled(online);
    offlineButton_->setEnabled(offline);
}

void TMainForm::ShowLinesWaiting(std::size_t waiting) {
    sendQueuePanel_->setText(
        waiting > 0 ? QStringLiteral("%1 lines waiting to be sent").arg(waiting) : QString());
    sendQueuePanel_->setVisible(waiting > 0);
}

void TMainForm::OnlineButtonClick() {
    robot_.GoOnline();
}

void TMainForm::OfflineButtonClick() {
    robot_.GoOffline();
}

void TMainForm::SendEditKeyPress() {
    if (sendEdit_->text().isEmpty()) {
        return;
    }
    robot_.SendRawLine(platform::ToCp1252(sendEdit_->text()));
    sendEdit_->clear();
}

void TMainForm::Profil1Click() {
    if (profileForm_ != nullptr) {
        profileForm_->exec();
    }
}

void TMainForm::Options1Click() {
    if (optionsForm_ != nullptr) {
        optionsForm_->exec();
    }
}

void TMainForm::About1Click() {
    if (aboutForm_ != nullptr) {
        aboutForm_->VersionLabel()->setText(QString::fromLatin1(kVersionText));
        aboutForm_->exec();
    }
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (closing_) {
        // A second close request while the first one waits for the server: the first decides.
        event->ignore();
        return;
    }
    closing_ = true;
    platform::RunGuarded(this, [this] { robot_.CloseRequest(); });
    state_.Knowledge.Clear();
    closing_ = false;
    event->accept();  // the close request never refuses
}

}  // namespace app
