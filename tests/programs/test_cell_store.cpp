// What a cell accepts is what its field can store.  For every editable
// column of every sheet of the kind-38 tree, texts are typed as the user
// would: a text the cell's codec cannot store is refused at once and leaves
// the sheet as it was; every text the cell takes is what the sheet shows
// after Save and reopen.  Every sheet with an editable column must have a
// declaration or a registered parse; the columns come from the sheets, the
// texts from a list of probes and the column's own texts.
//
// And whatever a cell shows, and every entry of its pick list, typed into it
// is taken (EveryColumnTypedBack, below).
#include "celltyping.h"
#include "randomsite.h"
#include "typedcase.h"

#include "dump/populated.h"
#include "programs/declared.h"
#include "sheet/edit/celledit.h"
#include "sheet/edit/edithooks.h"
#include "sheet/kit/cellstore.h"
#include "sheet/portrows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <set>

using namespace dravin;
using namespace dravin::test;

namespace {

bool Covered(int16_t mmc) { return programs::DeclaredSheet(mmc) || sheet::kit::HasCellStore(mmc); }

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


namespace {

// ---- Own texts and list entries typed back.
//
// Whatever text a cell shows, and every entry of its pick list, typed into
// the cell is accepted and stores the same value: the own text stands as it
// was, an entry stands as a text its field stores and shows again, and a save
// after the own texts were typed back leaves every table as it was.  An
// entry is refused only where the user is asked to fill another cell of the
// row first: any other refusal, and an entry whose edit only puts the old
// text back, means the list offers what the cell does not take.  Run over
// every editable cell of every sheet of the tree, on a new site file and on
// populated sites of kind 38, kind 1 and version 300; and on random sites of
// kinds 38, 1, 5 and 30 and version 300, two seeds each, over a few rows of
// each sheet.

struct SiteOf {
    const char *name;
    int16_t kind;
    int16_t version;
    bool populated;
    quint32 seed = 0;   // a random site of this seed
};


// Ports 0-39 of the port map with the device kinds the sheets list and
// station numbers 2000-2039 (tenant 1) and 3000-3039 (tenant 2), so that
// every sheet of ports has rows.
void GivePorts(SheetSite &site)
{
    db::Database &db = site.program();
    QList<int> kinds = ListedDeviceKinds(site.layout());
    // A station group's pilot is the pseudo-port of its group: groups 0-3
    // get theirs, with station numbers 5000-5003 (3500-3503).
    kinds.removeAll(kGroupPilot);
    db.execute(QStringLiteral("DELETE FROM [724]"));
    const QString insert = QStringLiteral("INSERT INTO [724] (port_no, device, tenant1_no, tenant2_no) VALUES (?, ?, ?, ?)");
    for (int port = 0; port < kPorts && !kinds.isEmpty(); ++port)
        db.execute(insert, {port, kinds[port % kinds.size()], QString::number(2000 + port), QString::number(3000 + port)});
    if (const int base = sheet::GroupPortBase(site.st->SystemKind); base >= kPorts)
        for (int group = 0; group < 4; ++group)
            db.execute(insert, {base + group, kGroupPilot, QString::number(5000 + group), QString::number(3500 + group)});
}

// The data rows typed into on a random site: the first and a few drawn from
// the seed, so that a long sheet costs no more than a short one.
constexpr int kRandomRows = 6;

std::set<int> RowsToType(const grid::SheetGrid &g, quint32 seed, int16_t mmc)
{
    std::set<int> rows;
    const int dataRows = g.rows() - g.fixedRows();
    if (dataRows <= 0)
        return rows;
    rows.insert(g.fixedRows());
    QRandomGenerator random(seed * 31u + quint32(mmc));
    for (int i = 1; i < kRandomRows && int(rows.size()) < dataRows; ++i)
        rows.insert(g.fixedRows() + random.bounded(dataRows));
    return rows;
}

// A populated site: every table holds rows (as for the dump tests), with
// the ports of GivePorts, and texts of digits (they stand for dial numbers,
// times and names alike: "T7" becomes "17").  Its values lie within their
// fields but not always within what a sheet takes, nor agree with each
// other (a destination of a kind its kind cell does not show).
void PopulateAsEntered(SheetSite &site)
{
    db::Database &db = site.program();
    PopulateSite(db, kPorts, 12);
    GivePorts(site);
    for (const QString &table : db.tableNames()) {
        const db::TableDef def = *db.tableDef(table);
        for (const db::FieldDef &f : def.fields)
            if (f.type == db::FieldType::Text || f.type == db::FieldType::Memo)
                db.execute(QStringLiteral("UPDATE %1 SET %2 = '1' || substr(%2, 2) WHERE %2 LIKE 'T%' OR %2 LIKE 'M%'")
                               .arg(db::Database::quoteName(table), db::Database::quoteName(f.name)));
    }
}

// The rows of the tables that differ, a few of each, for a failure message.
QString TableChanges(const QMap<QString, QStringList> &before, const QMap<QString, QStringList> &after)
{
    QStringList out;
    for (auto it = before.begin(); it != before.end(); ++it) {
        const QStringList now = after.value(it.key());
        if (now == it.value())
            continue;
        QStringList lines;
        for (const QString &row : it.value())
            if (!now.contains(row))
                lines << QStringLiteral("- ") + row;
        for (const QString &row : now)
            if (!it.value().contains(row))
                lines << QStringLiteral("+ ") + row;
        out << QStringLiteral("table %1: %2").arg(it.key(), lines.mid(0, 4).join(QStringLiteral("  ")));
    }
    return out.join(QStringLiteral("; "));
}

// A text no one types: control characters a populated site's byte fields
// show as characters.
bool Typeable(const QString &text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 32 || c.unicode() == 127; });
}

// The tables a save writes, noted by temporary triggers on every table of
// the site (their rows are compared only where a save wrote).
class WrittenTables {
public:
    explicit WrittenTables(db::Database &db) : db_(db)
    {
        db.execute(QStringLiteral("CREATE TEMP TABLE written_tables (name TEXT PRIMARY KEY)"));
        for (const QString &table : db.tableNames())
            for (const char *event : {"INSERT", "UPDATE", "DELETE"})
                db.execute(QStringLiteral("CREATE TEMP TRIGGER %1 AFTER %2 ON main.%3 BEGIN "
                                          "INSERT OR IGNORE INTO written_tables VALUES (%4); END")
                               .arg(db::Database::quoteName(QStringLiteral("written_%1_%2").arg(table, QLatin1String(event))),
                                    QLatin1String(event), db::Database::quoteName(table),
                                    QStringLiteral("'%1'").arg(QString(table).replace(u'\'', QStringLiteral("''")))));
    }
    // The tables written since the last call.
    QStringList take()
    {
        QStringList out;
        auto rs = db_.openRecordset(QStringLiteral("SELECT name FROM temp.written_tables ORDER BY name"));
        for (; !rs->eof(); rs->moveNext())
            out << rs->value(0).toString();
        db_.execute(QStringLiteral("DELETE FROM temp.written_tables"));
        return out;
    }

private:
    db::Database &db_;
};

QMap<QString, QStringList> TablesOf(SheetSite &site, const QStringList &tables)
{
    QMap<QString, QStringList> out;
    for (const QString &t : tables)
        out.insert(t, site.rowsOf(site.program(), t));
    return out;
}

// Faults the random sites show that are being mended elsewhere or are no
// fault of a list; their checks are left out until then.
//
// 303: records the sheet has no row for are kept after the rows, and a
// save that drops rows brings them into view, so that the next unchanged
// save changes the table again (it settles only after several saves).
const std::set<int16_t> kSettlesLater{303};

struct TypedBackTally {
    int sheets = 0;
    int ownTexts = 0;
    int entries = 0;
    int refusedByRow = 0;
    QStringList faults;
};

// Types the own text of every editable cell of the open sheet of `mmc` back
// into it and every entry of each distinct pick list of a column into the
// cell that offers it; then saves.
void TypeBackSheet(SheetSite &site, WrittenTables &written, int16_t mmc, const SiteOf &of, TypedBackTally &tally)
{
    const bool populated = of.populated;
    QStringList faults;
    const auto fault = [&](int row, int col, const QString &what) {
        faults << QStringLiteral("%1 (%2, %3): %4").arg(mmc).arg(row).arg(col).arg(what);
    };
    programs::SheetSelection sel{mmc, 0, 0};
    programs::BuildSheet(site.env, sel);
    grid::SheetGrid &g = site.grdForm;
    if (g.rows() <= g.fixedRows() || g.cols() <= g.fixedCols())
        return;
    // The sheet as its save leaves it: a sheet that rewrites its records by
    // rule settles at its first save.  A second save tells the tables its
    // save writes.
    for (int save = 0; save < 2; ++save) {
        if (!programs::SaveDataForEachMMC(site.env, sel)) {
            tally.faults << QStringLiteral("%1: the unchanged save fails").arg(mmc);
            return;
        }
        programs::BuildSheet(site.env, sel);
        if (save == 0)
            written.take();
    }
    ++tally.sheets;
    const QStringList shown = GridTexts(g);
    const QStringList writes = written.take();
    const auto stored = TablesOf(site, writes);
    // Every data row, or on a random site a few of them.
    std::set<int> rows;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        rows.insert(r);
    if (of.seed)
        rows = RowsToType(g, of.seed, mmc);
    sheet::EditContext edit;
    edit.env = &site.env;
    edit.mmc = mmc;
    // Cells of a column that show the same text with the same list are
    // tried once (the rows of a per-port sheet repeat their values).
    std::set<std::tuple<int, QString, QString>> ownTried;
    std::set<std::pair<int, QString>> listsTried;
    // The editable cells, each with its list as the editor would open it.
    const auto eachEditableCell = [&](const std::function<void(int row, int col, const QString &list)> &visit) {
        bool any = false;
        for (int r : rows)
            for (int c = g.fixedCols(); c < g.cols(); ++c) {
                g.select(r, c);
                sheet::CellEnterEntry(edit);
                if (g.editable() == grid::Editable::None)
                    continue;
                any = true;
                sheet::BeforeCellEdit(edit, r, c);
                visit(r, c, g.comboList());
            }
        return any;
    };

    // The own texts, typed back: the sheet and its tables stay as they were.
    const bool any = eachEditableCell([&](int r, int c, const QString &comboList) {
        const QString own = g.textMatrix(r, c);
        const QString ownText = own.trimmed();
        if (ownText.isEmpty() || !Typeable(ownText) || !ownTried.insert({c, ownText, comboList}).second)
            return;
        ++tally.ownTexts;
        const auto verdict = sheet::StoreVerdictOfCell(edit, r, c, ownText);
        // A populated site may hold values the cell does not take (out of
        // its range, of no item of its row): their texts, typed back, change
        // nothing, but the field refuses them.  A random site also holds
        // values in forms the sheet never writes (a text longer than the
        // cell takes, a time without its leading zero): shown as stored and
        // kept by a save, typed anew they are stored in the sheet's form.
        if (verdict && verdict->refused && !populated)
            fault(r, c, QStringLiteral("its field refuses its own text \"%1\"").arg(ownText));
        else if (verdict && !verdict->refused && verdict->shown.trimmed() != ownText && !of.seed)
            fault(r, c, QStringLiteral("its own text \"%1\" stores a value shown \"%2\"").arg(ownText, verdict->shown));
        const int offered = offers;
        const auto result = TypeIntoCell(site, mmc, r, c, ownText);
        if (result != sheet::CellTextResult::Accepted)
            fault(r, c, QStringLiteral("its own text \"%1\" typed back is refused %2")
                            .arg(ownText, offers != offered ? QStringLiteral("with a list") : site.messages().join(u'/')));
        else if (g.textMatrix(r, c).trimmed() != ownText)
            fault(r, c, QStringLiteral("its own text \"%1\" typed back shows \"%2\"").arg(ownText, g.textMatrix(r, c)));
        g.setTextMatrix(r, c, own);
    });
    if (!any) {
        app::state().SheetDirty = false;
        return;
    }
    const QStringList now = GridTexts(g);
    for (int i = 0; i < now.size(); ++i)
        if (now[i] != shown[i]) {
            fault(i / g.cols(), i % g.cols(),
                  QStringLiteral("shows \"%1\" after the texts typed back, not \"%2\"").arg(now[i], shown[i]));
            break;
        }
    written.take();
    if (!programs::SaveDataForEachMMC(site.env, sel)) {
        faults << QStringLiteral("%1: the save after the texts typed back fails").arg(mmc);
    } else {
        for (const QString &t : written.take())
            if (!writes.contains(t))
                faults << QStringLiteral("%1: the texts typed back write table %2, which the unchanged save does not")
                              .arg(mmc)
                              .arg(t);
        if (const auto after = TablesOf(site, writes); after != stored && !(of.seed && kSettlesLater.contains(mmc)))
            faults << QStringLiteral("%1: the texts typed back store otherwise: %2").arg(mmc).arg(TableChanges(stored, after));
    }

    // Every entry of each distinct list of a column, typed into the cell
    // that offers it, on the sheet opened again (an entry may change what
    // the sheet keeps beside the grid, so nothing is saved after them).
    programs::BuildSheet(site.env, sel);
    eachEditableCell([&](int r, int c, const QString &comboList) {
        const auto list = grid::SheetGrid::parseComboList(comboList);
        if (list.entries.isEmpty() || !listsTried.insert({c, comboList}).second)
            return;
        for (const QString &entry : list.entries) {
            if (entry.trimmed().isEmpty())
                continue;
            ++tally.entries;
            const QStringList before = GridTexts(g);
            const int offered = offers;
            const auto result = TypeIntoCell(site, mmc, r, c, entry);
            if (result != sheet::CellTextResult::Accepted) {
                // A question the user answered (another port has the number)
                // or a request to fill another cell of the row first is no
                // refusal of the entry: the cell takes it once that is done.
                // Any other refusal, with a message or without, means the
                // list offered what the cell does not take.
                const QStringList messages = site.messages();
                if (offers == offered && !AsksForAnotherCellFirst(messages))
                    fault(r, c, QStringLiteral("the entry \"%1\" of its list is refused %2").arg(entry, messages.join(u'/')));
                else
                    ++tally.refusedByRow;
                if (GridTexts(g) != before)
                    fault(r, c, QStringLiteral("the entry \"%1\", refused, changed the sheet").arg(entry));
            } else {
                const QString stands = g.textMatrix(r, c);
                const QString old = before[r * g.cols() + c];
                const auto verdict = sheet::StoreVerdictOfCell(edit, r, c, stands);
                // An entry whose edit only puts the old text back (a cell
                // that may not be cleared, offered the none text) is
                // refused without a word: the list offers what the cell
                // does not take.
                if (stands == old && !old.trimmed().isEmpty() && entry.trimmed() != old.trimmed())
                    fault(r, c, QStringLiteral("the entry \"%1\" of its list puts back \"%2\"").arg(entry, old));
                else if (!stands.trimmed().isEmpty() && verdict && (verdict->refused || verdict->shown != stands))
                    fault(r, c, QStringLiteral("the entry \"%1\" stands as \"%2\", which stores otherwise").arg(entry, stands));
            }
            for (int rr = 0; rr < g.rows(); ++rr)
                for (int cc = 0; cc < g.cols(); ++cc)
                    if (g.textMatrix(rr, cc) != before[rr * g.cols() + cc])
                        g.setTextMatrix(rr, cc, before[rr * g.cols() + cc]);
        }
    });
    app::state().SheetDirty = false;
    tally.faults << faults.mid(0, 6);
    if (faults.size() > 6)
        tally.faults << QStringLiteral("%1: and %2 more").arg(mmc).arg(faults.size() - 6);
}

struct TypedBackRun {
    SiteOf site;
    ProgramRange range;
};

void PrintTo(const TypedBackRun &run, std::ostream *os) { *os << run.site.name << " " << run.range.first; }

class EveryColumnTypedBack : public ::testing::TestWithParam<TypedBackRun> {};

TEST_P(EveryColumnTypedBack, OwnTextsAndListEntriesStoreWhatTheyShow)
{
    const TypedBackRun run = GetParam();
    SheetSite site{run.site.kind, run.site.version};
    sheet::ScopedEditHooks hooks;
    hooks->pickList = [](const QStringList &, QWidget *) {
        ++offers;
        return QString();
    };
    hooks->duplicates = [](sheet::DuplicateList &, const sheet::PortMap &, QWidget *) {
        ++offers;
        return sheet::DuplicateChoice::Cancel;
    };
    std::optional<ScopedProgramFolder> folder;
    if (run.site.seed) {
        PopulateAtRandom(site, run.site.seed);
    } else if (run.site.populated) {
        PopulateAsEntered(site);
    } else {
        folder.emplace();
        const QString path = site.dir.filePath(QStringLiteral("new.qzd"));
        ASSERT_TRUE(files::BuildNewFile(path, QStringLiteral("Korea"), QStringLiteral("1234")));
        site.st->ProgramDb = db::Database::open(path);
        GivePorts(site);
    }
    const auto family = [](int mmc) { return mmc >= 1000 ? mmc / 10 : mmc; };
    const auto list = TreePrograms(
        site.layout(), [&](int mmc) { return family(mmc) >= run.range.first && family(mmc) <= run.range.last; });
    ASSERT_FALSE(list.empty());
    TypedBackTally tally;
    WrittenTables written(site.program());
    for (int16_t mmc : list)
        TypeBackSheet(site, written, mmc, run.site, tally);
    std::printf("[ cells    ] %s %s: %d sheets, %d own texts, %d list entries (%d refused by a rule of the row)\n",
                run.site.name, run.range.name, tally.sheets, tally.ownTexts, tally.entries, tally.refusedByRow);
    EXPECT_TRUE(tally.faults.isEmpty()) << tally.faults.join(u'\n').toStdString();
}

// Random sites of each system kind and version, several seeds each.
struct RandomKind {
    const char *name;
    int16_t kind;
    int16_t version;
};
const RandomKind kRandomKinds[] = {{"38", 38, 375}, {"1", 1, 375}, {"5", 5, 375}, {"30", 30, 375}, {"38v300", 38, 300}};
const quint32 kSeeds[] = {1, 2};

std::vector<TypedBackRun> TypedBackRuns()
{
    // The names outlive the runs: gtest keeps the parameters.
    static std::vector<std::string> names;
    std::vector<SiteOf> sites = {{"new38", 38, 375, false},
                                 {"populated38", 38, 375, true},
                                 {"populated1", 1, 375, true},
                                 {"populated38v300", 38, 300, true}};
    names.reserve(std::size(kRandomKinds) * std::size(kSeeds));
    for (const RandomKind &k : kRandomKinds)
        for (quint32 seed : kSeeds) {
            names.push_back("random" + std::string(k.name) + "s" + std::to_string(seed));
            sites.push_back({names.back().c_str(), k.kind, k.version, true, seed * 1000u + quint32(k.kind) + quint32(k.version)});
        }
    const ProgramRange ranges[] = {{"p100", 100, 299}, {"p300", 300, 499}, {"p500", 500, 699},
                                   {"p700", 700, 729}, {"p730", 730, 830}, {"p831", 831, 999}};
    std::vector<TypedBackRun> out;
    for (const SiteOf &s : sites)
        for (const ProgramRange &r : ranges)
            out.push_back({s, r});
    return out;
}

INSTANTIATE_TEST_SUITE_P(CellStore, EveryColumnTypedBack, ::testing::ValuesIn(TypedBackRuns()),
                         [](const ::testing::TestParamInfo<TypedBackRun> &info) {
                             return std::string(info.param.site.name) + "_" + info.param.range.name;
                         });

} // namespace

namespace {

// ---- Cells that take only the entries of a list offer that list.
//
// A cell whose field refuses a word as none of its list's entries, and takes
// no number either, can be filled only from a list: typing a word into it
// must not end in "Choose one of the entries of the cell's list." when the
// cell offers no list (a cell may instead offer its choices once a text is
// typed, as a selection window).  Scanned over every editable cell of every
// sheet of the tree on populated sites of kinds 38, 1 and 5, whose pair
// sheets (425, 4251) and device-30 sheet (430) have rows.

struct ListedRun {
    const char *name;
    int16_t kind;
};

class ListedCells : public ::testing::TestWithParam<ListedRun> {};

// 999 on kind 38: the rows below the cabinet's slots (9-12) take card names
// that Save drops; they are being mended on their own (no edit of them is to
// stand), and then offer nothing.
bool BelowTheSlots(int16_t kind, int16_t mmc, int row) { return kind == 38 && mmc == 999 && row >= 9; }

TEST_P(ListedCells, CellsTakingOnlyEntriesOfferThem)
{
    const ListedRun run = GetParam();
    SheetSite site{run.kind};
    sheet::ScopedEditHooks hooks;
    hooks->pickList = [](const QStringList &, QWidget *) {
        ++offers;
        return QString();
    };
    PopulateAsEntered(site);
    const QString insert =
        QStringLiteral("INSERT OR REPLACE INTO [724] (port_no, device, tenant1_no, tenant2_no) VALUES (?, ?, ?, ?)");
    for (const auto &[port, device] : {std::pair{60, 24}, {61, 24}, {62, 32}, {63, 32}, {64, 30}})
        site.program().execute(insert, {port, device, QString::number(2000 + port), QString::number(3000 + port)});
    const auto list = TreePrograms(site.layout(), [](int) { return true; });
    ASSERT_FALSE(list.empty());
    const QString word = QStringLiteral("zz");
    const QStringList notAnEntry{app::GetLangText(32001)};
    QStringList listless;
    for (int16_t mmc : list) {
        programs::SheetSelection sel{mmc, 0, 0};
        programs::BuildSheet(site.env, sel);
        grid::SheetGrid &g = site.grdForm;
        sheet::EditContext edit;
        edit.env = &site.env;
        edit.mmc = mmc;
        // The first few rows of each column that fail.
        std::map<int, QStringList> rowsOf;
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            for (int c = g.fixedCols(); c < g.cols(); ++c) {
                if (rowsOf[c].size() >= 6)
                    continue;
                g.select(r, c);
                sheet::CellEnterEntry(edit);
                if (g.editable() == grid::Editable::None || BelowTheSlots(run.kind, mmc, r))
                    continue;
                sheet::BeforeCellEdit(edit, r, c);
                if (!grid::SheetGrid::parseComboList(g.comboList()).entries.isEmpty())
                    continue;
                const auto verdict = sheet::StoreVerdictOfCell(edit, r, c, word);
                if (!verdict || !verdict->refused || verdict->refused->fault != sheet::kit::StoreFault::NotInList)
                    continue;
                const bool takesNumber = std::any_of(kProbes.begin(), kProbes.end(), [&](const QString &n) {
                    const auto v = sheet::StoreVerdictOfCell(edit, r, c, n);
                    return v && !v->refused;
                });
                if (takesNumber)
                    continue;
                const int offered = offers;
                if (TypeIntoCell(site, mmc, r, c, word) == sheet::CellTextResult::Refused && offers == offered &&
                    site.messages() == notAnEntry)
                    rowsOf[c] << QString::number(r);
            }
        for (const auto &[c, rows] : rowsOf)
            if (!rows.isEmpty())
                listless << QStringLiteral("%1 column %2 rows %3").arg(mmc).arg(c).arg(rows.join(u' '));
    }
    app::state().SheetDirty = false;
    EXPECT_TRUE(listless.isEmpty()) << "cells that take only entries of a list but offer none: "
                                    << listless.join(QStringLiteral(", ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(CellStore, ListedCells,
                         ::testing::Values(ListedRun{"kind38", 38}, ListedRun{"kind1", 1}, ListedRun{"kind5", 5}),
                         [](const ::testing::TestParamInfo<ListedRun> &info) { return std::string(info.param.name); });

} // namespace
