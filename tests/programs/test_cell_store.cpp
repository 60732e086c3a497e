// What a cell accepts is what its field can store.  For every editable
// column of every sheet of the kind-38 tree, texts are typed as the user
// would: a text the cell's codec cannot store is refused at once and leaves
// the sheet as it was; every text the cell takes is what the sheet shows
// after Save and reopen.  Every sheet with an editable column must have a
// declaration or a registered parse; the columns come from the sheets, the
// texts from a list of probes, the cell's pick list and the column's own
// texts.
#include "typedcase.h"

#include "dump/populated.h"
#include "programs/declared.h"
#include "sheet/edit/celledit.h"
#include "sheet/edit/edithooks.h"
#include "sheet/edit/keyfilter_p.h"
#include "sheet/kit/cellstore.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace dravin;
using namespace dravin::test;

namespace {

// Texts that many fields cannot store: letters in a number, a two-byte
// character in a byte run, numbers beyond a byte, a word and a long, a sign,
// a dial key, a long text.
const QStringList kProbes{
    QStringLiteral("zz"),      QStringLiteral("\u03A91"), QStringLiteral("256"),   QStringLiteral("32768"),
    QStringLiteral("99999"),   QStringLiteral("-5"),      QStringLiteral("#9"),    QStringLiteral("12*"),
    QStringLiteral("3256"),    QStringLiteral("FF"),      QStringLiteral("1"),     QStringLiteral("0"),
    QStringLiteral("7"),       QStringLiteral("2001"),    QStringLiteral("V1.05"), QStringLiteral("1.2.3.4"),
    QString(40, u'A'),
};

bool Covered(int16_t mmc) { return programs::DeclaredSheet(mmc) || sheet::kit::HasCellStore(mmc); }

// Whether `text` cannot even be typed into the cell: its list is fixed and
// does not hold it, or the editor's key filter drops one of its keys (typed
// into an empty editor).  Such a text is refused without a message.
bool CannotBeTyped(sheet::EditContext &edit, int row, int col, const QString &text)
{
    sheet::BeforeCellEdit(edit, row, col);
    const auto list = grid::SheetGrid::parseComboList(edit.grid().comboList());
    if (!list.entries.isEmpty() && !list.editable)
        return !list.entries.contains(text);
    QString before;
    for (QChar ch : text) {
        int key = ch.unicode();
        try {
            sheet::edit::FilterEditorKey(edit, row, col, key, before);
        } catch (const std::exception &) {
            key = 0;
        }
        if (key == 0)
            return true;
        before.append(ch);
    }
    return false;
}

// Lists whose save closes up their rows: the filled rows become entries 0,
// 1, 2 ... in sheet order, and column 0 shows the entry number.
const std::set<int16_t> kListsClosingUp{833};

// The key of each data row: column 0, or in a list that closes up the place
// of a filled row among the filled rows (empty for an empty row).
QStringList RowKeys(const grid::SheetGrid &g, int16_t mmc)
{
    QStringList keys;
    int filled = 0;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        if (!kListsClosingUp.contains(mmc)) {
            keys << g.textMatrix(r, 0);
            continue;
        }
        bool any = false;
        for (int c = g.fixedCols(); c < g.cols(); ++c)
            any = any || !g.textMatrix(r, c).trimmed().isEmpty();
        keys << (any ? QString::number(filled++) : QString());
    }
    return keys;
}

// Pick lists offered for a refused text (the user chose none: the list is
// the refusal's notice).
int offers = 0;

struct Tally {
    int sheets = 0;
    int columns = 0;
    int refusedProbes = 0;
    int keptEdits = 0;
    QStringList withoutKept;     // columns where no candidate stood
    QStringList unregistered;    // editable sheets without a declaration or parse
};

// Types the probes and candidates into the editable columns of the open sheet
// of `mmc`, checks each refusal at once, then saves, reopens and compares
// every cell an accepted edit touched.
void CheckSheet(SheetSite &site, int16_t mmc, Tally &tally)
{
    OpenProgram(site, mmc);
    grid::SheetGrid &g = site.grdForm;
    const int dataRows = g.rows() - g.fixedRows();
    if (dataRows <= 0 || g.cols() <= g.fixedCols())
        return;
    ++tally.sheets;
    sheet::EditContext edit;
    edit.env = &site.env;
    edit.mmc = mmc;
    // The cells an accepted edit wrote, by the row's key (column 0) and
    // column; their texts are taken when all edits are done.
    std::map<std::pair<int, int>, QString> touched;
    bool editable = false;
    for (int col = g.fixedCols(); col < g.cols(); ++col) {
        int probe = 0;
        bool kept = false;
        bool covered = false;
        QStringList candidates = kProbes;
        // The column's own texts and the entries of its list.
        for (int r = g.fixedRows(); r < g.rows() && r < g.fixedRows() + 8; ++r)
            candidates << g.textMatrix(r, col).trimmed();
        for (const QString &text : candidates) {
            const int row = g.fixedRows() + (probe++ % dataRows);
            g.select(row, col);
            sheet::CellEnterEntry(edit);
            if (g.editable() == grid::Editable::None)
                break;
            editable = true;
            const QString old = g.textMatrix(row, col);
            if (text.isEmpty() || text == old.trimmed())
                continue;
            // A cell no codec covers (a rule alone decides what it takes) is
            // typed into all the same: what it accepts must be kept.
            const auto verdict = sheet::StoreVerdictOfCell(edit, row, col, text);
            covered = covered || verdict.has_value();
            SCOPED_TRACE(QStringLiteral("%1 row %2 col %3 \"%4\"").arg(mmc).arg(row).arg(col).arg(text).toStdString());
            const QStringList before = GridTexts(g);
            const bool dirty = app::state().SheetDirty;
            const int offeredBefore = offers;
            const auto result = TypeIntoCell(site, mmc, row, col, text);
            if (result != sheet::CellTextResult::Accepted) {
                EXPECT_EQ(GridTexts(g), before) << "a refused edit changed the sheet";
                // A text the codec refuses gets a message, unless it cannot
                // be typed at all.
                if (verdict && verdict->refused && site.dialogs->messages.isEmpty() && offers == offeredBefore) {
                    EXPECT_TRUE(CannotBeTyped(edit, row, col, text)) << "refused without a message";
                }
                ++tally.refusedProbes;
                app::state().SheetDirty = dirty;
                continue;
            }
            // What stands (as typed, cut to fit or rewritten by the cell's
            // rules) is a text the codec stores.
            const QString stands = g.textMatrix(row, col);
            const auto after = sheet::StoreVerdictOfCell(edit, row, col, stands);
            EXPECT_TRUE(!after || !after->refused) << "stood: " << stands.toStdString();
            kept = true;
            ++tally.keptEdits;
            // An entry stored only whole and left incomplete: the user is
            // told that the save drops it and closes the gap it leaves.
            if (site.messages().contains(app::GetLangText(30200)))
                continue;
            // The edit and whatever its rules wrote into the row.
            for (int c = g.fixedCols(); c < g.cols(); ++c)
                if (g.textMatrix(row, c) != before[row * g.cols() + c])
                    touched[{row, c}];
        }
        if (covered) {
            ++tally.columns;
            if (!kept)
                tally.withoutKept << QStringLiteral("%1 col %2").arg(mmc).arg(col);
        }
    }
    if (editable && !Covered(mmc))
        tally.unregistered << QString::number(mmc);
    if (touched.empty())
        return;
    // Rows are found again by their key: a fill sorts the rows.
    std::map<QString, std::vector<std::pair<int, QString>>> expected;
    const QStringList keys = RowKeys(g, mmc);
    for (auto &[cell, text] : touched)
        expected[keys[cell.first - g.fixedRows()]].emplace_back(cell.second,
                                                                g.textMatrix(cell.first, cell.second).trimmed());
    programs::SheetSelection sel{mmc, 0, 0};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel))
        << mmc << ": " << site.messages().join(u'\n').toStdString();
    site.dialogs->messages.clear();
    OpenProgram(site, mmc);
    const auto holds = [&g](int row, const std::vector<std::pair<int, QString>> &cells) {
        for (const auto &[col, text] : cells)
            if (g.textMatrix(row, col).trimmed() != text)
                return false;
        return true;
    };
    // A list packed on save numbers its rows anew: the rows left empty drop
    // out and the rows below move up.  A row that no longer shows its edits
    // under its key is looked for above it, among the rows no other key holds.
    const QStringList reopened = RowKeys(g, mmc);
    std::map<QString, int> rowOf;
    std::set<int> claimed;
    for (const auto &[key, cells] : expected) {
        const int at = keys.count(key) == 1 ? int(reopened.indexOf(key)) : -1;
        const int row = at < 0 ? -1 : g.fixedRows() + at;
        if (row < 0)
            continue;
        rowOf[key] = row;
        if (holds(row, cells))
            claimed.insert(row);
    }
    for (const auto &[key, cells] : expected) {
        const auto it = rowOf.find(key);
        if (it == rowOf.end())
            continue;
        int row = it->second;
        if (!holds(row, cells))
            for (int r = g.fixedRows(); r < row; ++r)
                if (!claimed.count(r) && holds(r, cells)) {
                    row = r;
                    claimed.insert(r);
                    break;
                }
        for (const auto &[col, text] : cells)
            EXPECT_EQ(g.textMatrix(row, col).trimmed(), text)
                << mmc << " row " << key.toStdString() << " col " << col << " after Save and reopen";
    }
}

// The tree by ranges of program numbers, so each range runs on its own.
struct ProgramRange {
    const char *name;
    int first;
    int last;
};

void PrintTo(const ProgramRange &range, std::ostream *os) { *os << range.first << "-" << range.last; }

class EveryColumn : public ::testing::TestWithParam<ProgramRange> {};

TEST_P(EveryColumn, RefusesWhatItCannotStoreAndKeepsWhatItTakes)
{
    const ProgramRange range = GetParam();
    SheetSite site{38};
    sheet::ScopedEditHooks hooks;
    hooks->pickList = [](const QStringList &, QWidget *) {
        ++offers;
        return QString();
    };
    // A station number other ports have: the user keeps the old one.
    hooks->duplicates = [](sheet::DuplicateList &, const sheet::PortMap &, QWidget *) {
        ++offers;
        return sheet::DuplicateChoice::Cancel;
    };
    PopulateSite(site.program(), 40, 12);
    // A four-digit program goes with its three-digit family (8455 with 845).
    const auto family = [](int mmc) { return mmc >= 1000 ? mmc / 10 : mmc; };
    const auto list = TreePrograms(
        site.layout(), [&](int mmc) { return family(mmc) >= range.first && family(mmc) <= range.last; });
    ASSERT_FALSE(list.empty());
    Tally tally;
    for (int16_t mmc : list)
        CheckSheet(site, mmc, tally);
    std::printf("[ cells    ] %s: %d sheets, %d columns, %d refusals, %d edits kept; no text stood in: %s\n",
                range.name, tally.sheets, tally.columns, tally.refusedProbes, tally.keptEdits,
                qPrintable(tally.withoutKept.join(QStringLiteral(", "))));
    EXPECT_TRUE(tally.unregistered.isEmpty())
        << "editable sheets whose cells no declaration or registered parse covers: "
        << tally.unregistered.join(QStringLiteral(" ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(CellStore, EveryColumn,
                         ::testing::Values(ProgramRange{"p100", 100, 299}, ProgramRange{"p300", 300, 499},
                                           ProgramRange{"p500", 500, 699}, ProgramRange{"p700", 700, 729},
                                           ProgramRange{"p730", 730, 830}, ProgramRange{"p831", 831, 999}),
                         [](const ::testing::TestParamInfo<ProgramRange> &info) { return std::string(info.param.name); });

} // namespace
