// Upload with verification: the chosen messages are sent from the site
// file, requested again from the exchange into the work database, and each
// message's table is compared between the two; the results go to the
// progress window's result grid, to Verify.txt and to a summary.
//
// No widgets: frmLoad's verification layout binds to VerifyView.
#pragma once

#include "link/bulktransfer.h"

#include <QColor>
#include <QString>
#include <QVector>
#include <memory>

namespace dravin::link {

// NoLayout: the message has no message layout for the site, so it has no
// table to send or compare; it is its own result, never a difference.
enum class VerifyResult { None, Same, NotSame, NoData, NoLayout };

// The result texts and colours of the result grid.
QString VerifyResultText(VerifyResult result);
QColor VerifyResultColor(VerifyResult result);   // invalid: unchanged

// What the run asks of the window beyond the progress list.
class VerifyView : public TransferView {
public:
    // Step 1-3 of the step grid: "Running" or the elapsed time.
    virtual void setStepStatus(int step, const QString &status) = 0;
    // The phase caption (lblLoad) and the note under it (Label1).
    virtual void setCaption(const QString &caption) = 0;
    virtual void hideNote() = 0;
    // Phase 3: the result grid replaces the list.
    virtual void showResults() = 0;
    // Row i (of the messages) shows its result.
    virtual void setResult(int i, VerifyResult result) = 0;
};

struct VerifyRun {
    QVector<LoadMessage> messages;
    QVector<bool> hasData;
    QVector<int16_t> tables;
    QVector<VerifyResult> results;
    QStringList reportLines;   // the per-message lines of Verify.txt
    int same = 0, notSame = 0, noData = 0, noLayout = 0;
    bool compared = false;      // phase 3 ran
    bool cancelled = false;
    int stoppedAt = -1;         // the message whose link failure stopped it
    int stoppedPhase = 0;       // 1 upload, 2 download
    bool anotherPcTold = false; // the user has been told that another PC holds the exchange
    QString error;              // a database error that ended the run
    QString reportPath;         // Verify.txt, when written
};

// The whole run; the caller has made the site file ProgramDb with
// TransferMode 1.  Runs the end steps (FinishBulkTransfer) on every path,
// shows the summary or what stopped the run.  The site file is only read.
VerifyRun UploadAndVerify(const QVector<app::MmcListEntry> &items, VerifyView &view);

// The elapsed time of a phase: "m : s".
QString PhaseTimeText(qint64 ms);

// The report line of one message.
QString VerifyReportLine(int16_t msgId, int16_t table, VerifyResult result, bool noSql);

// Where Verify.txt goes: the program's folder, or the user's data folder.
QString VerifyReportPath();
// Writes the report of `run`, begun at `start`, whole to `path`: empty when
// it was written, else the words that tell the user which file and why.
QString WriteVerifyReport(const VerifyRun &run, const QString &start, const QString &path);

// The summary message of a complete run; the messages without a layout are
// counted in it only when there are any.
QString VerifySummary(const VerifyRun &run);

} // namespace dravin::link
