// Going on line and off line with the exchange: opening the link, the
// log-in with the system message (id 254) and its reply, the system
// information record (table 20000), the start-up messages, the log-out, and
// the exchange's own notices.
#pragma once

#include "link/linkmessage.h"

#include <QByteArray>
#include <QVector>
#include <cstdint>

namespace dravin::link {

// The system kind of a model code of the log-in reply (byte 8); a code the
// map does not know stays as it is.
uint8_t ModelCodeMap(uint8_t modelCode);

// The start-up messages requested right after a log-in: ADMIN 135, 96, 103,
// 121; SUPER with the older variant 135, 129, 103, 121; SUPER with the newer
// variant 141 alone.
QVector<int16_t> StartupMessages(uint8_t userMode, bool oldProtocol);
// The start-up messages the pass-code window fetches before the tool enters
// the on-line state, in this order.
QVector<int16_t> PassCodeStartupMessages();

// Opens the link of LinkKind (the LAN, the serial port, or the modem's port
// that the dial opened).  True when it is ready for the log-in.
bool OpenLink();
// Closes the socket or the serial port.
void CloseLink();

// Shows the progress window, opens the link, logs in, downloads the
// start-up messages; true when logged in.  On a failure it says why (but
// when the user declined to take the exchange over), closes the link and
// returns false.
bool ConnectToSystem();
// Logs out when on line, closes the link, closes the secondary windows and
// returns the main window to the file-closed state.
void DisconnectFromSystem();

// The link was lost (the connection closed, the exchange gone): the tool
// goes off line when it is on line.  The caller has told the user.
void LinkLost();

// A bulk transfer or an upload with verification is pending (TransferMode 1
// or 2): its run reports how each of its messages ended.
bool TransferPending();
// Tells the user that another PC holds the exchange, so that what was asked
// of it (a log-in, a request, an upload) was not done.  One box, whose text
// names no message: a run that met the notice more than once tells it once.
void ReportAnotherPc();

// One start-up request (after the log-in and in the pass-code window).  An
// exchange with no data for the message (LinkState 4) holds no record of
// it: its table is emptied and the request counts as done.  True when
// LinkState is then 1.
bool RequestStartupMessage(int16_t msgId);

// Interprets a frame with id 254: the log-in reply (only while a log-in is
// awaited), the exchange's log-out notice, or its notice that another PC
// holds it (control 0xEA, LinkState 7, nothing else changes).  The log-out
// notice ends a log-in or a request as a failure (LinkState 3); on line it
// also takes the tool off line and says so.
void RxSystemMsg(const uint8_t *frame);

// A copy of a message fit for a log: the exchange's pass code in a log-in
// reply (field 4 of the system information record) is replaced by '*'.
// Every other message is returned as it is.
QByteArray MaskedForLog(const QByteArray &message);

} // namespace dravin::link
