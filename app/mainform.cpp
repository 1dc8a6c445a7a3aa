// The main window: its controls, wired to the robot's core, and the enabling of the connection
// buttons.
#include "app/mainform.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/aboutform.h"
#include "app/conversationsview.h"
#include "app/memolines.h"
#include "app/windowplacement.h"
#include "platform/cp1252.h"
#include "platform/localtime.h"
#include "platform/messageboxes.h"
#include "profiles/optionsform.h"
#include "profiles/profileform.h"

namespace app {
namespace {

// The conversations list's share of the first width; the memo takes the rest.
constexpr int kFirstListWidth = 340;

}  // namespace

TMainForm::TMainForm(AppState& state, QWidget* parent)
    : QMainWindow(parent), robot_(state, *this), IRCClient(robot_.IRCClient), state_(state) {
    robot_.FollowConversations();
    BuildWindow();
    platform::RunGuarded(this, [this] { FormCreate(); });
    // Apart from the creation step: a knowledge base that fails to load leaves the base folder
    // set, and the window still opens as it was left.
    platform::RunGuarded(this, [this] { RestorePlacement(); });
}

TMainForm::~TMainForm() {
    // The controls read the core's lists, and the core goes before the window's children do:
    // they go first.
    statusTimer_->stop();
    memoTimer_->stop();
    delete takeCentralWidget();
}

void TMainForm::BuildWindow() {
    setObjectName(QStringLiteral("MainForm"));

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    onlineButton_ = new QPushButton(QStringLiteral("Online"), panel);
    onlineButton_->setObjectName(QStringLiteral("OnlineButton"));
    onlineButton_->setEnabled(false);
    offlineButton_ = new QPushButton(QStringLiteral("Offline"), panel);
    offlineButton_->setObjectName(QStringLiteral("OfflineButton"));
    offlineButton_->setEnabled(false);

    statusMemo_ = new QPlainTextEdit;
    statusMemo_->setObjectName(QStringLiteral("StatusMemo"));
    statusMemo_->setReadOnly(true);
    statusMemo_->setUndoRedoEnabled(false);
    statusMemo_->setTabChangesFocus(true);
    statusMemo_->setFocusPolicy(Qt::ClickFocus);  // the Tab key passes it by

    // The memo follows the newest line unless the operator scrolled up to read an older one. The
    // memo lays its lines out later than they are added, so the range is followed as it grows.
    QScrollBar* memoBar = statusMemo_->verticalScrollBar();
    connect(memoBar, &QScrollBar::rangeChanged, this, [this, memoBar](int, int maximum) {
        if (memoFollowing_)
            memoBar->setValue(maximum);
    });
    connect(memoBar, &QScrollBar::valueChanged, this,
            [this, memoBar](int value) { memoFollowing_ = value >= memoBar->maximum(); });

    conversations_ = new TConversationsPanel(robot_);
    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("MemoTabs"));
    tabs_->setDocumentMode(true);
    tabs_->addTab(statusMemo_, QStringLiteral("&Memo"));
    tabs_->addTab(conversations_->ExchangeView(), QStringLiteral("Con&versation"));
    splitter_ = new QSplitter(Qt::Horizontal, panel);
    splitter_->setObjectName(QStringLiteral("ConversationsSplitter"));
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(conversations_);
    splitter_->addWidget(tabs_);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({kFirstListWidth, kMainClientWidth - kFirstListWidth});

    sendEdit_ = new QLineEdit(panel);
    sendEdit_->setObjectName(QStringLiteral("SendEdit"));
    sendEdit_->setToolTip(
        QStringLiteral("A line for the server, as IRC writes it, sent when you press Enter. "
                       "Example: PRIVMSG #channel :hello"));
    sendEdit_->setPlaceholderText(QStringLiteral("PRIVMSG #channel :hello"));
    sendLabel_ = new QLabel(QStringLiteral("&Raw IRC line:"), panel);
    sendLabel_->setObjectName(QStringLiteral("SendLabel"));
    sendLabel_->setBuddy(sendEdit_);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(onlineButton_);
    buttons->addWidget(offlineButton_);
    buttons->addStretch(1);
    auto* send = new QHBoxLayout;
    send->addWidget(sendLabel_);
    send->addWidget(sendEdit_, 1);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(buttons);
    layout->addWidget(splitter_, 1);
    layout->addLayout(send);
    setCentralWidget(panel);

    BuildStatusBar();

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

    // The first size is the smallest: everything fits there, and more room only shows more.
    // A font larger than the program's own makes the controls ask for more: they get it.
    const QSize first = QSize(kMainClientWidth, menu->sizeHint().height() + kMainClientHeight)
                            .expandedTo(minimumSizeHint());
    setMinimumSize(first);
    resize(first);

    // Picking a user shows their exchange; the memo is one tab away (Alt+M).
    connect(conversations_, &TConversationsPanel::UserPicked, this,
            [this] { tabs_->setCurrentWidget(conversations_->ExchangeView()); });
    memoTimer_ = new QTimer(this);
    memoTimer_->setSingleShot(true);
    memoTimer_->setInterval(1000 / kMemoShowsPerSecond);
    connect(memoTimer_, &QTimer::timeout, this, [this] { ShowPendingMemoLines(); });
    statusTimer_ = new QTimer(this);
    statusTimer_->setInterval(1000);
    connect(statusTimer_, &QTimer::timeout, this, [this] { RefreshStatus(); });
    statusTimer_->start();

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

void TMainForm::BuildStatusBar() {
    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("StatusBar"));
    statusPanel_ = new QLabel(QStringLiteral("Profile: [none]"), statusBar_);
    statusPanel_->setObjectName(QStringLiteral("StatusPanel"));
    statusPanel_->setTextFormat(Qt::PlainText);  // a profile name is shown as typed
    statusBar_->addWidget(statusPanel_, 1);
    connectionPanel_ = new QLabel(QStringLiteral("Offline"), statusBar_);
    connectionPanel_->setObjectName(QStringLiteral("ConnectionPanel"));
    connectionPanel_->setTextFormat(Qt::PlainText);
    statusBar_->addPermanentWidget(connectionPanel_);
    lagPanel_ = new QLabel(statusBar_);
    lagPanel_->setObjectName(QStringLiteral("LagPanel"));
    lagPanel_->setToolTip(QStringLiteral("The round trip of the last PING the robot sent"));
    lagPanel_->setVisible(false);
    statusBar_->addPermanentWidget(lagPanel_);
    sendQueuePanel_ = new QLabel(statusBar_);
    sendQueuePanel_->setObjectName(QStringLiteral("SendQueuePanel"));
    sendQueuePanel_->setText(QStringLiteral("0 lines waiting to be sent"));
    sendQueuePanel_->setVisible(false);
    statusBar_->addPermanentWidget(sendQueuePanel_);
    setStatusBar(statusBar_);
}

void TMainForm::RefreshStatus() {
    const bool connected = robot_.IsConnected();
    if (reconnectStatus_.empty())
        connectionPanel_->setText(platform::FromCp1252(robot_.ConnectionText()));
    lagPanel_->setText(platform::FromCp1252(robot_.LagText()));
    lagPanel_->setVisible(connected);
    sendQueuePanel_->setVisible(connected);
    conversations_->RefreshIgnoreMarks();
}

void TMainForm::FormCreate() {
    setWindowTitle(QString::fromLatin1(kCaption));
    SetStatusText("Profile: [none]");
    robot_.StartUp();
}

void TMainForm::RestorePlacement() {
    const WindowPlacement placement = ReadWindowPlacement(state_.BaseDir);
    if (placement.geometry) {
        const ScreenRect& g = *placement.geometry;
        std::vector<ScreenRect> screens;
        for (const QScreen* screen : QGuiApplication::screens()) {
            const QRect r = screen->availableGeometry();
            screens.push_back({r.x(), r.y(), r.width(), r.height()});
        }
        // Never below the first size; a place on a screen that is gone is the window system's.
        resize(QSize(g.width, g.height).expandedTo(minimumSize()));
        if (ReachableOnScreens(g, screens))
            move(g.left, g.top);
    }
    if (placement.splitter.size() == 2)
        splitter_->setSizes({placement.splitter[0], placement.splitter[1]});
    if (placement.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TMainForm::RememberPlacement() {
    WindowPlacement placement;
    // The position of the frame, as move() takes it back; the size of the client area.
    const QRect normal = isMaximized() ? normalGeometry() : geometry();
    const QPoint frame = normal.topLeft() + (frameGeometry().topLeft() - geometry().topLeft());
    placement.geometry = ScreenRect{frame.x(), frame.y(), normal.width(), normal.height()};
    placement.maximized = isMaximized();
    const QList<int> sizes = splitter_->sizes();
    placement.splitter = std::vector<int>(sizes.begin(), sizes.end());
    RememberWindowPlacement(state_.BaseDir, placement);
}

void TMainForm::AttachDialogs(TAboutForm* about, profiles::TProfileForm* profile,
                              profiles::TOptionsForm* options) {
    aboutForm_ = about;
    profileForm_ = profile;
    optionsForm_ = options;
}

void TMainForm::SetStatusText(const std::string& text) {
    profileStatus_ = text;
    statusPanel_->setText(platform::FromCp1252(text));
}

void TMainForm::ShowReconnectStatus(const std::string& text) {
    reconnectStatus_ = text;
    if (!text.empty())
        connectionPanel_->setText(platform::FromCp1252(text));
    else
        RefreshStatus();
}

void TMainForm::EnableOnlineAndOptions(bool enabled) {
    // While the robot gets back onto its server by itself, Online would only get in its way.
    onlineButton_->setEnabled(enabled && !robot_.Reconnecting());
    options1_->setEnabled(enabled);
}

void TMainForm::AppendMemoLine(const std::string& line) {
    // As the output of a robot without a window: the time in front, control bytes as "\xNN".
    pendingMemo_.append(
        platform::FromCp1252(StampedLine(platform::LocalLongTime(), ShowControlBytes(line))));
    if (!memoTimer_->isActive())
        memoTimer_->start();
}

void TMainForm::ShowPendingMemoLines() {
    memoTimer_->stop();
    if (pendingMemo_.isEmpty())
        return;
    statusMemo_->appendPlainText(pendingMemo_.join(QLatin1Char('\n')));
    pendingMemo_.clear();
}

void TMainForm::ClearMemo() {
    pendingMemo_.clear();
    statusMemo_->clear();
}

void TMainForm::EnableConnectionButtons(bool online, bool offline) {
    onlineButton_->setEnabled(online);
    offlineButton_->setEnabled(offline);
    RefreshStatus();
}

void TMainForm::ShowLinesWaiting(std::size_t waiting) {
    sendQueuePanel_->setText(QStringLiteral("%1 lines waiting to be sent").arg(waiting));
    sendQueuePanel_->setVisible(robot_.IsConnected());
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
    // Kept whatever the close request meets: the window looks the same at the next start.
    platform::RunGuarded(this, [this] { RememberPlacement(); });
    platform::RunGuarded(this, [this] { robot_.CloseRequest(); });
    state_.Knowledge.Clear();
    closing_ = false;
    event->accept();  // the close request never refuses
}

}  // namespace app
