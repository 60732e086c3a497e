// A site file of the oldest form holds the tables the version-up steps
// rebuild with fewer columns than the current form, and lacks those they
// make; File > Open brings it up whole.  On such a file, every sheet that
// writes one of those tables stores each field of it exactly as it does on
// a file of the current version (a copy of the template new files are made
// from).  Both files are given the same rows (those of the current file,
// then the program's golden site), the older one in its narrow tables
// before it is brought up: the brought-up table must hold the current
// file's rows, its values kept in their columns and the fields it lacked
// given the template's defaults.  Then, on the same full rows, the sheet is
// saved unchanged, and each editable cell whose edit reaches a field the
// oldest form lacked is typed with a value the cell takes, the same on
// both, and the sheet saved; the table's rows must be equal in both files,
// every field, and both saves end alike.
//
// The spreadsheet import writes none of these tables (its programs write
// 104, 105, 404, 405, 705, 707, 708, 714 and 728); the download of their
// messages is checked on the same oldest form in the link tests
// (OlderFormDownloads).
#include "rangetest.h"

#include "files/oldersitefile.h"
#include "files/siteguard.h"
#include "files/sitefiles.h"
#include "files/versionup.h"
#include "platform/grid/sheetgrid.h"
#include "sheet/edit/edithooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

using namespace dravin;
using namespace dravin::test;

namespace {

struct WriterCase {
    const char *table;
    int16_t mmc;
    int16_t kind = 38;
    int16_t version = 375;
    // Whether an edit of the sheet reaches a field the oldest form lacked
    // (else its edits of the other fields are compared).
    bool reachesLacked = true;
};

// Cells probed: at most this many rows of the sheet, so that a sheet of
// every port stays quick; the rows are spread over the whole sheet.
constexpr int kProbedRows = 24;
// At most this many cells are edited on the new file, and at most this many
// of the edits that reach a field the oldest form lacked are compared.
constexpr int kMostProbed = 32;
constexpr int kMostCompared = 8;

// Copies every row of the tables of `from` that `take` takes (all when it
// is empty) into `to` (emptied first), column by column by name; file_info
// stays the file's own.
void CopyRows(db::Database &from, db::Database &to, const std::function<bool(const QString &)> &take = {})
{
    db::Transaction trans(to);
    for (const QString &table : from.tableNames()) {
        if (table.compare(QLatin1String("file_info"), Qt::CaseInsensitive) == 0 || (take && !take(table)))
            continue;
        const std::optional<db::TableDef> src = from.tableDef(table);
        const std::optional<db::TableDef> dst = to.tableDef(table);
        if (!src || !dst)
            continue;
        QStringList names, marks;
        QVector<int> at;
        for (int i = 0; i < src->fields.size(); ++i)
            for (const db::FieldDef &f : dst->fields)
                if (f.name.compare(src->fields[i].name, Qt::CaseInsensitive) == 0) {
                    names << db::Database::quoteName(f.name);
                    marks << QStringLiteral("?");
                    at << i;
                }
        const QString q = db::Database::quoteName(table);
        to.execute(QStringLiteral("DELETE FROM %1").arg(q));
        const QString insert =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(q, names.join(u','), marks.join(u','));
        auto rs = from.openRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(q));
        for (; !rs->eof(); rs->moveNext()) {
            QVariantList values;
            for (int i : at)
                values << rs->value(i);
            to.execute(insert, values);
        }
    }
    trans.commit();
}

// Types into (row, col) of the open sheet a text the cell takes that makes
// it show otherwise than it does: an entry of its pick list, else a small
// number.  The text typed, or empty when the cell takes none.
QString TypeAnotherValue(SheetSite &site, int16_t mmc, int row, int col)
{
    const QString shown = site.grdForm.textMatrix(row, col).trimmed();
    sheet::EditContext edit;
    edit.env = &site.env;
    edit.mmc = mmc;
    sheet::BeforeCellEdit(edit, row, col);
    QStringList texts = grid::SheetGrid::parseComboList(site.grdForm.comboList()).entries;
    texts << QStringLiteral("1") << QStringLiteral("2") << QStringLiteral("0") << QStringLiteral("12")
          << QStringLiteral("201");
    for (const QString &text : texts) {
        if (text.trimmed() == shown || text.trimmed().isEmpty())
            continue;
        if (TypeIntoCell(site, mmc, row, col, text) == sheet::CellTextResult::Accepted &&
            site.grdForm.textMatrix(row, col).trimmed() != shown)
            return text;
    }
    return {};
}

class OldestFormWriters : public ::testing::TestWithParam<WriterCase> {};

TEST_P(OldestFormWriters, EveryFieldIsStoredAsOnANewFile)
{
    const WriterCase c = GetParam();
    const QString table = QLatin1String(c.table);
    ASSERT_TRUE(files::TablesBeforeTheSteps().contains(table));
    SheetSite site(c.kind, c.version);
    ScopedProgramFolder folder;
    // A pick list the rules offer is answered with its first entry; a
    // duplicate number cancels the edit.
    sheet::ScopedEditHooks hooks;
    hooks->pickList = [](const QStringList &entries, QWidget *) { return entries.value(0); };
    hooks->duplicates = [](sheet::DuplicateList &, const sheet::PortMap &, QWidget *) {
        return sheet::DuplicateChoice::Cancel;
    };

    // A file of the current version, and one of the oldest form brought up
    // as File > Open brings it up.
    site.st->ProgramDb.reset();
    const QString current = site.dir.filePath(QStringLiteral("current.qzd"));
    ASSERT_TRUE(QFile::copy(files::TemplatePath(), current));
    QFile(current).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QString older = MakeOldestSiteFile(site.dir.path(), files::TemplatePath());
    ASSERT_FALSE(older.isEmpty());
    // The columns the oldest form holds of the table (none where it lacks
    // it): the first ones of the current form.
    const int width = [&] {
        const std::optional<db::TableDef> had = db::Database::open(older)->tableDef(table);
        return had ? int(had->fields.size()) : 0;
    }();
    ASSERT_LT(width, int(db::Database::open(current)->tableDef(table)->fields.size()));
    const QString golden = sourceDir() + QStringLiteral("/tests/programs/%1/site.dbt").arg(c.mmc);
    const QString full = site.dir.filePath(QStringLiteral("full.qzd"));

    // The same rows in both: those of the current file and the program's
    // golden site, the older file holding of the table the fields its form
    // has before it is brought up.  The version-up keeps those values in
    // their columns and gives the fields the form lacked the template's
    // defaults: the current file's rows take those defaults in them too.
    {
        auto from = db::Database::open(current);
        auto to = db::Database::open(older);
        CopyRows(*from, *to);
        if (QFile::exists(golden)) {
            LoadSiteRows(*from, golden);
            QStringList held;
            for (const db::TextTable &t : db::parseDbtFile(golden))
                if (to->tableExists(t.def.name))
                    held << t.def.name;
            if (!held.isEmpty())
                LoadSiteRows(*to, golden, held);
        }
        // The rows as the sheet is then given them, the fields the oldest
        // form lacked as the golden site has them.
        from.reset();
        ASSERT_TRUE(QFile::copy(current, full));
        from = db::Database::open(current);
        if (width > 0)
            for (const db::FieldDef &f : from->tableDef(table)->fields.mid(width))
                from->execute(QStringLiteral("UPDATE %1 SET %2 = ?")
                                  .arg(db::Database::quoteName(table), db::Database::quoteName(f.name)),
                              {f.defaultValue});
    }
    site.st->DbFilePath = older;
    site.st->DbVersion = 210;
    site.st->SourceVersion = 210;
    ASSERT_TRUE(files::VersionUpDatabase(210)) << site.messages().join(u'\n').toStdString();
    site.st->ProgramDb.reset();
    site.st->DbVersion = c.version;
    {
        // The rows of the other tables (and of a table the oldest form
        // lacked) as the current file holds them; the table's own rows as
        // the version-up brought them up, which must be the current file's.
        auto from = db::Database::open(current);
        auto to = db::Database::open(older);
        CopyRows(*from, *to, [&](const QString &t) { return width == 0 || t != table; });
        EXPECT_EQ(site.rowsOf(*to, table), site.rowsOf(*from, table)) << "the rows as the version-up brought them up";
        auto given = db::Database::open(full);
        const auto only = [&](const QString &t) { return t == table; };
        CopyRows(*given, *from, only);
        CopyRows(*given, *to, only);
    }

    // A fresh copy of `path` to work on (the copy before it closed).
    const auto copyOf = [&](const QString &path, const QString &suffix = QStringLiteral(".work")) {
        site.st->ProgramDb.reset();
        const QString to = path + suffix;
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(path, to));
        return to;
    };
    const auto build = [&](const QString &path) {
        site.st->ProgramDb = db::Database::open(path);
        programs::SheetSelection sel{c.mmc, 0, 0};
        programs::BuildSheet(site.env, sel);
        return sel;
    };
    const auto save = [&](programs::SheetSelection &sel) {
        site.dialogs->messages.clear();
        return programs::SaveDataForEachMMC(site.env, sel);
    };
    const auto rows = [&] { return site.rowsOf(site.program(), table); };
    // Whether the rows `now` differ from `before` in a field the oldest form
    // lacked: row by row where the rows are as many, else by the values of
    // those fields.
    const auto lackedChanged = [&](const QStringList &before, const QStringList &now) {
        if (before.size() != now.size()) {
            QStringList a, b;
            for (const QString &row : before)
                a << row.section(u'|', width);
            for (const QString &row : now)
                b << row.section(u'|', width);
            return a != b;
        }
        for (qsizetype i = 0; i < now.size(); ++i)
            if (now[i].section(u'|', width) != before[i].section(u'|', width))
                return true;
        return false;
    };

    // Saved unchanged: the same rows in both.  The saved files are what the
    // edits below start from, so that an edit's save changes only what the
    // edit changed.
    const QString currentSaved = copyOf(current, QStringLiteral(".saved"));
    const QString olderSaved = copyOf(older, QStringLiteral(".saved"));
    {
        programs::SheetSelection sel = build(currentSaved);
        ASSERT_TRUE(save(sel)) << site.messages().join(u'\n').toStdString();
        const QStringList want = rows();
        sel = build(olderSaved);
        EXPECT_TRUE(save(sel)) << site.messages().join(u'\n').toStdString();
        EXPECT_EQ(rows(), want);
        site.st->ProgramDb.reset();
    }

    // The cells that show a field the oldest form lacked: those that show
    // otherwise once the table's values in such fields are taken away
    // (each set to Null where the field takes it).
    build(currentSaved);
    const int first = site.grdForm.fixedRows(), last = site.grdForm.rows();
    const int firstCol = site.grdForm.fixedCols(), lastCol = site.grdForm.cols();
    QSet<QPair<int, int>> showLacked;
    {
        QMap<QPair<int, int>, QString> shown;
        for (int r = first; r < last; ++r)
            for (int col = firstCol; col < lastCol; ++col)
                shown.insert({r, col}, site.grdForm.textMatrix(r, col));
        const QString emptied = copyOf(currentSaved);
        {
            auto d = db::Database::open(emptied);
            for (const db::FieldDef &f : d->tableDef(table)->fields.mid(width)) {
                try {
                    d->execute(QStringLiteral("UPDATE %1 SET %2 = NULL")
                                   .arg(db::Database::quoteName(table), db::Database::quoteName(f.name)));
                } catch (const db::DbError &) {
                }
            }
        }
        build(emptied);
        for (auto it = shown.begin(); it != shown.end(); ++it)
            if (site.grdForm.rows() != last || site.grdForm.cols() != lastCol ||
                site.grdForm.textMatrix(it.key().first, it.key().second) != it.value())
                showLacked.insert(it.key());
    }

    // The editable cells among those and those of a row of every few (all
    // rows where the sheet is short).  Edited first: one of the first kind
    // in each column, then one of each column, then one of each row, then
    // the rest, so that the edits sampled reach every field the sheet
    // shows.
    build(currentSaved);
    const int step = std::max(1, (last - first) / kProbedRows);
    QList<QPair<int, int>> editable;
    for (int r = first; r < last; ++r)
        for (int col = firstCol; col < lastCol; ++col) {
            if ((r - first) % step != 0 && !showLacked.contains({r, col}))
                continue;
            sheet::EditContext edit;
            edit.env = &site.env;
            edit.mmc = c.mmc;
            site.grdForm.select(r, col);
            sheet::CellEnterEntry(edit);
            if (site.grdForm.editable() != grid::Editable::None)
                editable << QPair<int, int>{r, col};
        }
    site.st->ProgramDb.reset();
    QList<QPair<int, int>> cells;
    {
        std::set<int> lackedCols, cols, rowsTaken;
        for (const auto &cell : editable)
            if (showLacked.contains(cell) && lackedCols.insert(cell.second).second)
                cells << cell;
        for (const auto &cell : editable)
            if (!cells.contains(cell) && cols.insert(cell.second).second)
                cells << cell;
        for (const auto &cell : editable)
            if (!cells.contains(cell) && rowsTaken.insert(cell.first).second)
                cells << cell;
        for (const auto &cell : editable)
            if (!cells.contains(cell))
                cells << cell;
    }

    // Each edit on the new file; one that changes a field the oldest form
    // lacked (for a sheet that shows none, one that changes the table) is
    // made on the brought-up file too.
    int reached = 0, probed = 0, compared = 0;
    for (const auto &cell : cells) {
        if (probed == kMostProbed || compared == kMostCompared)
            break;
        ++probed;
        programs::SheetSelection sel = build(copyOf(currentSaved));
        const QStringList before = rows();
        const QString text = TypeAnotherValue(site, c.mmc, cell.first, cell.second);
        if (text.isEmpty())
            continue;
        const bool saved = save(sel);
        const QStringList messages = site.messages();
        const QStringList want = rows();
        const bool lacked = lackedChanged(before, want);
        if (!lacked && (c.reachesLacked || want == before))
            continue;
        reached += lacked;
        ++compared;
        SCOPED_TRACE(QStringLiteral("row %1 column %2 typed %3").arg(cell.first).arg(cell.second).arg(text).toStdString());
        sel = build(copyOf(olderSaved));
        ASSERT_EQ(TypeAnotherValue(site, c.mmc, cell.first, cell.second), text);
        EXPECT_EQ(save(sel), saved) << site.messages().join(u'\n').toStdString();
        EXPECT_EQ(site.messages(), messages);
        EXPECT_EQ(rows(), want);
    }
    EXPECT_EQ(reached > 0, c.reachesLacked) << cells.size() << " editable cells probed";
    std::printf("[ table %s sheet %d ] %d editable cells sampled, %d edited, %d compared, %d reaching a field the "
                "oldest form lacked\n",
                c.table, c.mmc, int(cells.size()), probed, compared, reached);
    site.st->ProgramDb.reset();
}

// Every table the oldest form holds narrower or lacks, with each sheet that
// writes it.  Not here: 861, which no sheet writes, and 8051, which the
// oldest form holds whole.  The sheets 420, 601 to 607, 8201, 8301 and 867
// show none of the fields the oldest form lacked: their unchanged saves and
// their edits of the other fields are compared.
INSTANTIATE_TEST_SUITE_P(
    Programs, OldestFormWriters,
    ::testing::Values(WriterCase{"300", 300}, WriterCase{"400", 400}, WriterCase{"408", 408}, WriterCase{"425", 425},
                      WriterCase{"425", 420, 38, 375, false}, WriterCase{"601", 601, 38, 375, false},
                      WriterCase{"601", 602, 38, 375, false}, WriterCase{"601", 603, 38, 375, false},
                      WriterCase{"601", 604, 38, 375, false}, WriterCase{"601", 605, 38, 375, false},
                      WriterCase{"601", 607, 38, 375, false}, WriterCase{"717", 717}, WriterCase{"763", 763},
                      WriterCase{"764", 764}, WriterCase{"825", 825}, WriterCase{"834", 834}, WriterCase{"840", 840},
                      WriterCase{"841", 841, 38, 306}, WriterCase{"8411", 8411}, WriterCase{"844", 844},
                      WriterCase{"8202", 8202}, WriterCase{"8202", 8201, 38, 375, false},
                      WriterCase{"8301", 8301, 38, 375, false}, WriterCase{"8351", 8351, 1}, WriterCase{"8362", 8362},
                      WriterCase{"8391", 8391}, WriterCase{"863", 863, 1}, WriterCase{"864", 864, 1},
                      WriterCase{"867", 867, 31, 375, false}, WriterCase{"890", 890, 1}),
    [](const auto &info) { return std::string("table") + info.param.table + "_sheet" + std::to_string(info.param.mmc); });

} // namespace
