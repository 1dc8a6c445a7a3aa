// The main window's conversations: the list of users who wrote since Online (newest first), the
// selected user's exchange, and the operator's actions on that user. The list and the exchanges
// live in the robot's core; this only shows them and passes the operator's commands on.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/robot.h"

class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QTreeView;

namespace app {

// The core's list as a table: nick, received, waiting, last message, ignored. The rows hold
// still: a new user comes in at the top (newest first), a user who writes again stays where they
// are, and the rows are sorted again only when the operator sorts by a column. The core's changes
// are gathered and shown together at most kRefreshesPerSecond times a second: new rows in one
// insertion, then the changed rows only, each once however often it changed.
class ConversationTableModel : public QAbstractTableModel, public ConversationListListener {
    Q_OBJECT
  public:
    enum Column { Nick, Received, Waiting, LastMessage, Ignored, ColumnCount };
    static constexpr int kRefreshesPerSecond = 4;

    ConversationTableModel(ConversationList& list, const IgnoreList& ignored,
                           QObject* parent = nullptr);
    ~ConversationTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Once, when the operator asks for it: later changes do not move the rows.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The core's row of a view row's index; -1 for none.
    std::ptrdiff_t CoreRow(const QModelIndex& index) const;
    // The view row of a core row, as shown so far; an invalid index for a row not shown yet.
    QModelIndex IndexOfCoreRow(std::size_t coreRow) const;

    // Shows what changed since the last refresh now (the timer does it otherwise).
    void Refresh();
    // How many refreshes showed something since the model was made.
    std::size_t Refreshes() const { return refreshes_; }
    // Changes wait for the next refresh.
    bool Pending() const { return !changed_.empty(); }

    // The ignore marks change with time, not only with lines: the window asks again now and then,
    // and the rows whose mark changed are shown again.
    void RefreshIgnoreMarks();

    // ConversationListListener
    void AboutToAddUser(std::size_t row) override;
    void UserAdded(std::size_t row) override;
    void UserChanged(std::size_t row) override;
    void AboutToClear() override;
    void Cleared() override;

  signals:
    // A refresh showed these core rows changed (new ones included).
    void Refreshed(const std::vector<std::size_t>& coreRows);

  private:
    void Dirty(std::size_t coreRow);
    void RenumberViewRows();
    QString MarkOf(std::size_t coreRow) const;

    ConversationList& list_;
    const IgnoreList& ignored_;
    QTimer* refreshTimer_ = nullptr;
    std::vector<std::size_t> order_;    // view row -> core row
    std::vector<int> viewRows_;         // core row -> view row, for the rows shown
    std::vector<char> dirty_;           // per core row: changed since the last refresh
    std::vector<std::size_t> changed_;  // the dirty core rows, in the order they changed
    std::vector<QString> marks_;        // per core row: the ignore mark shown
    std::size_t refreshes_ = 0;
};

// "flood", "robot" or "operator" with the time the nick is listened to again ("operator until
// 13:05"); empty when the nick is not ignored.
QString IgnoreMark(const IgnoreList& ignored, const std::string& nick);

class TConversationsPanel : public QWidget {
    Q_OBJECT
  public:
    TConversationsPanel(Robot& robot, QWidget* parent = nullptr);

    QTreeView* List() const { return list_; }
    // The selected user's exchange; the main window places it beside the memo.
    QPlainTextEdit* ExchangeView() const { return exchangeView_; }
    QPushButton* ForgetButton() const { return forgetButton_; }
    QPushButton* IgnoreButton() const { return ignoreButton_; }
    QPushButton* OpenLogButton() const { return openLogButton_; }
    ConversationTableModel* Model() const { return model_; }

    // The selected user's nick (Windows-1252), empty when none is selected.
    std::string SelectedNick() const;
    // Selects the user's row; false when the nick has none.
    bool SelectNick(const std::string& nick);

    // Called now and then by the window: ignore marks run out by themselves.
    void RefreshIgnoreMarks();

    // Opens a file with the desktop's program for it; false when no program could be found.
    // Tests put a recorder here.
    using FileOpener = std::function<bool(const QString& path)>;
    void SetFileOpener(FileOpener opener) { openFile_ = std::move(opener); }

  protected:
    void changeEvent(QEvent* event) override;

  signals:
    // The operator picked a user (the window shows the exchange).
    void UserPicked();

  private:
    // The columns' widths from the font: what their headers and longest usual values need.
    void FitColumns();
    // Keeps the selected row where it was on screen while rows come in above it.
    void HoldSelectionInPlace(int insertedRows);
    void ShowSelected();
    void UpdateActions();
    void ForgetTopics();
    void ToggleIgnore();
    void OpenLog();
    void ShowContextMenu(const QPoint& at);

    Robot& robot_;
    ConversationTableModel* model_ = nullptr;
    FileOpener openFile_;
    QLabel* listLabel_ = nullptr;
    QTreeView* list_ = nullptr;
    QPlainTextEdit* exchangeView_ = nullptr;
    QPushButton* forgetButton_ = nullptr;
    QPushButton* ignoreButton_ = nullptr;
    QPushButton* openLogButton_ = nullptr;
    QAction* forgetAction_ = nullptr;
    QAction* ignoreAction_ = nullptr;
    QAction* stopIgnoringAction_ = nullptr;
    QAction* openLogAction_ = nullptr;
};

}  // namespace app
