// The main window: the operator's console, one front end of the robot's core. It wires its controls
// to the core (online, offline, raw lines, the close request) and shows what the core reports.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <cstdint>
#include <string>
#include <utility>

#include "app/appstate.h"
#include "app/robot.h"
#include "irc/idirc.h"
#include "platform/tickcount.h"
#include "platform/version.h"

class QAction;
class QLabel;
class QSplitter;
class QTabWidget;
class QTimer;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;

namespace profiles {
class TProfileForm;
class TOptionsForm;
}  // namespace profiles

namespace app {

class TAboutForm;
class TConversationsPanel;

inline constexpr const char* kVersionText = "Version " PARLO_VERSION;
inline constexpr const char* kCaption =
    "Parlo-M4T II Version " PARLO_VERSION " (c) 2026 the Parlo-M4T developers";
// The window's first size, which is also its smallest: the client area below the menu.
inline constexpr int kMainClientWidth = 684;
inline constexpr int kMainClientHeight = 254;

class TMainForm : public QMainWindow, public RobotFrontEnd {
    Q_OBJECT
  public:
    // Runs the creation step: caption, BaseDir, no profile, the status text and the knowledge
    // base (an error there is shown and start-up goes on).
    explicit TMainForm(AppState& state, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The dialogs come into being after the main window; the menu opens them once attached.
    void AttachDialogs(TAboutForm* about, profiles::TProfileForm* profile,
                       profiles::TOptionsForm* options);

    // What the profile dialog changes here. text is Windows-1252 bytes.
    void SetStatusText(const std::string& text);
    void EnableOnlineAndOptions(bool enabled);

    // RobotFrontEnd
    void AppendMemoLine(const std::string& line) override;
    void ClearMemo() override;
    void EnableConnectionButtons(bool online, bool offline) override;
    void ShowErrorNote(const std::string& note) override { AppendMemoLine(note); }
    void ShowReconnectStatus(const std::string& text) override;
    void ShowLinesWaiting(std::size_t waiting) override;

    app::Robot& Core() { return robot_; }
    // The clock of the waits and of the close request's patience (tests speed it up).
    void SetTickSource(platform::TickSource ticks) { robot_.SetTickSource(std::move(ticks)); }

    // The size, position and division the window had when it last closed, from the program's
    // settings file (a position off every screen is left to the window system); and back.
    void RestorePlacement();
    void RememberPlacement();

    QPushButton* OnlineButton() const { return onlineButton_; }
    QPushButton* OfflineButton() const { return offlineButton_; }
    // The memo, with every line appended so far shown in it.
    QPlainTextEdit* StatusMemo() {
        ShowPendingMemoLines();
        return statusMemo_;
    }
    QLineEdit* SendEdit() const { return sendEdit_; }
    QLabel* StatusPanel() const { return statusPanel_; }
    // Offline, connecting, online (TLS, account) or the reconnect countdown.
    QLabel* ConnectionPanel() const { return connectionPanel_; }
    QLabel* LagPanel() const { return lagPanel_; }
    TConversationsPanel* Conversations() const { return conversations_; }
    QSplitter* Splitter() const { return splitter_; }
    // The memo and the selected user's exchange, as two tabs.
    QTabWidget* Tabs() const { return tabs_; }
    // How many lines wait to be sent, while so many wait that answers come late.
    QLabel* SendQueuePanel() const { return sendQueuePanel_; }
    QAction* Profil1() const { return profil1_; }
    QAction* Quit1() const { return quit1_; }
    QAction* Options1() const { return options1_; }
    QAction* About1() const { return about1_; }

  private:
    app::Robot robot_;

  public:
    // The core's client, under the name the window has always given it.
    irc::TIdIRC& IRCClient;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildWindow();
    void BuildStatusBar();
    // The connection, the lag and the ignore marks, asked for again every second.
    void RefreshStatus();
    // Memo lines are shown together, at most kMemoShowsPerSecond times a second: a busy robot
    // writes one or more per received line, and the memo drawn again for each would cost more
    // than the line.
    void ShowPendingMemoLines();
    static constexpr int kMemoShowsPerSecond = 4;
    void FormCreate();
    void OnlineButtonClick();
    void OfflineButtonClick();
    void SendEditKeyPress();
    void Profil1Click();
    void Options1Click();
    void About1Click();

    AppState& state_;
    bool closing_ = false;
    // The memo shows its newest line (the operator has not scrolled up).
    bool memoFollowing_ = true;
    // The status line shows the reconnecting while it runs, the profile otherwise.
    std::string profileStatus_;
    std::string reconnectStatus_;

    TAboutForm* aboutForm_ = nullptr;
    profiles::TProfileForm* profileForm_ = nullptr;
    profiles::TOptionsForm* optionsForm_ = nullptr;

    QPushButton* onlineButton_ = nullptr;
    QPushButton* offlineButton_ = nullptr;
    QPlainTextEdit* statusMemo_ = nullptr;
    QLineEdit* sendEdit_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QLabel* statusPanel_ = nullptr;
    QLabel* sendQueuePanel_ = nullptr;
    QLabel* connectionPanel_ = nullptr;
    QLabel* lagPanel_ = nullptr;
    QLabel* sendLabel_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    TConversationsPanel* conversations_ = nullptr;
    QTimer* statusTimer_ = nullptr;
    QTimer* memoTimer_ = nullptr;
    QStringList pendingMemo_;
    QMenu* program1_ = nullptr;
    QAction* profil1_ = nullptr;
    QAction* quit1_ = nullptr;
    QAction* options1_ = nullptr;
    QAction* about1_ = nullptr;
};

}  // namespace app
