// Every event of the IRC client in one place. Each is an optional callback, skipped when it has no
// handler. In/out parameters are passed by reference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "irc/channels.h"
#include "irc/users.h"
#include "platform/callwhenbound.h"

namespace irc {

class TIdIRC;

using TNotifyEvent = std::function<void(TIdIRC& Sender)>;
using TIdIRCOnMessage = std::function<void(TIdIRC& Sender, TIdIRCUser* AUser,
                                           TIdIRCChannel* AChannel, const std::string& Content)>;
using TIdIRCOnJoin =
    std::function<void(TIdIRC& Sender, TIdIRCUser* AUser, TIdIRCChannel* AChannel)>;
using TIdIRCOnJoined = std::function<void(TIdIRC& Sender, TIdIRCChannel* AChannel)>;
using TIdIRCOnPart = TIdIRCOnJoin;
using TIdIRCOnParted = TIdIRCOnJoined;
using TIdIRCOnKick = std::function<void(TIdIRC& Sender, TIdIRCUser* AUser, TIdIRCUser* AVictim,
                                        TIdIRCChannel* AChannel)>;
using TIdIRCOnKicked =
    std::function<void(TIdIRC& Sender, TIdIRCUser* AUser, TIdIRCChannel* AChannel)>;
using TIdIRCOnNickChange =
    std::function<void(TIdIRC& Sender, TIdIRCUser* AUser, const std::string& ANewNick)>;
using TIdIRCOnNickChanged = std::function<void(TIdIRC& Sender, const std::string& AOldNick)>;
using TIdIRCOnTopic = std::function<void(TIdIRC& Sender, TIdIRCUser* AUser, TIdIRCChannel* AChannel,
                                         const std::string& AChanName, const std::string& ATopic)>;
using TIdIRCOnQuit = std::function<void(TIdIRC& Sender, TIdIRCUser* AUser)>;
using TIdIRCOnNames =
    std::function<void(TIdIRC& Sender, TIdIRCUsers& AUsers, TIdIRCChannel* AChannel)>;
using TIdIRCOnInvite =
    std::function<void(TIdIRC& Sender, TIdIRCUser* AUser, const std::string& AChannel)>;
using TIdIRCOnError = std::function<void(TIdIRC& Sender, TIdIRCUser* AUser,
                                         const std::string& ANumeric, const std::string& AError)>;
using TIdIRCOnAway = std::function<void(TIdIRC& Sender, TIdIRCUser* AUser)>;
using TIdIRCOnAwayChange = std::function<void(TIdIRC& Sender, const std::string& AContent)>;
using TIdIRCOnWallops =
    std::function<void(TIdIRC& Sender, TIdIRCUser* AUser, const std::string& AContent)>;
using TIdIRCOnSystem =
    std::function<void(TIdIRC& Sender, TIdIRCUser* AUser, std::int32_t ACmdCode,
                       const std::string& ACommand, const std::string& AContent)>;
using TIdIRCOnRaw =
    std::function<void(TIdIRC& Sender, TIdIRCUser* AUser, const std::string& ACommand,
                       const std::string& AContent, bool& Suppress)>;
using TIdIRCOnOp = std::function<void(TIdIRC& Sender, TIdIRCUser* AUser, TIdIRCChannel* AChannel,
                                      TIdIRCUser* ATarget)>;
using TIdIRCOnBan = std::function<void(TIdIRC& Sender, TIdIRCUser* AUser, TIdIRCChannel* AChannel,
                                       const std::string& AHostmask)>;
using TIdIRCOnChannelMode =
    std::function<void(TIdIRC& Sender, TIdIRCUser* AUser, TIdIRCChannel* AChannel,
                       const std::string& AChanName, const std::string& AModes)>;
using TIdIRCOnChannelModeChanged =
    std::function<void(TIdIRC& Sender, TIdIRCUser* AUser, TIdIRCChannel* AChannel)>;
using TIdIRCOnUserMode = std::function<void(TIdIRC& Sender, const std::string& AModes)>;
using TIdIRCOnInviting =
    std::function<void(TIdIRC& Sender, const std::string& ANick, const std::string& AChannel)>;
using TIdIRCOnKill = std::function<void(TIdIRC& Sender, TIdIRCUser* User,
                                        const std::string& AVictim, const std::string& AReason)>;
using TIdIRCOnUnknownCommand = std::function<void(
    TIdIRC& Sender, TIdIRCUser* AUser, const std::string& ACommand, const std::string& AContent)>;
using TIdIRCOnCTCPQuery =
    std::function<void(TIdIRC& Sender, TIdIRCUser* User, TIdIRCChannel* AChannel,
                       const std::string& Command, const std::string& Args, bool& ASuppress)>;
using TIdIRCOnCTCPReply =
    std::function<void(TIdIRC& Sender, TIdIRCUser* AUser, TIdIRCChannel* AChannel,
                       const std::string& Command, const std::string& Args)>;
using TIdIRCOnSend = std::function<void(TIdIRC& Sender, const std::string& ACommand)>;
using TIdIRCOnNicksInUse = std::function<void(TIdIRC& Sender, std::string& ANick)>;
using TIdIRCOnSocketError =
    std::function<void(TIdIRC& Sender, const std::string& ASocket, const std::string& AMsg)>;
using TIdIRCOnNoTopic =
    std::function<void(TIdIRC& Sender, TIdIRCChannel* AChannel, const std::string& AContent)>;
using TIdIRCOnDCCChat = std::function<void(TIdIRC& Sender, const std::string& ANick,
                                           const std::string& AIp, const std::string& APort)>;
using TIdIRCOnDCCSend = std::function<void(
    TIdIRC& Sender, const std::string& ANick, const std::string& AIp, const std::string& APort,
    const std::string& AFileName, const std::string& AFileSize)>;
using TIdIRCOnDCCResume =
    std::function<void(TIdIRC& Sender, const std::string& ANick, const std::string& APort,
                       const std::string& AFileName, const std::string& APosition)>;
using TIdIRCOnDCCAccept = TIdIRCOnDCCResume;
using TIdIRCOnLinks =
    std::function<void(TIdIRC& Sender, const std::string& AMask, const std::string& AServer,
                       const std::string& AHopCount, const std::string& AServerInfo)>;
using TIdIRCOnList = std::function<void(TIdIRC& Sender, const std::vector<std::string>& AChans,
                                        std::int32_t APosition, bool ALast)>;
// Ours, not one of the classic events: the reader thread ended, with the reason text.
using TIdIRCOnReaderEnded = std::function<void(TIdIRC& Sender, const std::string& AReason)>;
// Ours: an error ended the handling of one received line (the next line is handled as usual).
using TIdIRCOnLineError = std::function<void(TIdIRC& Sender, const std::string& AError)>;
// Ours: something the operator should know that the client decided on its own (lines dropped,
// a setting that fell back to its default, a connection given up as dead). One line of text.
using TIdIRCOnOperatorNote = std::function<void(TIdIRC& Sender, const std::string& ANote)>;
// Ours: the connection ended without the owner asking for it (the server closed it, a read
// failed, the reader stopped, or the keep-alive gave it up as dead). Raised after the events that
// tell the operator why; AReason is that text.
using TIdIRCOnConnectionLost = std::function<void(TIdIRC& Sender, const std::string& AReason)>;
// Ours: the number of lines waiting in the outgoing queue for their turn changed.
using TIdIRCOnSendQueue = std::function<void(TIdIRC& Sender, std::size_t AWaiting)>;

// Ours: the server's capability list holds a strict-transport policy ("sts"); AValue is its
// value. Raised while registering, before the negotiation goes on; the owner may close the
// connection in its handler.
using TIdIRCOnStsPolicy = std::function<void(TIdIRC& Sender, const std::string& AValue)>;

// Events are raised with platform::CallWhenBound, which skips one that has no handler.
using platform::CallWhenBound;

// The events in their order of declaration.
struct TIdIRCEvents {
    TIdIRCOnMessage OnMessage;
    TIdIRCOnMessage OnNotice;
    TIdIRCOnMessage OnAction;
    TNotifyEvent OnConnect;
    TNotifyEvent OnDisconnect;
    TIdIRCOnJoin OnJoin;
    TIdIRCOnJoined OnJoined;
    TIdIRCOnPart OnPart;
    TIdIRCOnParted OnParted;
    TIdIRCOnKick OnKick;
    TIdIRCOnKicked OnKicked;
    TIdIRCOnNickChange OnNickChange;
    TIdIRCOnNickChanged OnNickChanged;
    TIdIRCOnTopic OnTopic;
    TIdIRCOnQuit OnQuit;
    TIdIRCOnNames OnNames;
    TIdIRCOnInvite OnInvite;
    TNotifyEvent OnPingPong;
    TIdIRCOnError OnError;
    TIdIRCOnAway OnAway;
    TIdIRCOnAwayChange OnNowAway;
    TIdIRCOnAwayChange OnUnAway;
    TIdIRCOnWallops OnWallops;
    TIdIRCOnSystem OnSystem;
    TIdIRCOnRaw OnRaw;
    TIdIRCOnOp OnOp;
    TIdIRCOnOp OnDeop;
    TIdIRCOnBan OnBan;
    TIdIRCOnBan OnUnban;
    TIdIRCOnOp OnVoice;
    TIdIRCOnOp OnDevoice;
    TIdIRCOnChannelMode OnChannelMode;
    TIdIRCOnChannelModeChanged OnChannelModeChanged;  // never raised by this component
    TIdIRCOnUserMode OnUserMode;
    TNotifyEvent OnUserModeChanged;
    TIdIRCOnInviting OnInviting;
    TIdIRCOnKill OnKill;
    TIdIRCOnUnknownCommand OnUnknownCommand;
    TIdIRCOnCTCPQuery OnCTCPQuery;
    TIdIRCOnCTCPReply OnCTCPReply;
    TNotifyEvent OnStateChange;
    TIdIRCOnSend OnSend;
    TIdIRCOnSend OnReceive;
    TIdIRCOnNicksInUse OnNicksInUse;
    TIdIRCOnSocketError OnSocketError;  // never raised by this component
    TIdIRCOnNoTopic OnNoTopic;
    TIdIRCOnDCCChat OnDCCChat;
    TIdIRCOnDCCSend OnDCCSend;
    TIdIRCOnDCCResume OnDCCResume;
    TIdIRCOnDCCAccept OnDCCAccept;
    TIdIRCOnLinks OnLinks;
    TIdIRCOnList OnList;
    TIdIRCOnChannelUpdate OnChannelUpdate;
    TNotifyEvent OnDisconnected;  // the transport's notification at the end of CloseConnection
    TIdIRCOnReaderEnded OnReaderEnded;    // ours: the reader ended (server close, error)
    TIdIRCOnLineError OnLineError;        // ours: an error ended the handling of a received line
    TIdIRCOnOperatorNote OnOperatorNote;  // ours: a note for the operator (shown as "*** " + note)
    TIdIRCOnConnectionLost OnConnectionLost;  // ours: the connection ended unasked
    TIdIRCOnSendQueue OnSendQueue;            // ours: lines waiting for their turn to be sent
    TIdIRCOnStsPolicy OnStsPolicy;            // ours: the server's strict-transport policy
};

}  // namespace irc
