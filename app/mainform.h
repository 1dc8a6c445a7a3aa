// The main window: the operator's console, one front end of the robot's core. It wires its controls
// to the core (online, offline, raw lines, the close request) and shows what the core reports.
#pragma once

#include <QMainWindow>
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

inline constexpr const char* kVersionText = "Version " PARLO_VERSION;
inline constexpr const char* kCaption =
    "Parlo-M4T II Version " PARLO_VERSION " (c) 2026 the Parlo-M4T developers";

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

    QPushButton* OnlineButton() const { return onlineButton_; }
    QPushButton* OfflineButton() const { return offlineButton_; }
    QPlainTextEdit* StatusMemo() const { return statusMemo_; }
    QLineEdit* SendEdit() const { return sendEdit_; }
    QLabel* StatusPanel() const { return statusPanel_; }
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
    void FormCreate();
    void OnlineButtonClick();
    void OfflineButtonClick();
    void SendEditKeyPress();
    void Profil1Click();
    void Options1Click();
    void About1Click();

    AppState& state_;
    bool closing_ = false;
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
    QMenu* program1_ = nullptr;
    QAction* profil1_ = nullptr;
    QAction* quit1_ = nullptr;
    QAction* options1_ = nullptr;
    QAction* about1_ = nullptr;
};

}  // namespace app
