// The conversations list, the exchange view and the actions on the selected user.
#include "app/conversationsview.h"

#include <algorithm>
#include <optional>

#include <QAction>
#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include "app/exchangetext.h"
#include "platform/cp1252.h"
#include "platform/localtime.h"
#include "platform/messageboxes.h"

namespace app {

// The text of the Ignored column, such as "flood until " and a clock time; empty for a user who is
// not ignored now. It is a snapshot: the model keeps it in marks_ and has to ask again when the
// ignoring starts, ends or is extended.
QString IgnoreMark(const IgnoreList& ignored, const std::string& nick) {
    const std::optional<IgnoreReason> reason = ignored.ReasonNow(nick);
    if (!reason)
        return {};
    QString why = QStringLiteral("operator");
    switch (*reason) {
        case IgnoreReason::Flood:
            why = QStringLiteral("flood");
            break;
        case IgnoreReason::Robot:
            why = QStringLiteral("robot");
            break;
        case IgnoreReason::Operator:
            break;
    }
    return why + QStringLiteral(" until ") +
           platform::FromCp1252(platform::LocalShortTimeIn(ignored.RemainingMs(nick)));
}

ConversationTableModel::ConversationTableModel(ConversationList& list, const IgnoreList& ignored,
                                               QObject* parent)
    : QAbstractTableModel(parent), list_(list), ignored_(ignored) {
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(1000 / kRefreshesPerSecond);
    connect(refreshTimer_, &QTimer::timeout, this, [this] { Refresh(); });
    // From here on the list reports to this model, which keeps references to both list and
    // ignored: they must outlive it.
    list_.SetListener(this);
    // Users already in the list are shown at once.
    for (std::size_t row = 0; row < list_.Size(); ++row)
        Dirty(row);
    // Shows the rows just marked without waiting for the timer that Dirty started; Refresh stops
    // it.
    Refresh();
}

// The list outlives the model and would otherwise go on calling a destroyed listener.
ConversationTableModel::~ConversationTableModel() {
    list_.SetListener(nullptr);
}

int ConversationTableModel::rowCount(const QModelIndex& parent) const {
    // Counts the rows already announced to the views, not list_.Size(): a new user is in the list
    // at once but becomes a row only in Refresh. A valid parent has no rows, as the model is flat.
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int ConversationTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

// Turns a view row into a row of the list, or -1 for an invalid index, one of another model or one
// past the end. With order_ {2, 0, 1}, view row 0 is list row 2.
std::ptrdiff_t ConversationTableModel::CoreRow(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this ||
        static_cast<std::size_t>(index.row()) >= order_.size())
        return -1;
    return static_cast<std::ptrdiff_t>(order_[static_cast<std::size_t>(index.row())]);
}

// The way back, through viewRows_. A user added since the last Refresh has no view row yet and
// gets an invalid index.
QModelIndex ConversationTableModel::IndexOfCoreRow(std::size_t coreRow) const {
    if (coreRow >= viewRows_.size() || viewRows_[coreRow] < 0)
        return {};
    return index(viewRows_[coreRow], 0);
}

QString ConversationTableModel::MarkOf(std::size_t coreRow) const {
    return coreRow < marks_.size() ? marks_[coreRow] : QString();
}

QVariant ConversationTableModel::data(const QModelIndex& index, int role) const {
    const std::ptrdiff_t coreRow = CoreRow(index);
    if (coreRow < 0)
        return {};
    // Counts and times are read from the list as they are now, so a repaint may show a new value
    // before its dataChanged; only the ignore mark comes from a stored copy.
    const UserConversation& user = list_.At(static_cast<std::size_t>(coreRow));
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
            return MarkOf(static_cast<std::size_t>(coreRow));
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

void ConversationTableModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= ColumnCount)
        return;
    // Views take persistent indexes of their selection and current row when they hear this signal,
    // so it has to come before persistentIndexList is read.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // The list rows behind the persistent indexes, noted while order_ still has the old order;
    // they are what finds the same users again after the sort.
    std::vector<std::ptrdiff_t> beforeRows;
    for (const QModelIndex& index : before)
        beforeRows.push_back(CoreRow(index));

    // "Before" for the ascending order; a descending sort turns it round, equal rows keep theirs.
    const auto before_ = [this, column](std::size_t a, std::size_t b) {
        const UserConversation& x = list_.At(a);
        const UserConversation& y = list_.At(b);
        switch (column) {
            case Nick:
                return QString::compare(platform::FromCp1252(x.nick), platform::FromCp1252(y.nick),
                                        Qt::CaseInsensitive) < 0;
            case Received:
                return x.received < y.received;
            case Waiting:
                return x.waiting < y.waiting;
            case LastMessage:
                // Compares the order numbers, not the displayed time, which starts over at
                // midnight.
                return x.lastOrder < y.lastOrder;
            default:
                // The Ignored column sorts by its text: users without a mark have an empty one and
                // come first when ascending.
                return QString::compare(MarkOf(a), MarkOf(b)) < 0;
        }
    };
    // Descending swaps the arguments instead of negating the result: a negated test would call
    // equal rows smaller than each other, which std::stable_sort does not allow.
    std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
        return order == Qt::AscendingOrder ? before_(a, b) : before_(b, a);
    });
    RenumberViewRows();

    // Has to run parallel to before, entry by entry, with the column kept; an index whose user
    // cannot be found becomes invalid but still takes its place.
    QModelIndexList after;
    for (std::size_t i = 0; i < static_cast<std::size_t>(before.size()); ++i) {
        const QModelIndex row = beforeRows[i] < 0
                                    ? QModelIndex()
                                    : IndexOfCoreRow(static_cast<std::size_t>(beforeRows[i]));
        after.append(row.isValid() ? index(row.row(), before[static_cast<qsizetype>(i)].column())
                                   : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Rebuilds viewRows_ as the inverse of order_: order_ {2, 0, 1} gives {1, 2, 0}. Users not yet in
// order_ keep -1. Must follow every change of order_, or IndexOfCoreRow points at the wrong user.
void ConversationTableModel::RenumberViewRows() {
    viewRows_.assign(list_.Size(), -1);
    for (std::size_t row = 0; row < order_.size(); ++row)
        viewRows_[order_[row]] = static_cast<int>(row);
}

// Notes a row for the next Refresh. The flag in dirty_ keeps a row from entering changed_ twice,
// however many messages arrive in between.
void ConversationTableModel::Dirty(std::size_t coreRow) {
    if (dirty_.size() <= coreRow)
        dirty_.resize(coreRow + 1, 0);
    if (!dirty_[coreRow]) {
        dirty_[coreRow] = 1;
        changed_.push_back(coreRow);
    }
    // A running timer is not started again, so steady traffic cannot push the refresh further and
    // further back.
    if (!refreshTimer_->isActive())
        refreshTimer_->start();
}

// Brings the views up to date in a fixed order: marks first, then the new rows, then the changed
// ones, and last the Refreshed signal. Can be called at any time to show pending changes now;
// without any it does nothing.
void ConversationTableModel::Refresh() {
    refreshTimer_->stop();
    if (changed_.empty())
        return;
    std::vector<std::size_t> changed;
    // The batch is taken out and the flags are cleared before any signal goes out, so a row marked
    // by a slot meanwhile is kept for the next refresh.
    changed.swap(changed_);
    std::fill(dirty_.begin(), dirty_.end(), 0);
    // Marks are filled in before the rows are inserted, because views may ask for the data as soon
    // as they hear of them.
    marks_.resize(list_.Size());
    for (const std::size_t coreRow : changed)
        marks_[coreRow] = IgnoreMark(ignored_, list_.At(coreRow).nick);

    // New users come in at the top, the newest first, in one insertion.
    const std::size_t shown = order_.size();
    if (list_.Size() > shown) {
        const int added = static_cast<int>(list_.Size() - shown);
        // With 3 rows shown and 5 users, list rows 4 and 3 become view rows 0 and 1 and the old
        // rows move down by two. order_ may change only between the begin and end calls.
        beginInsertRows({}, 0, added - 1);
        std::vector<std::size_t> newest;
        for (std::size_t row = list_.Size(); row > shown; --row)
            newest.push_back(row - 1);
        order_.insert(order_.begin(), newest.begin(), newest.end());
        RenumberViewRows();
        endInsertRows();
    }

    // The rows changed before, each once, in runs of neighbours.
    std::vector<int> rows;
    // New users are left out, as the insertion has already shown them. The view rows are looked up
    // only now, after the insertion has moved them.
    for (const std::size_t coreRow : changed) {
        if (coreRow < shown)
            rows.push_back(viewRows_[coreRow]);
    }
    std::sort(rows.begin(), rows.end());
    // Rows 2, 3, 4 and 7 give two signals, one for 2 to 4 and one for 7.
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        emit dataChanged(index(rows[i], 0), index(rows[j], ColumnCount - 1));
        i = j + 1;
    }
    ++refreshes_;
    // Carries list rows, not view rows, and goes out when order_, viewRows_ and marks_ agree
    // again, so slots can use the model freely.
    emit Refreshed(changed);
}

// An ignore can begin or run out without any change in the list, so no Dirty tells of it: this
// compares the mark of each shown user and signals just the cells that differ.
void ConversationTableModel::RefreshIgnoreMarks() {
    if (marks_.size() < list_.Size())
        marks_.resize(list_.Size());
    for (std::size_t row = 0; row < order_.size(); ++row) {
        const std::size_t coreRow = order_[row];
        QString mark = IgnoreMark(ignored_, list_.At(coreRow).nick);
        if (mark == marks_[coreRow])
            continue;
        marks_[coreRow] = std::move(mark);
        emit dataChanged(index(static_cast<int>(row), Ignored),
                         index(static_cast<int>(row), Ignored), {Qt::DisplayRole});
    }
}

// Nothing is announced to the views here: the row is inserted by Refresh, together with any others
// that came in by then.
void ConversationTableModel::AboutToAddUser(std::size_t /*row*/) {}

void ConversationTableModel::UserAdded(std::size_t row) {
    Dirty(row);
}

void ConversationTableModel::UserChanged(std::size_t row) {
    Dirty(row);
}

void ConversationTableModel::AboutToClear() {
    // Has to come while the users still exist: after it the list is emptied, and the list rows in
    // order_ lead nowhere until Cleared drops them.
    beginResetModel();
}

void ConversationTableModel::Cleared() {
    // A refresh still pending would look up users that are gone. The tables are all emptied before
    // endResetModel, when the views read the model anew.
    refreshTimer_->stop();
    order_.clear();
    viewRows_.clear();
    dirty_.clear();
    changed_.clear();
    marks_.clear();
    endResetModel();
}

TConversationsPanel::TConversationsPanel(Robot& robot, QWidget* parent)
    : QWidget(parent), robot_(robot) {
    setObjectName(QStringLiteral("ConversationsPanel"));
    model_ = new ConversationTableModel(robot_.Conversations(), robot_.Ignored(), this);
    openFile_ = [](const QString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };

    listLabel_ = new QLabel(QStringLiteral("&Conversations:"), this);
    list_ = new QTreeView(this);
    list_->setObjectName(QStringLiteral("ConversationsList"));
    list_->setModel(model_);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);  // a thousand rows lay out without measuring each
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows move when the operator sorts by a column, never by themselves: the header sorts the
    // model once per click instead of the view keeping it sorted.
    list_->setSortingEnabled(false);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* header = list_->header();
    // The nick and the numbers keep their widths; the ignore mark, last, takes what is left.
    header->setStretchLastSection(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::DescendingOrder);  // newest first until the operator sorts
    // Measuring every row for its width costs a pass over the list per change: the widths come
    // from the font, once.
    header->setSectionResizeMode(QHeaderView::Interactive);
    FitColumns();
    connect(header, &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) {
                model_->sort(column, order);
                if (list_->currentIndex().isValid())
                    list_->scrollTo(list_->currentIndex());
            });
    listLabel_->setBuddy(list_);

    // Made without a parent and not added to the panel's layout, so it is no child of the panel;
    // the panel only fills it.
    exchangeView_ = new QPlainTextEdit;
    exchangeView_->setObjectName(QStringLiteral("ExchangeView"));
    exchangeView_->setReadOnly(true);
    // The text is set anew on each change, so an undo history would have no use.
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

    // Makes a slot from a member function, run through RunGuarded with the panel as its first
    // argument. The outer lambda takes no parameters; Qt drops the checked flag that clicked and
    // triggered send along.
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
    // The selection model is the one setModel created, so this connection must come after that
    // call. The row can also change to none; the exchange is then cleared and UserPicked stays
    // silent.
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        ShowSelected();
        UpdateActions();
        if (!SelectedNick().empty())
            emit UserPicked();
    });
    // Connected after setModel, so the view's own slot for the insertion has run before the scroll
    // position is put right.
    connect(model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                HoldSelectionInPlace(last - first + 1);
            });
    // The exchange is built again only when the selected user is in the batch; messages from
    // others leave the text and its scroll position alone.
    connect(
        model_, &ConversationTableModel::Refreshed, this,
        [this](const std::vector<std::size_t>& coreRows) {
            const std::ptrdiff_t current = model_->CoreRow(list_->currentIndex());
            if (current >= 0 && std::find(coreRows.begin(), coreRows.end(),
                                          static_cast<std::size_t>(current)) != coreRows.end()) {
                ShowSelected();
                UpdateActions();
            }
        });
    // A reset clears the selection without a currentRowChanged signal, so the exchange and the
    // buttons are brought up to date here.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        ShowSelected();
        UpdateActions();
    });
    UpdateActions();
}

// Empty when no user is selected. Returned by value, so it stays good while the list changes.
std::string TConversationsPanel::SelectedNick() const {
    const std::ptrdiff_t row = model_->CoreRow(list_->currentIndex());
    if (row < 0)
        return {};
    return robot_.Conversations().At(static_cast<std::size_t>(row)).nick;
}

bool TConversationsPanel::SelectNick(const std::string& nick) {
    const std::ptrdiff_t row = robot_.Conversations().RowOf(nick);
    if (row < 0)
        return false;
    model_->Refresh();  // a user who wrote just now is shown first
    // Making the row current runs the slot of currentRowChanged, which shows the exchange and
    // enables the actions; nothing more is needed here. Without the refresh above, a new user's
    // index would be invalid.
    list_->setCurrentIndex(model_->IndexOfCoreRow(static_cast<std::size_t>(row)));
    return true;
}

void TConversationsPanel::RefreshIgnoreMarks() {
    model_->RefreshIgnoreMarks();
    UpdateActions();
}

// Sets each column to the wider of its title and a sample text, plus a margin. The samples stand
// in for the rows, so the cost does not grow with the list; a longer nick is cut off until the
// operator widens the column.
void TConversationsPanel::FitColumns() {
    const QFontMetrics text = list_->fontMetrics();
    const QFontMetrics heading = list_->header()->fontMetrics();
    // Room for the cell's margins and some of the header's sort arrow, which sits beside the
    // title only once the operator sorts by that column.
    const int margin =
        2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, list_->header()) +
        style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, list_->header()) / 2 +
        text.averageCharWidth();
    const auto fit = [&](int column, const QString& longest) {
        const QString title =
            model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        list_->header()->resizeSection(
            column,
            std::max(heading.horizontalAdvance(title), text.horizontalAdvance(longest)) + margin);
    };
    fit(ConversationTableModel::Nick, QString(9, QLatin1Char('n')));
    fit(ConversationTableModel::Received, QStringLiteral("9999"));
    fit(ConversationTableModel::Waiting, QStringLiteral("9"));
    // A time of the locale's own form, with its widest digits.
    const QString time = platform::FromCp1252(platform::LocalLongTime());
    QString widest = time;
    // A time such as 12:34:56 is measured as 88:88:88, so the width does not depend on the hour at
    // which it is taken.
    for (QChar& c : widest) {
        if (c.isDigit())
            c = QLatin1Char('8');
    }
    fit(ConversationTableModel::LastMessage, widest);
    // "operator" is the longest of the three reasons IgnoreMark can give. Dropping three
    // characters turns 88:88:88 into 88:88.
    fit(ConversationTableModel::Ignored,
        QStringLiteral("operator until ") + widest.left(widest.size() - 3));
}

void TConversationsPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The widths are in pixels of the old font. Before the list exists there is nothing to fit.
    if (event->type() == QEvent::FontChange && list_ != nullptr)
        FitColumns();
}

void TConversationsPanel::HoldSelectionInPlace(int insertedRows) {
    const QModelIndex current = list_->currentIndex();
    if (!current.isValid())
        return;  // nothing to hold: the newest stay in sight at the top
    // The rows came in above the selected one: the view moves down by as many, so the selected
    // row stays where the operator's mouse found it.
    QScrollBar* bar = list_->verticalScrollBar();
    // Read before the layout, which may move the bar. Scrolling goes by items and the rows have
    // one height, so one step is one row: at 5, two new rows make it 7.
    const int value = bar->value();
    // Lays the rows out now instead of at the next event, so the bar's maximum already counts the
    // new ones; setValue would otherwise be cut to the old maximum.
    list_->doItemsLayout();
    bar->setValue(value + insertedRows);
    list_->scrollTo(current, QAbstractItemView::EnsureVisible);
}

// Writes the selected user's whole exchange anew, or clears the view when nobody is selected.
void TConversationsPanel::ShowSelected() {
    const std::ptrdiff_t row = model_->CoreRow(list_->currentIndex());
    if (row < 0) {
        exchangeView_->clear();
        return;
    }
    const UserConversation& user = robot_.Conversations().At(static_cast<std::size_t>(row));
    QStringList lines;
    for (const std::string& line : ExchangeText(user))
        lines.append(platform::FromCp1252(line));
    exchangeView_->setPlainText(lines.join(QLatin1Char('\n')));
    // The latest line in sight, wrapped rows and all.
    exchangeView_->moveCursor(QTextCursor::End);
    exchangeView_->verticalScrollBar()->setValue(exchangeView_->verticalScrollBar()->maximum());
}

// Sets buttons and actions by the selection and by whether the user is ignored at this moment. The
// button changes its text between the two roles, while the menu has an action for each and shows
// one of them.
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
    // Taken before the question, so both calls below act on the user it names, even if the
    // selection has changed by the time it is answered.
    const std::string nick = SelectedNick();
    if (!platform::AskYesNo(this, "Forget topics",
                            "Forget every topic the robot talked about with " + nick +
                                " and everything " + nick +
                                " told about themselves? Their memory and facts files are "
                                "cleared."))
        return;
    robot_.Actions().ForgetTopics(nick);
    // Clears the list's own copy of the facts, which marks the row as changed; the next refresh
    // then redraws the exchange.
    robot_.Conversations().FactsForgotten(nick);
}

void TConversationsPanel::ToggleIgnore() {
    if (!list_->currentIndex().isValid())
        return;
    const std::string nick = SelectedNick();
    // Asks for the state now instead of going by the button's text, which may be older. Both menu
    // actions and the button end up here.
    if (robot_.Ignored().IgnoredNow(nick))
        robot_.Actions().StopIgnoring(nick);
    else
        robot_.Actions().IgnoreForAnHour(nick);
    // Starting or stopping an ignore need not change the user's row in the list, so the mark is
    // brought up to date by hand.
    model_->RefreshIgnoreMarks();
    UpdateActions();
}

void TConversationsPanel::OpenLog() {
    if (!list_->currentIndex().isValid())
        return;
    const std::string nick = SelectedNick();
    const std::string path = robot_.Actions().LogToOpen(nick);
    // No path means there is nothing to open; LogOpened is not called then.
    if (path.empty())
        return;
    // Without a desktop (no launcher for files) nothing opens: the memo says so and shows the
    // path, where the operator can copy it.
    const bool opened = openFile_ && openFile_(QFile::decodeName(QByteArray::fromStdString(path)));
    robot_.Actions().LogOpened(nick, path, opened);
}

// Making the row current updates the actions through currentRowChanged, so the menu offers the
// choice that fits the clicked user.
void TConversationsPanel::ShowContextMenu(const QPoint& at) {
    // A right click picks the row under it; the menu key acts on the current row.
    if (list_->indexAt(at).isValid())
        list_->setCurrentIndex(list_->indexAt(at));
    if (!list_->currentIndex().isValid())
        return;
    // The menu lasts only for this call, but its actions belong to the panel and are used again
    // the next time.
    QMenu menu(this);
    menu.addAction(forgetAction_);
    menu.addAction(ignoreAction_);
    menu.addAction(stopIgnoringAction_);
    menu.addAction(openLogAction_);
    // For a scrolling view the requested position is in viewport coordinates, so the header's
    // height must not be added: hence viewport() and not list_ itself.
    menu.exec(list_->viewport()->mapToGlobal(at));
}

}  // namespace app
