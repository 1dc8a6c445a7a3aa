// The main window's conversations: the list of users who wrote since Online (newest first), the
// selected user's exchange, and the operator's actions on that user. The list and the exchanges
// live in the robot's core; this only shows them and passes the operator's commands on.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>
#include <string>

#include "app/robot.h"

class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTreeView;

namespace app {

// The core's list as a table: nick, received, waiting, last message, ignored. Rows stay in the
// core's order; a proxy sorts them by the last message (kOrderRole).
class ConversationTableModel : public QAbstractTableModel, public ConversationListListener {
    Q_OBJECT
  public:
    enum Column { Nick, Received, Waiting, LastMessage, Ignored, ColumnCount };
    static constexpr int kOrderRole = Qt::UserRole + 1;

    ConversationTableModel(ConversationList& list, const IgnoreList& ignored,
                           QObject* parent = nullptr);
    ~ConversationTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The ignore marks change with time, not only with lines: the window asks again now and then.
    void RefreshIgnoreMarks();

    // ConversationListListener
    void AboutToAddUser(std::size_t row) override;
    void UserAdded(std::size_t row) override;
    void UserChanged(std::size_t row) override;
    void AboutToClear() override;
    void Cleared() override;

  signals:
    void UserRowChanged(int row);

  private:
    ConversationList& list_;
    const IgnoreList& ignored_;
};

// "flood", "robot" or "operator" for an ignored nick, empty otherwise.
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

  signals:
    // The operator picked a user (the window shows the exchange).
    void UserPicked();

  private:
    void ShowSelected();
    void UpdateActions();
    void ForgetTopics();
    void ToggleIgnore();
    void OpenLog();
    void ShowContextMenu(const QPoint& at);

    Robot& robot_;
    ConversationTableModel* model_ = nullptr;
    QSortFilterProxyModel* sorted_ = nullptr;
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
