#include "link/verify.h"

#include "core/language.h"
#include "core/ownfiletext.h"
#include "core/state.h"
#include "link/linkstate.h"
#include "link/linksystem.h"
#include "link/online.h"
#include "link/request.h"
#include "link/upload.h"
#include "platform/dialogs/dialogs.h"
#include "platform/system/paths.h"
#include "platform/system/wholefile.h"
#include "transfer/comparequeries.h"

#include <QDateTime>
#include <QLocale>
#include <optional>

namespace dravin::link {

namespace {

constexpr int16_t kTextStoppedVerify = 18010;
constexpr int16_t kTextCancelledVerify = 18011;
constexpr int16_t kTextRunError = 18009;

QString stamp()
{
    return QLocale::system().toString(QDateTime::currentDateTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool linkStops(int linkState) { return linkState == 0 || linkState == 5; }

// The stop test after a message of phase 1 or 2.
bool stopsAfter(VerifyRun &run, int k, int phase, VerifyView &view)
{
    const app::State &st = app::state();
    if (st.CancelRequest || view.cancelRequested()) {
        run.cancelled = true;
        run.stoppedAt = k;
        run.stoppedPhase = phase;
        return true;
    }
    if (linkStops(st.LinkState) || !st.OnLine) {
        run.stoppedAt = k;
        run.stoppedPhase = phase;
        return true;
    }
    // Another PC holds the exchange: the run goes on (the comparison shows
    // what did not come through), and the user hears why once.
    if (st.LinkState == 7 && !run.anotherPcTold) {
        run.anotherPcTold = true;
        ReportAnotherPc();
    }
    return false;
}

} // namespace

QString WriteVerifyReport(const VerifyRun &run, const QString &start, const QString &path)
{
    const QString nl = QStringLiteral("\r\n");
    QString text;
    text += QLatin1Char('[') + start + QStringLiteral("] Verifying the database is started.") + nl + nl;
    text += QStringLiteral("Database File ( Upload   ): ") + app::state().DbFilePath + nl;
    text += QStringLiteral("Database File ( Download ): ") + WorkDbPath() + nl + nl;
    for (const QString &line : run.reportLines)
        text += line + nl;
    text += nl + QLatin1Char('[') + stamp() + QStringLiteral("] Verifying the database is finished.") + nl + nl + nl + nl;
    QString why;
    return system::WriteWholeFile(path, text.toUtf8(), &why) ? QString() : app::OwnFileNotWrittenText(path, why);
}

QString VerifyResultText(VerifyResult result)
{
    switch (result) {
    case VerifyResult::Same: return QStringLiteral("Same");
    case VerifyResult::NotSame: return QStringLiteral("Not Same");
    case VerifyResult::NoData: return QStringLiteral("No Data");
    case VerifyResult::NoLayout: return QStringLiteral("No layout");
    default: return {};
    }
}

QColor VerifyResultColor(VerifyResult result)
{
    switch (result) {
    case VerifyResult::NotSame: return QColor(187, 187, 255);
    case VerifyResult::NoData: return QColor(255, 170, 170);
    default: return {};
    }
}

QString PhaseTimeText(qint64 ms)
{
    const qint64 seconds = ms / 1000;
    return QStringLiteral("%1 : %2").arg(seconds / 60).arg(seconds % 60);
}

QString VerifyReportLine(int16_t msgId, int16_t table, VerifyResult result, bool noSql)
{
    QString line = QStringLiteral("[Msg ID : %1").arg(msgId, 3, 10, QLatin1Char('0'));
    if (table == 0)
        return line + QStringLiteral("] Can't find the MMC No.");
    line += QStringLiteral("][MMC No : %1").arg(table, 4, 10, QLatin1Char('0'));
    if (result == VerifyResult::NoData)
        return line + QStringLiteral("] Don't have Data.");
    if (noSql)
        return line + QStringLiteral("] Can't make the SQL.");
    return line + (result == VerifyResult::Same ? QStringLiteral("] Verifying result is same.")
                                                : QStringLiteral("] Verifying result is not same."));
}

QString VerifyReportPath() { return system::writablePath(QStringLiteral("Verify.txt")); }

QString VerifySummary(const VerifyRun &run)
{
    QString counts = QStringLiteral("( Same : %1, Not Same : %2, No Data : %3").arg(run.same).arg(run.notSame).arg(run.noData);
    if (run.noLayout > 0)
        counts += QStringLiteral(", No layout : %1").arg(run.noLayout);
    return QStringLiteral("Verifying the database was completed.\r\n") + counts + QStringLiteral(" )");
}

VerifyRun UploadAndVerify(const QVector<app::MmcListEntry> &items, VerifyView &view)
{
    app::State &st = app::state();
    Clock &clock = linkContext().clock();
    VerifyRun run;
    run.messages = BuildVerifyList(items);
    const int n = int(run.messages.size());
    run.hasData.fill(false, n);
    run.tables.fill(0, n);
    run.results.fill(VerifyResult::None, n);
    view.setLines(LinesOf(run.messages));
    view.showRun();
    TransferBarGuard bar(view);
    st.CancelRequest = false;

    // The site file is read through a connection of its own; nothing is
    // written to it.
    std::unique_ptr<db::Database> uploadDb;
    try {
        // Phase 1: upload.
        qint64 t = clock.now();
        view.setStepStatus(1, QStringLiteral("Running"));
        uploadDb = db::Database::open(st.DbFilePath, db::Database::OpenMode::ReadOnly);
        // Every table the run sends is encoded before its first frame, so
        // that a table that cannot be sent (a value its field cannot carry)
        // stops the run with nothing sent; the frames sent are then the very
        // bytes that were checked.
        QVector<std::optional<PreparedUpload>> prepared(n);
        for (int k = 0; k < n && run.stoppedAt < 0; ++k) {
            const int16_t id = run.messages.at(k).msgId;
            run.tables[k] = transfer::GetMmcNoOfMsgId(id);
            // A table the file lacks holds no data of it.
            run.hasData[k] = run.tables[k] != 0 && uploadDb->tableExists(QString::number(run.tables[k]))
                             && transfer::HasMmcData(*uploadDb, id);
            if (!run.hasData[k])
                continue;
            prepared[k] = PrepareUpload(id);
            if (prepared[k]->refused()) {
                view.setCurrent(k, n);
                TellUploadRefused(id, *prepared[k]);
                run.stoppedAt = k;
                run.stoppedPhase = 1;
            }
        }
        for (int k = 0; k < n && run.stoppedAt < 0; ++k) {
            SetLinkProgress(0);
            view.setCurrent(k, n);
            if (!prepared.at(k))
                continue;
            const int16_t id = run.messages.at(k).msgId;
            const uint8_t phase = k == 0 ? kPhaseListHead : k == n - 1 ? kPhaseListEnd : kPhaseListMiddle;
            st.LinkState = 1;
            UploadPrepared(id, phase, *prepared.at(k));
            if (stopsAfter(run, k, 1, view))
                break;
        }
        if (run.stoppedAt < 0) {
            view.setStepStatus(1, PhaseTimeText(clock.now() - t));

            // Phase 2: download into the work database.
            st.ProgramDb.reset();
            t = clock.now();
            if (!ReopenWorkDb())
                throw db::DbError(0, WorkDbPath());
            view.setCaption(app::GetLangText(342));
            st.TransferMode = 2;
            view.setStepStatus(2, QStringLiteral("Running"));
            for (int j = 0; j < n; ++j) {
                view.setCurrent(j, n);
                if (!run.hasData.at(j))
                    continue;
                RequestMmcData(run.messages.at(j).msgId, 255, QString());
                if (stopsAfter(run, j, 2, view))
                    break;
            }
        }
        if (run.stoppedAt < 0) {
            view.setStepStatus(2, PhaseTimeText(clock.now() - t));

            // Phase 3: comparison and report.
            t = clock.now();
            const QString start = stamp();
            view.showResults();
            view.setCaption(QStringLiteral("Verifying the database..."));
            view.setStepStatus(3, QStringLiteral("Running"));
            clock.letEventsRun();
            for (int i = 0; i < n; ++i) {
                view.setCurrent(i, n);
                const int16_t id = run.messages.at(i).msgId;
                const int16_t table = run.tables.at(i);
                VerifyResult result = VerifyResult::NotSame;
                bool noSql = false;
                if (table == 0) {
                    result = VerifyResult::NoLayout;
                } else if (!run.hasData.at(i)) {
                    result = VerifyResult::NoData;
                } else if (table != 0) {
                    st.SqlText = transfer::MakeSQL(*st.ProgramDb, table);
                    noSql = st.SqlText.isEmpty();
                    if (!noSql && transfer::CompareMmcTable(*uploadDb, *st.ProgramDb, st.SqlText,
                                                            [](double v) { SetLinkProgress(v); }))
                        result = VerifyResult::Same;
                }
                run.results[i] = result;
                run.same += result == VerifyResult::Same;
                run.notSame += result == VerifyResult::NotSame;
                run.noData += result == VerifyResult::NoData;
                run.noLayout += result == VerifyResult::NoLayout;
                run.reportLines << VerifyReportLine(id, table, result, noSql);
                view.setResult(i, result);
                clock.letEventsRun();
            }
            run.compared = true;
            view.setCaption(QStringLiteral("Verifying the database was completed..."));
            view.hideNote();
            view.setStepStatus(3, PhaseTimeText(clock.now() - t));
            run.reportPath = VerifyReportPath();
            if (const QString failure = WriteVerifyReport(run, start, run.reportPath); !failure.isEmpty()) {
                run.error = failure;
                run.reportPath.clear();
            }
        }
    } catch (const db::DbError &e) {
        run.error = app::DbErrorText(e);
    }

    // End steps.
    view.offerClose();
    FinishBulkTransfer();
    using namespace dialogs;
    if (!run.error.isEmpty()) {
        MsgBox(app::GetLangText(kTextRunError) + QStringLiteral("\r\n") + run.error, Icon::Critical, Buttons::Ok);
    } else if (run.compared) {
        MsgBox(VerifySummary(run), Icon::None, Buttons::Ok);
    } else if (run.stoppedAt >= 0) {
        const QString where = QStringLiteral("%1/%2 %3").arg(run.stoppedAt + 1).arg(n).arg(run.messages.at(run.stoppedAt).line);
        MsgBox(app::GetLangText(run.cancelled ? kTextCancelledVerify : kTextStoppedVerify) + QStringLiteral("\r\n") + where,
               Icon::Information, Buttons::Ok);
    }
    return run;
}

} // namespace dravin::link
