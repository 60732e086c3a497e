#include "dump/dumpfile.h"
#include "dump/dump7xx.h"
#include "dump/dump8xx.h"

#include "core/declaredcolumns.h"
#include "core/filenames.h"
#include "core/language.h"
#include "core/state.h"
#include "files/fileinfo.h"
#include "files/writetarget.h"
#include "platform/system/replacefile.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringConverter>

namespace dravin::dump {

namespace {

// Texts of the dump that the language database holds for it.
constexpr int16_t kTextNoRow = 2247;
constexpr int16_t kTextNoTable = 32200;
constexpr int16_t kTextBlockFailed = 32201;

const QString kCrLf = QStringLiteral("\r\n");

struct Route {
    int16_t first;
    int16_t last;
    const char *name;
    Writer writer;
};

// Ranges inclusive; single sub-programs as ranges of one.
const Route kRoutes[] = {
    {100, 109, "WriteDataOfMmc_100", WriteDataOfMmc_100},
    {1021, 1022, "WriteDataOfMmc_100", WriteDataOfMmc_100},
    {1031, 1031, "WriteDataOfMmc_100", WriteDataOfMmc_100},
    {110, 119, "WriteDataOfMmc_110", WriteDataOfMmc_110},
    {1101, 1101, "WriteDataOfMmc_110", WriteDataOfMmc_110},
    {1151, 1151, "WriteDataOfMmc_110", WriteDataOfMmc_110},
    {120, 199, "WriteDataOfMmc_120", WriteDataOfMmc_120},
    {200, 209, "WriteDataOfMmc_200", WriteDataOfMmc_200},
    {2021, 2021, "WriteDataOfMmc_200", WriteDataOfMmc_200},
    {210, 299, "WriteDataOfMmc_210", WriteDataOfMmc_210},
    {2101, 2101, "WriteDataOfMmc_210", WriteDataOfMmc_210},
    {300, 309, "WriteDataOfMmc_300", WriteDataOfMmc_300},
    {310, 399, "WriteDataOfMmc_310", WriteDataOfMmc_310},
    // A range whose writer is null (not built yet) writes its title and the
    // two line ends.
    {400, 409, "WriteDataOfMmc_400", WriteDataOfMmc_400},
    {410, 419, "WriteDataOfMmc_410", WriteDataOfMmc_410},
    {420, 499, "WriteDataOfMmc_420", WriteDataOfMmc_420},
    {4251, 4251, "WriteDataOfMmc_420", WriteDataOfMmc_420},
    {4261, 4261, "WriteDataOfMmc_420", WriteDataOfMmc_420},
    {500, 599, "WriteDataOfMmc_500", WriteDataOfMmc_500},
    {600, 609, "WriteDataOfMmc_600", WriteDataOfMmc_600},
    {6000, 6000, "WriteDataOfMmc_600", WriteDataOfMmc_600},
    {6011, 6011, "WriteDataOfMmc_600", WriteDataOfMmc_600},
    {6031, 6031, "WriteDataOfMmc_600", WriteDataOfMmc_600},
    {610, 699, "WriteDataOfMmc_610", WriteDataOfMmc_610},
    {700, 709, "WriteDataOfMmc_700", WriteDataOfMmc_700},
    {7091, 7092, "WriteDataOfMmc_700", WriteDataOfMmc_700},
    {710, 719, "WriteDataOfMmc_710", WriteDataOfMmc_710},
    {7131, 7131, "WriteDataOfMmc_710", WriteDataOfMmc_710},
    {7141, 7141, "WriteDataOfMmc_710", WriteDataOfMmc_710},
    {720, 729, "WriteDataOfMmc_720", WriteDataOfMmc_720},
    {7261, 7261, "WriteDataOfMmc_720", WriteDataOfMmc_720},
    {730, 739, "WriteDataOfMmc_730", WriteDataOfMmc_730},
    {740, 749, "WriteDataOfMmc_740", WriteDataOfMmc_740},
    {750, 799, "WriteDataOfMmc_750", WriteDataOfMmc_750},
    {800, 819, "WriteDataOfMmc_800", WriteDataOfMmc_800},
    {8051, 8051, "WriteDataOfMmc_800", WriteDataOfMmc_800},
    {8071, 8071, "WriteDataOfMmc_800", WriteDataOfMmc_800},
    {820, 829, "WriteDataOfMmc_820", WriteDataOfMmc_820},
    {8201, 8202, "WriteDataOfMmc_820", WriteDataOfMmc_820},
    {830, 839, "WriteDataOfMmc_830", WriteDataOfMmc_830},
    {8301, 8301, "WriteDataOfMmc_830", WriteDataOfMmc_830},
    {8311, 8311, "WriteDataOfMmc_8311", WriteDataOfMmc_8311},
    {8321, 8321, "WriteDataOfMmc_8311", WriteDataOfMmc_8311},
    {8341, 8341, "WriteDataOfMmc_8311", WriteDataOfMmc_8311},
    {8351, 8351, "WriteDataOfMmc_8311", WriteDataOfMmc_8311},
    {8361, 8361, "WriteDataOfMmc_8311", WriteDataOfMmc_8311},
    {840, 849, "WriteDataOfMmc_840", WriteDataOfMmc_840},
    {8480, 8480, "WriteDataOfMmc_840", WriteDataOfMmc_840},
    {850, 899, "WriteDataOfMmc_850", WriteDataOfMmc_850},
    {8511, 8511, "WriteDataOfMmc_850", WriteDataOfMmc_850},
};

const Route *RouteFor(int16_t mmc)
{
    for (const Route &r : kRoutes)
        if (mmc >= r.first && mmc <= r.last)
            return &r;
    return nullptr;
}

QString FieldText(const db::Recordset &rs, int position)
{
    if (position >= rs.fieldCount())
        return {};
    const QVariant v = rs.value(position);
    return v.isNull() ? QString() : v.toString();
}

// While it lives, a database keeps no query's rows for the same query
// again: the run reads each table (and each program's texts) about once,
// and holding all it read would only cost memory and time and push out what
// was kept before the run.
class NoKeptResults {
public:
    explicit NoKeptResults(db::Database &db) : db_(db), was_(db.keepsResults()) { db_.setKeepResults(false); }
    ~NoKeptResults() { db_.setKeepResults(was_); }
    NoKeptResults(const NoKeptResults &) = delete;
    NoKeptResults &operator=(const NoKeptResults &) = delete;

private:
    db::Database &db_;
    bool was_;
};

// The run in progress: its file and what the blocks share.  One read
// transaction on each database spans the run, so that the file is locked
// and checked once rather than once per statement, and every block reads
// the same state of the file.
struct Run {
    std::unique_ptr<db::ReadTransaction> readProgram;
    std::unique_ptr<db::ReadTransaction> readLayout;
    std::unique_ptr<db::ReadTransaction> readTexts;
    std::unique_ptr<NoKeptResults> noKeepingProgram;
    std::unique_ptr<NoKeptResults> noKeepingLayout;
    // Written beside the name typed and renamed onto it when whole: a
    // link under that name is replaced, never written through.
    std::unique_ptr<system::ReplacingFile> file;
    std::unique_ptr<DumpContext> ctx;
};
std::unique_ptr<Run> g_run;
// The programs whose block failed in the last run.
QStringList g_cutBlocks;

bool WriteText(QString *error, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    if (g_run->file->write(bytes) != bytes.size()) {
        if (error)
            *error = g_run->file->errorString();
        return false;
    }
    return true;
}

} // namespace

Writer WriterFor(int16_t mmc)
{
    const Route *r = RouteFor(mmc);
    return r ? r->writer : WriteDataOfMmc_900;
}

QString WriterNameFor(int16_t mmc)
{
    const Route *r = RouteFor(mmc);
    return QString::fromLatin1(r ? r->name : "WriteDataOfMmc_900");
}

QString FileInfoHeader(db::Database &program, const QDateTime &now)
{
    QString values[4];
    try {
        // Every form of file_info the open takes: the row in force as the
        // pass-code window finds it, each value by its column's name (the
        // ten-column form holds the system kind where the others hold the
        // text before the version, and the older forms have no use column).
        auto info = program.openRecordset(QStringLiteral("SELECT * FROM file_info"));
        if (files::FindRowInForce(*info)) {
            const auto text = [&](const char *name) {
                const int i = info->fieldIndex(QLatin1String(name));
                return i < 0 ? QString() : FieldText(*info, i);
            };
            values[0] = text("system_name");
            values[1] = text("country_name");
            values[2] = text("version_head") + text("version_major") + QStringLiteral(".") + text("version_minor")
                        + Blanks(3) + text("version_tail");
        }
    } catch (const db::DbError &) {
        // No file_info to read: the header shows empty values.
    }
    values[3] = now.toString(QStringLiteral("yyyy-MM-dd")) + Blanks(4) + now.toString(QStringLiteral("HH-mm-ss"));
    const int16_t labels[4] = {221, 8164, 9204, 9205};
    const QString dashes(77, u'-');
    QString text = dashes + kCrLf;
    for (int i = 0; i < 4; ++i)
        text += QStringLiteral("%1, ").arg(i + 1) + padLeft(app::GetLangText(labels[i]), 15) + QStringLiteral("[")
                + values[i] + QStringLiteral("]") + kCrLf;
    text += dashes + kCrLf + kCrLf;
    return text;
}

QString ProgramBlock(DumpContext &ctx, int16_t mmc, const QString &name, bool *failed)
{
    if (failed)
        *failed = false;
    QString block = QStringLiteral("[ ") + name + QStringLiteral(" ]") + kCrLf;
    const QString table = QString::number(mmc);
    try {
        if (!ctx.program.tableExists(table)) {
            block += app::GetLangText(kTextNoTable) + kCrLf;
        } else {
            // The writers take the fields by position: each is read from
            // the column of its name, in the order the table is declared.
            auto rows = ctx.program.openRecordset(app::DeclaredSelect(ctx.program, table));
            if (rows->recordCount() == 0) {
                block += app::GetLangText(kTextNoRow);
            } else if (Writer w = WriterFor(mmc)) {
                // The lines go straight into the block: those written before
                // a failure stay, with a note.
                Frame frame(ctx, *rows, mmc, block);
                w(frame);
            }
        }
    } catch (const db::DbError &e) {
        block += app::GetLangText(kTextBlockFailed) + QStringLiteral(" ") + app::DbErrorText(e) + kCrLf;
        if (failed)
            *failed = true;
    } catch (const std::exception &e) {
        block += app::GetLangText(kTextBlockFailed) + QStringLiteral(" ") + QString::fromLocal8Bit(e.what()) + kCrLf;
        if (failed)
            *failed = true;
    }
    block += kCrLf;
    block += kCrLf;
    return block;
}

bool OpenPrintFile(const QString &path, QString *error)
{
    app::State &s = app::state();
    DiscardPrintFile();
    g_cutBlocks.clear();
    if (!s.ProgramDb || !s.SheetInfoDb) {
        if (error)
            *error = QStringLiteral("no program database is open");
        return false;
    }
    // Whatever asked for the name, nothing is written where the one check
    // of a file the user names refuses it (the open site file under any
    // name, a folder, a pipe, ...).
    if (const QString refusal = files::WriteTargetRefusal(path); !refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return false;
    }
    auto run = std::make_unique<Run>();
    run->file = std::make_unique<system::ReplacingFile>(path);
    if (!run->file->open(QIODevice::WriteOnly)) {
        if (error)
            *error = run->file->errorString();
        return false;
    }
    run->readProgram = std::make_unique<db::ReadTransaction>(s.ProgramDb.get());
    run->readLayout = std::make_unique<db::ReadTransaction>(s.SheetInfoDb.get());
    run->readTexts = std::make_unique<db::ReadTransaction>(s.LangDb.get());
    run->noKeepingProgram = std::make_unique<NoKeptResults>(*s.ProgramDb);
    run->noKeepingLayout = std::make_unique<NoKeptResults>(*s.SheetInfoDb);
    run->ctx = std::make_unique<DumpContext>(*s.ProgramDb, *s.SheetInfoDb);
    g_run = std::move(run);
    if (!WriteText(error, FileInfoHeader(*s.ProgramDb, QDateTime::currentDateTime()))) {
        DiscardPrintFile();
        return false;
    }
    return true;
}

bool WriteForEachMMC(int16_t mmc_no, const QString &name, QString *error)
{
    if (!g_run) {
        if (error)
            *error = QStringLiteral("no dump file is open");
        return false;
    }
    bool failed = false;
    const QString block = ProgramBlock(*g_run->ctx, mmc_no, name, &failed);
    if (failed)
        g_cutBlocks << name;
    if (!WriteText(error, block)) {
        DiscardPrintFile();
        return false;
    }
    return true;
}

bool ClosePrintFile(QString *error)
{
    if (!g_run) {
        if (error)
            *error = QStringLiteral("no dump file is open");
        return false;
    }
    const bool ok = g_run->file->commit();
    if (!ok && error)
        *error = g_run->file->errorString();
    g_run.reset();
    return ok;
}

void DiscardPrintFile()
{
    if (g_run && g_run->file)
        g_run->file->cancelWriting();
    g_run.reset();
}

QStringList CutBlocks()
{
    return g_cutBlocks;
}

} // namespace dravin::dump
