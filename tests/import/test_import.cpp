// The spreadsheet import: the workbook reader, the checks of the field
// mapping, the engine's rules for each program, and the window.
#include "import/importengine.h"
#include "import/windows/frmImport.h"
#include "platform/spreadsheet/workbook.h"

#include "sheet/sheetsite.h"
#include "support/testsupport.h"

#include "core/language.h"
#include "platform/codepage/codepage.h"
#include "platform/settings/settings.h"

#include <QCheckBox>
#include <QGroupBox>

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace dravin;
using import::Answer;

namespace {

QString Fixture(const QString &name)
{
    return test::sourceDir() + QStringLiteral("/tests/import/fixtures/") + name;
}

} // namespace

// ---------------------------------------------------------------- reader

TEST(Workbook, ListsSheetsAndReadsCellsAsTheUserSeesThem)
{
    QString error;
    auto book = spreadsheet::Workbook::open(Fixture(QStringLiteral("stations.xls")), &error);
    ASSERT_TRUE(book) << error.toStdString();
    EXPECT_EQ(book->sheetNames(), (QStringList{QStringLiteral("Stations"), QStringLiteral("Second")}));

    // Corners in either order read the same rectangle.
    const auto block = book->readRange(QStringLiteral("Stations"), QStringLiteral("A2"), QStringLiteral("C6"));
    const auto reversed = book->readRange(QStringLiteral("Stations"), QStringLiteral("c6"), QStringLiteral("$A$2"));
    ASSERT_TRUE(block && reversed);
    const QVector<QStringList> cells = test::RowsOf(*block);
    EXPECT_EQ(cells, test::RowsOf(*reversed));
    ASSERT_EQ(cells.size(), 5);
    EXPECT_EQ(cells.at(0), (QStringList{QStringLiteral("201"), QStringLiteral("Front Desk"), QStringLiteral("1.5")}));
    // Whole numbers show without a decimal part, large ones whole; blanks
    // around a text are kept; empty cells are empty texts.
    EXPECT_EQ(cells.at(1), (QStringList{QStringLiteral("202"), QStringLiteral("  Kitchen  "), QStringLiteral("12345678901")}));
    EXPECT_EQ(cells.at(2), (QStringList{QStringLiteral("  203 "), QString::fromUtf8("\xed\x99\x8d\xea\xb8\xb8\xeb\x8f\x99"), QString()}));
    // A rectangle past the used cells is cut back to them.
    const auto wide = book->readRange(QStringLiteral("Second"), QStringLiteral("A1"), QStringLiteral("B2"));
    ASSERT_TRUE(wide);
    EXPECT_EQ(test::RowsOf(*wide), (QVector<QStringList>{{QStringLiteral("only")}}));
}

TEST(Workbook, RefusesWhatItCannotRead)
{
    QString error;
    EXPECT_FALSE(spreadsheet::Workbook::open(Fixture(QStringLiteral("notabook.xls")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(spreadsheet::Workbook::open(Fixture(QStringLiteral("missing.xls")), &error));
    auto book = spreadsheet::Workbook::open(Fixture(QStringLiteral("stations.xls")));
    ASSERT_TRUE(book);
    EXPECT_FALSE(book->readRange(QStringLiteral("Nope"), QStringLiteral("A1"), QStringLiteral("B2")));
    EXPECT_FALSE(book->readRange(QStringLiteral("Stations"), QStringLiteral("A"), QStringLiteral("B2")));
    EXPECT_FALSE(book->readRange(QStringLiteral("Stations"), QStringLiteral("A0"), QStringLiteral("B2")));
}

TEST(Workbook, CellAddressesAndNumbers)
{
    struct Case { const char *text; int row; int column; };
    for (const Case &c : {Case{"A1", 0, 0}, Case{"a2", 1, 0}, Case{"$AB$10", 9, 27}, Case{"Z3", 2, 25}}) {
        const auto a = spreadsheet::ParseCellAddress(QString::fromLatin1(c.text));
        ASSERT_TRUE(a) << c.text;
        EXPECT_EQ(a->row, c.row) << c.text;
        EXPECT_EQ(a->column, c.column) << c.text;
    }
    for (const char *bad : {"", "A", "2A", " A2", "A-1", "A1B"})
        EXPECT_FALSE(spreadsheet::ParseCellAddress(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(spreadsheet::NumberText(204.0), QStringLiteral("204"));
    EXPECT_EQ(spreadsheet::NumberText(-7.25), QStringLiteral("-7.25"));
    EXPECT_EQ(spreadsheet::NumberText(0.1 + 0.2), QStringLiteral("0.3"));
}

// ---------------------------------------------------------------- mapping

TEST(ImportText, NumericTextIsANumberAsAUserTypesIt)
{
    struct Case { const char16_t *text; bool numeric; double leading; };
    const Case cases[] = {
        {u"2001", true, 2001},        {u"0", true, 0},
        {u" 2001 ", true, 2001},      {u"+12", true, 12},
        {u"-3.5", true, -3.5},        {u".5", true, 0.5},
        {u"1,234", true, 1},          {u"1e3", true, 1000},
        {u"", false, 0},              {u" ", false, 0},
        {u"12a", false, 12},          {u"1,23", false, 1},
        {u"--1", false, 0},           {u"a12", false, 0},
        // Digits of other scripts are no digits of a station number.
        {u"\u0663\u0664", false, 0}, {u"2\uff10", false, 2},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(import::IsNumericText(text), c.numeric) << text.toStdString();
        EXPECT_EQ(import::LeadingNumber(text), c.leading) << text.toStdString();
    }
}

class ImportSite : public ::testing::Test {
protected:
    test::SheetSite site{38};
    db::Database &program() { return site.program(); }
    QStringList rows(const QString &table, const QString &order = QStringLiteral("rowid"))
    {
        return site.rowsOf(program(), table, order);
    }
    void clear(const QStringList &tables)
    {
        for (const QString &t : tables)
            program().execute(QStringLiteral("DELETE FROM %1").arg(db::Database::quoteName(t)));
    }
    // Ports 10-13 stations 201-204 (tenant 1), 13 also 301 in tenant 2;
    // port 20 a trunk; port 170 (the special port of kind 38); 148+ groups.
    void stations()
    {
        clear({QStringLiteral("724")});
        test::AddRows(program(), QStringLiteral("724"),
                      QStringLiteral("10|59|201|\\N\n11|59|202|\\N\n12|19|203|\\N\n13|65|204|301\n"
                                     "20|5|\\N|\\N\n170|15|170|\\N\n150|102|550|\\N\n160|103|9160|\\N\n30|101|230|\\N"));
    }
    import::ImportOutcome run(int16_t program, const QVector<QStringList> &cells, const QVector<int> &columns,
                              QList<Answer> answers = {}, int tenant = 0, int16_t kind = 38)
    {
        import::ImportRequest rq;
        rq.program = program;
        rq.tenant = tenant;
        rq.rows = cells;
        rq.columns = columns;
        rq.titles = import::FieldTitles(program, site.layout());
        rq.systemKind = kind;
        rq.specialText = QStringLiteral("Special");
        asked.clear();
        return import::ImportToTable(this->program(), site.layout(), rq, [&](const QString &m, bool all) {
            asked << m + (all ? QString() : QStringLiteral(" (no All)"));
            return answers.isEmpty() ? Answer::No : answers.takeFirst();
        });
    }
    QStringList asked;
};

TEST_F(ImportSite, MappingChecksInTheirOrder)
{
    const QStringList t404 = import::FieldTitles(404, site.layout());
    const QStringList t707 = import::FieldTitles(707, site.layout());
    ASSERT_EQ(t404.size(), 2);
    struct Case {
        int16_t program;
        QStringList typed;
        int columns;
        int refusedRow;          // 0: accepted
        bool cleared;
        QVector<int> map;
    };
    const Case cases[] = {
        {404, {QString(), QStringLiteral("9")}, 3, 1, false, {}},        // field 1 first, whatever else is wrong
        {404, {QStringLiteral("1"), QString()}, 3, 2, false, {}},        // 404 needs field 2
        {707, {QStringLiteral("1"), QString()}, 3, 0, false, {0, -1}},   // 707's field 2 is optional
        {404, {QStringLiteral("4"), QStringLiteral("1")}, 3, 1, true, {}},
        {404, {QStringLiteral("0"), QStringLiteral("1")}, 3, 1, true, {}},
        {404, {QStringLiteral("3"), QStringLiteral("1")}, 3, 0, false, {2, 0}},
        {404, {QStringLiteral("2"), QStringLiteral("2")}, 3, 2, false, {}},
        {714, {QStringLiteral("1"), QString(), QStringLiteral("2")}, 3, 2, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.join(u',').toStdString());
        const QStringList titles = import::FieldTitles(c.program, site.layout());
        QStringList typed = c.typed;
        while (typed.size() < import::FieldCount(c.program))
            typed << QString();
        QVector<int> map;
        const auto refusal = import::CheckMapping(c.program, typed, titles, c.columns, &map);
        if (c.refusedRow == 0) {
            EXPECT_FALSE(refusal);
            EXPECT_EQ(map, c.map);
        } else {
            ASSERT_TRUE(refusal);
            EXPECT_EQ(refusal->fieldRow, c.refusedRow);
            EXPECT_EQ(refusal->clearCell, c.cleared);
        }
    }
    // The messages name the field and the count of columns read.
    const auto range = import::CheckMapping(404, {QStringLiteral("4"), QStringLiteral("1")}, t404, 3, nullptr);
    ASSERT_TRUE(range);
    EXPECT_TRUE(range->text.contains(t404[0]));
    EXPECT_TRUE(range->text.contains(QStringLiteral("3")));
    const auto dup = import::CheckMapping(404, {QStringLiteral("2"), QStringLiteral("2")}, t404, 3, nullptr);
    ASSERT_TRUE(dup);
    EXPECT_EQ(dup->title, app::GetLangText(9186));
}

TEST_F(ImportSite, FieldTitlesOfEachProgram)
{
    for (int16_t p : import::ImportPrograms()) {
        const QStringList titles = import::FieldTitles(p, site.layout());
        EXPECT_EQ(titles.size(), import::FieldCount(p)) << p;
        for (const QString &t : titles)
            EXPECT_FALSE(t.trimmed().isEmpty()) << p;
    }
    const QStringList t714 = import::FieldTitles(714, site.layout());
    for (int d = 1; d <= 6; ++d)
        EXPECT_TRUE(t714[d].endsWith(QString::number(d)));
}

// ---------------------------------------------------------------- names

TEST_F(ImportSite, NameTablesFindStationsAskAndCutByBytes)
{
    stations();
    clear({QStringLiteral("104")});
    test::AddRows(program(), QStringLiteral("104"), QStringLiteral("11|Old\n12|\\N\n13|Same"));
    const auto out = run(104,
                         {{QStringLiteral(" 201 "), QStringLiteral("Desk")},          // new row
                          {QStringLiteral("202"), QStringLiteral("Kitchen")},        // differs: asked, No
                          {QStringLiteral("203"), QStringLiteral("Blank before")},   // stored Null: no question
                          {QStringLiteral("204"), QStringLiteral("  Same ")},        // equal after trimming
                          {QStringLiteral("20A"), QStringLiteral("x")},              // not a number: skipped
                          {QStringLiteral("999"), QStringLiteral("x")},              // no such station
                          {QString(), QStringLiteral("x")}},
                         {0, 1}, {Answer::No});
    EXPECT_EQ(asked, QStringList{import::FieldTitles(104, site.layout())[0] + QStringLiteral(" : 202")});
    EXPECT_EQ(rows(QStringLiteral("104"), QStringLiteral("port_no")),
              (QStringList{QStringLiteral("10|Desk"), QStringLiteral("11|Old"), QStringLiteral("12|Blank befor"),
                           QStringLiteral("13|Same")}));
    EXPECT_EQ(out.added, 1);
    EXPECT_EQ(out.skipped, 4);

    // Korean names are cut by bytes of the code page, as the sheet cuts them;
    // No to all still writes rows whose stored name is blank; a name cell
    // left empty clears the name.
    clear({QStringLiteral("104")});
    test::AddRows(program(), QStringLiteral("104"), QStringLiteral("10|One\n11|Two\n12|"));
    codepage::SetLanguage(1);
    run(104, {{QStringLiteral("201"), QStringLiteral("x")}, {QStringLiteral("202"), QStringLiteral("y")},
              {QStringLiteral("203"), QString::fromUtf8("\xed\x99\x8d\xea\xb8\xb8\xeb\x8f\x99\xed\x99\x8d\xea\xb8\xb8\xeb\x8f\x99")}},
        {0, 1}, {Answer::NoToAll});
    codepage::SetLanguage(0);
    EXPECT_EQ(asked.size(), 1);
    const QStringList after = rows(QStringLiteral("104"), QStringLiteral("port_no"));
    EXPECT_EQ(after[0], QStringLiteral("10|One"));
    EXPECT_EQ(after[1], QStringLiteral("11|Two"));
    EXPECT_EQ(after[2], QStringLiteral("12|") + QString::fromUtf8("\xed\x99\x8d\xea\xb8\xb8\xeb\x8f\x99\xed\x99\x8d\xea\xb8\xb8"));

    run(104, {{QStringLiteral("201"), QString()}}, {0, 1}, {Answer::Yes});
    EXPECT_EQ(rows(QStringLiteral("104"), QStringLiteral("port_no"))[0], QStringLiteral("10|\\N"));
}

// The station look-up finds what SQLite's NOCASE comparison found: the
// first port in table order whose station number equals the trimmed cell,
// A-Z matching a-z; a station number stored as no text matches nothing.
TEST_F(ImportSite, StationLookupTakesTheFirstPortAndIgnoresLetterCase)
{
    clear({QStringLiteral("724"), QStringLiteral("104")});
    test::AddRows(program(), QStringLiteral("724"),
                  QStringLiteral("50|59|400|\\N\n40|59|400|\\N\n14|59|1E2|\\N\n15|59|1e3 |\\N"));
    const auto out = run(104, {{QStringLiteral("400"), QStringLiteral("First")}, {QStringLiteral(" 1e2"), QStringLiteral("Case")},
                               {QStringLiteral("1e3"), QStringLiteral("Blank kept")}},
                         {0, 1});
    EXPECT_EQ(rows(QStringLiteral("104"), QStringLiteral("port_no")),
              (QStringList{QStringLiteral("14|Case"), QStringLiteral("50|First")}));
    EXPECT_EQ(out.skipped, 1);
}

TEST_F(ImportSite, TenantTwoAndDeviceKinds)
{
    stations();
    clear({QStringLiteral("404"), QStringLiteral("104")});
    // 404 takes trunks only: a station's row is skipped.
    run(104, {{QStringLiteral("301"), QStringLiteral("Tenant two")}, {QStringLiteral("201"), QStringLiteral("t1")}}, {0, 1}, {}, 1);
    EXPECT_EQ(rows(QStringLiteral("104")), QStringList{QStringLiteral("13|Tenant two")});
    const auto out = run(404, {{QStringLiteral("201"), QStringLiteral("Trunk")}}, {0, 1});
    EXPECT_EQ(out.skipped, 1);
    EXPECT_TRUE(rows(QStringLiteral("404")).isEmpty());
}

// ---------------------------------------------------------------- 105

TEST_F(ImportSite, SpeedDialOfStations)
{
    stations();
    clear({QStringLiteral("105"), QStringLiteral("606")});
    test::AddRows(program(), QStringLiteral("606"), QStringLiteral("11|2"));
    test::AddRows(program(), QStringLiteral("105"), QStringLiteral("10|10|3|Stored|-32768|111"));
    const auto out = run(105,
                         {{QStringLiteral("201"), QStringLiteral("0"), QStringLiteral("Home"), QStringLiteral("202"), QStringLiteral("0123")},
                          {QStringLiteral("201"), QStringLiteral("10"), QStringLiteral("x"), QString(), QStringLiteral("1")},     // past 9
                          {QStringLiteral("202"), QStringLiteral("19"), QStringLiteral("Far"), QStringLiteral("Special?"), QStringLiteral("2")},
                          {QStringLiteral("201"), QString(), QStringLiteral("x"), QString(), QStringLiteral("3")},               // empty speed
                          {QStringLiteral("201"), QStringLiteral("abc"), QStringLiteral("x"), QString(), QStringLiteral("3")},   // not a number
                          {QStringLiteral("201"), QStringLiteral("3"), QStringLiteral("New"), QStringLiteral("170"), QStringLiteral("111")},
                          {QStringLiteral("201"), QStringLiteral("-1"), QStringLiteral("x"), QString(), QStringLiteral("3")}},
                         {0, 1, 2, 3, 4}, {Answer::Yes});
    EXPECT_EQ(out.added, 2);
    EXPECT_EQ(out.edited, 1);
    EXPECT_EQ(out.skipped, 4);
    EXPECT_EQ(asked.size(), 1);
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked[0].endsWith(QStringLiteral(" : 3"))) << asked[0].toStdString();
    EXPECT_EQ(rows(QStringLiteral("105"), QStringLiteral("port_no, spd_no")),
              (QStringList{QStringLiteral("10|10|0|Home|11|0123"), QStringLiteral("10|10|3|New|170|111"),
                           QStringLiteral("11|20|19|Far|-32768|2")}));
}

// ---------------------------------------------------------------- 705

TEST_F(ImportSite, SiteSpeedDialReadsItsCountWhereTheSheetDoes)
{
    stations();
    clear({QStringLiteral("705"), QStringLiteral("606")});
    // Kind 38 keeps the count at port 9999 (5 blocks: 500-549); the row at
    // 999 is not the one.
    test::AddRows(program(), QStringLiteral("606"), QStringLiteral("9999|5\n999|1"));
    test::AddRows(program(), QStringLiteral("705"), QStringLiteral("50|512|-32768|Stored|Name"));
    const auto out = run(705,
                         {{QStringLiteral("549"), QStringLiteral("Last"), QStringLiteral("301"), QStringLiteral("9")},   // 301 is tenant 2
                          {QStringLiteral("550"), QStringLiteral("Past"), QString(), QStringLiteral("9")},
                          {QStringLiteral(" 512 "), QStringLiteral("Name"), QStringLiteral("201"), QStringLiteral("Stored")},
                          {QStringLiteral("5a"), QString(), QString(), QStringLiteral("9")},
                          {QStringLiteral("499"), QString(), QString(), QStringLiteral("9")}},
                         {0, 1, 2, 3}, {}, 1);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(out.added, 1);
    EXPECT_EQ(out.edited, 1);
    EXPECT_EQ(rows(QStringLiteral("705"), QStringLiteral("spd_no")),
              (QStringList{QStringLiteral("50|512|10|Stored|Name"), QStringLiteral("50|549|-32768|9|Last")}));

    // Unset count (255): 200 entries.  An unmapped name keeps the stored one.
    clear({QStringLiteral("606")});
    test::AddRows(program(), QStringLiteral("606"), QStringLiteral("9999|255"));
    run(705, {{QStringLiteral("699"), QString(), QString(), QStringLiteral("1")},
              {QStringLiteral("512"), QString(), QString(), QStringLiteral("Other")}},
        {0, -1, -1, 3}, {Answer::Yes});
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(rows(QStringLiteral("705"), QStringLiteral("spd_no")),
              (QStringList{QStringLiteral("50|512|10|Other|Name"), QStringLiteral("50|549|-32768|9|Last"),
                           QStringLiteral("200|699|-32768|1|\\N")}));
}

// Counts and keys are checked against their ranges before they become
// integers: a key of 1e10 is skipped; a site speed-dial count whose highest
// number no longer fits 16 bits (3227 blocks and more, up to 2^31 - 1 in a
// file whose table does not check its values) ends the run before any row
// is written; likewise a station's block count for 105.
TEST_F(ImportSite, CountsAndKeysOutsideTheirRangesAreCheckedFirst)
{
    stations();
    struct Case {
        int16_t program;
        const char *blocks606;   // 606 rows "port|blocks"
        QStringList cells;       // the one worksheet row
        bool fails;
        int added;
    };
    const QStringList key705{QStringLiteral("512"), QStringLiteral("Name"), QString(), QStringLiteral("9")};
    const Case cases[] = {
        {705, "9999|20", {QStringLiteral("1e10"), QString(), QString(), QStringLiteral("9")}, false, 0},
        {705, "9999|20", {QStringLiteral("-1e10"), QString(), QString(), QStringLiteral("9")}, false, 0},
        {705, "9999|20", {QStringLiteral("5.5e2"), QString(), QString(), QStringLiteral("9")}, false, 1},
        {705, "9999|3226", key705, false, 1},
        {705, "9999|3227", key705, true, 0},
        {705, "9999|2147483647", key705, true, 0},
        {105, "10|3276", {QStringLiteral("201"), QStringLiteral("32759"), QString(), QString(), QStringLiteral("1")}, false, 1},
        {105, "10|3277", {QStringLiteral("201"), QStringLiteral("0"), QString(), QString(), QStringLiteral("1")}, true, 0},
        {105, "10|2147483647", {QStringLiteral("201"), QStringLiteral("0"), QString(), QString(), QStringLiteral("1")}, true, 0},
    };
    for (const Case &c : cases) {
        // A 606 of another file's making, whose column takes any number.
        program().execute(QStringLiteral("DROP TABLE [606]"));
        program().execute(QStringLiteral("CREATE TABLE [606] (port_no INTEGER, blocks INTEGER)"));
        const QStringList parts = QString::fromLatin1(c.blocks606).split(QLatin1Char('|'));
        program().execute(QStringLiteral("INSERT INTO [606] VALUES (?, ?)"), {parts[0].toInt(), parts[1].toLongLong()});
        clear({QString::number(c.program)});
        const QVector<int> columns = c.program == 705 ? QVector<int>{0, 1, 2, 3} : QVector<int>{0, 1, 2, 3, 4};
        const QString what = QString::number(c.program) + QLatin1Char(' ') + QString::fromLatin1(c.blocks606)
            + QLatin1Char(' ') + c.cells.first();
        if (c.fails) {
            EXPECT_ANY_THROW(run(c.program, {c.cells}, columns)) << what.toStdString();
            EXPECT_TRUE(rows(QString::number(c.program)).isEmpty()) << what.toStdString();
            continue;
        }
        import::ImportOutcome out;
        EXPECT_NO_THROW(out = run(c.program, {c.cells}, columns)) << what.toStdString();
        EXPECT_EQ(out.added, c.added) << what.toStdString();
        EXPECT_EQ(rows(QString::number(c.program)).size(), c.added) << what.toStdString();
    }
}

// ---------------------------------------------------------------- 707, 708

TEST_F(ImportSite, CodeListsNumberInCodeOrderWithoutCollisions)
{
    clear({QStringLiteral("707"), QStringLiteral("708")});
    test::AddRows(program(), QStringLiteral("707"), QStringLiteral("0|0|3000|1\n1|0|2000|2\n0|1|9999|5"));
    // No keeps the stored codes; a short code is skipped, a long one cut and
    // found again by its cut form; classes 1-30 store one less, others 0.
    run(707, {{QStringLiteral("1500"), QStringLiteral("5")}, {QStringLiteral("123"), QStringLiteral("1")},
              {QStringLiteral("20001"), QStringLiteral("31")}, {QStringLiteral("1000"), QString()},
              {QStringLiteral("x1"), QStringLiteral("1")}},
        {0, 1}, {Answer::No}, 0, 1);
    EXPECT_EQ(asked, QStringList{app::GetLangText(32403) + QStringLiteral(" (no All)")});
    EXPECT_EQ(rows(QStringLiteral("707"), QStringLiteral("tenant_no, entry_no")),
              (QStringList{QStringLiteral("0|0|1000|0"), QStringLiteral("1|0|1500|4"), QStringLiteral("2|0|2000|0"),
                           QStringLiteral("3|0|3000|1"), QStringLiteral("0|1|9999|5")}));
    // A re-import adds no duplicate of the cut code.
    run(707, {{QStringLiteral("20001"), QStringLiteral("3")}}, {0, 1}, {Answer::No}, 0, 1);
    EXPECT_EQ(program().scalar(QStringLiteral("SELECT COUNT(*) FROM [707] WHERE tenant_no = 0")).toInt(), 4);

    // Yes replaces the tenant's list; the other tenant stays.
    run(707, {{QStringLiteral("4444"), QString()}}, {0, -1}, {Answer::Yes}, 0, 1);
    EXPECT_EQ(rows(QStringLiteral("707"), QStringLiteral("tenant_no, entry_no")),
              (QStringList{QStringLiteral("0|0|4444|0"), QStringLiteral("0|1|9999|5")}));

    // 708: text order (a four-digit code beginning with 1 before a
    // three-digit one beginning with 3); leading zeros kept.
    run(708, {{QStringLiteral("2000")}, {QStringLiteral("1000")}, {QStringLiteral("300")}, {QStringLiteral("0042")}}, {0});
    EXPECT_EQ(rows(QStringLiteral("708"), QStringLiteral("entry_no")),
              (QStringList{QStringLiteral("0|0|0042"), QStringLiteral("1|0|1000"), QStringLiteral("2|0|2000"),
                           QStringLiteral("3|0|300")}));
}

TEST_F(ImportSite, EntriesPastTheLimitAreKeptAndCounted)
{
    clear({QStringLiteral("707")});
    QVector<QStringList> cells;
    for (int i = 0; i < 32; ++i)
        cells << QStringList{QString::number(1000 + i), QString()};
    // Kind 38: 30 authorisation codes (0-29).
    const auto out = run(707, cells, {0, -1});
    EXPECT_EQ(out.added, 32);
    EXPECT_EQ(out.pastLimit, 2);
    EXPECT_EQ(program().scalar(QStringLiteral("SELECT MAX(entry_no) FROM [707]")).toInt(), 31);
}

// ---------------------------------------------------------------- 714, 728

TEST_F(ImportSite, DidEntriesAndTheirDestinations)
{
    stations();
    clear({QStringLiteral("714")});
    QVector<QStringList> cells = {
        // digits, dest1..6, text, flag, special, count, param
        {QStringLiteral(" 12*# "), QStringLiteral("201"), QStringLiteral("550"), QStringLiteral("9160"), QStringLiteral("b"),
         QStringLiteral("230"), QStringLiteral("nobody"), QStringLiteral("Front"), QStringLiteral("y"), QStringLiteral("special"),
         QStringLiteral("4"), QString()},
        {QStringLiteral("1 2"), QStringLiteral("201")},                              // a blank inside: skipped
        {QStringLiteral("10"), QStringLiteral("170"), QString(), QString(), QString(), QString(), QString(), QString(),
         QString(), QStringLiteral("170"), QString(), QStringLiteral("3")},
        {QStringLiteral("2"), QStringLiteral("20")},                                  // a trunk port: not listed
    };
    QVector<int> map;
    for (int i = 0; i < 12; ++i)
        map << i;
    const auto out = run(714, cells, map);
    EXPECT_EQ(out.added, 3);
    EXPECT_EQ(out.skipped, 1);
    const QStringList got = rows(QStringLiteral("714"), QStringLiteral("entry_no"));
    ASSERT_EQ(got.size(), 3);
    // "10" < "12*#" < "2" in text order.
    EXPECT_TRUE(got[0].startsWith(QStringLiteral("0|0|0|10|170|")));
    EXPECT_EQ(got[1].section(u'|', 0, 18),
              QStringLiteral("1|0|4|12*#|2000|10|2|2|-32768|30|-32768|1|2|3|4|9|0|1|Front"));
    EXPECT_EQ(got[2].section(u'|', 5, 5), QStringLiteral("-32768"));
    EXPECT_EQ(got[2].section(u'|', 11, 11), QStringLiteral("0"));
}

TEST_F(ImportSite, ClipTableReplacesOrMerges)
{
    clear({QStringLiteral("728")});
    test::AddRows(program(), QStringLiteral("728"), QStringLiteral("0|555|Kept\n1|777|Old"));
    run(728, {{QStringLiteral(" 777 "), QStringLiteral("New")}, {QStringLiteral("10"), QStringLiteral("Ten")},
              {QStringLiteral("9"), QStringLiteral("Nine")}, {QStringLiteral("12a"), QStringLiteral("x")},
              {QStringLiteral("123456789012345678"), QStringLiteral("A text of twenty chars")}},
        {0, 1}, {Answer::No});
    EXPECT_EQ(rows(QStringLiteral("728"), QStringLiteral("entry_no")),
              (QStringList{QStringLiteral("0|10|Ten"), QStringLiteral("1|12345678901234|A text of twenty"),
                           QStringLiteral("2|555|Kept"), QStringLiteral("3|777|New"), QStringLiteral("4|9|Nine")}));
    run(728, {{QStringLiteral("1")}}, {0, -1}, {Answer::Yes});
    EXPECT_EQ(rows(QStringLiteral("728")), QStringList{QStringLiteral("0|1|\\N")});
}

TEST_F(ImportSite, AFailureMidwayLeavesEveryTableAsItWas)
{
    stations();
    clear({QStringLiteral("714")});
    test::AddRows(program(), QStringLiteral("714"), QStringLiteral("0|0|0|55|-32768"));
    const QStringList before = rows(QStringLiteral("714"));
    // The second row's count does not fit its 16-bit field.
    QVector<QStringList> cells = {{QStringLiteral("66"), QStringLiteral("201"), QStringLiteral("1")},
                                  {QStringLiteral("77"), QStringLiteral("201"), QStringLiteral("99999")}};
    QVector<int> map(12, -1);
    map[0] = 0; map[1] = 1; map[10] = 2;
    EXPECT_ANY_THROW(run(714, cells, map, {Answer::No}));
    EXPECT_EQ(rows(QStringLiteral("714")), before);
}

// ---------------------------------------------------------------- window

TEST_F(ImportSite, WindowReadsMapsAndImportsWithAll)
{
    stations();
    clear({QStringLiteral("104")});
    test::AddRows(program(), QStringLiteral("104"), QStringLiteral("10|Old one\n11|Old two"));
    test::ScopedSettingsFile settingsFile;
    import::frmImport window;
    int questions = 0;
    window.asker = [&](const QString &, bool allowAll) {
        ++questions;
        EXPECT_TRUE(allowAll);
        return Answer::YesToAll;
    };
    window.chooseFile(Fixture(QStringLiteral("stations.xls")));
    EXPECT_TRUE(window.cmdButton[0]->isEnabled());
    EXPECT_FALSE(window.cmdButton[1]->isEnabled());

    // A start cell without a column letter is refused and emptied.
    window.txtCell[0]->setText(QStringLiteral("2A"));
    window.txtCell[1]->setText(QStringLiteral("B6"));
    window.readCells();
    EXPECT_TRUE(window.txtCell[0]->text().isEmpty());
    EXPECT_EQ(site.messages().value(0), app::GetLangText(2172));

    window.txtCell[0]->setText(QStringLiteral("a2"));
    window.readCells();
    ASSERT_EQ(window.grdFile->model()->rowCount(), 5);
    ASSERT_EQ(window.grdFile->model()->columnCount(), 2);
    EXPECT_TRUE(window.cmdButton[1]->isEnabled());
    EXPECT_EQ(settings::get(QStringLiteral("FORMDEF"), QStringLiteral("IMPORT_FILE_PATH")).value_or(QString()),
              Fixture(QStringLiteral("stations.xls")));

    window.chooseProgram(104);
    window.grdDatabase->item(0, 0)->setText(QStringLiteral("1"));
    window.grdDatabase->item(1, 0)->setText(QStringLiteral("2"));
    window.create();
    EXPECT_EQ(questions, 1);   // the first differing name; All answers the second
    EXPECT_EQ(rows(QStringLiteral("104"), QStringLiteral("port_no")),
              (QStringList{QStringLiteral("10|Front Desk"), QStringLiteral("11|Kitchen"),
                           QString::fromUtf8("12|\xed\x99\x8d\xea\xb8\xb8\xeb\x8f\x99"), QStringLiteral("13|A name that")}));
    ASSERT_FALSE(site.messages().isEmpty());
    EXPECT_TRUE(site.messages().last().startsWith(app::GetLangText(2181)));

    // Choosing 705 disables the tenant choice; the mapping is forgotten.
    window.chooseProgram(705);
    EXPECT_FALSE(window.fraTenant->isEnabled());
    EXPECT_EQ(window.grdDatabase->rowCount(), 4);
    EXPECT_TRUE(window.grdDatabase->item(0, 0)->text().isEmpty());

    // The window opens again on the workbook it read last.
    import::frmImport again;
    EXPECT_EQ(again.filePath(), Fixture(QStringLiteral("stations.xls")));
    EXPECT_TRUE(again.cmdButton[0]->isEnabled());
}

TEST(ImportQuestion, AllStandsForTheRestOnlyWhereOffered)
{
    struct Case { bool allowAll; bool tick; bool yes; Answer expected; };
    for (const Case &c : {Case{true, true, true, Answer::YesToAll}, Case{true, true, false, Answer::NoToAll},
                          Case{true, false, true, Answer::Yes}, Case{false, true, true, Answer::Yes},
                          Case{false, false, false, Answer::No}}) {
        import::frmImportQuestion question(QStringLiteral("Station : 201"), c.allowAll, nullptr);
        EXPECT_EQ(question.chkAll->isEnabled(), c.allowAll);
        if (c.tick)
            question.chkAll->click();
        (c.yes ? question.cmdYes : question.cmdNo)->click();
        EXPECT_EQ(question.answer(), c.expected);
    }
}
