// Texts a file holds longer than the width their column declares: another
// program declared the column as the tool does but without the check of
// its length, and wrote them.  The sheets of the entry lists show such a
// text; saved with no edit of its cell, the record keeps it as stored,
// whether nothing was edited or another cell of the row was; a cell the
// user edited stores what the sheet shows.  And every sheet of the tree,
// saved with no edit on a site whose text columns all hold such texts,
// stores and keeps every stored row.
#include "rangetest.h"

#include "files/siteguard.h"
#include "files/sitefiles.h"
#include "files/unchangedsaves.h"
#include "programs/dispatch.h"

#include <cstdio>

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

struct LongText {
    const char *name;
    int16_t mmc;
    const char *table;
    const char *column;     // declared again as `declared`, without the check
    const char *declared;
    const char *rows;       // the site's rows, the long text's row first
    const char *stored;     // the text that row holds in the column instead
    const char *key;        // what selects that row
    int col;                // the sheet's column of the long text (first data row)
    const char *edited;     // a text typed into that cell
    int otherCol;           // another cell of the row, or -1
    const char *other;      // a text typed into it
};

const char kPorts[] = "append 724\nrows\n0|59|200|\\N\n1|59|201|\\N\nend\n";

const char k714Row[] = "append 714\nrows\n0|0|4|1234|-32768|-32768|-32768|-32768|-32768|-32768|-32768|0|0|0|0|0|0|"
                       "\\N|X|\\N|\\N|\\N|\\N\nend\n";

const LongText kCases[] = {
    {"710 digits", 710, "710", "digits", "TEXT(10)", "append 710\nrows\n0|0|1|5|1\nend\n", "123456789012345",
     "tenant_no = 0 AND entry_no = 0", 1, "4321", 2, "16"},
    {"713 first text", 713, "713", "text1", "TEXT(30)", "append 713\nrows\n0|0|1|a|b\nend\n",
     "abcdefghijklmnopqrstuvwxyz0123456789", "tenant_no = 0 AND entry_no = 0", 2, "xyz", 3, "zz"},
    {"714 incoming digits", 714, "714", "incom_digit", "TEXT(16)", k714Row, "12345678901234567890",
     "tenant_no = 0 AND entry_no = 0", 1, "555", 14,
     "abc"},
    {"714 entry text", 714, "714", "entry_text", "TEXT(11)", k714Row, "LONGERTHANELEVEN",
     "tenant_no = 0 AND entry_no = 0", 14, "short", -1, ""},
    {"715 message", 715, "715", "msg_text", "TEXT(16)", "append 715\nrows\n0|0|A\nend\n",
     "A MESSAGE LONGER THAN SIXTEEN", "tenant_no = 0 AND msg_no = 0", 1, "NEW", -1, ""},
    {"718 entry text", 718, "718", "entry_text", "TEXT(4)", "append 718\nrows\n0|0|A|0\nend\n", "ABCDEFG",
     "tenant_no = 0 AND entry_no = 0", 2, "XY",
     -1, ""},
    {"728 number", 728, "728", "number", "TEXT(14)", "append 728\nrows\n0|0311234567|ACME\nend\n",
     "031123456789012345", "entry_no = 0", 1, "0400", 2, "NEW NAME"},
    {"728 name", 728, "728", "name", "TEXT(16)", "append 728\nrows\n0|0311234567|ACME\nend\n",
     "A NAME LONGER THAN SIXTEEN", "entry_no = 0", 2, "NAME", 1, "0500"},
    {"820 name", 820, "820", "f0", "TEXT(16)", "append 820\nrows\nA|0\nB|1\nend\n", "A NAME LONGER THAN SIXTEEN",
     "entry_no = 0", 1, "NEW NAME", -1, ""},
    {"8202 name", 8202, "8202", "f0", "TEXT(16)", "append 8202\nrows\nA|0|1|2|3|4|0|0|\\N|x\nend\n",
     "A NAME LONGER THAN SIXTEEN", "entry_no = 0", 1, "NAME", 2, "010001002003"},
};

void PrintTo(const LongText &c, std::ostream *os) { *os << c.name; }

class LongStoredTexts : public ::testing::TestWithParam<LongText> {
protected:
    // The site with the case's rows, the long text written past the
    // column's width; the rows of the case's table as stored.
    QStringList prepare()
    {
        const LongText &c = GetParam();
        LoadSiteText(site, kPorts);
        RedeclareColumns(site.program(), QLatin1String(c.table), {{QLatin1String(c.column), QLatin1String(c.declared)}});
        site.program().execute(QStringLiteral("DELETE FROM [%1]").arg(QLatin1String(c.table)));
        LoadSiteText(site, c.rows);
        site.program().execute(QStringLiteral("UPDATE [%1] SET %2 = ? WHERE %3")
                                   .arg(QLatin1String(c.table), QLatin1String(c.column), QLatin1String(c.key)),
                               {QLatin1String(c.stored)});
        return rows();
    }
    QStringList rows() { return site.rowsOf(site.program(), QLatin1String(GetParam().table)); }
    // The long text as the table holds it now.
    QString stored()
    {
        const LongText &c = GetParam();
        return site.program()
            .scalar(QStringLiteral("SELECT %2 FROM [%1] WHERE %3")
                        .arg(QLatin1String(c.table), QLatin1String(c.column), QLatin1String(c.key)))
            .toString();
    }
    void build()
    {
        sel = {GetParam().mmc, 0, 0};
        programs::BuildSheet(site.env, sel);
    }
    void type(int col, const char *text)
    {
        const auto result = TypeIntoCell(site, GetParam().mmc, site.grdForm.fixedRows(), col, QLatin1String(text));
        ASSERT_EQ(result, sheet::CellTextResult::Accepted) << site.messages().join(u'\n').toStdString();
    }
    void save()
    {
        site.dialogs->messages.clear();
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    }

    SheetSite site{38};
    programs::SheetSelection sel;
};

// Every stored row stays as it was (the save may add the records of the
// sheet's other entries), the second save changes nothing.
TEST_P(LongStoredTexts, AnUneditedSaveKeepsTheRowsAsStored)
{
    const QStringList before = prepare();
    build();
    save();
    const QStringList saved = rows();
    for (const QString &row : before)
        EXPECT_TRUE(saved.contains(row)) << row.toStdString();
    build();
    save();
    EXPECT_EQ(rows(), saved);
}

TEST_P(LongStoredTexts, AnotherCellEditedKeepsTheLongTextAsStored)
{
    const LongText &c = GetParam();
    if (c.otherCol < 0)
        GTEST_SKIP() << "the row has no other cell";
    prepare();
    build();
    type(c.otherCol, c.other);
    const QString shown = site.grdForm.textMatrix(site.grdForm.fixedRows(), c.otherCol);
    save();
    EXPECT_EQ(stored(), QLatin1String(c.stored));
    build();
    EXPECT_EQ(site.grdForm.textMatrix(site.grdForm.fixedRows(), c.otherCol), shown);
}

TEST_P(LongStoredTexts, TheEditedCellStoresWhatTheSheetShows)
{
    const LongText &c = GetParam();
    prepare();
    build();
    type(c.col, c.edited);
    const QString shown = site.grdForm.textMatrix(site.grdForm.fixedRows(), c.col).trimmed();
    EXPECT_EQ(shown, QLatin1String(c.edited));
    save();
    EXPECT_EQ(stored(), shown);
}

INSTANTIATE_TEST_SUITE_P(EntryLists, LongStoredTexts, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LongText> &info) {
                             QString name = QLatin1String(info.param.name);
                             name.replace(u' ', u'_');
                             return name.toStdString();
                         });

// Every sheet of the tree on a settled site that holds the round-trip rows
// of every range (and keys of ports no keyset reaches), where each text column of a declared width of the
// sheets' tables (declared without the check of its length) holds, in
// every row whose text is not blank, that text lengthened past the width
// (digits by 9s, any other text by Xs): each sheet saved with no edit
// under both tenants stores, and changes no stored row other than by the
// exchange's rules.
// The same on an unsettled site: a new file that holds the round-trip rows
// but was never saved by the sheets, so that a save that rewrites a row the
// same way each time shows too.
class LongStoredTextsEverySheet : public ::testing::TestWithParam<bool> {};

// The round-trip rows, and keys of their own on a single-line port and a
// trunk, which no keyset's copy to its telephones reaches: a keyset's save
// must leave them as they are.
void LoadRoundTripRowsAndOtherKeys(db::Database &db)
{
    LoadRoundTripRows(db);
    AddRows(db, QStringLiteral("722"), QStringLiteral("16|0|0|3\n16|1|19|-32768\n64|0|0|5"));
}

TEST_P(LongStoredTextsEverySheet, AnUneditedSaveStoresAndKeepsEveryRow)
{
    const bool settled = GetParam();
    SheetSite site{38};
    ScopedProgramFolder folder;
    const QString path = site.dir.filePath(QStringLiteral("long.qzd"));
    const std::vector<int16_t> sheets = TreePrograms(site.layout(), [](int) { return true; });
    ASSERT_GT(sheets.size(), 100u);
    if (settled) {
        ASSERT_TRUE(BuildSettledSite(site, path, sheets, LoadRoundTripRowsAndOtherKeys));
    } else {
        ASSERT_TRUE(files::BuildNewFile(path, QStringLiteral("Korea"), QStringLiteral("1234")));
        site.st->ProgramDb = db::Database::open(path);
        site.program().execute(QStringLiteral("UPDATE [724] SET tenant1_no = CAST(1000 + port_no AS TEXT), "
                                              "tenant2_no = CAST(5000 + port_no AS TEXT) WHERE port_no < 4000"));
        LoadRoundTripRowsAndOtherKeys(site.program());
        site.st->ProgramDb.reset();
    }
    site.st->DbFilePath = path;
    site.st->ProgramDb = files::OpenSiteFile(path);
    db::Database &db = site.program();

    // Each text column of a declared width declared again without the
    // check of its length (as the tool declares it otherwise), and its
    // texts lengthened.
    int planted = 0, columns = 0;
    QStringList tables;
    for (const QString &table : db.tableNames()) {
        // The file's own version fields say what file it is, not what the
        // sheets show: the tables of the sheets are named by number.
        bool number = false;
        table.toInt(&number);
        const std::optional<db::TableDef> def = number ? db.tableDef(table) : std::nullopt;
        if (!def)
            continue;
        QHash<QString, QString> unchecked;
        for (const db::FieldDef &f : def->fields)
            if (f.type == db::FieldType::Text && f.size > 0)
                unchecked.insert(f.name, QStringLiteral("TEXT(%1) COLLATE NOCASE").arg(f.size));
        if (unchecked.isEmpty())
            continue;
        RedeclareColumns(db, table, unchecked);
        bool any = false;
        for (const db::FieldDef &f : def->fields) {
            if (!unchecked.contains(f.name))
                continue;
            const int changed = db.execute(
                QStringLiteral("UPDATE %1 SET %2 = substr(rtrim(%2) || CASE WHEN rtrim(%2) GLOB '*[^0-9]*' "
                               "THEN ? ELSE ? END, 1, ?) WHERE trim(%2) <> ''")
                    .arg(db::Database::quoteName(table), db::Database::quoteName(f.name)),
                {QString(f.size + 3, u'X'), QString(f.size + 3, u'9'), f.size + 3});
            planted += changed;
            columns += changed > 0 ? 1 : 0;
            any = any || changed > 0;
        }
        if (any)
            tables << table;
    }
    ASSERT_GT(planted, 0);
    std::printf("[ long texts ] %d texts past their width planted in %d columns of %lld tables\n", planted, columns,
                static_cast<long long>(tables.size()));
    // The file is one File > Open takes.
    site.st->ProgramDb.reset();
    QString why;
    ASSERT_TRUE(files::FileIsOwnSystem(path, &why)) << why.toStdString();
    site.st->ProgramDb = files::OpenSiteFile(path);

    const UneditedSaves saves = SaveEverySheetKeepingStoredRows(site, sheets);
    std::printf("[ long texts ] %s site, %zu sheets saved twice: %d stored rows changed by the rules, %d rows "
                "added, %d stored rows changed or gone otherwise\n",
                settled ? "settled" : "unsettled", sheets.size(), saves.changedByRule, saves.added, saves.faults);
    site.st->ProgramDb.reset();
}

INSTANTIATE_TEST_SUITE_P(Sites, LongStoredTextsEverySheet, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "Settled" : "Unsettled");
                         });

} // namespace
