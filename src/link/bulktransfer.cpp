#include "link/bulktransfer.h"

#include <algorithm>
#include <optional>

#include "core/language.h"
#include "core/mainwindow_api.h"
#include "core/progress.h"
#include "core/programlist.h"
#include "link/linkstate.h"
#include "link/linksystem.h"
#include "link/online.h"
#include "link/request.h"
#include "link/upload.h"
#include "platform/dialogs/dialogs.h"
#include "transfer/comparequeries.h"
#include "transfer/storetable.h"

namespace dravin::link {

namespace {

constexpr int16_t kMsgPlanSettings = 250;   // program 864, which may restart the exchange
constexpr uint8_t kSelected = 255;
constexpr int kUploadPauseMs = 20;
// A download's stores are made durable at least this often (link clock).
constexpr qint64 kDownloadCommitMs = 1000;

// Texts of the end report.
constexpr int16_t kTextStoppedUpload = 18001;
constexpr int16_t kTextStoppedDownload = 18002;
constexpr int16_t kTextCancelledUpload = 18003;
constexpr int16_t kTextCancelledDownload = 18004;
constexpr int16_t kTextRefused = 18005;
constexpr int16_t kTextNoData = 18006;
constexpr int16_t kTextRestart = 18007;
constexpr int16_t kTextNoLayout = 18008;
constexpr int16_t kTextRunError = 18009;
constexpr int16_t kTextNotStartedUpload = 18012;
constexpr int16_t kTextBusy = 32250;
constexpr int16_t kTextNoneChosen = 32251;
constexpr int16_t kTextLoggedOut = 32252;
constexpr int16_t kTextOtherPc = 32253;
// Headlines of a run that went to its end.
constexpr int16_t kTextUploadDone = 2260;
constexpr int16_t kTextDownloadDone = 2262;
constexpr int16_t kTextDownloadPartly = 30350;
constexpr int16_t kTextUploadPartly = 30351;
constexpr int16_t kTextDownloadNothing = 30352;
constexpr int16_t kTextUploadNothing = 30353;

LoadMessage message(int16_t id, int16_t textId) { return {id, app::GetLangText(textId)}; }

QString dectLine() { return QStringLiteral("899 : DECT Information"); }

QVector<LoadMessage> systemMessages(std::initializer_list<int16_t> order)
{
    QVector<LoadMessage> out;
    for (int16_t id : order)
        out << LoadMessage{id, SystemMessageLine(id)};
    return out;
}

bool selected(const app::MmcListEntry &e) { return e.selected == kSelected; }

MessageOutcome outcomeOf(int linkState)
{
    switch (linkState) {
    case 1: return MessageOutcome::Done;
    case 2: return MessageOutcome::Refused;
    case 3: return MessageOutcome::LoggedOut;
    case 4: return MessageOutcome::NoData;
    case 5: return MessageOutcome::LinkLost;
    case 6: return MessageOutcome::Busy;
    case 7: return MessageOutcome::OtherPc;
    default: return MessageOutcome::Failed;
    }
}



// After message j: whether the run stops, and why.
bool stopsAfter(BulkRun &run, int j, TransferView &view)
{
    app::State &st = app::state();
    if (st.CancelRequest || view.cancelRequested()) {
        run.cancelled = true;
        run.cancelledAfter = j;
        return true;
    }
    const MessageOutcome o = run.outcomes.at(j);
    // A failed message stops the run; so does a link that is gone (the
    // exchange logged the tool out): every later message would fail too.
    if (o == MessageOutcome::Failed || o == MessageOutcome::LinkLost || !st.OnLine) {
        run.stoppedAt = j;
        return true;
    }
    return false;
}

// The stores of a download go into the site file as one batch of the
// connection: each reply is stored whole in a transaction of its own, but
// the file is made durable about once a second and at the end of the run
// instead of once per message.  A crash loses at most the replies since the
// last commit, each whole; the connection commits the batch when it is
// closed during the run (the link is lost).
class DownloadBatch {
public:
    explicit DownloadBatch(Clock &clock) : clock_(clock), last_(clock.now())
    {
        app::State &st = app::state();
        began_ = st.ProgramDb && st.ProgramDb->isOpen() && !st.ProgramDb->readOnly() && st.ProgramDb->beginBatch();
    }
    ~DownloadBatch()
    {
        try {
            finish();
        } catch (const db::DbError &) {
        }
    }
    DownloadBatch(const DownloadBatch &) = delete;
    DownloadBatch &operator=(const DownloadBatch &) = delete;

    // Commits when the last commit is a second old; true when it did.
    bool commitIfDue()
    {
        db::Database *db = current();
        if (!db || clock_.now() - last_ < kDownloadCommitMs)
            return false;
        db->commitBatch();
        last_ = clock_.now();
        return true;
    }
    void finish()
    {
        db::Database *db = current();
        began_ = false;
        if (db)
            db->endBatch();
    }

private:
    // The file of the batch; null when the run closed or replaced it.
    db::Database *current() const
    {
        const app::State &st = app::state();
        return began_ && st.ProgramDb && st.ProgramDb->inBatch() ? st.ProgramDb.get() : nullptr;
    }

    Clock &clock_;
    qint64 last_ = 0;
    bool began_ = false;
};

QString numberedLine(const BulkRun &run, int j)
{
    return QStringLiteral("%1/%2 %3").arg(j + 1).arg(run.messages.size()).arg(run.messages.at(j).line);
}

} // namespace

QStringList LinesOf(const QVector<LoadMessage> &messages)
{
    QStringList lines;
    for (const LoadMessage &m : messages)
        lines << m.line;
    return lines;
}

TransferBarGuard::TransferBarGuard(TransferView &view) : previous_(linkContext().transferProgressBar)
{
    linkContext().transferProgressBar = [&view] { return view.messageBar(); };
}

TransferBarGuard::~TransferBarGuard() { linkContext().transferProgressBar = previous_; }

int ItemNumber(const app::MmcListEntry &entry) { return entry.text.left(3).trimmed().toInt(); }

QString SystemMessageLine(int16_t msgId)
{
    switch (msgId) {
    case 144: return app::GetLangText(4200);
    case 145: return app::GetLangText(4205);
    case 118: return app::GetLangText(4128);
    case 130: return app::GetLangText(4164);
    case 141: return app::GetLangText(4196);
    case 140: return app::GetLangText(4179);
    case 18: {
        const int country = app::state().CountryCode;
        if (country == 1)
            return app::GetLangText(4027);
        return app::GetLangText(country >= 3 && country <= 20 ? 4500 : 4300);
    }
    default: return {};
    }
}

namespace {

// The upload order; the verification after an upload sends the same list but
// leaves 864 in its place (`planLast` false).
QVector<LoadMessage> uploadMessages(const QVector<app::MmcListEntry> &items, bool planLast, bool *has864)
{
    const app::State &st = app::state();
    QVector<LoadMessage> list = systemMessages({144, 145, 118, 18, 130, 141, 140});
    bool mark111 = false;
    std::optional<LoadMessage> last;
    for (const app::MmcListEntry &e : items) {
        if (!selected(e))
            continue;
        switch (e.mmc_no) {
        case 105:
            list << message(111, 4105);
            mark111 = true;
            break;
        case 705:
            if (!mark111)
                list << message(111, 4105);
            break;
        case 425: list << message(71, 4075); break;
        case 722: list << message(117, 4127); break;
        case 750:
            if (st.DbVersion > 201)
                list << LoadMessage{241, dectLine()};
            break;
        case 864:
            if (planLast) {
                last = LoadMessage{e.msg_id, e.text};
                continue;
            }
            break;
        default: break;
        }
        list << LoadMessage{e.msg_id, e.text};
    }
    if (last)
        list << *last;
    if (has864)
        *has864 = last.has_value();
    return list;
}

} // namespace

QVector<LoadMessage> BuildUploadList(const QVector<app::MmcListEntry> &items, bool *has864)
{
    return uploadMessages(items, true, has864);
}

QVector<LoadMessage> BuildDownloadList(const QVector<app::MmcListEntry> &items)
{
    const app::State &st = app::state();
    QVector<LoadMessage> list = systemMessages({144, 145, 118, 130, 141, 18, 140});
    bool mark18 = false, mark57 = false, mark163 = false;
    for (const app::MmcListEntry &e : items) {
        if (!selected(e))
            continue;
        if (st.DbVersion > 201 && e.mmc_no == 750)
            list << LoadMessage{241, dectLine()};
        list << LoadMessage{e.msg_id, e.text};
        switch (e.mmc_no) {
        case 217: mark18 = true; break;
        case 301:
        case 310:
            if (!mark18) {
                list << message(18, 4027);
                mark18 = true;
            }
            break;
        case 411: mark57 = true; break;
        case 416:
            if (!mark57) {
                list << message(57, st.CountryCode == 0 ? 4364 : st.CountryCode == 1 ? 4061 : 4512);
                mark57 = true;
            }
            break;
        case 601: mark163 = true; break;
        case 607:
        case 741:
            if (!mark163) {
                list << message(163, 4101);
                mark163 = true;
            }
            break;
        default: break;
        }
    }
    return list;
}

QVector<LoadMessage> BuildVerifyList(const QVector<app::MmcListEntry> &items)
{
    return uploadMessages(items, false, nullptr);
}

LoadItemSelection::LoadItemSelection(int transferMode) : mode_(transferMode)
{
    try {
        app::MakeMmcList(transferMode == 1 ? app::ListUpload : app::ListDownload, items_);
    } catch (const db::DbError &) {
        // The list keeps what was built.
    }
    for (app::MmcListEntry &e : items_)
        e.selected = kSelected;
}

LoadItemSelection::LoadItemSelection(int transferMode, QVector<app::MmcListEntry> items)
    : mode_(transferMode), items_(std::move(items))
{
}

QVector<int> LoadItemSelection::groups() const
{
    QVector<int> out;
    const int last = app::state().UserMode == app::ADMIN ? 700 : 900;
    for (int g = 100; g <= last; g += 100)
        out << g;
    return out;
}

QVector<LoadItemSelection::Row> LoadItemSelection::rowsOfGroup(int group) const
{
    QVector<Row> rows;
    for (int i = 0; i < items_.size(); ++i) {
        const int n = ItemNumber(items_.at(i));
        if (group <= n && n < group + 100)
            rows << Row{i, n, items_.at(i).text, items_.at(i).selected != 0};
    }
    return rows;
}

void LoadItemSelection::setAll(bool on)
{
    for (app::MmcListEntry &e : items_)
        e.selected = on ? kSelected : 0;
}

void LoadItemSelection::setSelected(int index, bool on)
{
    if (index >= 0 && index < items_.size())
        items_[index].selected = on ? kSelected : 0;
}

bool LoadItemSelection::isSelected(int index) const
{
    return index >= 0 && index < items_.size() && items_.at(index).selected == kSelected;
}

bool FileAsksForRestart(db::Database &file)
{
    auto rs = file.openRecordset(QStringLiteral("SELECT * FROM [864]"));
    if (rs->recordCount() == 0 || rs->fieldCount() < 20)
        return false;
    rs->moveFirst();
    const QVariant v = rs->value(19);
    return !v.isNull() && v.toInt() == 1;
}

namespace {

// What both runs do first: the run's record with every message not reached,
// the window's list shown, a Cancel of an earlier run forgotten.
BulkRun beginRun(int transferMode, const QVector<LoadMessage> &messages, TransferView &view)
{
    BulkRun run;
    run.transferMode = transferMode;
    run.messages = messages;
    run.outcomes.fill(MessageOutcome::NotReached, messages.size());
    view.setLines(LinesOf(messages));
    view.showRun();
    app::state().CancelRequest = false;
    return run;
}

void endRun(BulkRun &run, qint64 start)
{
    run.finished = run.stoppedAt < 0 && !run.cancelled;
    run.elapsedMs = linkContext().clock().now() - start;
}

} // namespace

BulkRun RunBulkUpload(const QVector<LoadMessage> &messages, TransferView &view)
{
    app::State &st = app::state();
    TransferBarGuard bar(view);
    BulkRun run = beginRun(1, messages, view);
    Clock &clock = linkContext().clock();
    const qint64 start = clock.now();
    const int n = int(messages.size());
    transfer::MsgLayoutScope layouts;
    // Every table of the list is read and encoded before the first frame:
    // one that cannot be sent stops the run with nothing sent, and the
    // others go out as they were encoded here.
    QVector<std::optional<PreparedUpload>> prepared(n);
    for (int j = 0; j < n; ++j) {
        const int16_t id = messages.at(j).msgId;
        const int16_t table = transfer::GetMmcNoOfMsgId(id);
        if (table == 0) {
            // No layout of the site carries the message: there is nothing
            // to encode, and the run goes on.
            run.outcomes[j] = MessageOutcome::NoLayout;
        } else if (!st.ProgramDb->tableExists(QString::number(table))) {
            run.outcomes[j] = MessageOutcome::NoTable;
        } else if (!transfer::HasMmcData(*st.ProgramDb, id)) {
            run.outcomes[j] = MessageOutcome::NotSent;
        } else {
            prepared[j] = PrepareUpload(id);
            if (prepared[j]->refused()) {
                view.setCurrent(j, n);
                TellUploadRefused(id, *prepared[j]);
                std::fill(run.outcomes.begin(), run.outcomes.end(), MessageOutcome::NotReached);
                run.outcomes[j] = MessageOutcome::Failed;
                view.lineEnded(j, MessageOutcome::Failed);
                run.refusedAt = j;
                return run;
            }
        }
    }
    for (int j = 0; j < n; ++j) {
        const int16_t id = messages.at(j).msgId;
        SetLinkProgress(0);
        view.setCurrent(j, n);
        const uint8_t phase = j == 0 ? kPhaseListHead : j == n - 1 ? kPhaseListEnd : kPhaseListMiddle;
        if (prepared.at(j)) {
            st.LinkState = 1;
            st.FirstFrameSent = false;
            UploadPrepared(id, phase, *prepared.at(j));
            run.outcomes[j] = outcomeOf(st.LinkState);
            // The table's records were all left out (997 sends only the
            // chosen group's): nothing went, so the message is not done.
            if (run.outcomes.at(j) == MessageOutcome::Done && !st.FirstFrameSent)
                run.outcomes[j] = MessageOutcome::NoneChosen;
        }
        view.lineEnded(j, run.outcomes.at(j));
        if (id == kMsgPlanSettings && st.SystemResetPending && run.outcomes.at(j) == MessageOutcome::Done) {
            // The exchange restarts with the new settings: the link goes.
            st.SystemResetPending = false;
            st.OnLine = false;
            run.restarted = true;
            view.closeWindow();
            app::EnableMainWindow(true);
            DisconnectFromSystem();
            return run;
        }
        if (stopsAfter(run, j, view))
            break;
        clock.sleep(kUploadPauseMs);
    }
    endRun(run, start);
    return run;
}

BulkRun RunBulkDownload(const QVector<LoadMessage> &messages, TransferView &view)
{
    app::State &st = app::state();
    TransferBarGuard bar(view);
    BulkRun run = beginRun(2, messages, view);
    Clock &clock = linkContext().clock();
    const qint64 start = clock.now();
    const int n = int(messages.size());
    transfer::MsgLayoutScope layouts;
    DownloadBatch batch(clock);
    LinkContext &ctx = linkContext();
    // Messages before `durable` are in the file for good; the replies of
    // those before `stored` are in it, committed or not.
    int durable = 0;
    int stored = 0;
    // A commit that falls due after a reply is made while the LAN link
    // pauses at the first bytes of the next reply, so that the file's sync
    // takes place during a wait the link takes anyway.  Where no pause came
    // (another link kind, no reply), it is made once the request ended.
    std::optional<db::DbError> commitError;
    int failedEnd = 0;
    const auto commitIfDue = [&] {
        try {
            if (batch.commitIfDue())
                durable = stored;
        } catch (const db::DbError &e) {
            commitError = e;
            failedEnd = stored;
        }
    };
    struct PauseWorkGuard {
        LinkContext &ctx;
        ~PauseWorkGuard() { ctx.duringNextPause = nullptr; }
    } pauseWorkGuard{ctx};
    // A reply the file refuses stops the run, whose report names the table.
    struct RefusalsGuard {
        LinkContext &ctx;
        explicit RefusalsGuard(LinkContext &c) : ctx(c) { ctx.runNamesRefusals = true; }
        ~RefusalsGuard() { ctx.runNamesRefusals = false; }
    } refusalsGuard{ctx};
    const auto commitFailed = [&](const db::DbError &e, int end) {
        // The replies since the last commit are not in the file: the run
        // stopped at the first of them.
        run.error = app::DbErrorText(e);
        run.cancelled = false;
        run.stoppedAt = durable < end ? durable : -1;
        for (int k = durable; k < end; ++k) {
            if (run.outcomes.at(k) == MessageOutcome::Done) {
                run.outcomes[k] = MessageOutcome::Failed;
                view.lineEnded(k, MessageOutcome::Failed);
            }
        }
    };
    int j = 0;
    for (; j < n; ++j) {
        const int16_t id = messages.at(j).msgId;
        view.setCurrent(j, n);
        // The reply is stored into the file in one transaction of its own
        // (the table is replaced whole, or keeps its rows).
        RequestMmcData(id, 255, QString());
        stored = j + 1;
        ctx.runPauseWork();
        MessageOutcome outcome = outcomeOf(st.LinkState);
        // A reply its table could not hold whole was not stored: the run
        // stops and names the table.
        if (outcome == MessageOutcome::Failed && run.error.isEmpty())
            run.error = transfer::StoreRefusal();
        if (outcome == MessageOutcome::Done) {
            const int16_t table = transfer::GetMmcNoOfMsgId(id);
            if (table == 0)
                outcome = MessageOutcome::NoLayout;
            else if (!st.ProgramDb || !st.ProgramDb->tableExists(QString::number(table)))
                outcome = MessageOutcome::NoTable;
        }
        run.outcomes[j] = outcome;
        view.lineEnded(j, outcome);
        if (!commitError && stopsAfter(run, j, view))
            break;
        if (!commitError) {
            if (st.LinkKind == 2 && j + 1 < n)
                ctx.duringNextPause = commitIfDue;
            else
                commitIfDue();
        }
        if (commitError) {
            commitFailed(*commitError, failedEnd);
            endRun(run, start);
            run.finished = false;
            return run;
        }
    }
    ctx.duringNextPause = nullptr;
    try {
        batch.finish();
    } catch (const db::DbError &e) {
        commitFailed(e, qMin(j + 1, n));
        endRun(run, start);
        run.finished = false;
        return run;
    }
    endRun(run, start);
    return run;
}

QString ElapsedTimeText(int16_t textId, qint64 elapsedMs)
{
    const qint64 seconds = elapsedMs / 1000;
    if (seconds >= 32768)
        return {};
    return app::GetLangText(textId) + QStringLiteral("\r\n") + app::GetLangText(2310)
           + QStringLiteral(" [ %1 : %2 ]").arg(seconds / 60).arg(seconds % 60);
}

int16_t FinishedRunHeadline(const BulkRun &run)
{
    const bool download = run.transferMode == 2;
    // A message with nothing to send counts as done: the exchange has all
    // the file holds of it.
    const auto done = [](MessageOutcome o) { return o == MessageOutcome::Done || o == MessageOutcome::NotSent; };
    // A message that does not apply to the site is counted apart from the
    // failures: one that no table of the site's kind carries (the fixed
    // system message 130 on kind 38), and one the exchange has no data for.
    // The report names them; they do not keep the run from being completed.
    const auto applies = [](MessageOutcome o) { return o != MessageOutcome::NoLayout && o != MessageOutcome::NoData; };
    const auto doneCount = std::count_if(run.outcomes.begin(), run.outcomes.end(), done);
    const auto applying = std::count_if(run.outcomes.begin(), run.outcomes.end(), applies);
    if (doneCount == 0)
        return download ? kTextDownloadNothing : kTextUploadNothing;
    if (doneCount < applying)
        return download ? kTextDownloadPartly : kTextUploadPartly;
    return download ? kTextDownloadDone : kTextUploadDone;
}

QString RunReport(const BulkRun &run)
{
    QStringList parts;
    const bool download = run.transferMode == 2;
    if (!run.error.isEmpty())
        parts << app::GetLangText(kTextRunError) + QStringLiteral("\r\n") + run.error;
    if (run.refusedAt >= 0)
        parts << app::GetLangText(kTextNotStartedUpload) + QStringLiteral("\r\n") + numberedLine(run, run.refusedAt);
    if (run.stoppedAt >= 0)
        parts << app::GetLangText(download ? kTextStoppedDownload : kTextStoppedUpload) + QStringLiteral("\r\n")
                     + numberedLine(run, run.stoppedAt);
    if (run.cancelled)
        parts << app::GetLangText(download ? kTextCancelledDownload : kTextCancelledUpload) + QStringLiteral("\r\n")
                     + numberedLine(run, run.cancelledAfter);
    if (run.restarted)
        parts << app::GetLangText(kTextRestart);
    const auto listOf = [&run](MessageOutcome o, int16_t textId) {
        QStringList lines;
        for (int j = 0; j < run.outcomes.size(); ++j) {
            if (run.outcomes.at(j) == o)
                lines << numberedLine(run, j);
        }
        return lines.isEmpty() ? QString() : app::GetLangText(textId) + QStringLiteral("\r\n") + lines.join(QStringLiteral("\r\n"));
    };
    QStringList unstored;
    for (int j = 0; j < run.outcomes.size(); ++j) {
        if (run.outcomes.at(j) == MessageOutcome::NoLayout || run.outcomes.at(j) == MessageOutcome::NoTable)
            unstored << numberedLine(run, j);
    }
    const QString noLayout = unstored.isEmpty() ? QString()
                                                : app::GetLangText(kTextNoLayout) + QStringLiteral("\r\n")
                                                      + unstored.join(QStringLiteral("\r\n"));
    // Every message that was not done is named, under the reason.
    for (const QString &s : {listOf(MessageOutcome::Refused, kTextRefused), listOf(MessageOutcome::Busy, kTextBusy),
                             listOf(MessageOutcome::LoggedOut, kTextLoggedOut),
                             listOf(MessageOutcome::OtherPc, kTextOtherPc), listOf(MessageOutcome::NoData, kTextNoData),
                             listOf(MessageOutcome::NoneChosen, kTextNoneChosen), noLayout}) {
        if (!s.isEmpty())
            parts << s;
    }
    return parts.join(QStringLiteral("\r\n\r\n"));
}

void FinishBulkTransfer()
{
    app::State &st = app::state();
    if (st.OnLine) {
        ReopenWorkDb();
        st.TransferMode = 0;
        if (app::MainWindowApi *main = app::mainWindow())
            main->SetMainMode(app::ModeOnLine);
        ResetCommState();
        EnableLockOutTimer(true);
    } else {
        // The link is gone: the tool is off line in the state the link left,
        // and no transfer is pending any more.
        st.TransferMode = 0;
    }
    app::EnableMainWindow(true);
}

void RunLoadItems(bool upDown, const LoadItemSelection &selection,
                  const std::function<TransferView *()> &makeView,
                  const std::function<void(const LoadItemSelection &)> &verify)
{
    app::State &st = app::state();
    EnableLockOutTimer(false);
    app::EnableMainWindow(false);
    const int mode = st.TransferMode;
    if (!upDown || (mode != 1 && mode != 2) || !st.OnLine) {
        FinishBulkTransfer();
        return;
    }
    if (mode == 1 && selection.verifyAfterUpload() && verify) {
        verify(selection);
        return;
    }

    BulkRun run;
    TransferView *view = makeView ? makeView() : nullptr;
    if (!view) {
        FinishBulkTransfer();
        return;
    }
    try {
        if (mode == 1) {
            st.SystemResetPending = false;
            bool has864 = false;
            const QVector<LoadMessage> list = BuildUploadList(selection.items(), &has864);
            if (has864 && st.ProgramDb)
                st.SystemResetPending = FileAsksForRestart(*st.ProgramDb);
            run = RunBulkUpload(list, *view);
        } else {
            run = RunBulkDownload(BuildDownloadList(selection.items()), *view);
        }
    } catch (const db::DbError &e) {
        run.transferMode = mode;
        run.error = app::DbErrorText(e);
        run.stoppedAt = -1;
    }

    using namespace dialogs;
    if (run.restarted) {
        MsgBox(RunReport(run), Icon::Information, Buttons::Ok);
        st.TransferMode = 0;
        return;
    }
    if (run.finished && run.error.isEmpty())
        view->closeWindow();
    else if (run.cancelled)
        view->closeWindow();
    else
        view->offerClose();
    QString text;
    if (run.finished && run.error.isEmpty())
        text = ElapsedTimeText(FinishedRunHeadline(run), run.elapsedMs);
    const QString report = RunReport(run);
    if (!report.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\r\n\r\n")) + report;
    FinishBulkTransfer();
    if (!text.isEmpty())
        MsgBox(text, Icon::Information, Buttons::Ok, run.finished ? app::GetLangText(2261) : QString());
}

} // namespace dravin::link
