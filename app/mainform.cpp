// The main window: its controls, the enabling of the connection buttons, going online and
// offline, raw lines typed by the operator, the join at the end of the greeting and the close.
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
#include <filesystem>

#include "app/aboutform.h"
#include "app/waitwithmessages.h"
#include "engine/knowledgebase.h"
#include "platform/cp1252.h"
#include "platform/errorbox.h"
#include "profiles/optionsform.h"
#include "profiles/profilefile.h"
#include "profiles/profileform.h"

namespace app {
namespace {

constexpr int kClientWidth = 684;
constexpr int kClientHeight = 254;
constexpr int kStatusBarHeight = 19;

}  // namespace

TMainForm::TMainForm(AppState& state, QWidget* parent) : QMainWindow(parent), state_(state) {
    BuildWindow();

    IRCClient.Events.OnRaw = [this](irc::TIdIRC&, irc::TIdIRCUser* AUser,
                                    const std::string& ACommand, const std::string& AContent,
                                    bool& /*Suppress*/) {
        IRCClientRaw(AUser, ACommand, AContent);
    };
    IRCClient.Events.OnSystem = [this](irc::TIdIRC&, irc::TIdIRCUser*, std::int32_t ACmdCode,
                                       const std::string&,
                                       const std::string&) { IRCClientSystem(ACmdCode); };
    // Without this line the operator would not see that the robot stopped reading.
    IRCClient.Events.OnReaderEnded = [this](irc::TIdIRC&, const std::string& AReason) {
        AppendMemoLine("*** " + AReason);
    };
    // Errors of the client's own handling of a line (a failed automatic answer, say) end that
    // line only; the operator sees them as one line, like the robot's own errors.
    IRCClient.Events.OnLineError = [this](irc::TIdIRC&, const std::string& AError) {
        AppendMemoLine("*** " + AError);
    };
    IRCClient.Events.OnOperatorNote = [this](irc::TIdIRC&, const std::string& ANote) {
        AppendMemoLine("*** " + ANote);
    };

    platform::RunGuarded(this, [this] { FormCreate(); });
}

TMainForm::~TMainForm() {
    // The client outlives the widgets' owner for a moment; nothing may reach them any more.
    IRCClient.Events = irc::TIdIRCEvents{};
}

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
    state_.BaseDir = std::filesystem::current_path().string() + "/";
    state_.CurrentProfile.clear();
    SetStatusText("Profile: [none]");
    // The knowledge files are read from the working directory, which BaseDir names right now.
    engine::LoadKnowledgeBase(state_.Knowledge);
}

void TMainForm::AttachDialogs(TAboutForm* about, profiles::TProfileForm* profile,
                              profiles::TOptionsForm* options) {
    aboutForm_ = about;
    profileForm_ = profile;
    optionsForm_ = options;
}

void TMainForm::SetStatusText(const std::string& text) {
    statusPanel_->setText(platform::FromCp1252(text));
}

void TMainForm::EnableOnlineAndOptions(bool enabled) {
    onlineButton_->setEnabled(enabled);
    options1_->setEnabled(enabled);
}

void TMainForm::AppendMemoLine(const std::string& line) {
    statusMemo_->appendPlainText(platform::FromCp1252(line));
}

void TMainForm::WaitWithMessages(std::int32_t milliseconds) {
    app::WaitWithMessages(milliseconds, ticks_);
}

void TMainForm::OnlineButtonClick() {
    using profiles::Setting;
    statusMemo_->clear();
    offlineButton_->setEnabled(true);
    onlineButton_->setEnabled(false);
    // Each setting is read at the moment it is needed: an invalid port ends the handler after
    // the nick, the alternative nick and the host have been taken over.
    const profiles::Profile profile(state_.BaseDir, state_.CurrentProfile);
    IRCClient.SetNick(profile.Read(Setting::NickName));
    IRCClient.SetAltNick(profile.Read(Setting::NickName) + "_");
    IRCClient.Host = profile.Read(Setting::Server);
    IRCClient.Port = profile.ReadWholeNumber(Setting::Port);
    IRCClient.SetRealName(profile.Read(Setting::RealName));
    IRCClient.SetUsername(profile.Read(Setting::Ident));
    IRCClient.ConnectToServer();
}

void TMainForm::OfflineButtonClick() {
    // The server closes the connection in answer to the quit; the reader then sees it end.
    IRCClient.SendQuit("Client Quit");
    onlineButton_->setEnabled(true);
    offlineButton_->setEnabled(false);
}

void TMainForm::SendEditKeyPress() {
    if (sendEdit_->text().isEmpty()) {
        return;
    }
    if (IRCClient.IsConnected()) {
        IRCClient.SendRaw(platform::ToCp1252(sendEdit_->text()));
    }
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

void TMainForm::IRCClientRaw(irc::TIdIRCUser* AUser, const std::string& ACommand,
                             const std::string& AContent) {
    HandleReceivedLine(state_, *this, AUser, ACommand, AContent);
}

void TMainForm::IRCClientSystem(std::int32_t ACmdCode) {
    const profiles::Profile profile(state_.BaseDir, state_.CurrentProfile);
    if (ACmdCode == 376) {  // end of the message of the day: the greeting is over
        IRCClient.JoinChannel(profile.Read(profiles::Setting::CommandChannel), "");
    }
}

void TMainForm::FormCloseQuery() {
    // Received lines go on being handled during the waits, so the loop ends once the reader
    // has seen the server close the connection. A server that never does is given up on.
    const std::uint32_t start = ticks_();
    while (IRCClient.IsConnected()) {
        if (ticks_() - start >= kQuitPatienceMs) {
            IRCClient.CloseConnection(true);
            break;
        }
        IRCClient.SendQuit("Client Quit");
        WaitWithMessages(100);
    }
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (closing_) {
        // A second close request while the first one waits for the server: the first decides.
        event->ignore();
        return;
    }
    closing_ = true;
    platform::RunGuarded(this, [this] { FormCloseQuery(); });
    state_.Knowledge.Clear();
    closing_ = false;
    event->accept();  // the close request never refuses
}

}  // namespace app
