// The sheets whose save moves records (packing a list, renumbering its
// entries) or writes each record back, on sites never saved by the tool
// whose rows hold, at random entries with gaps between them, texts longer
// than their columns' widths (another program declared the columns without
// the check of their length and wrote them).  For each way the user may
// change the sheet around such a text, a save keeps every long text nobody
// changed as stored, wherever its record went, and stores what the user
// typed.  A long text is never cut by a save that says it is done; a save
// refused is byte for byte without effect, but here, where every typed
// value fits its column, no save may be refused.
#include "rangetest.h"

#include "programs/dispatch.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

struct Saver {
    const char *name;
    int16_t mmc;
    const char *table;
    const char *column;     // the text column, declared again without its check
    int width;
    const char *row;        // one record: %1 the entry, %2 the text
    const char *entryKey;   // the key of entry %1 in the table
    int col;                // the sheet's column of the text; entry e in data row e
    QList<int> emptied;     // the cells that empty a row
    int otherCol;           // another cell of the record, or -1
    const char *other;      // a text typed into it
    bool digits;            // the column takes digits only
    int16_t group = 0;      // the sheet's group (a page, a table of the tenant)
    const char *addKey = nullptr;   // typed first into the row's key cell (the
                                    // first of `emptied`) of a row added
};

// Every saver that moves records (packing a list, renumbering its entries)
// or writes each record of its rows back, with a text column of a declared
// width.  The 700 lists all share one saver, but each list has its own
// cells and keys.
const Saver kSavers[] = {
    {"765 texts", 765, "765", "entry_text", 32, "%1|%2", "entry_no = %1", 1, {1}, -1, "", false},
    {"728 numbers", 728, "728", "number", 14, "%1|%2|N%1", "entry_no = %1", 1, {1}, 2, "NEW", true},
    {"728 names", 728, "728", "name", 16, "%1|0%1|%2", "entry_no = %1", 2, {1}, 1, "0500", false, 0, "0777"},
    {"759 names", 759, "759", "entry_name", 16,
     "%1|%2|-32768|-32768|-32768|-32768|-32768|-32768|0|0|0|0|0|0|0|0|0|0", "entry_no = %1", 1, {1}, -1, "", false},
    {"710 digits", 710, "710", "digits", 10, "%1|0|%2|5|1", "tenant_no = 0 AND entry_no = %1", 1, {1}, 2, "16",
     true},
    {"820 names", 820, "820", "f0", 16, "%2|%1", "entry_no = %1", 1, {1}, -1, "", false},
    {"8201 names", 8201, "8201", "f0", 16, "%2|%1|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0",
     "entry_no = %1", 1, {1}, 2, "010001002003", false},
    {"8202 names", 8202, "8202", "f0", 16, "%2|%1|1|2|3|4|0|0|\\N|x", "entry_no = %1", 1, {1}, 2,
     "010001002003", false},
    {"8202 second texts", 8202, "8202", "f9", 16, "N%1|%1|1|2|3|4|0|0|\\N|%2", "entry_no = %1", 4, {1}, 1, "NAME",
     false, 0, "NEW"},
    {"764 texts", 764, "764", "entry_text", 32, "%1|%2", "entry_no = %1", 1, {1}, -1, "", false},
    {"760 names", 760, "760", "entry_name", 10, "0|0|%1|%2|0|0|0|0|0|0|0|0", "tenant_no = 0 AND entry_no = %1", 1,
     {1}, -1, "", false},
    {"761 names", 761, "761", "entry_name", 10, "0|0|%1|0|%2", "tenant_no = 0 AND entry_no = %1", 3, {}, 2, "5",
     false},
    {"763 first texts", 763, "763", "first_text", 16, "%1|0|0|%2|B|-32768|-32768", "entry_no = %1", 1, {}, 2, "X",
     false},
    {"702 texts", 702, "702", "entry_text", 12, "%1|%2|0|0|0|0", "entry_no = %1", 1, {1}, 2, "Deny", false},
    {"703 texts", 703, "703", "entry_text", 12, "%1|%2|0|0|0|0", "entry_no = %1", 1, {1}, 2, "Deny", false},
    {"707 codes", 707, "707", "auth_code", 10, "%1|0|%2|0", "tenant_no = 0 AND entry_no = %1", 1, {1}, 2, "3",
     true},
    {"709 names", 709, "709", "entry_text", 4, "0|%1|%2", "tenant_no = 0 AND entry_no = %1", 1, {1}, -1, "", true},
    {"7091 names", 7091, "7091", "entry_text", 4, "0|%1|%2", "tenant_no = 0 AND entry_no = %1", 1, {1}, -1, "",
     true},
    {"7092 names", 7092, "7092", "entry_text", 14, "0|%1|%2", "tenant_no = 0 AND entry_no = %1", 1, {1}, -1, "",
     true},
    {"714 incoming digits", 714, "714", "incom_digit", 16,
     "%1|0|4|%2|-32768|-32768|-32768|-32768|-32768|-32768|-32768|0|0|0|0|0|0|\\N|X|\\N|\\N|\\N|\\N",
     "tenant_no = 0 AND entry_no = %1", 1, {1}, 14, "abc", true},
    {"714 entry texts", 714, "714", "entry_text", 11,
     "%1|0|4|1%1|-32768|-32768|-32768|-32768|-32768|-32768|-32768|0|0|0|0|0|0|\\N|%2|\\N|\\N|\\N|\\N",
     "tenant_no = 0 AND entry_no = %1", 14, {1}, 1, "555", false, 0, "4321"},
    {"7141 digits", 7141, "7141", "digits", 16, "%1|0|4|%2|-32768|-32768|0|X", "tenant_no = 0 AND entry_no = %1", 1,
     {1}, 4, "abc", true},
    {"7141 entry texts", 7141, "7141", "entry_text", 11, "%1|0|4|1%1|-32768|-32768|0|%2",
     "tenant_no = 0 AND entry_no = %1", 4, {1}, 1, "555", false, 0, "4321"},
    {"730 names", 730, "730", "entry_text", 10, "%1|0|%2|255", "tenant_no = 0 AND entry_no = %1", 1, {1}, 2, "3",
     false},
    {"732 names", 732, "732", "entry_text", 4, "0|0|%1|%2|255|-32768",
     "tenant_no = 0 AND table_no = 0 AND entry_no = %1", 1, {1}, -1, "", false},
    // Lists of one record per row, written back (records replaced) on save.
    {"708 codes", 708, "708", "code", 12, "%1|0|%2", "tenant_no = 0 AND entry_no = %1", 1, {1}, -1, "", true},
    {"713 texts", 713, "713", "text1", 30, "%1|0|1|%2|b", "tenant_no = 0 AND entry_no = %1", 2, {2}, 3, "zz",
     false},
    {"715 messages", 715, "715", "msg_text", 16, "0|%1|%2", "tenant_no = 0 AND msg_no = %1", 1, {1}, -1, "", false},
    // 718's other cell takes the stations of a kind of station group this
    // site has none of.
    {"718 texts", 718, "718", "entry_text", 4, "%1|-32768|%2|0", "tenant_no = 0 AND entry_no = %1", 2, {2}, -1, "",
     false},
    {"716 codes", 716, "716", "entry_code", 12, "0|1|-32768|%1|%2|255",
     "tenant_no = 0 AND item_no = 1 AND entry_data = %1", 1, {1}, -1, "", true, 1},
    // Sheets the fill sorts (by station number), their records written back
    // by each row's port: entry e is port e.
    {"112 alarm texts", 112, "112", "text", 16, "%1|0|0|0|0|%2", "port_no = %1 AND alarm_no = 0", 5, {5}, 3, "5",
     false},
    {"104 names", 104, "104", "name", 11, "%1|%2", "port_no = %1", 2, {2}, -1, "", false},
    {"212 names", 212, "212", "name", 16, "%1|-32768|-32768|-32768|-32768|-32768|-32768|%2", "port_no = %1", 2, {2},
     3, "201", false},
};

// The saver of kSavers named `name`.
const Saver &SaverNamed(const char *name)
{
    return *std::find_if(std::begin(kSavers), std::end(kSavers),
                         [name](const Saver &c) { return QLatin1String(c.name) == QLatin1String(name); });
}

// The savers a read of the savers finds moving records or writing them
// back that hold no text column of a declared width, so no stored value
// longer than its column: their tables are checked to be so.
const std::pair<const char *, const char *> kWithoutTexts[] = {
    {"722", "the keyset's copy to the ports of its telephones (723): numbers only"},
    {"723", "the keyset's keys: numbers only"},
    {"762", "one value per entry: numbers only"},
    {"303", "written anew from the sheet: numbers only"},
    {"315", "written anew from the sheet: numbers only"},
    {"740", "written anew from the sheet: numbers only"},
    {"902", "written anew from the sheet: numbers only"},
    {"999", "the card map, written anew: numbers only"},
    {"833", "a range of entries written anew: numbers only"},
    {"752", "slot lists, rows dropped by their mark: numbers only"},
    {"753", "slot lists, rows dropped by their mark: numbers only"},
    {"7531", "flags: numbers only"},
    {"729", "rates renumbered: numbers only"},
    {"734", "tables of numbers per tenant"},
    {"848", "entries written anew: numbers only"},
    {"512", "holidays compacted on save: numbers only"},
    {"515", "dated periods compacted on save: numbers only"},
    {"615", "members moved up, a range of them written anew: numbers only"},
    {"209", "a port's rows written anew: numbers only"},
    {"304", "a port's flags written anew: numbers only"},
    {"407", "rows removed by their mark: numbers only"},
    {"424", "a slot's rows written anew: numbers only"},
    {"731", "a slot's rows written anew: numbers only"},
    {"845", "sub-sheets whose rows move up on reopen: numbers only"},
    {"8455", "rows that move up on reopen: numbers only"},
};

void PrintTo(const Saver &s, std::ostream *os) { *os << s.name; }

// EmptiedAfterSave: the sheet saved once with no edit and left open, then a
// row above the long text emptied and the sheet saved again.
enum class Change { None, EmptiedAbove, Added, OtherCell, LongCell, Sorted, EmptiedAfterSave };
const std::pair<Change, const char *> kChanges[] = {
    {Change::None, "unedited"},        {Change::EmptiedAbove, "a row emptied above"},
    {Change::Added, "a row added"},    {Change::OtherCell, "another cell of its record edited"},
    {Change::LongCell, "the long cell edited"}, {Change::Sorted, "rows sorted"},
    {Change::EmptiedAfterSave, "a row emptied above after a save"},
};

// One random site: entries 0 .. n-1, some missing, each a short or a long
// text; at least one long.  Over the seeds a long text stands at every
// position: the first entry, the last, one between, one next to a gap.
struct Site {
    std::map<int, QString> texts;   // entry -> text as stored
    int entries = 0;
};

Site RandomSite(const Saver &s, QRandomGenerator &random, int seed)
{
    Site site;
    site.entries = 4 + static_cast<int>(random.bounded(5));
    auto longText = [&](int e) {
        const int length = s.width + 1 + static_cast<int>(random.bounded(8));
        QString text = s.digits ? QStringLiteral("9%1").arg(e) : QStringLiteral("L%1-").arg(e);
        while (text.size() < length)
            text += QChar(char16_t((s.digits ? u'0' : u'A') + text.size() % (s.digits ? 10 : 26)));
        return text;
    };
    for (int e = 0; e < site.entries; ++e) {
        if (random.bounded(5) == 0)
            continue;   // a gap
        site.texts[e] = random.bounded(5) < 2 ? longText(e)
                                              : (s.digits ? QStringLiteral("1%1").arg(e) : QStringLiteral("S%1").arg(e));
    }
    switch (seed % 3) {
    case 1: site.texts[0] = longText(0); break;
    case 2:
        site.texts.erase(1);
        site.texts[2] = longText(2);
        break;
    default: site.texts[site.entries / 2] = longText(site.entries / 2); break;
    }
    if (seed % 2 == 0)
        site.texts[site.entries - 1] = longText(site.entries - 1);
    return site;
}

// Where the site's long texts stand.
struct Positions {
    int first = 0, middle = 0, last = 0, nextToGap = 0;
    void add(const Site &site, int width)
    {
        for (const auto &[entry, text] : site.texts) {
            if (text.size() <= width)
                continue;
            first += entry == 0;
            last += entry == site.entries - 1;
            middle += entry > 0 && entry < site.entries - 1;
            nextToGap += (entry > 0 && !site.texts.count(entry - 1))
                         || (entry < site.entries - 1 && !site.texts.count(entry + 1));
        }
    }
};

QByteArray FileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class MovedLongTexts : public ::testing::TestWithParam<Saver> {
protected:
    // The site's rows, the column declared again without its check.
    void prepare(const Site &site)
    {
        const Saver &s = GetParam();
        if (!declared) {
            // Ports 0 to 11, stations 200 to 211, in the order of their ports.
            QString ports = QStringLiteral("append 724\nrows\n");
            for (int p = 0; p < 12; ++p)
                ports += QStringLiteral("%1|59|%2|\\N\n").arg(p).arg(200 + p);
            LoadSiteText(sheet, (ports + QStringLiteral("end\n")).toUtf8().constData());
            RedeclareColumns(sheet.program(), QLatin1String(s.table),
                             {{QLatin1String(s.column), QStringLiteral("TEXT(%1)").arg(s.width)}});
            declared = true;
        }
        sheet.program().execute(QStringLiteral("DELETE FROM [%1]").arg(QLatin1String(s.table)));
        for (const auto &[entry, text] : site.texts) {
            // Each row stored with a short text first, then given its own.
            QString dbt = QStringLiteral("append %1\nrows\n").arg(QLatin1String(s.table));
            dbt += QString::fromLatin1(s.row).arg(entry).arg(s.digits ? QStringLiteral("1") : QStringLiteral("S"));
            dbt += QStringLiteral("\nend\n");
            LoadSiteText(sheet, dbt.toUtf8().constData());
            sheet.program().execute(QStringLiteral("UPDATE [%1] SET %2 = ? WHERE %3")
                                        .arg(QLatin1String(s.table), QLatin1String(s.column),
                                             QString::fromLatin1(s.entryKey).arg(entry)),
                                    {text});
        }
    }
    int countOf(const QString &text)
    {
        const Saver &s = GetParam();
        return sheet.program()
            .scalar(QStringLiteral("SELECT count(*) FROM [%1] WHERE %2 = ?").arg(QLatin1String(s.table),
                                                                                QLatin1String(s.column)),
                    {text})
            .toInt();
    }
    bool type(int row, int col, const QString &text)
    {
        return TypeIntoCell(sheet, GetParam().mmc, row, col, text) == sheet::CellTextResult::Accepted;
    }

    SheetSite sheet{38};
    bool declared = false;
};

// Per saver: the saves tried, the long texts they kept, the saves refused;
// each change the sheet allows is tried on some site.
TEST_P(MovedLongTexts, ASaveKeepsEveryLongTextNobodyChanged)
{
    const Saver &s = GetParam();
    const int seeds = 6;
    int tried = 0, kept = 0, refused = 0, byRules = 0;
    std::map<Change, int> applied;
    Positions positions;
    const QString path = sheet.dir.filePath(QStringLiteral("morvikplus.mdb"));
    // The changes a sheet does not allow, and why.
    const int sortCol = programs::SortColumnOf(s.mmc);
    std::map<Change, const char *> notAllowed;
    if (s.emptied.isEmpty()) {
        notAllowed[Change::EmptiedAbove] = "no cell of the sheet empties a row";
        notAllowed[Change::EmptiedAfterSave] = "no cell of the sheet empties a row";
    }
    if (s.otherCol < 0)
        notAllowed[Change::OtherCell] = "no other cell of the record to edit";
    if (sortCol < 0)
        notAllowed[Change::Sorted] = "the sheet does not sort its rows";
    for (int seed = 1; seed <= seeds; ++seed) {
        for (const auto &[change, what] : kChanges) {
            if (notAllowed.count(change))
                continue;
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << what);
            QRandomGenerator random(static_cast<quint32>(seed * 7919 + s.mmc));
            const Site site = RandomSite(s, random, seed);
            prepare(site);
            programs::SheetSelection sel{s.mmc, 0, s.group};
            programs::BuildSheet(sheet.env, sel);
            if (s.group != 0) {
                // The selector on the group, as the user picks it.
                sheet.env.cboGroup.setListIndex(s.group);
                programs::SetDataForEachMMC(sheet.env, sel);
            }
            grid::SheetGrid &g = sheet.grdForm;
            const int first = g.fixedRows();

            // The long texts the change leaves to the save, and what it typed.
            std::map<int, QString> longTexts;
            for (const auto &[entry, text] : site.texts)
                if (text.size() > s.width)
                    longTexts[entry] = text;
            const int target = longTexts.rbegin()->first;   // the last long text
            // The row each entry shows in: its own as filled; after a save
            // that packed the list, which fills the sheet anew, the row
            // that shows its text (a long one cut to its width); -1 where
            // none does.
            std::map<int, int> rowOf;
            for (const auto &[entry, text] : site.texts)
                rowOf[entry] = first + entry;
            const auto findRows = [&] {
                for (const auto &[entry, text] : site.texts) {
                    int &row = rowOf[entry];
                    row = -1;
                    for (int r = first; r < g.rows() && row < 0 && !text.isEmpty(); ++r)
                        if (g.textMatrix(r, s.col) == text || g.textMatrix(r, s.col) == text.left(s.width))
                            row = r;
                }
            };
            QString typed;
            bool applies = true;
            switch (change) {
            case Change::None: break;
            case Change::EmptiedAfterSave:
                sheet.dialogs->messages.clear();
                if (!programs::SaveDataForEachMMC(sheet.env, sel)) {
                    applies = false;
                    break;
                }
                findRows();
                [[fallthrough]];
            case Change::EmptiedAbove: {
                // The nearest row above the long text that holds a short one.
                int above = -1;
                for (const auto &[entry, text] : site.texts)
                    if (entry < target && text.size() <= s.width && rowOf[entry] >= 0)
                        above = entry;
                if (above < 0) {
                    applies = false;
                    break;
                }
                for (int col : s.emptied)
                    applies = applies && type(rowOf[above], col, QString());
                break;
            }
            case Change::Added:
                typed = (s.digits ? QStringLiteral("4321") : QStringLiteral("ADDED")).left(s.width);
                applies = site.entries < g.rows() - first
                          && (!s.addKey || type(first + site.entries, s.emptied.front(), QLatin1String(s.addKey)))
                          && type(first + site.entries, s.col, typed);
                break;
            case Change::OtherCell:
                applies = type(first + target, s.otherCol, QLatin1String(s.other));
                break;
            case Change::LongCell:
                typed = (s.digits ? QStringLiteral("5555") : QStringLiteral("EDITED")).left(s.width);
                applies = type(first + target, s.col, typed);
                if (applies)
                    longTexts.erase(target);
                break;
            case Change::Sorted:
                // The fill sorted the rows one way; the other way round moves
                // every row away from the place it was filled in.
                g.setColSort(sortCol, grid::SortOrder::GenericDescending);
                g.select(first, sortCol, g.rows() - 1, sortCol);
                g.sort(grid::SortOrder::UseColSort);
                // A sort that left the first row in place moved nothing.
                applies = g.filledRow(first) != first;
                break;
            }
            if (!applies)
                continue;
            // A long text whose cell a rule of the program changed as the
            // user edited another cell (a packed list's key moved up to the
            // first empty row empties the other cells of the row it left) is
            // stored as the sheet shows it, like an edit.
            if (change != Change::Sorted) {
                for (auto it = longTexts.begin(); it != longTexts.end();) {
                    const int row = rowOf[it->first];
                    if (row >= 0 && g.cellChanged(row, s.col) && g.textMatrix(row, s.col) != it->second) {
                        ++byRules;
                        it = longTexts.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            ++applied[change];
            positions.add(site, s.width);

            const QByteArray before = FileHash(path);
            sheet.dialogs->messages.clear();
            ++tried;
            if (!programs::SaveDataForEachMMC(sheet.env, sel)) {
                ++refused;
                EXPECT_FALSE(sheet.messages().isEmpty());
                EXPECT_EQ(FileHash(path), before) << "a refused save changed the file";
                continue;
            }
            for (const auto &[entry, text] : longTexts) {
                EXPECT_EQ(countOf(text), 1) << "entry " << entry << ": " << text.toStdString();
                EXPECT_EQ(countOf(text.left(s.width)), 0) << "cut: " << text.toStdString();
                kept += countOf(text) == 1 ? 1 : 0;
            }
            if (!typed.isEmpty()) {
                EXPECT_EQ(countOf(typed), 1) << typed.toStdString();
            }
        }
    }
    std::printf("[ moved long texts ] %s: %d saves tried, %d long texts kept, %d refused, %d long texts a rule "
                "changed\n",
                s.name, tried, kept, refused, byRules);
    for (const auto &[change, why] : notAllowed)
        std::printf("[ moved long texts ] %s: not tried: %s (%s)\n", s.name,
                    std::find_if(std::begin(kChanges), std::end(kChanges), [c = change](const auto &k) {
                        return k.first == c;
                    })->second,
                    why);
    // A change the sheet allows that no site could try hides the saver from
    // the property: that is a fault of the property.
    for (const auto &[change, what] : kChanges) {
        if (!notAllowed.count(change)) {
            EXPECT_GT(applied[change], 0) << "never tried: " << what;
        }
    }
    // Long texts stood at every position on the sites saved.
    EXPECT_GT(positions.first, 0);
    EXPECT_GT(positions.middle, 0);
    EXPECT_GT(positions.last, 0);
    EXPECT_GT(positions.nextToGap, 0);
    // Every value these changes type fits its column, and every other value
    // is held as stored: a refused save leaves the user stuck with a sheet
    // that cannot be saved.
    EXPECT_EQ(refused, 0);
}

INSTANTIATE_TEST_SUITE_P(Savers, MovedLongTexts, ::testing::ValuesIn(kSavers),
                         [](const ::testing::TestParamInfo<Saver> &info) {
                             QString name = QLatin1String(info.param.name);
                             name.replace(u' ', u'_');
                             return name.toStdString();
                         });

// The savers left out above hold no text column of a declared width, so no
// value another program could have written past it.
TEST(MovedLongTextsLeftOut, HoldNoTextOfADeclaredWidth)
{
    SheetSite site{38};
    for (const auto &[table, why] : kWithoutTexts) {
        SCOPED_TRACE(testing::Message() << table << ": " << why);
        const auto def = site.program().tableDef(QLatin1String(table));
        ASSERT_TRUE(def.has_value());
        for (const db::FieldDef &f : def->fields)
            EXPECT_FALSE(f.type == db::FieldType::Text && f.size > 0) << f.name.toStdString();
    }
}

// A value the file's column cannot hold (the user typed it while the
// column took it; the file declares the column narrower by the save) stops
// the save before it writes anything, whichever way the saver writes: the
// message names the table, the sheet's row and the field, and the file is
// byte for byte as it was.  Entry 3 holds a long text the save would move
// up to entry 2.
TEST(MovedLongTextsRefused, AValueTheColumnCannotHoldStopsTheSaveNamingTheRowAndTheField)
{
    const char *const names[] = {"765 texts", "728 names", "759 names", "820 names", "8202 second texts",
                                 "761 names", "763 first texts", "702 texts", "714 entry texts", "713 texts"};
    for (const bool minusOne : {false, true})
    for (const char *name : names) {
        const Saver &s = SaverNamed(name);
        SCOPED_TRACE(std::string(name) + (minusOne ? " with entry -1" : ""));
        SheetSite site{38};
        LoadSiteText(site, "append 724\nrows\n0|59|200|\\N\n1|59|201|\\N\nend\n");
        RedeclareColumns(site.program(), QLatin1String(s.table),
                         {{QLatin1String(s.column), QStringLiteral("TEXT(%1)").arg(s.width)}});
        const QString shortText = s.digits ? QStringLiteral("1") : QStringLiteral("S");
        const QString longText = QString(s.width + 4, s.digits ? u'9' : u'L');
        for (int entry : {0, 1, 3}) {
            QString dbt = QStringLiteral("append %1\nrows\n").arg(QLatin1String(s.table));
            dbt += QString::fromLatin1(s.row).arg(entry).arg(shortText) + QStringLiteral("\nend\n");
            LoadSiteText(site, dbt.toUtf8().constData());
        }
        site.program().execute(QStringLiteral("UPDATE [%1] SET %2 = ? WHERE %3")
                                   .arg(QLatin1String(s.table), QLatin1String(s.column),
                                        QString::fromLatin1(s.entryKey).arg(3)),
                               {longText});
        programs::SheetSelection sel{s.mmc, 0, s.group};
        programs::BuildSheet(site.env, sel);
        const int row = site.grdForm.fixedRows() + 1;   // entry 1, the sheet's row 2
        const QString typed = s.digits ? QStringLiteral("12345") : QStringLiteral("ABCDE");
        ASSERT_EQ(TypeIntoCell(site, s.mmc, row, s.col, typed), sheet::CellTextResult::Accepted)
            << site.messages().join(u'\n').toStdString();
        RedeclareColumns(site.program(), QLatin1String(s.table),
                         {{QLatin1String(s.column), QStringLiteral("TEXT(%1)").arg(typed.size() - 1)}});

        const QString path = site.dir.filePath(QStringLiteral("morvikplus.mdb"));
        const QByteArray before = FileHash(path);
        site.dialogs->messages.clear();
        EXPECT_FALSE(programs::SaveDataForEachMMC(site.env, sel));
        EXPECT_EQ(FileHash(path), before);
        const QString shown = site.messages().join(u'\n');
        EXPECT_TRUE(shown.contains(app::GetLangText(32340).arg(QLatin1String(s.table)))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(app::GetLangText(32342).arg(2).arg(QLatin1String(s.column))))
            << shown.toStdString();
    }
}

// A packed list whose record of entry 2 has a blank text and other fields
// set (the sheet shows it as an empty row, and its save keeps it), between
// entries 0 and 4: the first save packs the list to entries 0, 1 and 2;
// saved again with no fill between, as the user saves, edits and saves
// again, the table holds exactly what the first save left, and so does a
// third save.  Also with a record of entry -1 of the same kind, which no
// row shows: a row the first save left standing for no record finds none,
// not that one.
TEST(MovedLongTextsSavedAgain, ASecondSaveOfAPackedListStoresWhatTheFirstLeft)
{
    const char *const names[] = {"702 texts", "703 texts", "707 codes",  "709 names",
                                 "710 digits", "714 incoming digits", "730 names", "732 names"};
    for (const bool minusOne : {false, true})
    for (const char *name : names) {
        const Saver &s = SaverNamed(name);
        SCOPED_TRACE(std::string(name) + (minusOne ? " with entry -1" : ""));
        SheetSite site{38};
        LoadSiteText(site, "append 724\nrows\n0|59|200|\\N\n1|59|201|\\N\nend\n");
        const QString table = QLatin1String(s.table);
        site.program().execute(QStringLiteral("DELETE FROM [%1]").arg(table));
        const QString one = s.digits ? QStringLiteral("11") : QStringLiteral("ONE");
        const QString three = s.digits ? QStringLiteral("33") : QStringLiteral("TRE");
        std::vector<std::pair<int, QString>> entries{{0, one}, {2, QString()}, {4, three}};
        if (minusOne)
            entries.push_back({-1, QString()});
        for (const auto &[entry, text] : entries) {
            QString dbt = QStringLiteral("append %1\nrows\n").arg(table);
            dbt += QString::fromLatin1(s.row).arg(entry).arg(s.digits ? QStringLiteral("1") : QStringLiteral("S"));
            LoadSiteText(site, (dbt + QStringLiteral("\nend\n")).toUtf8().constData());
            site.program().execute(QStringLiteral("UPDATE [%1] SET %2 = ? WHERE %3")
                                       .arg(table, QLatin1String(s.column), QString::fromLatin1(s.entryKey).arg(entry)),
                                   {text});
        }
        // The blank entries' other whole-number fields set.
        const auto def = site.program().tableDef(table);
        ASSERT_TRUE(def.has_value());
        for (const int blank : {2, -1})
        for (const db::FieldDef &f : def->fields) {
            const bool key = f.name == QLatin1String("entry_no") || f.name == QLatin1String("tenant_no") ||
                             f.name == QLatin1String("table_no") || f.name == QLatin1String(s.column);
            if (!key && f.type != db::FieldType::Text && f.type != db::FieldType::Memo)
                site.program().execute(QStringLiteral("UPDATE [%1] SET %2 = 1 WHERE %3 AND %2 = 0")
                                           .arg(table, db::Database::quoteName(f.name),
                                                QString::fromLatin1(s.entryKey).arg(blank)));
        }
        programs::SheetSelection sel{s.mmc, 0, s.group};
        programs::BuildSheet(site.env, sel);
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
        const QStringList first = site.rowsOf(site.program(), table);
        for (int again = 0; again < 2; ++again) {
            ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
            QStringList now = site.rowsOf(site.program(), table), was = first;
            now.sort();
            was.sort();
            EXPECT_EQ(now, was) << "save " << again + 2;
        }
    }
}

// The entry lists of 8201 and 8202 as the two tests below start them:
// entry 0 named, entry 2 nameless holding f2 = 7 only.
struct PackedList {
    int16_t mmc;
    const char *insert;
};
const PackedList kPackedLists[] = {
    {8201, "INSERT INTO [8201] (f0, entry_no, f2) VALUES ('ONE', 0, NULL), (NULL, 2, 7)"},
    {8202, "INSERT INTO [8202] (f0, entry_no, f2, f7) VALUES ('ONE', 0, NULL, 0), (NULL, 2, 7, 0)"},
};

// The entry lists of 8201 and 8202 keep a record without a name while it
// holds anything, also in fields no cell shows.  Entry 0 named, no entry 1,
// entry 2 without a name holding only a field no cell shows: the first save
// packs entry 2 to entry 1 and writes entry 2 empty.  The sheet then already
// shows what the file holds; its rows stand for the records a fresh fill
// finds there, the second for the packed one.  A name typed into the second
// row, then a save: the name goes to the packed record, as on the sheet
// opened anew, and the hidden value is stored once, never copied into the
// named entry as well as kept in its own.
TEST(MovedLongTextsSavedAgain, ANameTypedIntoARowThePackLeftWithoutARecordTakesNoOtherRecord)
{
    for (const PackedList &c : kPackedLists) {
        SCOPED_TRACE(c.mmc);
        SheetSite site{38};
        const QString table = QString::number(c.mmc);
        site.program().execute(QStringLiteral("DELETE FROM [%1]").arg(table));
        site.program().execute(QLatin1String(c.insert));
        const auto holdingSeven = [&] {
            QStringList names;
            auto rs = site.program().openRecordset(
                QStringLiteral("SELECT f0 FROM [%1] WHERE f2 = 7 ORDER BY entry_no").arg(table));
            for (; !rs->eof(); rs->moveNext())
                names << (rs->value(0).isNull() ? QStringLiteral("(null)") : rs->value(0).toString());
            return names;
        };

        programs::SheetSelection sel{c.mmc, 0, 0};
        programs::BuildSheet(site.env, sel);
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
        ASSERT_EQ(holdingSeven().size(), 1) << holdingSeven().join(u',').toStdString();
        const int row = site.grdForm.fixedRows() + 1;
        ASSERT_TRUE(site.grdForm.textMatrix(row, 1).isEmpty());
        ASSERT_EQ(TypeIntoCell(site, c.mmc, row, 1, QStringLiteral("TWO")), sheet::CellTextResult::Accepted)
            << site.messages().join(u'\n').toStdString();
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
        EXPECT_EQ(holdingSeven(), QStringList{QStringLiteral("TWO")});
        auto named = site.program().openRecordset(
            QStringLiteral("SELECT entry_no FROM [%1] WHERE f0 IN ('ONE', 'TWO') ORDER BY entry_no").arg(table));
        QList<int> entries;
        for (; !named->eof(); named->moveNext())
            entries << named->value(0).toInt();
        EXPECT_EQ(entries, (QList<int>{0, 1}));
    }
}

// The same lists after their first save: a name typed into a row and a
// save store what the same name typed into the same row of the sheet
// opened anew and saved stores.  The pack moved the nameless entry 2 to
// entry 1 and left entry 2 empty, the rows showing both without a name: the
// second row stands for the moved record and the third for the emptied one,
// as after a new fill, not for what the rows stood for before the save.
TEST(MovedLongTextsSavedAgain, ANameTypedAfterASaveStoresWhatItStoresOnTheSheetOpenedAgain)
{
    for (const PackedList &c : kPackedLists)
    for (const int dataRow : {1, 2}) {
        SCOPED_TRACE(QStringLiteral("%1, the name typed into data row %2").arg(c.mmc).arg(dataRow).toStdString());
        const QString table = QString::number(c.mmc);
        // The table's rows after a save, the name typed into the data row,
        // (with `reopen`, after the sheet is filled anew), and a save.
        const auto savedRows = [&](bool reopen) {
            SheetSite site{38};
            site.program().execute(QStringLiteral("DELETE FROM [%1]").arg(table));
            site.program().execute(QLatin1String(c.insert));
            programs::SheetSelection sel{c.mmc, 0, 0};
            programs::BuildSheet(site.env, sel);
            EXPECT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
            if (reopen)
                programs::BuildSheet(site.env, sel);
            const int row = site.grdForm.fixedRows() + dataRow;
            EXPECT_TRUE(site.grdForm.textMatrix(row, 1).isEmpty());
            EXPECT_EQ(TypeIntoCell(site, c.mmc, row, 1, QStringLiteral("TWO")), sheet::CellTextResult::Accepted)
                << site.messages().join(u'\n').toStdString();
            EXPECT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
            return site.rowsOf(site.program(), table, QStringLiteral("entry_no"));
        };
        const QStringList opened = savedRows(true);
        EXPECT_EQ(savedRows(false), opened);
        // On the sheet opened anew, the name goes to the record its row shows.
        const QStringList named = opened.filter(QStringLiteral("TWO|"));
        ASSERT_EQ(named.size(), 1) << opened.join(u'\n').toStdString();
        EXPECT_TRUE(named.front().startsWith(QStringLiteral("TWO|%1|").arg(dataRow))) << opened.join(u'\n').toStdString();
    }
}

// A list whose typed name moves up to its first empty row (714, 7141, 759)
// holding entries 0 and 4, every other whole-number field of entry 4 set:
// the save packs entry 4 to entry 1 and the sheet then shows it where it is
// stored, so a new name typed over it after the save renames that record in
// place, its other fields kept, as it does on the sheet opened anew.  (Shown
// unpacked, the name would move up to the empty row 2 and the record would
// be stored again with blank fields.)
TEST(MovedLongTextsSavedAgain, ANameTypedAfterASaveRenamesTheRecordThePackMoved)
{
    for (const char *name : {"714 incoming digits", "7141 digits", "759 names"}) {
        const Saver &s = SaverNamed(name);
        SCOPED_TRACE(name);
        SheetSite site{38};
        const QString table = QLatin1String(s.table);
        site.program().execute(QStringLiteral("DELETE FROM [%1]").arg(table));
        const QString one = s.digits ? QStringLiteral("11") : QStringLiteral("ONE");
        const QString three = s.digits ? QStringLiteral("33") : QStringLiteral("TRE");
        const QString typed = s.digits ? QStringLiteral("44") : QStringLiteral("NEW");
        for (const auto &[entry, text] : {std::pair{0, one}, std::pair{4, three}}) {
            QString dbt = QStringLiteral("append %1\nrows\n").arg(table);
            dbt += QString::fromLatin1(s.row).arg(entry).arg(text);
            LoadSiteText(site, (dbt + QStringLiteral("\nend\n")).toUtf8().constData());
        }
        const auto def = site.program().tableDef(table);
        ASSERT_TRUE(def.has_value());
        QStringList others;
        for (const db::FieldDef &f : def->fields) {
            const bool key = f.name == QLatin1String("entry_no") || f.name == QLatin1String("tenant_no") ||
                             f.name == QLatin1String(s.column);
            if (key)
                continue;
            others << db::Database::quoteName(f.name);
            if (f.type != db::FieldType::Text && f.type != db::FieldType::Memo)
                site.program().execute(QStringLiteral("UPDATE [%1] SET %2 = 1 WHERE %3 AND %2 = 0")
                                           .arg(table, db::Database::quoteName(f.name),
                                                QString::fromLatin1(s.entryKey).arg(4)));
        }
        const auto fieldsOf = [&](const QString &text) {
            auto rs = site.program().openRecordset(
                QStringLiteral("SELECT %1 FROM [%2] WHERE %3 = ?").arg(others.join(u','), table, QLatin1String(s.column)),
                {text});
            QVariantList values;
            for (; !rs->eof(); rs->moveNext())
                for (int i = 0; i < rs->fieldCount(); ++i)
                    values << rs->value(i);
            return values;
        };
        const QVariantList stored = fieldsOf(three);
        ASSERT_FALSE(stored.isEmpty());

        programs::SheetSelection sel{s.mmc, 0, s.group};
        programs::BuildSheet(site.env, sel);
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
        // The packed record shows in the sheet's second data row.
        const int row = site.grdForm.fixedRows() + 1;
        ASSERT_EQ(site.grdForm.textMatrix(row, s.col), three);
        ASSERT_EQ(TypeIntoCell(site, s.mmc, row, s.col, typed), sheet::CellTextResult::Accepted)
            << site.messages().join(u'\n').toStdString();
        ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
        EXPECT_EQ(fieldsOf(typed), stored);
        EXPECT_TRUE(fieldsOf(three).isEmpty());
        EXPECT_EQ(site.rowsOf(site.program(), table).size(), 2);
    }
}

} // namespace
