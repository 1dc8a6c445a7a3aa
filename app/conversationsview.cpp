// The conversations list, the exchange view and the actions on the selected user.
#include "app/conversationsview.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include "app/exchangetext.h"
#include "platform/cp1252.h"
#include "platform/messageboxes.h"

namespace app {

QString IgnoreMark(const IgnoreList& ignored, const std::string& nick) {
    const std::optional<IgnoreReason> reason = ignored.ReasonNow(nick);
    if (!reason)
        return {};
    switch (*reason) {
        case IgnoreReason::Flood:
            return QStringLiteral("flood");
        case IgnoreReason::Robot:
            return QStringLiteral("robot");
        case IgnoreReason::Operator:
            break;
    }
    return QStringLiteral("operator");
}

ConversationTableModel::ConversationTableModel(ConversationList& list, const IgnoreList& ignored,
                                               QObject* parent)
    : QAbstractTableModel(parent), list_(list), ignored_(ignored) {
    list_.SetListener(this);
}

ConversationTableModel::~ConversationTableModel() {
    list_.SetListener(nullptr);
}

int ConversationTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(list_.Size());
}

int ConversationTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ConversationTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= list_.Size())
        return {};
    const UserConversation& user = list_.At(static_cast<std::size_t>(index.row()));
    if (role == kOrderRole)
        return QVariant::fromValue<qulonglong>(user.lastOrder);
    if (role == Qt::TextAlignmentRole && (index.column() == Received || index.column() == Waiting))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
        case Nick:
            return platform::FromCp1252(user.nick);
        case Received:
            return QVariant::fromValue<qulonglong>(user.received);
        case Waiting:
            return QVariant::fromValue<qulonglong>(user.waiting);
        case LastMessage:
            return platform::FromCp1252(user.lastTime);
        case Ignored:
            return IgnoreMark(ignored_, user.nick);
        default:
            return {};
    }
}

QVariant ConversationTableModel::headerData(int section, Qt::Orientation orientation,
                                            int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
        case Nick:
            return QStringLiteral("Nick");
        case Received:
            return QStringLiteral("Msgs");
        case Waiting:
            return QStringLiteral("Waiting");
        case LastMessage:
            return QStringLiteral("Last");
        case Ignored:
            return QStringLiteral("Ignored");
        default:
            return {};
    }
}

void ConversationTableModel::RefreshIgnoreMarks() {
    if (list_.Size() > 0)
        emit dataChanged(index(0, Ignored), index(rowCount() - 1, Ignored), {Qt::DisplayRole});
}

void ConversationTableModel::AboutToAddUser(std::size_t row) {
    beginInsertRows({}, static_cast<int>(row), static_cast<int>(row));
}

void ConversationTableModel::UserAdded(std::size_t /*row*/) {
    endInsertRows();
}

void ConversationTableModel::UserChanged(std::size_t row) {
    const int r = static_cast<int>(row);
    emit dataChanged(index(r, 0), index(r, ColumnCount - 1));
    emit UserRowChanged(r);
}

void ConversationTableModel::AboutToClear() {
    beginResetModel();
}

void ConversationTableModel::Cleared() {
    endResetModel();
}

TConversationsPanel::TConversationsPanel(Robot& robot, QWidget* parent)
    : QWidget(parent), robot_(robot) {
    setObjectName(QStringLiteral("ConversationsPanel"));
    model_ = new ConversationTableModel(robot_.Conversations(), robot_.Ignored(), this);
    sorted_ = new QSortFilterProxyModel(this);
    sorted_->setSourceModel(model_);
    sorted_->setSortRole(ConversationTableModel::kOrderRole);
    sorted_->setDynamicSortFilter(true);
    sorted_->sort(ConversationTableModel::Nick, Qt::DescendingOrder);

    listLabel_ = new QLabel(QStringLiteral("&Conversations:"), this);
    list_ = new QTreeView(this);
    list_->setObjectName(QStringLiteral("ConversationsList"));
    list_->setModel(sorted_);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);  // a thousand rows lay out without measuring each
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSortingEnabled(false);  // the newest first, always
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list_->header()->setSectionResizeMode(ConversationTableModel::Nick, QHeaderView::Stretch);
    listLabel_->setBuddy(list_);

    exchangeView_ = new QPlainTextEdit;
    exchangeView_->setObjectName(QStringLiteral("ExchangeView"));
    exchangeView_->setReadOnly(true);
    exchangeView_->setUndoRedoEnabled(false);
    exchangeView_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    exchangeView_->setPlaceholderText(QStringLiteral("Select a user in the conversations list"));

    forgetButton_ = new QPushButton(QStringLiteral("&Forget topics"), this);
    forgetButton_->setObjectName(QStringLiteral("ForgetButton"));
    ignoreButton_ = new QPushButton(QStringLiteral("&Ignore for 1 hour"), this);
    ignoreButton_->setObjectName(QStringLiteral("IgnoreButton"));
    openLogButton_ = new QPushButton(QStringLiteral("Open &log"), this);
    openLogButton_->setObjectName(QStringLiteral("OpenLogButton"));

    forgetAction_ = new QAction(QStringLiteral("&Forget topics"), this);
    ignoreAction_ = new QAction(QStringLiteral("&Ignore for 1 hour"), this);
    stopIgnoringAction_ = new QAction(QStringLiteral("&Stop ignoring"), this);
    openLogAction_ = new QAction(QStringLiteral("Open &log"), this);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(forgetButton_);
    buttons->addWidget(ignoreButton_);
    buttons->addWidget(openLogButton_);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(listLabel_);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    const auto guarded = [this](void (TConversationsPanel::*handler)()) {
        return [this, handler] {
            platform::RunGuarded(this, [this, handler] { (this->*handler)(); });
        };
    };
    connect(forgetButton_, &QPushButton::clicked, this,
            guarded(&TConversationsPanel::ForgetTopics));
    connect(ignoreButton_, &QPushButton::clicked, this,
            guarded(&TConversationsPanel::ToggleIgnore));
    connect(openLogButton_, &QPushButton::clicked, this, guarded(&TConversationsPanel::OpenLog));
    connect(forgetAction_, &QAction::triggered, this, guarded(&TConversationsPanel::ForgetTopics));
    connect(ignoreAction_, &QAction::triggered, this, guarded(&TConversationsPanel::ToggleIgnore));
    connect(stopIgnoringAction_, &QAction::triggered, this,
            guarded(&TConversationsPanel::ToggleIgnore));
    connect(openLogAction_, &QAction::triggered, this, guarded(&TConversationsPanel::OpenLog));
    connect(list_, &QWidget::customContextMenuRequested, this,
            &TConversationsPanel::ShowContextMenu);
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        ShowSelected();
        UpdateActions();
        if (!SelectedNick().empty())
            emit UserPicked();
    });
    connect(model_, &ConversationTableModel::UserRowChanged, this, [this](int row) {
        const QModelIndex current = sorted_->mapToSource(list_->currentIndex());
        if (current.isValid() && current.row() == row) {
            ShowSelected();
            UpdateActions();
        }
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        ShowSelected();
        UpdateActions();
    });
    UpdateActions();
}

std::string TConversationsPanel::SelectedNick() const {
    const QModelIndex current = sorted_->mapToSource(list_->currentIndex());
    if (!current.isValid())
        return {};
    return robot_.Conversations().At(static_cast<std::size_t>(current.row())).nick;
}

bool TConversationsPanel::SelectNick(const std::string& nick) {
    const std::ptrdiff_t row = robot_.Conversations().RowOf(nick);
    if (row < 0)
        return false;
    list_->setCurrentIndex(sorted_->mapFromSource(model_->index(static_cast<int>(row), 0)));
    return true;
}

void TConversationsPanel::RefreshIgnoreMarks() {
    model_->RefreshIgnoreMarks();
    UpdateActions();
}

void TConversationsPanel::ShowSelected() {
    const QModelIndex current = sorted_->mapToSource(list_->currentIndex());
    if (!current.isValid()) {
        exchangeView_->clear();
        return;
    }
    const UserConversation& user =
        robot_.Conversations().At(static_cast<std::size_t>(current.row()));
    QStringList lines;
    for (const std::string& line : ExchangeText(user))
        lines.append(platform::FromCp1252(line));
    exchangeView_->setPlainText(lines.join(QLatin1Char('\n')));
    // The latest line in sight, wrapped rows and all.
    exchangeView_->moveCursor(QTextCursor::End);
    exchangeView_->verticalScrollBar()->setValue(exchangeView_->verticalScrollBar()->maximum());
}

void TConversationsPanel::UpdateActions() {
    const bool selected = list_->currentIndex().isValid();
    const bool ignored = selected && robot_.Ignored().IgnoredNow(SelectedNick());
    for (QPushButton* button : {forgetButton_, ignoreButton_, openLogButton_})
        button->setEnabled(selected);
    for (QAction* action : {forgetAction_, ignoreAction_, stopIgnoringAction_, openLogAction_})
        action->setEnabled(selected);
    ignoreButton_->setText(ignored ? QStringLiteral("&Stop ignoring")
                                   : QStringLiteral("&Ignore for 1 hour"));
    ignoreAction_->setVisible(!ignored);
    stopIgnoringAction_->setVisible(ignored);
}

void TConversationsPanel::ForgetTopics() {
    if (!list_->currentIndex().isValid())
        return;
    const std::string nick = SelectedNick();
    if (!platform::AskYesNo(this, "Forget topics",
                            "Forget every topic the robot talked about with " + nick +
                                " and everything " + nick +
                                " told about themselves? Their memory and facts files are "
                                "cleared."))
        return;
    robot_.Actions().ForgetTopics(nick);
    robot_.Conversations().FactsForgotten(nick);
}

void TConversationsPanel::ToggleIgnore() {
    if (!list_->currentIndex().isValid())
        return;
    const std::string nick = SelectedNick();
    if (robot_.Ignored().IgnoredNow(nick))
        robot_.Actions().StopIgnoring(nick);
    else
        robot_.Actions().IgnoreForAnHour(nick);
    model_->RefreshIgnoreMarks();
    UpdateActions();
}

void TConversationsPanel::OpenLog() {
    if (!list_->currentIndex().isValid())
        return;
    const std::string path = robot_.Actions().LogToOpen(SelectedNick());
    if (!path.empty())
        QDesktopServices::openUrl(
            QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))));
}

void TConversationsPanel::ShowContextMenu(const QPoint& at) {
    // A right click picks the row under it; the menu key acts on the current row.
    if (list_->indexAt(at).isValid())
        list_->setCurrentIndex(list_->indexAt(at));
    if (!list_->currentIndex().isValid())
        return;
    QMenu menu(this);
    menu.addAction(forgetAction_);
    menu.addAction(ignoreAction_);
    menu.addAction(stopIgnoringAction_);
    menu.addAction(openLogAction_);
    menu.exec(list_->viewport()->mapToGlobal(at));
}

}  // namespace app
