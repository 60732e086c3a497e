// Bulk transfer: the load item selection (which programs, one hundred-group
// at a time), the message list of a run with its fixed system messages and
// companion messages, and the run itself, message by message, for an upload
// from the site file or a download into it, with the progress window as a
// view, and the finishing that returns the tool to its on-line state.
//
// No widgets: frmSelectItem and frmLoad bind to these.
#pragma once

#include "core/state.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <functional>

namespace dravin::app {
class ProgressBarView;
}

namespace dravin::link {

// One message of a run and its line in the progress list.
struct LoadMessage {
    int16_t msgId = 0;
    QString line;
    bool operator==(const LoadMessage &o) const { return msgId == o.msgId && line == o.line; }
};

// The program number of an item for grouping: its title's first three
// characters.
int ItemNumber(const app::MmcListEntry &entry);

// The line of a fixed system message (and of message 18 as a companion the
// same way), by CountryCode.
QString SystemMessageLine(int16_t msgId);

// The message lists of a run from the items marked 255, in list order.
// An upload puts item 864 last; `has864` tells whether it was chosen.
QVector<LoadMessage> BuildUploadList(const QVector<app::MmcListEntry> &items, bool *has864 = nullptr);
QVector<LoadMessage> BuildDownloadList(const QVector<app::MmcListEntry> &items);
// The list of an upload with verification: 864 keeps its place.
QVector<LoadMessage> BuildVerifyList(const QVector<app::MmcListEntry> &items);

// The selection window's model.
class LoadItemSelection {
public:
    // Form_Load: the list kind of the transfer mode (4 upload, 8 download)
    // through MakeMmcList; every item starts selected; verification off.
    explicit LoadItemSelection(int transferMode);
    // For tests and callers that have a list already.
    LoadItemSelection(int transferMode, QVector<app::MmcListEntry> items);

    int transferMode() const { return mode_; }
    // The hundred-groups offered: 100 to 700 (ADMIN) or 900 (SUPER).
    QVector<int> groups() const;

    struct Row {
        int index = 0;   // position in the item list
        int number = 0;  // program number from the title
        QString title;
        bool selected = true;
    };
    QVector<Row> rowsOfGroup(int group) const;

    // "All  Select": every item of every group.
    void setAll(bool selected);
    void setSelected(int index, bool selected);
    bool isSelected(int index) const;

    // "Verify After Uploading" (only an upload offers it).
    bool verifyAfterUpload() const { return verify_; }
    void setVerifyAfterUpload(bool on) { verify_ = mode_ == 1 && on; }

    const QVector<app::MmcListEntry> &items() const { return items_; }

private:
    int mode_ = 0;
    bool verify_ = false;
    QVector<app::MmcListEntry> items_;
};

// How one message of a run ended.
enum class MessageOutcome {
    NotReached,   // the run stopped before it
    Done,         // sent whole, or received and stored
    NotSent,      // the file holds no record of its table: nothing to send
    NoneChosen,   // the table has records, but none of them was to be sent
    NoLayout,     // no table of the site carries it: neither sent nor stored
    NoTable,      // the file lacks the message's table: neither sent nor stored
    Refused,      // the exchange refused it
    NoData,       // the exchange has no data for it: the table is as it was
    Busy,         // the exchange was busy
    LoggedOut,    // the exchange logged the tool out
    OtherPc,      // another PC holds the exchange
    Failed,       // no reply, or the table could not be sent or stored
    LinkLost,     // the connection closed
};

// What the run asks of the progress window (frmLoad).
class TransferView {
public:
    virtual ~TransferView() = default;
    // The lines of the run, one per message.
    virtual void setLines(const QStringList &lines) = 0;
    // Shows the window (when the list is complete).
    virtual void showRun() = 0;
    // Message j of `total` begins: selects its line, moves the overall bar
    // and the count.
    virtual void setCurrent(int j, int total) = 0;
    // Message j ended.
    virtual void lineEnded(int /*j*/, MessageOutcome /*outcome*/) {}
    // The per-message bar the link moves.
    virtual app::ProgressBarView *messageBar() = 0;
    // The user pressed Cancel (the window also sets state().CancelRequest).
    virtual bool cancelRequested() const = 0;
    // Closes the window (a finished or cancelled run).
    virtual void closeWindow() = 0;
    // The run stopped on the link or an error: the window stays, its button
    // reading "Close".
    virtual void offerClose() = 0;
};

// The progress window's lines of a message list, one per message.
QStringList LinesOf(const QVector<LoadMessage> &messages);

// While it lives, the link's per-message bar is the view's.
class TransferBarGuard {
public:
    explicit TransferBarGuard(TransferView &view);
    ~TransferBarGuard();
    TransferBarGuard(const TransferBarGuard &) = delete;
    TransferBarGuard &operator=(const TransferBarGuard &) = delete;

private:
    std::function<app::ProgressBarView *()> previous_;
};

struct BulkRun {
    int transferMode = 0;
    QVector<LoadMessage> messages;
    QVector<MessageOutcome> outcomes;
    // The message whose failure stopped the run; -1 when none did.
    int stoppedAt = -1;
    // An upload whose message's table cannot be sent does not start: the
    // message; -1 when every table could be sent.
    int refusedAt = -1;
    // Cancel was seen after message `cancelledAfter`.
    bool cancelled = false;
    int cancelledAfter = -1;
    // The link was dropped for a restart of the exchange (864).
    bool restarted = false;
    bool finished = false;
    qint64 elapsedMs = 0;
    // An error that ended the run (a table missing from the file...).
    QString error;

    int firstWithOutcome(MessageOutcome o) const { return int(outcomes.indexOf(o)); }
};

// The runs.  The caller has made the site file ProgramDb and set
// TransferMode; the runs leave finishing to FinishBulkTransfer.  An upload
// encodes every table of its list before it sends anything: a table that
// cannot be sent (a value its field cannot carry) is named to the user and
// the run sends nothing at all.
BulkRun RunBulkUpload(const QVector<LoadMessage> &messages, TransferView &view);
BulkRun RunBulkDownload(const QVector<LoadMessage> &messages, TransferView &view);

// Whether the file's program 864 asks for a restart of the exchange
// (field 19 of its first row is 1).  A file without table 864 throws.
bool FileAsksForRestart(db::Database &file);

// The elapsed-time text: `textId`, CR LF, text 2310 and " [ m : s ]".
// Empty when the run took 32,768 seconds or more.
QString ElapsedTimeText(int16_t textId, qint64 elapsedMs);

// The headline of a run that went to its end: completed (text 2260 or 2262)
// when every message that applies to the site was done (one no table of the
// site carries, or one the exchange has no data for, does not count), else
// that some messages were not done, or that nothing was (also a run of no
// message).
int16_t FinishedRunHeadline(const BulkRun &run);

// What the user is told at the end of a run beyond the elapsed time: where
// it stopped and what that left in the file, and the messages that the
// exchange refused or had no data for.  Empty when there is nothing to say.
QString RunReport(const BulkRun &run);

// Returns the tool from a transfer: on line, the work database is
// ProgramDb again, TransferMode 0, the on-line state, the lock-out timers
// on; off line (the link was lost), TransferMode 0 and the tool stays in
// the file-closed state the link left.  The main window is enabled.
void FinishBulkTransfer();

// The whole of the Up/Down (or Cancel) button of the selection window: the
// run of the chosen mode with its messages, finishing and reports.  An
// upload with verification goes to `verify` instead (which finishes itself).
// `makeView` gives a fresh progress window.
void RunLoadItems(bool upDown, const LoadItemSelection &selection,
                  const std::function<TransferView *()> &makeView,
                  const std::function<void(const LoadItemSelection &)> &verify);

} // namespace dravin::link
