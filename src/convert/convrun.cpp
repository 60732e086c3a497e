#include "convert/convrun.h"

#include "core/filenames.h"
#include "core/language.h"
#include "core/state.h"
#include "files/passcode.h"
#include "platform/db/safety.h"
#include "files/siteguard.h"
#include "files/sitefiles.h"
#include "files/writetarget.h"
#include "platform/system/filename.h"
#include "platform/system/wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>

namespace dravin::convert {

namespace {

bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

bool samePath(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.exists() ? fa.canonicalFilePath() : fa.absoluteFilePath();
    const QString cb = fb.exists() ? fb.canonicalFilePath() : fb.absoluteFilePath();
    return ca == cb;
}

// Writes the check list whole, as UTF-8, so a failed run never leaves half
// a file behind; a link under its name is replaced, never written through.
bool writeLogFile(const QString &path, const QString &text, QString *why)
{
    if (path.isEmpty())
        return true;
    return system::WriteWholeFile(path, text.toUtf8(), why);
}

// The words under the message of a run that made no new file: the distinct
// failures, the first few, so that the cause (a full disk, a file that
// could not be written) is seen even where the check list could not be.
QString failuresShown(const QStringList &failures)
{
    constexpr int kShown = 5;
    QStringList shown;
    for (const QString &f : failures)
        if (!shown.contains(f) && shown.size() < kShown)
            shown << f;
    QString text = shown.join(u'\n');
    if (QSet<QString>(failures.begin(), failures.end()).size() > shown.size())
        text += QStringLiteral("\n...");
    return text;
}

} // namespace

bool ConvRun::attempt(const QString &what, const std::function<void()> &statement)
{
    try {
        statement();
        return true;
    } catch (const db::DbError &e) {
        Failures << QStringLiteral("%1: %2").arg(what, app::DbErrorText(e));
    } catch (const std::exception &e) {
        Failures << QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

QString ConvTargetPath(const QString &sourceFolder, const QString &targetName)
{
    const QString name = targetName.trimmed();
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == QStringLiteral(".")
        || name == QStringLiteral(".."))
        return {};
    const QString file = name.contains(u'.') ? name : name + QStringLiteral(".qzd");
    return QDir(sourceFolder).filePath(file);
}

ConvKind ConvKindFor(int16_t s, int16_t t)
{
    if (inRange(s, 9, 16))
        return ConvKind::CopyTables;
    if (inRange(s, 1, 4)) {
        if (inRange(t, 1, 4))
            return ConvKind::CopyTables;
        if (inRange(t, 5, 8))
            return ConvKind::Kind1To5;
        if (inRange(t, 30, 33))
            return ConvKind::Kind1To30;
        if (inRange(t, 34, 37))
            return ConvKind::Kind1To34;
        return ConvKind::None;
    }
    if (inRange(s, 5, 8))
        return inRange(t, 5, 8) ? ConvKind::CopyTables : ConvKind::Kind5To34;
    if (inRange(s, 30, 33))
        return ConvKind::Kind30To34;
    return ConvKind::None;
}

QString ConvHeading(int16_t s, int16_t t)
{
    switch (ConvKindFor(s, t)) {
    case ConvKind::Kind1To30:
        return QStringLiteral("[ Check Lists ==> Conversion From (Zentra500 M) To (Zentra500 MP) ]");
    case ConvKind::Kind1To34:
        return QStringLiteral("[ Check Lists ==> Conversion From (Zentra500 M) To (Zentra500 LP) ]");
    case ConvKind::Kind5To34:
        return QStringLiteral("[ Check Lists ==> Conversion From (Zentra500 L) To (Zentra500 LP) ]");
    default:
        return {};
    }
}

std::optional<int> LastSourcePort(int16_t kind)
{
    if (inRange(kind, 1, 4))
        return 479;
    if (inRange(kind, 5, 8))
        return 1263;
    if (inRange(kind, 30, 33))
        return 999;
    return std::nullopt;
}

std::optional<QString> SourcePortsProblem(db::Database &source, int16_t kind)
{
    const std::optional<int> last = LastSourcePort(kind);
    if (!last || !source.tableExists(QStringLiteral("724")))
        return std::nullopt;
    const QVariant highest = source.scalar(QStringLiteral("SELECT max(port_no) FROM [724]"));
    if (highest.isNull() || highest.toInt() <= *last)
        return std::nullopt;
    const QString model = inRange(kind, 1, 4)   ? QStringLiteral("Zentra500M")
                          : inRange(kind, 5, 8) ? QStringLiteral("Zentra500L")
                                                : QStringLiteral("Zentra500MP");
    return app::GetLangText(kTextPortsPastModel).arg(highest.toInt()).arg(model).arg(*last);
}

bool CopyTemplateDatabase(ConvRun &run, const QString &path, const QString &placedAt)
{
    QString why;
    auto target = files::CopyTemplate(path, true, &why, placedAt);
    if (!target) {
        run.Failures << QStringLiteral("The template database could not be copied to %1: %2").arg(path, why);
        return false;
    }
    return run.attempt(QStringLiteral("file_info"), [&] {
        auto rs = target->openRecordset(QStringLiteral("SELECT * FROM file_info WHERE system_id = ?"),
                                        {run.ConvTargetKind});
        if (rs->eof())
            throw db::DbError(0, QStringLiteral("The template has no row for system kind %1.")
                                     .arg(run.ConvTargetKind));
        // The source's stored pass code is carried over; a plain legacy code
        // is stored hashed, as every file this tool writes.
        QVariant pass;
        const QString code = run.ConvPassCode.trimmed();
        if (!code.isEmpty())
            pass = files::IsPassCodeHash(code) ? code : files::MakePassCodeHash(code);
        rs->edit();
        rs->setValue(4, run.ConvCountry);
        rs->setValue(5, run.ConvCountryName.isEmpty() ? QVariant() : QVariant(run.ConvCountryName));
        rs->setValue(9, pass);
        rs->setValue(10, true);
        rs->update();
    });
}

void SelectConvPrograms(ConvRun &run)
{
    run.ConvMmcList.assign(1, ConvMmcEntry{});
    if (!run.SheetInfoDb)
        return;
    bool first = true;
    QSet<int> seen;
    run.attempt(QStringLiteral("tree_text"), [&] {
        db::RowReader rows(*run.SheetInfoDb, QStringLiteral("SELECT * FROM TREE_TEXT ORDER BY mmc_no"));
        const int cCountry = rows.fieldIndex(QStringLiteral("country"));
        const int cSystem = rows.fieldIndex(QStringLiteral("System"));
        const int cNo = rows.fieldIndex(QStringLiteral("mmc_no"));
        const int cText = rows.fieldIndex(QStringLiteral("string_id"));
        while (rows.next()) {
            const QVariant country = rows.value(cCountry);
            const QVariant system = rows.value(cSystem);
            if (country.isNull() || system.isNull())
                continue;
            const QString cm = country.toString(), sm = system.toString();
            const int ci = run.ConvCountry, si = run.ConvTargetKind - 1;
            if (ci < 0 || ci >= cm.size() || cm[ci] != u'1' || si < 0 || si >= sm.size() || sm[si] != u'1')
                continue;
            const int no = rows.value(cNo).toInt();
            // A program that two rows list is converted once.
            if (seen.contains(no))
                continue;
            seen.insert(no);
            ConvMmcEntry entry{int16_t(no), int16_t(rows.value(cText).toInt())};
            if (first)
                run.ConvMmcList[0] = entry;
            else
                run.ConvMmcList.push_back(entry);
            first = false;
        }
    });
}

namespace {

// The statements that make each table and its indexes in one schema of the
// target's connection, by table name in lower case, in a fixed order.
QHash<QString, QStringList> layoutsOf(db::Database &db, const QString &schema)
{
    QHash<QString, QStringList> out;
    db::RowReader rows(db, QStringLiteral("SELECT tbl_name, type, name, sql FROM %1.sqlite_master ORDER BY tbl_name, type, name")
                               .arg(schema));
    while (rows.next())
        out[rows.value(0).toString().toLower()]
            << rows.value(1).toString() + u'\n' + rows.value(2).toString() + u'\n' + rows.value(3).toString();
    return out;
}

// The tables that the target and the attached source make with the same
// statements, indexes included.
QSet<QString> sameLayoutTables(db::Database &target)
{
    const QHash<QString, QStringList> mine = layoutsOf(target, QStringLiteral("main"));
    const QHash<QString, QStringList> theirs = layoutsOf(target, QLatin1String(kSourceSchema));
    QSet<QString> out;
    for (auto it = mine.constBegin(); it != mine.constEnd(); ++it)
        if (theirs.value(it.key()) == it.value())
            out.insert(it.key());
    return out;
}

// Copies a table whose layout (fields, checks, defaults, indexes) is the
// same in the attached source as in the target with one INSERT ... SELECT.
// Its WHERE keeps SQLite from moving whole records unchecked (as it does
// for a plain copy between tables laid out alike): every row is checked
// against the table's CHECK and NOT NULL constraints as it is written, so
// the rows of the source are checked in the one pass that copies them.
// Date fields are left to the row copy, which stores them in the form it
// writes.  -1 when the table does not qualify or a statement failed (a row
// its constraints refuse), else the rows copied into the emptied table.
int copyWholeTable(ConvRun &run, const QString &table)
{
    db::Database &target = *run.ConvTargetDb;
    const QString source = QLatin1String(kSourceSchema);
    if (!run.SameLayoutTables.contains(table.toLower()))
        return -1;
    const auto def = target.tableDef(table);
    if (!def || def->fields.empty())
        return -1;
    for (const db::FieldDef &f : def->fields)
        if (f.type == db::FieldType::DateTime)
            return -1;
    // Each statement is undone whole when it fails, and the row copy that
    // follows then empties the table again.
    try {
        const QString quoted = db::Database::quoteName(table);
        target.execute(QStringLiteral("DELETE FROM main.%1").arg(quoted));
        target.execute(QStringLiteral("INSERT INTO main.%1 SELECT * FROM %2.%1 WHERE true").arg(quoted, source));
        return target.scalar(QStringLiteral("SELECT count(*) FROM main.%1").arg(quoted)).toInt();
    } catch (const db::DbError &) {
        return -1;
    }
}

// What the check of File > Open finds in the attached copy of the source
// (its structure, and every row against its table's constraints): the
// message of a damaged file, or empty when the copy is sound.
QString sourceDamage(ConvRun &run)
{
    QString found;
    try {
        found = run.ConvTargetDb->scalar(QStringLiteral("PRAGMA %1.quick_check(1)").arg(QLatin1String(kSourceSchema)))
                    .toString();
    } catch (const db::DbError &e) {
        found = e.text();
    }
    return found == QLatin1String("ok") ? QString()
                                        : files::SiteFileProblemText(files::SiteFileProblem::Damaged, found);
}

} // namespace

namespace {

// The query of the source's rows of `table` whose columns are the
// target's fields in their order, each the source's column of its name: a
// row copy takes the fields by position, and a table of another form
// (columns in another order, one more or one less) must not move a value
// into another field.  A field the source lacks takes the target's default
// where a later field follows; the fields after the last the source has
// are left to their defaults.
QString selectByName(db::Database &source, db::Database &target, const QString &table)
{
    const auto from = source.tableDef(table);
    const auto to = target.tableDef(table);
    if (!from || !to)
        return QStringLiteral("SELECT * FROM %1").arg(db::Database::quoteName(table));
    const auto columnOf = [&](const QString &name) -> QString {
        for (const db::FieldDef &f : from->fields)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                return db::Database::quoteName(f.name);
        return {};
    };
    int last = -1;
    for (int i = 0; i < to->fields.size(); ++i)
        if (!columnOf(to->fields[i].name).isEmpty())
            last = i;
    QStringList columns;
    for (int i = 0; i <= last; ++i) {
        const db::FieldDef &f = to->fields[i];
        QString column = columnOf(f.name);
        if (column.isEmpty()) {
            const QVariant d = f.defaultValue;
            if (d.isNull() || !d.isValid())
                column = QStringLiteral("NULL");
            else if (d.typeId() == QMetaType::Bool)
                column = d.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
            else if (d.typeId() == QMetaType::QString)
                column = u'\'' + d.toString().replace(u'\'', QLatin1String("''")) + u'\'';
            else
                column = d.toString();
        }
        columns << column;
    }
    if (columns.isEmpty())
        columns << QStringLiteral("NULL");
    return QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QLatin1String(", ")), db::Database::quoteName(table));
}

} // namespace

int CopyTableRows(ConvRun &run, int mmcNo)
{
    const QString table = QString::number(mmcNo);
    if (mmcNo <= 0 || !run.ConvSourceDb->tableExists(table) || !run.ConvTargetDb->tableExists(table))
        return -1;
    if (run.SourceAttached) {
        const int copied = copyWholeTable(run, table);
        if (copied >= 0)
            return copied;
    }
    int copied = 0;
    const bool ran = run.attempt(table, [&] {
        db::RowCopy rows(*run.ConvSourceDb, selectByName(*run.ConvSourceDb, *run.ConvTargetDb, table),
                         *run.ConvTargetDb, table);
        // The template's own rows go first, so that a copied row never
        // clashes with one of them on the key.
        run.ConvTargetDb->execute(QStringLiteral("DELETE FROM [%1]").arg(table));
        int row = 0;
        while (rows.next()) {
            ++row;
            // A row's failure is collected as any statement's; its name is
            // made only when there is one, a table of a thousand ports
            // copying a thousand rows.
            try {
                rows.insert();
                ++copied;
            } catch (...) {
                run.attempt(QStringLiteral("%1 row %2").arg(table).arg(row), [] { throw; });
            }
        }
    });
    return ran ? copied : -1;
}

void CopyMmcTables(ConvRun &run)
{
    const int count = int(run.ConvMmcList.size());
    run.setProgress(count, 0);
    for (int i = 0; i < count; ++i) {
        if (CopyTableRows(run, run.ConvMmcList[i].MmcNo) >= 0 && run.ConvMmcList[i].MmcNo == 724)
            run.attempt(QStringLiteral("724"), [&] {
                run.ConvTargetDb->execute(QStringLiteral(
                    "DELETE * FROM 724 WHERE (port_no >= 120 and ((tenant1_no = '' and tenant2_no = '') "
                    "or (tenant1_no = null and tenant2_no = null)))"));
            });
        run.setProgress(count, i + 1);
    }
}

bool ConvertDatabase(ConvRun &run, const QString &targetPath)
{
    SelectConvPrograms(run);
    // The run reads a private copy of the source, one commit of it, which
    // passes the guards of File > Open again (the source may have changed
    // since it was accepted): a crash's journal is rolled back and the
    // source's own log folded in on the copy, so that the source keeps its
    // bytes.  Its rows are not checked on their own: each row the run takes
    // is checked against its table's constraints as it is written into the
    // target, and the whole copy is checked when anything failed.  The
    // folder goes with the copy when the run ends.
    QTemporaryDir copyFolder;
    const QString sourceCopy = copyFolder.filePath(QStringLiteral("source.qzd"));
    try {
        if (!copyFolder.isValid())
            throw db::DbError(3051, QStringLiteral("No private folder for a copy of the source: %1")
                                        .arg(copyFolder.errorString()));
        files::SiteFileProblem problem = files::SiteFileProblem::None;
        QString detail;
        run.ConvSourceDb = files::OpenSiteFileCopy(run.ConvSourcePath, sourceCopy, &problem, run.SourceTimeLimitMs,
                                                   &detail, false);
        if (!run.ConvSourceDb)
            throw db::DbError(3343, files::SiteFileProblemText(problem, detail));
        if (const auto why = SourcePortsProblem(*run.ConvSourceDb, run.ConvSourceKind))
            throw db::DbError(3343, *why);
        run.ConvTargetDb = db::Database::open(targetPath);
        files::MakeScratchConnection(*run.ConvTargetDb);
    } catch (const db::DbError &e) {
        run.Failures << app::DbErrorText(e);
        run.ConvSourceDb.reset();
        run.ConvTargetDb.reset();
        return false;
    }
    run.ConvLog.clear();
    run.ConvPortMap.clear();
    const ConvKind kind = ConvKindFor(run.ConvSourceKind, run.ConvTargetKind);
    const QString heading = ConvHeading(run.ConvSourceKind, run.ConvTargetKind);
    if (!heading.isEmpty())
        run.writeLog(heading + QStringLiteral("\r\n\r\n"));

    // What the engine keeps to undo a statement stays in memory (the target
    // is scratch until the run renames it), and tables laid out alike are
    // copied through the target's connection; a source that cannot be
    // attached is copied row by row.
    try {
        run.ConvTargetDb->execute(QStringLiteral("PRAGMA temp_store = MEMORY"));
        run.ConvTargetDb->execute(QStringLiteral("ATTACH DATABASE ? AS %1").arg(QLatin1String(kSourceSchema)),
                                  {sourceCopy});
        run.SourceAttached = true;
        run.SameLayoutTables = sameLayoutTables(*run.ConvTargetDb);
    } catch (const db::DbError &) {
        run.SourceAttached = false;
        run.SameLayoutTables.clear();
    }

    bool ok = true;
    try {
        db::Transaction trans(*run.ConvTargetDb);
        switch (kind) {
        case ConvKind::CopyTables: CopyMmcTables(run); break;
        case ConvKind::Kind1To5: ConvertKind1To5(run); break;
        case ConvKind::Kind1To30: ConvertKind1To30(run); break;
        case ConvKind::Kind1To34: ConvertKind1To34(run); break;
        case ConvKind::Kind5To34: ConvertKind5To34(run); break;
        case ConvKind::Kind30To34: ConvertKind30To34(run); break;
        case ConvKind::None:
            run.Failures << QStringLiteral("No conversion from system kind %1 to system kind %2.")
                                .arg(run.ConvSourceKind)
                                .arg(run.ConvTargetKind);
            ok = false;
            break;
        }
        // A row that was refused, or a page that could not be read, may be
        // the source's own fault: a source that fails the check of File >
        // Open is damaged, and not converted at all.
        if (!run.Failures.isEmpty() && run.SourceAttached) {
            if (const QString damage = sourceDamage(run); !damage.isEmpty()) {
                run.Failures = QStringList{damage};
                ok = false;
            }
        }
        if (ok)
            trans.commit();
    } catch (const db::DbError &e) {
        run.Failures << app::DbErrorText(e);
        ok = false;
    }
    // The source goes before the check, which would read it too.
    if (run.SourceAttached) {
        run.SourceAttached = false;
        run.SameLayoutTables.clear();
        try {
            run.ConvTargetDb->execute(QStringLiteral("DETACH DATABASE %1").arg(QLatin1String(kSourceSchema)));
        } catch (const db::DbError &) {
            // Closing the connection lets go of the source as well.
        }
    }
    // Every row went in through the tables' checks; what is checked again
    // is the structure of the file written.
    if (ok && !run.ConvTargetDb->integrityOk(false)) {
        run.Failures << QStringLiteral("The converted database failed its integrity check.");
        ok = false;
    }
    run.ConvSourceDb->close();
    run.ConvTargetDb->close();
    run.ConvSourceDb.reset();
    run.ConvTargetDb.reset();
    return ok;
}

ConvResult RunConversion(ConvRun &run, const QString &targetName, const std::function<bool()> &confirmReplace)
{
    ConvResult result;
    run.Failures.clear();
    if (run.ConvSourcePath.trimmed().isEmpty()) {
        result.messageId = kTextNoSource;
        return result;
    }
    if (!QFileInfo::exists(run.ConvSourcePath)) {
        result.messageId = kTextSourceGone;
        return result;
    }
    const QString target = ConvTargetPath(run.SourceFolder, targetName);
    if (target.isEmpty()) {
        result.messageId = kTextNoTargetName;
        return result;
    }
    result.targetPath = target;
    if (samePath(target, run.ConvSourcePath) || (!run.SourceFile.isEmpty() && samePath(target, run.SourceFile))) {
        result.messageId = kTextTargetIsSource;
        return result;
    }
    // The file the tool has open is not replaced under it: the tool would
    // go on reading a file that is gone, and refuse every save.
    if (const app::State &st = app::state(); st.ProgramDb && samePath(target, st.ProgramDb->path())) {
        result.messageId = kTextTargetIsOpenFile;
        return result;
    }
    // The name typed leads where New and Save As would refuse to write: a
    // folder, a pipe, a device, a loop of links, nothing reachable.
    if (const auto problem = system::CheckFileName(target, true); problem != system::FileNameProblem::None) {
        result.messageId = kTextTargetRefused;
        result.detail = app::FileNameProblemText(problem);
        return result;
    }
    // Nor where the one check of a file the user names for writing refuses
    // it: the open site file or a file kept beside it under any name or
    // link, a name kept for a file beside a site file or beside which such
    // a name holds a file that is not the tool's nor the engine's, a folder
    // this user may not write.
    if (const QString refusal = files::WriteTargetRefusal(target, files::WriteTargetKind::SiteFile);
        !refusal.isEmpty()) {
        result.messageId = kTextTargetRefused;
        result.detail = refusal;
        return result;
    }
    if (!files::ReplaceQuestion(target).isEmpty() && !(confirmReplace && confirmReplace()))
        return result;

    // The target is built beside its final place and takes the name only
    // when the run went through; a file of that name stays until then.
    // Its name tells a later start or open in this folder whose it is, so
    // that what a killed run left goes then (files::RemoveStaleLeftovers).
    files::RemoveStaleLeftovers(run.SourceFolder);
    const QString temp = files::ConversionTempPathFor(target);
    const bool ok = CopyTemplateDatabase(run, temp, target) && ConvertDatabase(run, temp);
    bool placed = false;
    if (ok) {
        // One rename over the old target: it stays until the new one takes
        // its place.  The new one, built without waiting for the disk, is
        // on the disk whole before it does.
        placed = files::SyncFile(temp) && files::PlaceSiteFile(temp, target);
        if (!placed)
            run.Failures << QStringLiteral("The converted database could not be renamed to %1.").arg(target);
    }
    if (!placed) {
        QFile::remove(temp);
        QFile::remove(db::JournalPathOf(temp));
    }
    // The temporary name is the tool's own: failures name the target.
    for (QString &f : run.Failures)
        f.replace(temp, target);

    // Failures stand in the check list too, under a heading of their own.
    QString log = run.ConvLog;
    if (!run.Failures.isEmpty()) {
        log += QStringLiteral("[ Errors ]\r\n");
        for (const QString &f : std::as_const(run.Failures))
            log += QStringLiteral("      - ") + f + QStringLiteral("\r\n");
    }
    // A check list that could not be written is said in the message itself,
    // with the system's reason, and no older one is shown in its place.
    QString why;
    const bool logWritten = writeLogFile(run.LogPath, log, &why);
    const QString logFailure =
        logWritten ? QString()
                   : QStringLiteral("The check list could not be written to %1: %2")
                         .arg(QDir::toNativeSeparators(run.LogPath), why);

    result.failures = run.Failures;
    if (!logWritten)
        result.failures << logFailure;
    result.showViewer = placed && logWritten && !log.isEmpty();
    if (!placed) {
        result.messageId = kTextConvFailed;
        result.detail = failuresShown(result.failures);
    } else if (!run.Failures.isEmpty()) {
        result.messageId = kTextConvFailures;
        result.detail = logFailure;
    } else {
        // The new file is whole; a run whose check list is missing is not
        // announced as a success.
        result.messageId = kTextConverted;
        result.success = logWritten;
        result.detail = logFailure;
    }
    return result;
}

} // namespace dravin::convert
