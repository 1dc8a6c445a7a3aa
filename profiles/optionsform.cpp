// The options dialog. The table controls_ ties each setting to its control; showing and applying
// walk the key table and use the same binding both ways.
#include "profiles/optionsform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/cp1252.h"
#include "platform/error.h"
#include "platform/errorbox.h"
#include "platform/messageboxes.h"
#include "platform/wholenumber.h"
#include "profiles/secretfile.h"
#include "profiles/settingvalues.h"

namespace profiles {
namespace {

template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

std::size_t IndexOf(Setting setting) {
    return static_cast<std::size_t>(setting);
}

QLineEdit* MakeEdit(const char* name, QWidget* parent, int width = 0) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (width > 0) {
        edit->setFixedWidth(width);
    }
    return edit;
}

QLabel* MakeLabel(const char* name, const char* text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setBuddy(buddy);
    return label;
}

QGroupBox* MakeGroup(const char* name, const char* caption, QWidget* parent) {
    auto* group = new QGroupBox(QString::fromLatin1(caption), parent);
    group->setObjectName(QString::fromLatin1(name));
    return group;
}

QCheckBox* MakeCheckBox(const char* name, const char* text, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromLatin1(text), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// A list of fixed choices; the first one is the setting's default.
QComboBox* MakeComboBox(const char* name, const QStringList& choices, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(false);
    box->addItems(choices);
    return box;
}

}  // namespace

TOptionsForm::TOptionsForm(const std::string& currentProfile, const std::string& baseDir,
                           QWidget* parent)
    : QDialog(parent),
      cancelButton_(new QPushButton(QStringLiteral("Cancel"), this)),
      applyButton_(new QPushButton(QStringLiteral("Apply"), this)),
      currentProfile_(currentProfile),
      baseDir_(baseDir) {
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(QStringLiteral("Options"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    // Each group binds its controls to their settings as it makes them. The keyboard visits the
    // controls in the order they are made: group by group, in this order.
    QGroupBox* irc = BuildIrcGroup();
    QGroupBox* person = BuildPersonGroup();
    QGroupBox* misc = BuildMiscGroup();
    QGroupBox* debug = BuildDebugGroup();
    QGroupBox* command = BuildCommandGroup();
    QGroupBox* connection = BuildConnectionGroup();
    QGroupBox* pace = BuildSendPaceGroup();
    QGroupBox* protection = BuildProtectionGroup();
    LayOut({irc, debug, command, protection}, {person, misc, connection, pace});

    cancelButton_->setObjectName(QStringLiteral("CancelButton"));
    applyButton_->setObjectName(QStringLiteral("ApplyButton"));
    cancelButton_->setAutoDefault(false);
    applyButton_->setAutoDefault(false);
    connect(applyButton_, &QPushButton::clicked, this,
            [this] { platform::RunGuarded(this, [this] { ApplyButtonClick(); }); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { reject(); });
    const QScreen* shownOn = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    FitToScreenHeight(shownOn != nullptr ? shownOn->availableGeometry().height() : 0);
}

template <class Widget>
Widget* TOptionsForm::Bind(Setting setting, Widget* control) {
    controls_[IndexOf(setting)] = control;
    return control;
}

// IRC: where and as whom the robot connects.
QGroupBox* TOptionsForm::BuildIrcGroup() {
    QGroupBox* irc = MakeGroup("IRCGroupBox", "IRC", this);
    QLineEdit* server = Bind(Setting::Server, MakeEdit("ServerEdit", irc));
    QLineEdit* port = Bind(Setting::Port, MakeEdit("PortEdit", irc));
    QLineEdit* nick = Bind(Setting::NickName, MakeEdit("NickEdit", irc));
    QLineEdit* ident = Bind(Setting::Ident, MakeEdit("IdentEdit", irc));
    QLineEdit* realName = Bind(Setting::RealName, MakeEdit("RealNameEdit", irc));
    QLineEdit* commandChannel = Bind(Setting::CommandChannel, MakeEdit("CommandChannelEdit", irc));
    // Each label stands above its edit here: the long "CommandChannel:" beside the edits would
    // leave the server field too narrow to read.
    constexpr Qt::Alignment kOnItsEdit = Qt::AlignLeft | Qt::AlignBottom;
    auto* ircGrid = new QGridLayout(irc);
    ircGrid->setVerticalSpacing(2);
    ircGrid->addWidget(MakeLabel("ServerLabel", "Server:", server, irc), 0, 0, 1, 1, kOnItsEdit);
    ircGrid->addWidget(MakeLabel("PortLabel", "Port:", port, irc), 0, 1, 1, 1, kOnItsEdit);
    ircGrid->addWidget(server, 1, 0);
    ircGrid->addWidget(port, 1, 1);
    ircGrid->addWidget(MakeLabel("NickLabel", "NickName:", nick, irc), 2, 0, 1, 1, kOnItsEdit);
    ircGrid->addWidget(MakeLabel("IdentLabel", "Ident:", ident, irc), 2, 1, 1, 1, kOnItsEdit);
    ircGrid->addWidget(nick, 3, 0);
    ircGrid->addWidget(ident, 3, 1);
    ircGrid->addWidget(MakeLabel("RealNameLabel", "RealName:", realName, irc), 4, 0, 1, 2,
                       kOnItsEdit);
    ircGrid->addWidget(realName, 5, 0, 1, 2);
    ircGrid->addWidget(MakeLabel("CommandChannelLabel", "CommandChannel:", commandChannel, irc), 6,
                       0, 1, 2, kOnItsEdit);
    ircGrid->addWidget(commandChannel, 7, 0, 1, 2);
    for (int row : {2, 4, 6}) {
        ircGrid->setRowMinimumHeight(row, 22);  // room between one field and the next label
    }
    ircGrid->setColumnStretch(0, 5);
    ircGrid->setColumnStretch(1, 2);
    return irc;
}

// Person: the facts the answers tell about the robot.
QGroupBox* TOptionsForm::BuildPersonGroup() {
    QGroupBox* person = MakeGroup("PersonGroupBox", "Person", this);
    QLineEdit* name = Bind(Setting::Name, MakeEdit("NameEdit", person));
    QLineEdit* location = Bind(Setting::Location, MakeEdit("LocationEdit", person));
    QLineEdit* size = Bind(Setting::Size, MakeEdit("SizeEdit", person, 60));
    QLineEdit* eyeColor = Bind(Setting::EyeColor, MakeEdit("EyeColorEdit", person));
    QLineEdit* hairColor = Bind(Setting::HairColor, MakeEdit("HairColorEdit", person));
    QLineEdit* figure = Bind(Setting::Figure, MakeEdit("FigureEdit", person));
    QLineEdit* age = Bind(Setting::Age, MakeEdit("AgeEdit", person, 60));
    auto* sex = new TRadioGroup(QStringLiteral("Sex"),
                                {QStringLiteral("male"), QStringLiteral("female")}, person);
    sex->setObjectName(QStringLiteral("SexRadioGroup"));
    Bind(Setting::Sex, sex);
    QLineEdit* hobbies = Bind(Setting::Hobbies, MakeEdit("HobbiesEdit", person));
    auto* personGrid = new QGridLayout(person);
    int row = 0;
    const auto addRow = [&](const char* labelName, const char* text, QLineEdit* edit) {
        personGrid->addWidget(MakeLabel(labelName, text, edit, person), row, 0);
        personGrid->addWidget(edit, row, 1, 1, edit->maximumWidth() < QWIDGETSIZE_MAX ? 1 : 2);
        ++row;
    };
    addRow("NameLabel", "Name:", name);
    addRow("LocationLabel", "Location:", location);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(size);
    auto* metres = new QLabel(QStringLiteral("m"), person);
    metres->setObjectName(QStringLiteral("SizeUnitLabel"));
    sizeRow->addWidget(metres);
    sizeRow->addStretch(1);
    personGrid->addWidget(MakeLabel("SizeLabel", "Size:", size, person), row, 0);
    personGrid->addLayout(sizeRow, row, 1, 1, 2);
    ++row;
    addRow("EyeColorLabel", "EyeColor:", eyeColor);
    addRow("HairColorLabel", "HairColor:", hairColor);
    addRow("FigureLabel", "Figure:", figure);
    addRow("AgeLabel", "Age:", age);
    personGrid->addWidget(sex, row, 0, 1, 3);
    ++row;
    addRow("HobbiesLabel", "Hobbies:", hobbies);
    personGrid->setColumnStretch(2, 1);
    return person;
}

// Misc: the typing speed and how the robot reads messages and picks among topics.
QGroupBox* TOptionsForm::BuildMiscGroup() {
    QGroupBox* misc = MakeGroup("MiscGroupBox", "Misc", this);
    QLineEdit* charTime = Bind(Setting::CharTime, MakeEdit("CharEdit", misc, 50));
    // The typing speed on one row, the two reading switches on the next: side by side the
    // group is too narrow for their captions.
    auto* miscColumn = new QVBoxLayout(misc);
    auto* speedRow = new QHBoxLayout();
    speedRow->addWidget(MakeLabel("CharLabel", "Time per Character:", charTime, misc));
    speedRow->addWidget(charTime);
    auto* milliseconds = new QLabel(QStringLiteral("ms"), misc);
    milliseconds->setObjectName(QStringLiteral("CharUnitLabel"));
    speedRow->addWidget(milliseconds);
    speedRow->addStretch(1);
    miscColumn->addLayout(speedRow);
    auto* readingRow = new QHBoxLayout();
    QCheckBox* specificPatterns =
        Bind(Setting::SpecificPatternsWin,
             MakeCheckBox("SpecificPatternsWinCheckBox", "Specific patterns win", misc));
    readingRow->addWidget(specificPatterns);
    readingRow->addWidget(
        Bind(Setting::RepairTypos, MakeCheckBox("RepairTyposCheckBox", "Repair typos", misc)));
    readingRow->addStretch(1);
    miscColumn->addLayout(readingRow);
    // The spelling dictionaries that tell words from typos, by name ("en_US,de_DE").
    QLineEdit* dictionaries = Bind(Setting::Dictionaries, MakeEdit("DictionariesEdit", misc));
    auto* dictionariesRow = new QHBoxLayout();
    dictionariesRow->addWidget(MakeLabel("DictionariesLabel", "Dictionaries:", dictionaries, misc));
    dictionariesRow->addWidget(dictionaries, 1);
    miscColumn->addLayout(dictionariesRow);
    return misc;
}

// Debug: what the robot writes down.
QGroupBox* TOptionsForm::BuildDebugGroup() {
    QGroupBox* debug = MakeGroup("DebugGroupBox", "Debug", this);
    QCheckBox* debugMode =
        Bind(Setting::DebugMode,
             MakeCheckBox("DebugModeCheckBox", "Debug Mode (logs server message)", debug));
    QCheckBox* saveUnknown =
        Bind(Setting::SaveUnknownReply,
             MakeCheckBox("SaveUnknownReplyCheckBox", "Save Unknown User Replys", debug));
    QCheckBox* showRaw =
        Bind(Setting::ShowRawLines,
             MakeCheckBox("ShowRawLinesCheckBox", "Show raw received lines in the memo", debug));
    QLineEdit* logLimit = Bind(Setting::DebugLogKiB, MakeEdit("DebugLogKiBEdit", debug, 70));
    logLimit->setToolTip(
        QStringLiteral("Past this size Debug.log becomes Debug.log.1 and starts afresh; 0: no "
                       "limit"));
    auto* debugColumn = new QVBoxLayout(debug);
    debugColumn->addWidget(debugMode);
    debugColumn->addWidget(saveUnknown);
    debugColumn->addWidget(showRaw);
    auto* limitRow = new QHBoxLayout();
    limitRow->addWidget(MakeLabel("DebugLogKiBLabel", "Debug.log at most:", logLimit, debug));
    limitRow->addWidget(logLimit);
    auto* kib = new QLabel(QStringLiteral("KiB"), debug);
    kib->setObjectName(QStringLiteral("DebugLogKiBUnitLabel"));
    limitRow->addWidget(kib);
    limitRow->addStretch(1);
    debugColumn->addLayout(limitRow);
    return debug;
}

// Command: what the command channel sees and who may command the robot there.
QGroupBox* TOptionsForm::BuildCommandGroup() {
    QGroupBox* command = MakeGroup("CommandGroupBox", "Command", this);
    QCheckBox* pasteQuerys =
        Bind(Setting::PasteQuerys,
             MakeCheckBox("PasteQuerysCheckBox", "Paste Queries into CommandChannel", command));
    QLineEdit* commandMasks = Bind(Setting::CommandMasks, MakeEdit("CommandMasksEdit", command));
    commandMasks->setToolTip(
        QStringLiteral("Masks nick!user@host separated by blanks, * and ? as wildcards; empty: "
                       "anybody in the command channel"));
    // Kept in the secret file, not in the profile: never filled, typed to replace the saved one.
    commandChannelKeyEdit_ = MakeEdit("CommandChannelKeyEdit", command);
    commandChannelKeyEdit_->setEchoMode(QLineEdit::Password);
    auto* commandColumn = new QVBoxLayout(command);
    commandColumn->addWidget(pasteQuerys);
    commandColumn->addWidget(
        MakeLabel("CommandMasksLabel", "Who may command the robot:", commandMasks, command));
    commandColumn->addWidget(commandMasks);
    commandColumn->addWidget(MakeLabel(
        "CommandChannelKeyLabel", "Key of the command channel:", commandChannelKeyEdit_, command));
    commandColumn->addWidget(commandChannelKeyEdit_);
    return command;
}

// Connection: how the robot talks to the server and keeps talking to it.
QGroupBox* TOptionsForm::BuildConnectionGroup() {
    QGroupBox* connection = MakeGroup("ConnectionGroupBox", "Connection", this);
    QCheckBox* autoReconnect =
        Bind(Setting::AutoReconnect,
             MakeCheckBox("AutoReconnectCheckBox", "Reconnect automatically", connection));
    QComboBox* encoding =
        Bind(Setting::Encoding,
             MakeComboBox("EncodingComboBox",
                          {QStringLiteral("UTF-8"), QStringLiteral("Windows-1252")}, connection));
    QCheckBox* tls = Bind(Setting::TLS, MakeCheckBox("TLSCheckBox", "Use TLS", connection));
    QCheckBox* tlsVerify =
        Bind(Setting::TLSVerify,
             MakeCheckBox("TLSVerifyCheckBox", "Verify the server's certificate", connection));
    QLineEdit* tlsCaFile = Bind(Setting::TLSCAFile, MakeEdit("TLSCAFileEdit", connection));
    QLineEdit* saslAccount = Bind(Setting::SaslAccount, MakeEdit("SaslAccountEdit", connection));
    saslPasswordEdit_ = MakeEdit("SaslPasswordEdit", connection);
    saslPasswordEdit_->setEchoMode(QLineEdit::Password);
    QCheckBox* saslWithoutTls =
        Bind(Setting::SaslWithoutTLS,
             MakeCheckBox("SaslWithoutTLSCheckBox", "Allow login without TLS", connection));
    QComboBox* saslMechanism =
        Bind(Setting::SaslMechanism,
             MakeComboBox("SaslMechanismComboBox",
                          {QStringLiteral("PLAIN"), QStringLiteral("EXTERNAL")}, connection));
    QLineEdit* clientCertificate =
        Bind(Setting::ClientCertificate, MakeEdit("ClientCertificateEdit", connection));
    QCheckBox* saslRequired =
        Bind(Setting::SaslRequired,
             MakeCheckBox("SaslRequiredCheckBox", "Stay offline without the login", connection));
    QCheckBox* botMode =
        Bind(Setting::BotMode,
             MakeCheckBox("BotModeCheckBox", "Mark the robot as a robot (bot mode)", connection));
    auto* connectionGrid = new QGridLayout(connection);
    connectionGrid->addWidget(autoReconnect, 0, 0, 1, 2);
    connectionGrid->addWidget(MakeLabel("EncodingLabel", "Encoding:", encoding, connection), 1, 0);
    connectionGrid->addWidget(encoding, 1, 1);
    connectionGrid->addWidget(tls, 2, 0);
    connectionGrid->addWidget(tlsVerify, 2, 1);
    connectionGrid->addWidget(MakeLabel("TLSCAFileLabel", "CA file:", tlsCaFile, connection), 3, 0);
    connectionGrid->addWidget(tlsCaFile, 3, 1);
    connectionGrid->addWidget(
        MakeLabel("SaslAccountLabel", "SASL account:", saslAccount, connection), 4, 0);
    connectionGrid->addWidget(saslAccount, 4, 1);
    connectionGrid->addWidget(
        MakeLabel("SaslPasswordLabel", "SASL password:", saslPasswordEdit_, connection), 5, 0);
    connectionGrid->addWidget(saslPasswordEdit_, 5, 1);
    connectionGrid->addWidget(saslWithoutTls, 6, 0, 1, 2);
    connectionGrid->addWidget(
        MakeLabel("SaslMechanismLabel", "Login by:", saslMechanism, connection), 7, 0);
    connectionGrid->addWidget(saslMechanism, 7, 1);
    connectionGrid->addWidget(MakeLabel("ClientCertificateLabel",
                                        "Client certificate (PEM):", clientCertificate, connection),
                              8, 0);
    connectionGrid->addWidget(clientCertificate, 8, 1);
    connectionGrid->addWidget(saslRequired, 9, 0, 1, 2);
    connectionGrid->addWidget(botMode, 10, 0, 1, 2);
    // Only the operator's click asks; filling the box from the profile does not.
    connect(tls, &QCheckBox::clicked, this, [this](bool checked) { TLSCheckBoxClick(checked); });
    return connection;
}

// Sending pace: how fast lines may go out without the server taking them for a flood.
QGroupBox* TOptionsForm::BuildSendPaceGroup() {
    QGroupBox* pace = MakeGroup("SendPaceGroupBox", "Sending pace (flood protection)", this);
    QLineEdit* sendBurst = Bind(Setting::SendBurst, MakeEdit("SendBurstEdit", pace, 50));
    QLineEdit* sendInterval = Bind(Setting::SendInterval, MakeEdit("SendIntervalEdit", pace, 50));
    auto* paceRow = new QHBoxLayout(pace);
    paceRow->addWidget(MakeLabel("SendBurstLabel", "Burst:", sendBurst, pace));
    paceRow->addWidget(sendBurst);
    paceRow->addWidget(MakeLabel("SendIntervalLabel", "then one line every", sendInterval, pace));
    paceRow->addWidget(sendInterval);
    paceRow->addWidget(new QLabel(QStringLiteral("ms"), pace));
    paceRow->addStretch(1);
    return pace;
}

// Protection against floods: when the robot stops listening to a user for a while.
QGroupBox* TOptionsForm::BuildProtectionGroup() {
    QGroupBox* protection = MakeGroup("ProtectionGroupBox", "Protection against floods", this);
    QLineEdit* messages =
        Bind(Setting::FloodMessages, MakeEdit("FloodMessagesEdit", protection, 50));
    QLineEdit* seconds = Bind(Setting::FloodSeconds, MakeEdit("FloodSecondsEdit", protection, 50));
    QLineEdit* ignore = Bind(Setting::IgnoreSeconds, MakeEdit("IgnoreSecondsEdit", protection, 50));
    const auto unit = [protection](const char* name, const char* text) {
        auto* label = new QLabel(QString::fromLatin1(text), protection);
        label->setObjectName(QString::fromLatin1(name));
        return label;
    };
    // One sentence over three rows: "more than 5 messages / within 10 s / ignored for 60 s".
    auto* grid = new QGridLayout(protection);
    grid->addWidget(
        MakeLabel("FloodMessagesLabel", "A user who sends more than", messages, protection), 0, 0);
    grid->addWidget(messages, 0, 1);
    grid->addWidget(unit("FloodMessagesUnitLabel", "messages"), 0, 2);
    grid->addWidget(MakeLabel("FloodSecondsLabel", "within", seconds, protection), 1, 0,
                    Qt::AlignRight);
    grid->addWidget(seconds, 1, 1);
    grid->addWidget(unit("FloodSecondsUnitLabel", "s"), 1, 2);
    grid->addWidget(MakeLabel("IgnoreSecondsLabel", "is ignored for", ignore, protection), 2, 0,
                    Qt::AlignRight);
    grid->addWidget(ignore, 2, 1);
    grid->addWidget(unit("IgnoreSecondsUnitLabel", "s"), 2, 2);
    auto* off = unit("FloodOffLabel", "0 messages: the robot ignores nobody by itself");
    off->setWordWrap(true);
    grid->addWidget(off, 3, 0, 1, 4);
    QCheckBox* answerRobots = Bind(
        Setting::AnswerRobots,
        MakeCheckBox("AnswerRobotsCheckBox", "Answer robots that say they are robots", protection));
    grid->addWidget(answerRobots, 4, 0, 1, 4);
    grid->setColumnStretch(3, 1);
    return protection;
}

// Two columns of groups above the buttons, Cancel on the left and Apply on the right.
void TOptionsForm::LayOut(std::initializer_list<QGroupBox*> left,
                          std::initializer_list<QGroupBox*> right) {
    const auto column = [](std::initializer_list<QGroupBox*> groups) {
        auto* layout = new QVBoxLayout;
        for (QGroupBox* group : groups) {
            layout->addWidget(group);
        }
        layout->addStretch(1);
        return layout;
    };
    auto* groupsPage = new QWidget;
    groupsPage->setObjectName(QStringLiteral("GroupsPage"));
    auto* columns = new QHBoxLayout(groupsPage);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->addLayout(column(left), 1);
    columns->addLayout(column(right), 1);
    groupsArea_ = new QScrollArea(this);
    groupsArea_->setObjectName(QStringLiteral("GroupsArea"));
    groupsArea_->setFrameShape(QFrame::NoFrame);
    groupsArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    groupsArea_->setWidgetResizable(true);
    groupsArea_->setWidget(groupsPage);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancelButton_);
    buttons->addStretch(1);
    buttons->addWidget(applyButton_);
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(8, 8, 8, 8);
    whole->addWidget(groupsArea_, 1);
    whole->addLayout(buttons);
}

// As tall as the groups need: a fixed height below that squeezes the smaller groups (the radio
// buttons first) until they cannot be read. A screen lower than that (a small laptop, or any
// screen at 200 % scaling) would push Cancel and Apply off its bottom edge, so there the groups
// scroll and the buttons stay in sight.
void TOptionsForm::FitToScreenHeight(int availableHeight) {
    // Room for the window frame and title bar that a window manager adds above the dialog.
    constexpr int kFrameAllowance = 48;
    // Below this the page would show too little of a group to be of use.
    constexpr int kLowestHeight = 240;
    const QMargins margins = layout()->contentsMargins();
    const QSize groups = groupsArea_->widget()->sizeHint();
    const int natural = margins.top() + groups.height() + layout()->spacing() +
                        applyButton_->sizeHint().height() + margins.bottom();
    int width = std::max(640, margins.left() + groups.width() + margins.right());
    int height = std::max(700, natural);

    const int room = availableHeight - kFrameAllowance;
    if (availableHeight > 0 && height > room) {
        height = std::max(room, kLowestHeight);
        width += groupsArea_->verticalScrollBar()->sizeHint().width();
    }
    setFixedSize(width, height);
}

void TOptionsForm::TLSCheckBoxClick(bool checked) {
    auto* port = std::get<QLineEdit*>(ControlOf(Setting::Port));
    if (!checked || port->text() != QStringLiteral("6667")) {
        return;
    }
    if (platform::AskYesNo(
            this, platform::kProgramTitle,
            "Servers take TLS connections on port 6697, not 6667. Change the port to "
            "6697?")) {
        port->setText(QStringLiteral("6697"));
    }
}

const TOptionsForm::Control& TOptionsForm::ControlOf(Setting setting) const {
    return controls_[IndexOf(setting)];
}

void TOptionsForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    platform::RunGuarded(this, [this] { FormShow(); });
}

void TOptionsForm::FormShow() {
    // The saved secrets are never shown, not even masked: their length would show.
    saslPasswordEdit_->clear();
    commandChannelKeyEdit_->clear();
    const Profile profile(baseDir_, currentProfile_);
    for (const SettingKey& key : kSettingKeys) {
        const std::string value = profile.Read(key.setting);
        std::visit(
            Overloaded{
                [&](QLineEdit* edit) { edit->setText(platform::FromCp1252(value)); },
                [&](QCheckBox* box) { box->setChecked(value == "TRUE"); },
                [&](TRadioGroup* group) { group->SetItemIndex(platform::ParseWholeNumber(value)); },
                [&](QComboBox* box) {
                    // A value the list does not offer means the default to the robot, so the
                    // list shows the default.
                    const int index = box->findText(platform::FromCp1252(value));
                    box->setCurrentIndex(index >= 0 ? index : 0);
                },
            },
            ControlOf(key.setting));
    }
}

void TOptionsForm::ApplyButtonClick() {
    // Every typed value that has a rule is checked before anything is written, as the command
    // line's --set checks it, so that a typing slip leaves the profile as it was and the dialog
    // open for the correction.
    struct EditName {
        Setting setting;
        const char* what;
    };
    static constexpr EditName kEditNames[] = {
        {Setting::Port, "The port"},
        {Setting::CharTime, "The time per character"},
        {Setting::SendBurst, "The burst of the sending pace"},
        {Setting::SendInterval, "The interval of the sending pace"},
        {Setting::FloodMessages, "The number of messages of a flood"},
        {Setting::FloodSeconds, "The seconds of a flood"},
        {Setting::IgnoreSeconds, "The seconds a flooder is ignored"},
        {Setting::DebugLogKiB, "The size of Debug.log"},
    };
    for (const SettingKey& key : kSettingKeys) {
        QLineEdit* const* edit = std::get_if<QLineEdit*>(&ControlOf(key.setting));
        if (edit == nullptr)
            continue;
        const std::string text = platform::ToCp1252((*edit)->text());
        if (AcceptsValue(key.setting, text))
            continue;
        (*edit)->setFocus();
        (*edit)->selectAll();
        const auto named =
            std::find_if(std::begin(kEditNames), std::end(kEditNames),
                         [&](const EditName& n) { return n.setting == key.setting; });
        const std::string what = named != std::end(kEditNames) ? named->what : "The value";
        throw platform::Error(what + " (" + SettingName(key.setting) + ") must be " +
                              AcceptedValues(key.setting) + ", not '" + text + "'");
    }

    Profile profile(baseDir_, currentProfile_);
    for (const SettingKey& key : kSettingKeys) {
        const std::string value = std::visit(
            Overloaded{
                [](QLineEdit* edit) { return platform::ToCp1252(edit->text()); },
                [](QCheckBox* box) { return std::string(box->isChecked() ? "TRUE" : "FALSE"); },
                [](TRadioGroup* group) { return std::to_string(group->ItemIndex()); },
                [](QComboBox* box) { return platform::ToCp1252(box->currentText()); },
            },
            ControlOf(key.setting));
        profile.Write(key.setting, value);
    }
    // A secret typed replaces the saved one; the other line of the file stays as it was.
    const QString password = saslPasswordEdit_->text();
    const QString key = commandChannelKeyEdit_->text();
    if (!password.isEmpty() || !key.isEmpty()) {
        Secrets secrets = password.isEmpty() || key.isEmpty()
                              ? ReadSecrets(baseDir_, currentProfile_)
                              : Secrets{};
        // Typed in the window, the password is Unicode; servers expect it as UTF-8. The key goes
        // out in a JOIN line like every other text of the robot, as Windows-1252 bytes.
        if (!password.isEmpty())
            secrets.saslPassword = password.toUtf8().toStdString();
        if (!key.isEmpty())
            secrets.commandChannelKey = platform::ToCp1252(key);
        WriteSecrets(baseDir_, currentProfile_, secrets);
        saslPasswordEdit_->clear();
        commandChannelKeyEdit_->clear();
    }
    accept();
}

}  // namespace profiles
