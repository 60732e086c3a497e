// The one download request of the tool: asks the exchange for one message
// and waits for the outcome.  On the LAN link the reply frames are received
// and stored into the current program database while it waits, so a
// request that returns with LinkState 1 has its table in place.
#pragma once

#include <QString>
#include <cstdint>

namespace dravin::link {

// `command` is 255 for a program or dump request and 0 for the log-out of a
// take-over; `text` is the dump address of message 237, else empty.
// Leaves the outcome in state().LinkState (1 done) and returns true when it
// is 1.  A lost link (5), no reply (0), a reply the file refused (0, in the
// refusal's words, never as a reply that did not come; outside the
// whole-site download, whose report names it) and another PC that holds the
// exchange (7; outside a bulk transfer, whose run reports it) are reported
// here; refused, no data, busy and logged out are left to the caller.
// Called while another transaction waits (from an event handler inside its
// wait), it does nothing, leaves the shared state to that transaction and
// returns false.
bool RequestMmcData(int16_t msgId, uint8_t command, const QString &text);

// Whether the file refused the reply of the last request (LinkState 0 then):
// the request has told the user, in the refusal's words.
bool ReplyRefusedByFile();

} // namespace dravin::link
