// The sheets whose save moves records (packing a list, renumbering its
// entries) or writes each record back in place, on sites never saved by the
// tool whose rows hold, at random entries with gaps between them, texts
// longer than their columns' widths (another program declared the columns
// without the check of their length and wrote them).  For each way the user
// may change the sheet around such a text, a save either keeps every long
// text it did not change as stored, wherever its record went, and stores
// what the user typed; or it is refused with a message and the file is
// byte for byte as it was.  A long text is never cut by a save that says
// it is done.
#include "rangetest.h"

#include "programs/dispatch.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <cstdio>
#include <map>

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
};

const Saver kSavers[] = {
    {"765 texts", 765, "765", "entry_text", 32, "%1|%2", "entry_no = %1", 1, {1}, -1, "", false},
    {"728 numbers", 728, "728", "number", 14, "%1|%2|N%1", "entry_no = %1", 1, {1, 2}, 2, "NEW", true},
    {"728 names", 728, "728", "name", 16, "%1|0%1|%2", "entry_no = %1", 2, {1, 2}, 1, "0500", false},
    {"759 names", 759, "759", "entry_name", 16,
     "%1|%2|-32768|-32768|-32768|-32768|-32768|-32768|0|0|0|0|0|0|0|0|0|0", "entry_no = %1", 1, {1}, -1, "", false},
    {"710 digits", 710, "710", "digits", 10, "%1|0|%2|5|1", "tenant_no = 0 AND entry_no = %1", 1, {1}, 2, "16",
     true},
    {"820 names", 820, "820", "f0", 16, "%2|%1", "entry_no = %1", 1, {1}, -1, "", false},
    {"764 texts", 764, "764", "entry_text", 32, "%1|%2", "entry_no = %1", 1, {1}, -1, "", false},
    {"760 names", 760, "760", "entry_name", 10, "0|0|%1|%2|0|0|0|0|0|0|0|0", "tenant_no = 0 AND entry_no = %1", 1,
     {1}, -1, "", false},
    {"761 names", 761, "761", "entry_name", 10, "0|0|%1|0|%2", "tenant_no = 0 AND entry_no = %1", 3, {}, 2, "5",
     false},
    {"763 first texts", 763, "763", "first_text", 16, "%1|0|0|%2|B|-32768|-32768", "entry_no = %1", 1, {}, 2, "X",
     false},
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
// text; at least one long.
struct Site {
    std::map<int, QString> texts;   // entry -> text as stored
    int entries = 0;
};

Site RandomSite(const Saver &s, QRandomGenerator &random)
{
    Site site;
    site.entries = 3 + static_cast<int>(random.bounded(6));
    bool anyLong = false;
    for (int e = 0; e < site.entries; ++e) {
        if (random.bounded(5) == 0)
            continue;   // a gap
        const bool isLong = random.bounded(5) < 2 || (!anyLong && e == site.entries - 1);
        QString text = s.digits ? QStringLiteral("1%1").arg(e) : QStringLiteral("S%1").arg(e);
        if (isLong) {
            const int length = s.width + 1 + static_cast<int>(random.bounded(8));
            text = (s.digits ? QStringLiteral("9%1").arg(e) : QStringLiteral("L%1-").arg(e));
            while (text.size() < length)
                text += QChar(char16_t((s.digits ? u'0' : u'A') + text.size() % (s.digits ? 10 : 26)));
            anyLong = true;
        }
        site.texts[e] = text;
    }
    if (!anyLong)
        site.texts[site.entries - 1] = QString(s.width + 3, s.digits ? u'8' : u'Z');
    return site;
}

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
            LoadSiteText(sheet, "append 724\nrows\n0|59|200|\\N\n1|59|201|\\N\nend\n");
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

// Per saver: the saves tried, the long texts they kept, the saves refused.
TEST_P(MovedLongTexts, ASaveKeepsEveryLongTextItDidNotChangeOrIsRefused)
{
    const Saver &s = GetParam();
    const int seeds = 6;
    int tried = 0, kept = 0, refused = 0, skipped = 0;
    const QString path = sheet.dir.filePath(QStringLiteral("morvikplus.mdb"));
    for (int seed = 1; seed <= seeds; ++seed) {
        for (const auto &[change, what] : kChanges) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << what);
            QRandomGenerator random(static_cast<quint32>(seed * 7919 + s.mmc));
            const Site site = RandomSite(s, random);
            prepare(site);
            programs::SheetSelection sel{s.mmc, 0, 0};
            programs::BuildSheet(sheet.env, sel);
            grid::SheetGrid &g = sheet.grdForm;
            const int first = g.fixedRows();

            // The long texts the change leaves to the save, and what it typed.
            std::map<int, QString> longTexts;
            for (const auto &[entry, text] : site.texts)
                if (text.size() > s.width)
                    longTexts[entry] = text;
            const int target = longTexts.rbegin()->first;   // the last long text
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
                [[fallthrough]];
            case Change::EmptiedAbove: {
                // The nearest row above the long text that holds a short one.
                int above = -1;
                for (const auto &[entry, text] : site.texts)
                    if (entry < target && text.size() <= s.width)
                        above = entry;
                if (above < 0 || s.emptied.isEmpty()) {
                    applies = false;
                    break;
                }
                for (int col : s.emptied)
                    applies = applies && type(first + above, col, QString());
                break;
            }
            case Change::Added:
                typed = s.digits ? QStringLiteral("4321") : QStringLiteral("ADDED");
                applies = site.entries < g.rows() - first && type(first + site.entries, s.col, typed);
                break;
            case Change::OtherCell:
                applies = s.otherCol >= 0 && type(first + target, s.otherCol, QLatin1String(s.other));
                break;
            case Change::LongCell:
                typed = s.digits ? QStringLiteral("5555") : QStringLiteral("EDITED");
                applies = type(first + target, s.col, typed);
                if (applies)
                    longTexts.erase(target);
                break;
            case Change::Sorted: {
                const int col = programs::SortColumnOf(s.mmc);
                if (col < 0) {
                    applies = false;
                    break;
                }
                g.setColSort(col, grid::SortOrder::GenericDescending);
                g.select(first, col, g.rows() - 1, col);
                g.sort(grid::SortOrder::UseColSort);
                break;
            }
            }
            if (!applies) {
                ++skipped;
                continue;
            }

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
            if (!typed.isEmpty())
                EXPECT_EQ(countOf(typed), 1) << typed.toStdString();
        }
    }
    std::printf("[ moved long texts ] %s: %d saves tried, %d long texts kept, %d refused, %d changes that do not "
                "apply\n",
                s.name, tried, kept, refused, skipped);
}

INSTANTIATE_TEST_SUITE_P(Savers, MovedLongTexts, ::testing::ValuesIn(kSavers),
                         [](const ::testing::TestParamInfo<Saver> &info) {
                             QString name = QLatin1String(info.param.name);
                             name.replace(u' ', u'_');
                             return name.toStdString();
                         });

} // namespace
