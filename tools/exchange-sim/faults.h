// Faults the simulator injects into what it sends back: one rule says what
// goes wrong, on which message, at which frame and how many times.
//
// Text form (switch --fault, or one rule per line of a script):
//
//     kind[:key=value[,key=value...]]
//
// keys: msg (a message id, or "any"), frame (1-based, or "all"), times
// (a count, or "always"), value (a number whose meaning depends on the kind).
// A script line may hold a comment after '#'.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace dravin::sim {

enum class FaultKind {
    Drop,        // the frame is not sent
    Duplicate,   // the frame is sent twice
    Reorder,     // the frame is sent after the next one of its batch
    WrongId,     // byte 1 of the frame is another id (value: the id byte; default id + 1)
    WrongSeq,    // the sequence is wrong (value: the sequence; default + 100, upload answers 2)
    OverLength,  // byte 6 claims more than 72 data bytes (value: the length; default 73)
    Split,       // the frame goes out in chunks of 1-39 bytes (value: ms between chunks; default 5)
    Garbage,     // bytes that are no message go out before the frame (value: count; default 5)
    Silence,     // nothing more is sent (value: ms of delay after which the rest follows)
    Close,       // the connection is closed in place of the frame
    Refuse,      // the frame is replaced by an answer with control 0xE2
    Busy,        // ... control 0xE3
    NoData,      // ... control 0xE0
    Logout,      // the frame is replaced by the exchange's log-out notice
    Stray,       // a system message (id 254) that answers nothing goes out before the frame
                 // (value: its command nibble; default 1, an unasked log-in reply)
    OtherPc,     // the frame is replaced by the notice that another PC holds the exchange
                 // (id 254, control 0xEA; value: its command nibble; default 0, byte 2 0xF0
                 // as after a connect)
};

struct Fault {
    FaultKind kind = FaultKind::Drop;
    // The message the rule hits; kAnyMessage hits every program message and
    // upload but neither the system message 254 nor the keep-alive 255.
    int msgId = kAnyMessage;
    // Frame of the reply (or, in an upload, the upload frame whose answer is
    // hit), from 1; kAllFrames hits every frame.
    int frame = 1;
    // Transactions (requests, log-ins, uploads) the rule hits before it is
    // used up; kAlways never uses it up.
    int times = 1;
    int value = kDefaultValue;

    static constexpr int kAnyMessage = -1;
    static constexpr int kAllFrames = 0;
    static constexpr int kAlways = 0;
    static constexpr int kDefaultValue = -1;

    bool hitsFrame(int n) const { return frame == kAllFrames || frame == n; }
};

QString faultKindName(FaultKind kind);
// The names of every kind, in the order of the enumeration.
QStringList faultKindNames();
std::optional<FaultKind> faultKindFromName(const QString &name);

// One rule from its text form; nullopt and an error text when it is not one.
std::optional<Fault> parseFault(const QString &text, QString *error = nullptr);
// A script: one rule per line; blank lines and comments are skipped.  The
// error names the line.
std::optional<QList<Fault>> parseFaultScript(const QString &text, QString *error = nullptr);
// The text form of a rule (what parseFault reads back).
QString faultText(const Fault &fault);

} // namespace dravin::sim
