// Every edit a sheet accepts survives Save and reopen.  On random sites of
// each system kind (PopulateAtRandom, with now and then a table empty or of
// one row, and ports the lists of device kinds do not give: VaryAtRandom),
// every sheet of the program tree is opened as the tree opens it, under a
// tenant and a group drawn from the seed, and takes a sequence of edits as
// the user makes them, mostly a few rows filled cell by cell, each through
// the window's own edit path (FormApplyText, as Paste writes a cell): texts
// that other cells of the column show, entries of the cell's pick list (the
// none entry too), a cleared cell, a cleared name (the row's first editable
// cell), a name typed below the first empty row, and texts that fields
// cannot store.  The pick lists and duplicate questions the rules offer are
// answered from the seed.
//
// At each edit: a refused edit leaves the sheet as it was and tells the user
// (a message, a list or a question), unless its text cannot be typed at
// all; an entry of the cell's list is taken, not turned back into the old
// text, and is refused only where the row wants another cell first; a cell
// whose codec can tell shows what it stores.  After the sequence the sheet
// is saved, opened again with the same selection, and every cell shown must
// show what it showed before Save, except the cells an edit changed while it
// told the user something (and a row such an edit left to drop out), and
// where the program changes the sheet at its save by design (kByDesign, per
// program, each for the cells or rows its design names).  A pass code, which
// reopens as its mask, is checked in the table: the save stored what the
// cell gave.
//
// Each run of three seeds or more must also have compared what the tree
// offers: every sheet of its range edited, saved, reopened and compared in
// one seed at least, with an edit accepted and a cell compared, except the
// sheets kPassedOver names by design, and those that every seed passed over
// for a reason its site gives (no Save or an empty sheet on the site, a
// hidden grid, rows that show nothing, every edit drawn refused by a rule),
// which the property finds itself.  A sheet that is not built, offers no
// Save, fails its save, hides its grid or takes no edit is counted as
// passed over, with why.
//
// The entries below run a few fixed seeds each.  More seeds: the variable
// DRAVIN_EDIT_SEEDS, "first-last" (e.g. "1-200") or a count n (seeds 1 to
// n), runs those seeds in every entry instead, and prints for each seed the
// sheets it compared and those it passed over, with why.
#include "celltyping.h"
#include "randomsite.h"
#include "rangetest.h"
#include "typedcase.h"

#include "support/testsupport.h"

#include "core/language.h"
#include "core/portinfo.h"
#include "core/programlist.h"
#include "programs/dispatch.h"
#include "sheet/edit/celledit.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/edithooks.h"
#include "sheet/kit/cellrules.h"
#include "sheet/kit/cells.h"
#include "sheetwindow/cellhooks.h"
#include "sheetwindow/sheetdoc.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

using namespace dravin;
using namespace dravin::test;
using sheet::SheetDoc;

namespace {

// ---- What programs change at their save by design.
//
// Each entry names a program and says why its sheet reopens otherwise than
// it showed; nothing else is excused.

enum class Design {
    // A list that closes up: the rows its save leaves out (a blank name)
    // drop out and the entries below move up; `col` numbers the rows (-1:
    // no column does) and is not compared.  Rows are found again by what
    // they show.
    ClosesUp,
    // Each column's members close up from row `col` down.
    MembersCloseUp,
    // A list of marked rows: the save removes the rows whose mark (column
    // `col`) shows the program's item text 0; every other row is kept and
    // reopens marked as kept, in the table's order.
    DropsUnmarked,
    // Column `col` (only rows `firstRow` to `lastRow` of it, when given)
    // shows the first entry of its list again at every load.
    FirstChoice,
    // Column `col` holds a pass code, which the sheet never shows: every
    // cell reopens as the mask "****".  What the save stored is read
    // instead (field `field` of table `table`, the record of the row's port
    // in column 0 by `key` "port_no", of the sheet's tenant by "tenant_no",
    // else the first): a code the user typed as typed, a blank cell the
    // default code `defaultCode`, the mask left as it was the code stored
    // before.
    Masked,
    // The value the group selector shows is stored only with a filled row:
    // a sheet without one reopens with the selector's first entry.
    SelectorWithEntries,
    // An empty table shows the computer's clock with each number in two
    // digits; a stored number shows as its value: "09" reopens "9".
    ClockInTwoDigits,
    // A value typed into column `col` that another row holds already with
    // the same name is refused with the duplicate message and empties its
    // own row instead of putting the old value back (some rows only).
    DuplicateEmptiesRow,
    // Which rows the sheet shows follows the setting of grid row `col` (a
    // row here, not a column), which the save takes over: once an edit has
    // changed that row, the sheet reopens with the rows of the setting
    // saved, and the rows shown both times are compared, by grid row.
    RowsFollowSetting,
    // A blank cell of column `col` (-1: of any column) is stored as a value
    // that the sheet reopens showing `fills` (null: what the cell shows once
    // the save is done).
    FillsBlank,
    // An entry with an empty cell is not stored, and the sheet says so (at
    // the edit that begins it or at the save).  With `col` -1 the entry is
    // the row of a closing list, which drops out; else every `width` cells
    // from column `col` to `lastCol` are an entry, which reopens blank.
    IncompleteNotStored,
    // Rows `firstRow` to `lastRow` of column `col` list the numbers of a set
    // in ascending order from the first row, the rows left over showing no
    // number (blank or 0, which adds none): the set reopens sorted and
    // packed.  The numbers the rows show are compared, not their rows.
    NumbersListed,
    // Rows `firstRow` to `lastRow` of column `col` are stored as one list,
    // the filled rows joined in order: blank rows between entries leave no
    // mark, a blank first row followed by filled rows stays blank.  The
    // list reopens from the first row down (from the second after a blank
    // first row), the rows left over blank.
    ListJoined,
};

struct ByDesign {
    int16_t mmc;
    Design design;
    int col;
    const char *why;
    int firstRow = 0;
    int lastRow = 0;
    // Masked: where the code is stored, and the default code.
    const char *table = nullptr;
    const char *field = nullptr;
    const char *key = nullptr;
    const char *defaultCode = nullptr;
    // FillsBlank: what the blank cell reopens showing.
    const char *fills = nullptr;
    // IncompleteNotStored: the cells of an entry, and the last column of
    // the entries.
    int width = 0;
    int lastCol = 0;
};

const ByDesign kByDesign[] = {
    {303, Design::ClosesUp, -1, "a row whose first station is empty is not stored; the entries below move up"},
    {702, Design::ClosesUp, 0, "a row without a text is not stored; the entries below move up"},
    {703, Design::ClosesUp, 0, "a row without a text is not stored; the entries below move up"},
    {707, Design::ClosesUp, 0, "a row without a code is not stored; the codes below move up"},
    {709, Design::ClosesUp, 0, "a row without a text is not stored; the entries below move up"},
    {7091, Design::ClosesUp, 0, "a row without a text is not stored; the entries below move up"},
    {7092, Design::ClosesUp, 0, "a row without a text is not stored; the entries below move up"},
    {710, Design::ClosesUp, 0, "a row without digits is not stored; the entries below move up"},
    {714, Design::ClosesUp, 0, "a row without digits is not stored; the entries below move up"},
    {728, Design::ClosesUp, 0, "a row without a name and a number is not stored; the entries below move up"},
    {730, Design::ClosesUp, 0, "a row without a text is not stored; the entries below move up"},
    {732, Design::ClosesUp, 0, "a row without a text is not stored; the entries below move up"},
    {759, Design::ClosesUp, 0, "a row without a name is not stored; the entries below move up"},
    {765, Design::ClosesUp, 0, "a row without a text is not stored; the texts below move up"},
    {820, Design::ClosesUp, 0, "a row without a name is not stored; the entries below move up"},
    {8201, Design::ClosesUp, 0, "a row without a name is not stored; the entries below move up"},
    {8202, Design::ClosesUp, 0, "a row without a name is not stored; the entries below move up"},
    {833, Design::ClosesUp, 0, "a row with an empty part is not stored; the addresses below move up"},
    {515, Design::ClosesUp, 0, "a row with an empty cell is not stored; the entries below move up"},
    {512, Design::ClosesUp, 0, "a holiday with an empty cell is not stored; the holidays below move up"},
    {601, Design::MembersCloseUp, 32, "a group's members are stored one after the other, without gaps"},
    {603, Design::MembersCloseUp, 3, "a trunk group's members are stored one after the other, without gaps"},
    {604, Design::MembersCloseUp, 2, "a zone's members are stored one after the other, without gaps"},
    {605, Design::MembersCloseUp, 2, "a zone's members are stored one after the other, without gaps"},
    {407, Design::DropsUnmarked, 2, "a port whose mark the user takes off leaves the list; the mark is not stored"},
    {731, Design::DropsUnmarked, 3, "a slot whose mark the user takes off leaves the list; the mark is not stored"},
    {752, Design::DropsUnmarked, 2, "a position whose mark the user takes off leaves the list; the mark is not stored"},
    {753, Design::DropsUnmarked, 2, "a position whose mark the user takes off leaves the list; the mark is not stored"},
    {101, Design::Masked, 2, "a stored pass code is never shown, only a mask; a blank cell stores the default code", 0,
     0, "101", "pass_code", "port_no", "6817"},
    {201, Design::Masked, 0, "a stored pass code is never shown, only a mask; a blank cell stores the default code", 0,
     0, "201", "passcode", "tenant_no", "6817"},
    {801, Design::Masked, 0, "a stored pass code is never shown, only a mask; a blank cell stores the default code", 0,
     0, "801", "passcode", nullptr, "6283"},
    {512, Design::SelectorWithEntries, 0, "the selector's value is stored only with a complete holiday"},
    {512, Design::IncompleteNotStored, -1, "a holiday with an empty cell is not stored, and the sheet says so"},
    {515, Design::IncompleteNotStored, -1, "an entry with an empty cell is not stored, and the sheet says so"},
    {740, Design::FirstChoice, 0, "a command: its second choice rewrites the record, and every load shows the first"},
    {811, Design::FirstChoice, 0, "a command: the sheet offers its first choice at every load"},
    {845, Design::FirstChoice, 1, "the command of the WLAN page (8452): the sheet offers its first choice at every load", 27, 27},
    {847, Design::FirstChoice, 1, "choices sent to the exchange: the sheet offers the first one at every load"},
    {8471, Design::FirstChoice, 1, "choices sent to the exchange: the sheet offers the first one at every load"},
    {840, Design::FirstChoice, 21, "the registration command of a port: every load shows its first choice"},
    {849, Design::FirstChoice, 3, "a command per port: the sheet offers its first choice at every load"},
    {997, Design::FirstChoice, 1, "the clear mark of a logged event: every load shows it unmarked"},
    {505, Design::ClockInTwoDigits, -1, "an empty table shows the clock in two digits, a stored number as its value"},
    {505, Design::FillsBlank, -1, "an empty cell takes the clock's value at the save, and shows it once the save is done"},
    {.mmc = 115, .design = Design::FillsBlank, .col = 2, .why = "a blank message number is stored as 0", .fills = "0"},
    {.mmc = 115, .design = Design::FillsBlank, .col = 3, .why = "message number 0 cancels the message",
     .fills = "Cancel PGM MSG"},
    {.mmc = 1151, .design = Design::FillsBlank, .col = 2, .why = "a blank message number is stored as 0", .fills = "0"},
    {.mmc = 1151, .design = Design::FillsBlank, .col = 3, .why = "message number 0 cancels the message",
     .fills = "Cancel PGM MSG"},
    {.mmc = 115, .design = Design::IncompleteNotStored, .col = 4,
     .why = "a time or date value is stored only with its mark and both numbers, and the sheet says so when the mark "
            "is set",
     .width = 3, .lastCol = 18},
    {.mmc = 1151, .design = Design::IncompleteNotStored, .col = 4,
     .why = "a time or date value is stored only with its mark and both numbers, and the sheet says so when the mark "
            "is set",
     .width = 3, .lastCol = 18},
    {.mmc = 8411, .design = Design::FillsBlank, .col = 2, .why = "a blank number of the exchange's sign rule is stored as 0",
     .fills = "0"},
    {723, Design::DuplicateEmptiesRow, 2,
     "a key of feature 11 or 16 given the value another such key has is emptied, name and value, with the duplicate "
     "message"},
    {845, Design::NumbersListed, 1, "the WLAN page (8452) lists the numbers of its set in ascending order", 20, 25},
    {8455, Design::NumbersListed, 2, "the WLAN page lists the numbers of its set in ascending order", 9, 14},
    {841, Design::ListJoined, 2, "rows 119-125 are stored joined in one text, blank rows between entries leaving no mark",
     119, 125},
    {8455, Design::RowsFollowSetting, 29,
     "the YOZ type (row 29) decides which rows the WLAN page shows, and a changed type is taken over at the save"},
};

// ---- Sheets the runs pass over.
//
// Every sheet the tree offers must be edited, saved, reopened and compared
// in one of the seeds of a run at least, with an edit accepted and a cell
// compared, unless each seed that passed it over found the reason on its
// site: the program has no Save or its sheet is empty there (no rows of
// what it lists), its grid is hidden, its rows show nothing to edit, every
// edit drawn was refused by a rule, or every column it shows is set anew
// at each load.  The property finds these itself, so a run of any seeds
// says whether an edit was lost.  The entries here name the sheets that
// store nothing or compare nothing by design, on every site, each with why.

struct PassedOver {
    int16_t mmc;
    const char *why;
};

const PassedOver kPassedOver[] = {
    {409, "shown only: the sheet offers no Save"},
    {432, "shown only: the sheet offers no Save"},
    {727, "shown only: the sheet offers no Save"},
    {754, "shown only: the sheet offers no Save"},
    {755, "shown only: the sheet offers no Save"},
    {850, "shown only: the sheet offers no Save"},
    {851, "shown only: the sheet offers no Save"},
    {856, "shown only: the sheet offers no Save"},
    {859, "shown only: the sheet offers no Save"},
    {1081, "a station overview: nothing of it is stored, and no cell takes an edit"},
    {9901, "the tree opens the trace window for it, not a sheet"},
    {740, "a command: every load shows its first choice, so nothing it showed is compared"},
    {811, "a command: every load shows its first choice, so nothing it showed is compared"},
};

// The entry that passes `mmc` over by design; null when runs must compare it.
const PassedOver *PassedOverOf(int16_t mmc)
{
    for (const PassedOver &p : kPassedOver)
        if (p.mmc == mmc)
            return &p;
    return nullptr;
}

const ByDesign *DesignOf(int16_t mmc, Design design)
{
    for (const ByDesign &d : kByDesign)
        if (d.why && d.mmc == mmc && d.design == design)
            return &d;
    return nullptr;
}

// The entry of a design that names column `col`.
const ByDesign *DesignOf(int16_t mmc, Design design, int col)
{
    for (const ByDesign &d : kByDesign)
        if (d.why && d.mmc == mmc && d.design == design && d.col == col)
            return &d;
    return nullptr;
}

bool FirstChoiceColumn(int16_t mmc, int col)
{
    return std::any_of(std::begin(kByDesign), std::end(kByDesign), [&](const ByDesign &d) {
        return d.why && d.mmc == mmc && d.design == Design::FirstChoice && d.col == col && d.firstRow == 0;
    });
}

// A cell of the rows of a column that shows its first choice at every load.
bool FirstChoiceCell(int16_t mmc, int row, int col)
{
    return std::any_of(std::begin(kByDesign), std::end(kByDesign), [&](const ByDesign &d) {
        return d.why && d.mmc == mmc && d.design == Design::FirstChoice && d.col == col && d.firstRow != 0 &&
               row >= d.firstRow && row <= d.lastRow;
    });
}

// ---- The sheet as its window holds it.

int EntryOf(int16_t mmc)
{
    for (const app::MmcListEntry &e : app::state().MmcList)
        if (e.mmc_no == mmc)
            return e.index;
    return -1;
}

// Opens program `mmc` as the tree does: the window's sheet, without its
// widgets.
std::unique_ptr<SheetDoc> OpenSheet(int16_t mmc)
{
    auto doc = std::make_unique<SheetDoc>();
    app::state().SelectedMmc = QString::number(EntryOf(mmc));
    doc->Form_Initialize();
    app::state().SelectedMmc.clear();
    return doc;
}

// The edit context the window hands to the cell rules.
sheet::EditContext &Ctx(SheetDoc &doc)
{
    doc.editContext.env = &doc.env;
    doc.editContext.mmc = doc.program();
    doc.editContext.window = nullptr;
    return doc.editContext;
}

// The entries of a selector the user may choose, the all-entries entry
// aside (its save writes the sheet into every entry by design).
int ChoosableEntries(const sheet::SelectorModel &s)
{
    if (!s.visible() || s.listCount() < 2)
        return 0;
    const QString all = app::GetLangText(8612).trimmed();
    int n = s.listCount();
    while (n > 0 && !all.isEmpty() && s.list(n - 1).trimmed() == all)
        --n;
    return n;
}

// Whether the group selector is one of the sheet's values (a switch or a
// count that the save stores), not a choice of the data shown.
bool GroupIsAValue(int16_t mmc)
{
    const sheet::kit::WindowFacts &facts = sheet::kit::WindowFactsOf(mmc);
    return facts.groupCapacity || facts.groupChange == sheet::kit::WindowFacts::GroupChange::MarksModified;
}

// The tenant and group the user chose, by entry text.
struct Selection {
    QString tenant;
    QString group;
    QString describe() const { return QStringLiteral("tenant \"%1\" group \"%2\"").arg(tenant, group); }
};

void Choose(sheet::SelectorModel &s, const QString &text)
{
    if (text.isEmpty() || s.text() == text)
        return;
    const int i = int(s.entries().indexOf(text));
    if (i >= 0 && i != s.listIndex())
        s.setListIndex(i);
}

// Whether the sheet shows a value in a data cell.
bool ShowsData(const grid::SheetGrid &g)
{
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        for (int c = g.fixedCols(); c < g.cols(); ++c)
            if (!g.textMatrix(r, c).trimmed().isEmpty())
                return true;
    return false;
}

// Chooses a tenant and a group at random, as the user does before editing;
// of the groups, mostly one whose sheet shows data (up to three tries).
Selection ChooseAtRandom(SheetDoc &doc, QRandomGenerator &random)
{
    if (const int n = ChoosableEntries(doc.env.cboTenant))
        Choose(doc.env.cboTenant, doc.env.cboTenant.list(int(random.bounded(n))));
    if (const int n = ChoosableEntries(doc.env.cboGroup))
        for (int tries = 0; tries < 3; ++tries) {
            Choose(doc.env.cboGroup, doc.env.cboGroup.list(int(random.bounded(n))));
            if (GroupIsAValue(doc.program()) || ShowsData(doc.grdForm))
                break;
        }
    return {doc.env.cboTenant.text(), doc.env.cboGroup.text()};
}

// Opens the sheet again where it was saved.
std::unique_ptr<SheetDoc> Reopen(int16_t mmc, const Selection &sel)
{
    auto doc = OpenSheet(mmc);
    Choose(doc->env.cboTenant, sel.tenant);
    if (!GroupIsAValue(mmc))
        Choose(doc->env.cboGroup, sel.group);
    return doc;
}

// ---- The edits.

enum class EditKind { ColumnText, ListEntry, Clear, ClearName, NameBelowEmpty, Probe };

const char *NameOf(EditKind k)
{
    switch (k) {
    case EditKind::ColumnText: return "column text";
    case EditKind::ListEntry: return "list entry";
    case EditKind::Clear: return "clear";
    case EditKind::ClearName: return "clear name";
    case EditKind::NameBelowEmpty: return "name below the first empty row";
    case EditKind::Probe: return "probe";
    }
    return "";
}

struct Edit {
    EditKind kind;
    int row;
    int col;
    QString text;
    QStringList list = {};   // a list entry: the list it was taken from
};

// The answers the test gives to the windows the rules open, from the seed;
// and how many were opened.
struct Answers {
    QRandomGenerator random;
    int offered = 0;
};
Answers *g_answers = nullptr;

// The user's answers to the windows a rule opens, drawn from g_answers: a
// list the rules offer gives an entry of it or none (the user closes it); a
// station number other ports have is taken from them or the old one kept.
void AnswerAtRandom(sheet::ScopedEditHooks &hooks)
{
    hooks->pickList = [](const QStringList &entries, QWidget *) {
        ++g_answers->offered;
        if (entries.isEmpty() || g_answers->random.bounded(2) == 0)
            return QString();
        return entries.at(int(g_answers->random.bounded(int(entries.size()))));
    };
    hooks->duplicates = [](sheet::DuplicateList &, const sheet::PortMap &, QWidget *) {
        ++g_answers->offered;
        return g_answers->random.bounded(2) == 0 ? sheet::DuplicateChoice::Cancel : sheet::DuplicateChoice::OverWrite;
    };
}

// The sheet under edit: its grid, the columns that take edits and the
// random source of the edits.
class EditedSheet {
public:
    // The edits go to the shown data columns (whether a cell takes one
    // depends on its row: a name may open the row's other cells).  The
    // naming column is the first that takes an edit in a few rows tried.
    EditedSheet(SheetDoc &doc, QRandomGenerator &random) : doc_(doc), g_(doc.grdForm), random_(random)
    {
        auto rs = app::state().ProgramDb->openRecordset(QStringLiteral("SELECT tenant1_no, tenant2_no FROM [724]"));
        for (; !rs->eof(); rs->moveNext())
            for (int i = 0; i < 2; ++i)
                if (const QString t = rs->value(i).toString().trimmed(); !t.isEmpty())
                    stations_ << t;
        for (int c = g_.fixedCols(); c < g_.cols(); ++c) {
            if (!g_.colIsShown(c))
                continue;
            cols_.push_back(c);
            for (int tries = 0; tries < 4 && nameCol_ < 0; ++tries)
                if (const int r = shownRow(); r >= 0 && editable(r, c))
                    nameCol_ = c;
        }
        // A sheet whose few editable cells the tries missed: the first
        // column with one, row by row.
        for (size_t i = 0; i < cols_.size() && nameCol_ < 0; ++i)
            for (int r = g_.fixedRows(); r < g_.rows() && nameCol_ < 0; ++r)
                if (g_.rowIsShown(r) && editable(r, cols_[i]))
                    nameCol_ = cols_[i];
    }

    bool takesEdits() const { return nameCol_ >= 0; }
    void edited(int row) { edited_.push_back(row); }
    int nameCol() const { return nameCol_; }

    // An edit of the kind, on a cell that takes edits; none when the sheet
    // has no cell for it.
    std::optional<Edit> draw(EditKind kind)
    {
        for (int tries = 0; tries < 8; ++tries)
            if (auto e = tryDraw(kind))
                return e;
        return std::nullopt;
    }

    bool editable(int row, int col)
    {
        g_.select(row, col);
        sheet::cell::FormCellEnter(Ctx(doc_));
        return g_.editable() != grid::Editable::None;
    }

private:
    int shownRow()
    {
        const int n = g_.rows() - g_.fixedRows();
        for (int tries = 0; n > 0 && tries < 8; ++tries)
            if (const int r = g_.fixedRows() + int(random_.bounded(n)); g_.rowIsShown(r))
                return r;
        return -1;
    }
    QString text(int row, int col) const { return g_.textMatrix(row, col); }

    // A text another shown row of the column holds, not the cell's own.
    QString otherText(int row, int col)
    {
        for (int tries = 0; tries < 8; ++tries) {
            const int r = shownRow();
            if (r >= 0 && r != row && !text(r, col).trimmed().isEmpty() && text(r, col).trimmed() != text(row, col).trimmed())
                return text(r, col).trimmed();
        }
        return {};
    }

    // A text the cell takes where no other row of its column shows one: a
    // small number or a station number of the site that its field stores.
    QString takenText(int row, int col)
    {
        static const QStringList numbers = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                            QStringLiteral("7"), QStringLiteral("12"), QStringLiteral("31")};
        for (int tries = 0; tries < 8; ++tries) {
            const bool station = !stations_.isEmpty() && random_.bounded(2) == 0;
            const QStringList &from = station ? stations_ : numbers;
            const QString t = from.at(int(random_.bounded(int(from.size()))));
            const auto verdict = sheet::StoreVerdictOfCell(Ctx(doc_), row, col, t);
            if (t != text(row, col).trimmed() && (!verdict || !verdict->refused))
                return t;
        }
        return {};
    }

    // The first shown row whose naming cell is empty; -1 when none is.
    int firstEmptyRow() const
    {
        for (int r = g_.fixedRows(); r < g_.rows(); ++r)
            if (g_.rowIsShown(r) && text(r, nameCol()).trimmed().isEmpty())
                return r;
        return -1;
    }

    // A name no row of the naming column has: another row's name with its
    // last character changed for one of the same kind.
    QString newName(int row)
    {
        QString name = otherText(row, nameCol());
        if (name.isEmpty())
            name = QStringLiteral("1");
        const QChar last = name.back();
        const QString digits = QStringLiteral("0123456789");
        const QString letters = QStringLiteral("ABCDEFGHJK");
        const QString &set = last.isLetter() ? letters : digits;
        for (int tries = 0; tries < 10; ++tries) {
            name.back() = set.at(int(random_.bounded(int(set.size()))));
            if (g_.findRow(name, -1, nameCol()) < 0)
                break;
        }
        return name;
    }

    // A text the field may not store: a probe, or a number in a form the
    // sheet does not write ("00", leading zeros).
    QString probe(int row, int col)
    {
        QStringList texts = kProbes;
        texts << QStringLiteral("00") << QStringLiteral("000");
        const QString own = text(row, col).trimmed();
        bool number = false;
        own.toLongLong(&number);
        if (number)
            texts << QStringLiteral("0") + own << QStringLiteral("00") + own;
        return texts.at(int(random_.bounded(int(texts.size()))));
    }

    // The row of the next edit: mostly one edited before (the user fills a
    // row cell by cell), else any shown row.
    int targetRow()
    {
        if (!edited_.empty() && random_.bounded(3) != 0)
            return edited_[random_.bounded(int(edited_.size()))];
        return shownRow();
    }

    // An entry of the cell's list other than its text: the none entry (a
    // blank or the none text), the first, the last, one that another cell
    // of the row shows (the same choice twice in a row), or any.
    QString entryOf(int row, const QStringList &entries)
    {
        QStringList none, inRow;
        for (const QString &e : entries) {
            if (e.trimmed().isEmpty() || e.trimmed() == sheet::edit::NoneText().trimmed())
                none << e;
            for (int c = g_.fixedCols(); c < g_.cols(); ++c)
                if (!e.trimmed().isEmpty() && text(row, c).trimmed() == e.trimmed())
                    inRow << e;
        }
        switch (random_.bounded(5)) {
        case 0:
            if (!none.isEmpty())
                return none.front();
            break;
        case 1: return entries.front();
        case 2: return entries.back();
        case 3:
            if (!inRow.isEmpty())
                return inRow.at(int(random_.bounded(int(inRow.size()))));
            break;
        }
        return entries.at(int(random_.bounded(int(entries.size()))));
    }

    std::optional<Edit> tryDraw(EditKind kind)
    {
        int row = targetRow();
        int col = cols_[random_.bounded(int(cols_.size()))];
        if (row < 0)
            return std::nullopt;
        switch (kind) {
        case EditKind::ColumnText: {
            if (!editable(row, col))
                return std::nullopt;
            QString t = otherText(row, col);
            if (t.isEmpty())
                t = takenText(row, col);
            if (t.isEmpty())
                return std::nullopt;
            return Edit{kind, row, col, t};
        }
        case EditKind::ListEntry: {
            if (!editable(row, col))
                return std::nullopt;
            sheet::cell::FormBeforeEdit(Ctx(doc_), row, col);
            const auto list = grid::SheetGrid::parseComboList(g_.comboList());
            QStringList entries;
            for (const QString &e : list.entries)
                if (e.trimmed() != text(row, col).trimmed())
                    entries << e;
            if (entries.isEmpty())
                return std::nullopt;
            return Edit{kind, row, col, entryOf(row, entries), list.entries};
        }
        case EditKind::Clear:
            if (text(row, col).trimmed().isEmpty() || !editable(row, col))
                return std::nullopt;
            return Edit{kind, row, col, QString()};
        case EditKind::ClearName:
            col = nameCol();
            if (text(row, col).trimmed().isEmpty() || !editable(row, col))
                return std::nullopt;
            return Edit{kind, row, col, QString()};
        case EditKind::NameBelowEmpty: {
            const int empty = firstEmptyRow();
            if (empty < 0 || empty + 1 >= g_.rows())
                return std::nullopt;
            row = empty + 1 + int(random_.bounded(g_.rows() - empty - 1));
            col = nameCol();
            if (!g_.rowIsShown(row) || !editable(row, col))
                return std::nullopt;
            return Edit{kind, row, col, newName(row)};
        }
        case EditKind::Probe:
            if (!editable(row, col))
                return std::nullopt;
            return Edit{kind, row, col, probe(row, col)};
        }
        return std::nullopt;
    }

    SheetDoc &doc_;
    grid::SheetGrid &g_;
    QRandomGenerator &random_;
    std::vector<int> cols_;
    int nameCol_ = -1;
    std::vector<int> edited_;
    QStringList stations_;   // the station numbers of the site's ports
};

// The kinds of edit by how often they are drawn.
const EditKind kKinds[] = {EditKind::ColumnText, EditKind::ColumnText, EditKind::ColumnText, EditKind::ListEntry,
                           EditKind::ListEntry,  EditKind::ListEntry,  EditKind::Clear,      EditKind::Clear,
                           EditKind::ClearName,  EditKind::NameBelowEmpty, EditKind::Probe,  EditKind::Probe};

constexpr int kEditsPerSheet = 20;

// ---- One sheet: the edits, the save, the comparison.

// What became of one program's sheets over the seeds of a run: how often
// it was opened, edited, saved and reopened, and why it was not.
struct Coverage {
    int opened = 0;
    int compared = 0;     // sheets saved, reopened and compared
    int accepted = 0;     // edits accepted on them
    int cells = 0;        // cells compared on them
    int reached = 0;      // seeds that compared it with an edit accepted and a cell compared
    QStringList passedOver;   // "seed n: why", for the sheets not compared
    // Of those, the ones whose reason the site does not give: the run must
    // reach the sheet in another seed.
    QStringList unexplained;
};

struct Tally {
    int sheets = 0;
    int edits = 0;
    int accepted = 0;
    int refused = 0;
    int told = 0;
    int offered = 0;
    int compared = 0;
    QStringList faults;
    std::map<int16_t, Coverage> bySheet;
};

// Whether the messages tell the user something: the over-length question
// does not (its Yes keeps the cut text, which then shows).
bool Tells(const QStringList &messages)
{
    const QString cut = app::GetLangText(2394);
    return std::any_of(messages.begin(), messages.end(), [&](const QString &m) { return !m.endsWith(cut); });
}

// The shown data rows of a grid (grid row and trimmed texts), and the
// columns shown.
struct ShownSheet {
    std::vector<int> rows;
    std::vector<QStringList> texts;
    std::vector<int> cols;
    int fixedCols = 0;
};

ShownSheet ShownSheetOf(const grid::SheetGrid &g)
{
    ShownSheet out;
    out.fixedCols = g.fixedCols();
    for (int c = 0; c < g.cols(); ++c)
        if (g.colIsShown(c))
            out.cols.push_back(c);
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        if (!g.rowIsShown(r))
            continue;
        QStringList t;
        for (int c = 0; c < g.cols(); ++c)
            t << g.textMatrix(r, c).trimmed();
        out.rows.push_back(r);
        out.texts.push_back(t);
    }
    return out;
}

// Keeps the rows for which keep(grid row, texts) holds.
template <typename Keep>
void KeepRows(ShownSheet &s, Keep keep)
{
    ShownSheet kept = s;
    kept.rows.clear();
    kept.texts.clear();
    for (size_t i = 0; i < s.rows.size(); ++i)
        if (keep(s.rows[i], s.texts[i])) {
            kept.rows.push_back(s.rows[i]);
            kept.texts.push_back(s.texts[i]);
        }
    s = kept;
}

// Members that close up: from grid row `first` down, each column's filled
// cells move to the top, in their order.
void CloseUpMembers(ShownSheet &s, int first)
{
    for (int c : s.cols) {
        QStringList filled;
        std::vector<size_t> at;
        for (size_t i = 0; i < s.rows.size(); ++i)
            if (s.rows[i] >= first) {
                at.push_back(i);
                if (!s.texts[i].value(c).isEmpty())
                    filled << s.texts[i].value(c);
            }
        for (size_t k = 0; k < at.size(); ++k)
            if (c < s.texts[at[k]].size())
                s.texts[at[k]][c] = k < size_t(filled.size()) ? filled[qsizetype(k)] : QString();
    }
}

// How the shown rows and the reopened ones pair (-1: none).  Rows that come
// back in another order (a list closes up, the table orders them) pair by
// what they show in `compared`, the rest in order; rows keyed by a fixed
// column 0 pair by key; any other rows by position.
std::vector<int> PairRows(const ShownSheet &before, const ShownSheet &after, const std::vector<int> &compared,
                          bool reordered)
{
    std::vector<int> pair(before.texts.size(), -1);
    if (reordered) {
        const auto content = [&](const QStringList &t) {
            QStringList out;
            for (int c : compared)
                out << t.value(c);
            return out.join(QChar(0x1f));
        };
        std::vector<bool> used(after.texts.size(), false);
        for (size_t i = 0; i < before.texts.size(); ++i)
            for (size_t j = 0; j < after.texts.size(); ++j)
                if (!used[j] && content(after.texts[j]) == content(before.texts[i])) {
                    pair[i] = int(j);
                    used[j] = true;
                    break;
                }
        size_t j = 0;
        for (size_t i = 0; i < before.texts.size(); ++i) {
            if (pair[i] >= 0)
                continue;
            while (j < after.texts.size() && used[j])
                ++j;
            if (j < after.texts.size()) {
                pair[i] = int(j);
                used[j] = true;
            }
        }
        return pair;
    }
    std::map<QString, int> keys;
    bool keyed = before.fixedCols > 0;
    for (size_t i = 0; keyed && i < before.texts.size(); ++i) {
        const QString k = before.texts[i].value(0);
        keyed = !k.isEmpty() && keys.emplace(k, int(i)).second;
    }
    std::map<QString, int> reopened;
    for (size_t j = 0; keyed && j < after.texts.size(); ++j)
        reopened.emplace(after.texts[j].value(0), int(j));
    for (size_t i = 0; i < before.texts.size(); ++i) {
        if (keyed) {
            const auto it = reopened.find(before.texts[i].value(0));
            pair[i] = it == reopened.end() ? -1 : it->second;
        } else {
            pair[i] = i < after.texts.size() ? int(i) : -1;
        }
    }
    return pair;
}

// Faults a test puts into the sheets to show that the property finds them.
struct Injected {
    // Run right before the save and between the save and the reopening.
    std::function<void(SheetSite &site, int16_t mmc)> beforeSave;
    std::function<void(SheetSite &site, int16_t mmc)> afterSave;
};

struct SheetRun {
    SheetSite &site;
    int16_t mmc;
    quint32 seed;
    QString where;    // site and seed, for the faults
    Tally &tally;
    const Injected &injected;

    void fault(const QString &what)
    {
        tally.faults << QStringLiteral("%1 %2: %3").arg(mmc).arg(where, what);
    }
    Coverage &coverage() { return tally.bySheet[mmc]; }
    // The sheet is passed over: nothing of it is compared.  `bySite`: the
    // site and the sheet give the reason (no Save on this kind, no row, no
    // editable cell, every edit refused), which no other seed need mend.
    void passOver(const QString &why, bool bySite)
    {
        const QString line = QStringLiteral("seed %1: %2").arg(seed).arg(why);
        coverage().passedOver << line;
        if (!bySite)
            coverage().unexplained << line;
    }
};

// What the edits did to each grid row: the edits that changed it, and
// whether one of them told the user something.
struct RowHistory {
    QStringList edits;
    bool told = false;         // an edit that told the user changed the row
    std::set<int> toldCols;    // the cells such edits changed
    std::set<int> changed;     // the cells whose shown text the edits changed
};

// The refusal of a text that is none of the entries of the cell's list;
// the beginning of the refusal of a text longer than the cell takes.
constexpr int16_t kNotAnEntry = 32001;
constexpr int16_t kLonger = 2392;
// What a sheet says of an entry it will not store until all its cells are
// filled.
constexpr int16_t kIncompleteEntry = 30200;

// The refusal of a station number the row holds already.
constexpr int16_t kStationTwice = 2036;

// Whether a refusal of an entry of cell (row, col)'s list says only that the
// row, as it stood before the edit, already shows one station number in two
// of its other cells (a site whose record pairs a port with its own number):
// the row takes no edit until one of those cells is changed, whatever entry
// is chosen.  `before` holds the grid's texts, row by row.
bool RowHoldsAStationTwice(const QStringList &messages, const QStringList &before, int cols, int row, int col)
{
    if (messages.isEmpty() || !std::all_of(messages.begin(), messages.end(),
                                           [](const QString &m) { return m == app::GetLangText(kStationTwice); }))
        return false;
    QStringList shown;
    for (int c = 0; c < cols; ++c)
        if (c != col)
            shown << before.value(row * cols + c).trimmed();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i].isEmpty() || shown.indexOf(shown[i], i + 1) < 0)
            continue;
        const QVariant station = app::state().ProgramDb->scalar(
            QStringLiteral("SELECT COUNT(*) FROM [724] WHERE tenant1_no = ? OR tenant2_no = ?"), {shown[i], shown[i]});
        if (station.toInt() > 0)
            return true;
    }
    return false;
}

// A number written with leading zeros ("00", "007") without them; any
// other text as it is.
QString WithoutLeadingZeros(const QString &text)
{
    if (text.size() < 2 || !text.startsWith(u'0') ||
        !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
        return text;
    QString plain = text;
    while (plain.size() > 1 && plain.startsWith(u'0'))
        plain.remove(0, 1);
    return plain;
}

// The rows of a listed set as the loader lists it: the numbers shown, in
// ascending order from the first row of the set, the rows left over blank.
void ListInOrder(ShownSheet &s, const ByDesign &d)
{
    std::vector<size_t> at;
    std::vector<int> numbers;
    for (size_t i = 0; i < s.rows.size(); ++i) {
        if (s.rows[i] < d.firstRow || s.rows[i] > d.lastRow)
            continue;
        at.push_back(i);
        const QString t = s.texts[i].value(d.col);
        if (!t.isEmpty() && t != QLatin1String("0"))
            numbers.push_back(t.toInt());
    }
    std::sort(numbers.begin(), numbers.end());
    for (size_t k = 0; k < at.size(); ++k)
        if (d.col < s.texts[at[k]].size())
            s.texts[at[k]][d.col] = k < numbers.size() ? QString::number(numbers[k]) : QString();
}

// The rows of a joined list as it reopens: its filled rows in order from
// the first row down, after a blank first row that filled rows follow.
void JoinList(ShownSheet &s, const ByDesign &d)
{
    std::vector<size_t> at;
    QStringList filled;
    bool blankFirst = false;
    for (size_t i = 0; i < s.rows.size(); ++i) {
        if (s.rows[i] < d.firstRow || s.rows[i] > d.lastRow)
            continue;
        at.push_back(i);
        const QString t = s.texts[i].value(d.col);
        if (!t.trimmed().isEmpty())
            filled << t;
        else if (s.rows[i] == d.firstRow)
            blankFirst = true;
    }
    if (blankFirst && !filled.isEmpty())
        filled.prepend(QString());
    for (size_t k = 0; k < at.size(); ++k)
        if (d.col < s.texts[at[k]].size())
            s.texts[at[k]][d.col] = k < size_t(filled.size()) ? filled[qsizetype(k)] : QString();
}

// The pass code stored for each shown row of a masked sheet (nullopt: no
// record).
std::vector<std::optional<QString>> StoredCodes(const ByDesign &mask, const ShownSheet &sheet, int tenant)
{
    db::Database &db = *app::state().ProgramDb;
    const QString table = db::Database::quoteName(QString::fromLatin1(mask.table));
    const QString field = db::Database::quoteName(QString::fromLatin1(mask.field));
    std::vector<std::optional<QString>> out;
    for (const QStringList &t : sheet.texts) {
        std::unique_ptr<db::Recordset> rs;
        if (!mask.key)
            rs = db.openRecordset(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid LIMIT 1").arg(field, table));
        else
            rs = db.openRecordset(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                      .arg(field, table, db::Database::quoteName(QString::fromLatin1(mask.key))),
                                  {QLatin1String(mask.key) == QLatin1String("tenant_no") ? QVariant(tenant)
                                                                                         : QVariant(t.value(0).toInt())});
        out.push_back(rs->eof() ? std::nullopt : std::optional<QString>(rs->value(0).toString()));
    }
    return out;
}

// What the save of a masked sheet stored: a typed code as typed (trimmed),
// the default code for a blank cell, the code stored before for the mask.
void checkStoredCodes(SheetRun &run, const ByDesign &mask, const ShownSheet &shown,
                      const std::vector<std::optional<QString>> &before, int tenant)
{
    const std::vector<std::optional<QString>> after = StoredCodes(mask, shown, tenant);
    for (size_t i = 0; i < shown.texts.size(); ++i) {
        const QString cell = shown.texts[i].value(mask.col);
        std::optional<QString> expected;
        if (cell.isEmpty())
            expected = QString::fromLatin1(mask.defaultCode);
        else if (cell == QLatin1String("****"))
            expected = i < before.size() ? before[i] : std::nullopt;
        else
            expected = cell;
        if (after[i] != expected)
            run.fault(QStringLiteral("row %1 col %2 showed \"%3\": the save stored %4, not %5")
                          .arg(shown.rows[i])
                          .arg(mask.col)
                          .arg(cell, after[i] ? u'"' + *after[i] + u'"' : QStringLiteral("no record"),
                               expected ? u'"' + *expected + u'"' : QStringLiteral("no record")));
    }
}

// Entries of `d.width` cells from column `d.col` to `d.lastCol` that an
// edit changed and that have an empty cell (or the none text) are not
// stored: all their cells blank, where an edit of their row told the user
// so.  (An entry no edit changed keeps what it holds.)
void BlankIncompleteEntries(ShownSheet &s, const ByDesign &d, const std::map<int, RowHistory> &history)
{
    const QString none = sheet::edit::NoneText().trimmed();
    for (size_t i = 0; i < s.texts.size(); ++i) {
        const auto h = history.find(s.rows[i]);
        if (h == history.end() || !h->second.told)
            continue;
        QStringList &t = s.texts[i];
        for (int first = d.col; first + d.width - 1 <= d.lastCol && first + d.width - 1 < t.size(); first += d.width) {
            bool incomplete = false, edited = false;
            for (int c = first; c < first + d.width; ++c) {
                incomplete = incomplete || t[c].isEmpty() || t[c] == none;
                edited = edited || h->second.changed.count(c);
            }
            for (int c = first; incomplete && edited && c < first + d.width; ++c)
                t[c].clear();
        }
    }
}

// The shown columns compared after the save: not the numbers of a closing
// list, the marks of a marked list, nor a column that shows its first
// choice at every load.
std::vector<int> ComparedColumns(int16_t mmc, const std::vector<int> &cols)
{
    const ByDesign *closes = DesignOf(mmc, Design::ClosesUp);
    const ByDesign *marked = DesignOf(mmc, Design::DropsUnmarked);
    std::vector<int> compared;
    for (int c : cols)
        if (!(closes && c == closes->col) && !(marked && c == marked->col) && !FirstChoiceColumn(mmc, c))
            compared.push_back(c);
    return compared;
}

// Compares every shown cell of the sheet as it stood before Save with the
// sheet reopened.
void compareReopened(SheetRun &run, ShownSheet &shown, ShownSheet &reopened, const ShownSheet &saved,
                     const std::map<int, RowHistory> &history, bool incompleteToldAtSave, int nameCol)
{
    // What each grid row showed once the save was done.
    std::map<int, QStringList> savedRow;
    for (size_t i = 0; i < saved.rows.size(); ++i)
        savedRow.emplace(saved.rows[i], saved.texts[i]);
    const ByDesign *closes = DesignOf(run.mmc, Design::ClosesUp);
    const ByDesign *marked = DesignOf(run.mmc, Design::DropsUnmarked);
    if (const ByDesign *members = DesignOf(run.mmc, Design::MembersCloseUp)) {
        CloseUpMembers(shown, members->col);
        CloseUpMembers(reopened, members->col);
    }
    if (const ByDesign *listed = DesignOf(run.mmc, Design::NumbersListed)) {
        ListInOrder(shown, *listed);
        ListInOrder(reopened, *listed);
    }
    if (const ByDesign *joined = DesignOf(run.mmc, Design::ListJoined)) {
        JoinList(shown, *joined);
        JoinList(reopened, *joined);
    }
    // Rows the reopened sheet shows or hides by a setting the edits changed.
    if (const ByDesign *follows = DesignOf(run.mmc, Design::RowsFollowSetting); follows && history.count(follows->col)) {
        const std::set<int> before(shown.rows.begin(), shown.rows.end());
        const std::set<int> after(reopened.rows.begin(), reopened.rows.end());
        KeepRows(shown, [&](int row, const QStringList &) { return after.count(row) > 0; });
        KeepRows(reopened, [&](int row, const QStringList &) { return before.count(row) > 0; });
    }
    const std::vector<int> compared = ComparedColumns(run.mmc, shown.cols);
    // Rows the save leaves out by design: unmarked rows of a marked list.
    if (marked) {
        const QString unmarked = sheet::edit::ItemText(sheet::edit::OpenItemRows(run.mmc).get(), 0).trimmed();
        KeepRows(shown, [&](int, const QStringList &t) { return t.value(marked->col) != unmarked; });
    }
    // How many of the rows shown the save leaves out.
    const size_t rowsShown = shown.rows.size();
    const auto leftOut = [rowsShown](const ShownSheet &kept) { return rowsShown - kept.rows.size(); };
    // Entries with an empty cell, which the save leaves out: rows of a
    // closing list drop out, entries of cells reopen blank.  A row left
    // partly filled drops out only where the sheet said so, at an edit of
    // the row or at the save; an entry of cells only where an edit of its
    // row said so.
    const auto toldAt = [&](int row) {
        const auto h = history.find(row);
        return h != history.end() && h->second.told;
    };
    if (closes && DesignOf(run.mmc, Design::IncompleteNotStored, -1))
        KeepRows(shown, [&](int row, const QStringList &t) {
            const auto empty = std::count_if(compared.begin(), compared.end(), [&](int c) { return t.value(c).isEmpty(); });
            if (empty == 0)
                return true;
            return empty < std::ssize(compared) && !incompleteToldAtSave && !toldAt(row);
        });
    for (const ByDesign &d : kByDesign)
        if (d.mmc == run.mmc && d.design == Design::IncompleteNotStored && d.col >= 0)
            BlankIncompleteEntries(shown, d, history);
    // Rows a closing list leaves out by design: a row without a name that
    // no edit touched (a record loaded without one), or that shows nothing
    // else, or whose edits told the user (the row is not kept); a row left
    // without a name while its other cells still show values stays unless
    // the user was told.  Of the rows reopened
    // only the named ones are compared (the blank ones are the list's end).
    if (closes && nameCol >= 0) {
        // What the rows without a name show once reopened: the values of an
        // empty entry.
        std::map<int, std::set<QString>> blank;
        for (const QStringList &t : reopened.texts)
            if (t.value(nameCol).isEmpty())
                for (int c : compared)
                    blank[c].insert(t.value(c));
        const auto showsValues = [&](const QStringList &t) {
            for (int c : compared)
                if (c != nameCol && !t.value(c).isEmpty() && !blank[c].count(t.value(c)))
                    return true;
            return false;
        };
        KeepRows(shown, [&](int row, const QStringList &t) {
            return !t.value(nameCol).isEmpty() || (history.count(row) && showsValues(t) && !toldAt(row));
        });
        KeepRows(reopened, [&](int, const QStringList &t) { return !t.value(nameCol).isEmpty(); });
    }
    const std::vector<int> pair = PairRows(shown, reopened, compared, closes || marked);
    for (size_t i = 0; i < shown.rows.size(); ++i) {
        const int row = shown.rows[i];
        const auto it = history.find(row);
        // A message at an edit excuses the cells that edit changed, and the
        // row as a whole only where it is gone.
        const bool told = it != history.end() && it->second.told;
        const QString edits = it == history.end() ? QStringLiteral("no edit") : it->second.edits.join(QStringLiteral("; "));
        if (pair[i] < 0) {
            if (!told)
                run.fault(QStringLiteral("row %1 (\"%2\") is gone after Save and reopen; edits: %3")
                              .arg(row)
                              .arg(shown.texts[i].join(u'|'), edits));
            continue;
        }
        const QStringList &now = reopened.texts[size_t(pair[i])];
        for (int c : compared) {
            ++run.tally.compared;
            const bool toldCell = told && it->second.toldCols.count(c);
            // A pass code reopens as the mask whatever the cell showed (what
            // was stored is checked apart).
            if (const ByDesign *mask = DesignOf(run.mmc, Design::Masked); mask && mask->col == c) {
                if (now.value(c) != QLatin1String("****"))
                    run.fault(QStringLiteral("row %1 col %2 showed \"%3\", reopens \"%4\", not the mask; edits: %5")
                                  .arg(row)
                                  .arg(c)
                                  .arg(shown.texts[i].value(c), now.value(c), edits));
                continue;
            }
            if (now.value(c) == shown.texts[i].value(c) || toldCell || FirstChoiceCell(run.mmc, row, c))
                continue;
            if (DesignOf(run.mmc, Design::ClockInTwoDigits) &&
                WithoutLeadingZeros(shown.texts[i].value(c)) == now.value(c))
                continue;
            // A blank cell the save fills in by design.
            const ByDesign *fills = DesignOf(run.mmc, Design::FillsBlank, c);
            if (!fills)
                fills = DesignOf(run.mmc, Design::FillsBlank, -1);
            if (fills && shown.texts[i].value(c).isEmpty()) {
                const auto at = savedRow.find(row);
                const QString filled = fills->fills         ? QString::fromLatin1(fills->fills)
                                       : at != savedRow.end() ? at->second.value(c)
                                                              : QString();
                if (!filled.isEmpty() && now.value(c) == filled)
                    continue;
            }
            run.fault(QStringLiteral("row %1 col %2 showed \"%3\", reopens \"%4\"; edits: %5")
                          .arg(row)
                          .arg(c)
                          .arg(shown.texts[i].value(c), now.value(c), edits));
        }
    }
    // A reopened row no shown row pairs with is one the save added, unless
    // the entries below the last row of a closing list moved up into the
    // rows its save left out: at the list's end, as many as it left out at
    // most.
    const std::set<int> paired(pair.begin(), pair.end());
    const int lastPaired = paired.empty() ? -1 : *paired.rbegin();
    size_t movedUp = 0;
    for (size_t j = 0; j < reopened.rows.size(); ++j)
        if (!paired.count(int(j)) && !(closes && int(j) > lastPaired && ++movedUp <= leftOut(shown)))
            run.fault(QStringLiteral("row %1 (\"%2\") appears after Save and reopen")
                          .arg(reopened.rows[j])
                          .arg(reopened.texts[j].join(u'|')));
}

void EditSaveAndReopen(SheetRun &run, quint32 seed)
{
    QRandomGenerator random(seed * 2654435761u + quint32(run.mmc));
    run.site.dialogs->messages.clear();
    auto doc = OpenSheet(run.mmc);
    ++run.coverage().opened;
    // (A program the layout has no sheet for on this kind says so.)
    if (!doc->built())
        return run.passOver(QStringLiteral("the sheet was not built"),
                            run.site.messages().contains(app::GetLangText(2340)));
    doc->makeCurrent();
    const Selection sel = ChooseAtRandom(*doc, random);
    run.where += u' ' + sel.describe();
    grid::SheetGrid &g = doc->grdForm;
    // (An empty sheet says so, and offers no Save.)
    if (!doc->buttonEnabled(sheet::FnSave)) {
        const bool none = sheet::kit::WindowFactsOf(run.mmc).noSave || !programs::HasSaver(run.mmc, 0);
        const bool empty = run.site.messages().contains(app::GetLangText(2247)) || !ShowsData(g);
        return run.passOver(QStringLiteral("the sheet offers no Save (%1%2)")
                                .arg(none    ? QStringLiteral("the program has none")
                                     : empty ? QStringLiteral("an empty sheet, ")
                                             : QString(),
                                     none ? QString() : sel.describe()),
                            none || empty);
    }
    // A view on the second grid alone leaves the sheet grid hidden: the user
    // edits nothing on it.
    if (!g.visible())
        return run.passOver(QStringLiteral("the sheet grid is hidden (") + sel.describe() + u')', true);
    if (g.rows() <= g.fixedRows() || g.cols() <= g.fixedCols())
        return run.passOver(QStringLiteral("the sheet has no data cell (") + sel.describe() + u')', true);
    EditedSheet sheet(*doc, random);
    // (A sheet whose rows show nothing has nothing of the site to edit; one
    // that shows values and takes no edit anywhere is not passed over.)
    if (!sheet.takesEdits())
        return run.passOver(QStringLiteral("no cell takes an edit (") + sel.describe() +
                                (ShowsData(g) ? QStringLiteral(")") : QStringLiteral("; its rows show nothing)")),
                            !ShowsData(g));
    ++run.tally.sheets;
    const int tenantShown = std::max(0, doc->env.cboTenant.listIndex());
    const ByDesign *mask = DesignOf(run.mmc, Design::Masked);
    const std::vector<std::optional<QString>> codesBefore =
        mask ? StoredCodes(*mask, ShownSheetOf(g), tenantShown) : std::vector<std::optional<QString>>{};
    SheetSite &site = run.site;
    std::map<int, RowHistory> history;

    // Types one edit as the user does and checks it at once.
    const auto apply = [&](const Edit &e) {
        const QStringList before = GridTexts(g);
        const QString old = g.textMatrix(e.row, e.col);
        const QString edit = QStringLiteral("%1 \"%2\" into row %3 col %4 (was \"%5\")")
                                 .arg(QLatin1String(NameOf(e.kind)), e.text)
                                 .arg(e.row)
                                 .arg(e.col)
                                 .arg(old);
        site.dialogs->messages.clear();
        const int offeredBefore = g_answers->offered;
        const auto result = sheet::cell::FormApplyText(Ctx(*doc), e.row, e.col, e.text);
        if (result == sheet::CellTextResult::Skipped)
            return result;
        const QStringList messages = site.messages();
        const bool offered = g_answers->offered != offeredBefore;
        const bool told = Tells(messages);
        ++run.tally.edits;
        run.tally.told += told ? 1 : 0;
        run.tally.offered += offered ? 1 : 0;
        // An entry of the cell's list taken that puts the old text back (the
        // none text of a cell that may not be cleared) was not taken at all.
        const bool putBack = e.kind == EditKind::ListEntry && result == sheet::CellTextResult::Accepted &&
                             !old.trimmed().isEmpty() && g.textMatrix(e.row, e.col).trimmed() == old.trimmed();
        if (result != sheet::CellTextResult::Accepted || putBack) {
            ++run.tally.refused;
            const QStringList now = GridTexts(g);
            const ByDesign *empties = DesignOf(run.mmc, Design::DuplicateEmptiesRow);
            bool emptiedByDesign = empties && e.col == empties->col && now != before &&
                                   std::any_of(messages.begin(), messages.end(), [](const QString &m) {
                                       return m.startsWith(app::GetLangText(2038));
                                   });
            for (int i = 0; emptiedByDesign && i < now.size(); ++i)
                emptiedByDesign = now[i] == before.value(i) || (i / g.cols() == e.row && now[i].trimmed().isEmpty());
            if (emptiedByDesign) {
                RowHistory &h = history[e.row];
                h.edits << edit;
                h.told = true;
                for (int i = 0; i < now.size(); ++i)
                    if (now[i] != before.value(i))
                        h.toldCols.insert(i % g.cols());
            } else if (now != before)
                for (int i = 0; i < now.size(); ++i)
                    if (now[i].trimmed() != before.value(i).trimmed()) {
                        run.fault(QStringLiteral("refused %1 changed row %2 col %3 from \"%4\" to \"%5\"")
                                      .arg(edit)
                                      .arg(i / g.cols())
                                      .arg(i % g.cols())
                                      .arg(before.value(i), now[i]));
                        break;
                    }
            // A list offers only what its cell takes: an entry is refused only
            // where the row wants another cell filled first.
            if (e.kind == EditKind::ListEntry && !offered && !AsksForAnotherCellFirst(messages) &&
                !RowHoldsAStationTwice(messages, before, g.cols(), e.row, e.col))
                run.fault(QStringLiteral("refused %1 of its list \"%2\"%3")
                              .arg(edit, e.list.mid(0, 8).join(u'|'),
                                   putBack ? QStringLiteral(": taken, it puts the old text back")
                                           : QStringLiteral(" with \"%1\"").arg(messages.join(u'/'))));
            else if (!told && !offered && !CannotBeTyped(Ctx(*doc), e.row, e.col, e.text))
                run.fault(QStringLiteral("refused %1 without a word").arg(edit));
            // A cell that takes only the entries of its list shows that list.
            if (messages.contains(app::GetLangText(kNotAnEntry))) {
                sheet::cell::FormBeforeEdit(Ctx(*doc), e.row, e.col);
                if (grid::SheetGrid::parseComboList(g.comboList()).entries.isEmpty())
                    run.fault(QStringLiteral("refused %1: it takes only the entries of a list, and shows none").arg(edit));
            }
            return sheet::CellTextResult::Refused;
        }
        ++run.tally.accepted;
        ++run.coverage().accepted;
        sheet.edited(e.row);
        // What the edit and the rules it ran changed, row by row.
        const QStringList after = GridTexts(g);
        for (int i = 0; i < after.size(); ++i) {
            if (after[i] == before.value(i))
                continue;
            RowHistory &h = history[i / g.cols()];
            if (h.edits.isEmpty() || h.edits.last() != edit)
                h.edits << edit;
            h.told = h.told || told;
            // (A cell put back with its old text trimmed shows what it
            // showed: its value is not changed.)
            if (after[i].trimmed() != before.value(i).trimmed())
                h.changed.insert(i % g.cols());
            if (told)
                h.toldCols.insert(i % g.cols());
        }
        // A cell the edit changed shows what its field stores (where its
        // codec can tell).
        const QString stands = g.textMatrix(e.row, e.col);
        if (stands == old)
            return result;
        const auto verdict = sheet::StoreVerdictOfCell(Ctx(*doc), e.row, e.col, stands);
        // (An emptied cell whose field takes no blank leaves its row
        // unstored; the comparison after the save sees what that loses.)
        if (verdict && verdict->refused && stands.trimmed().isEmpty())
            return result;
        if (verdict && verdict->refused)
            run.fault(QStringLiteral("after %1: it shows \"%2\", which its field cannot store").arg(edit, stands));
        else if (verdict && verdict->shown != stands)
            run.fault(QStringLiteral("after %1: it shows \"%2\" but stores \"%3\"").arg(edit, stands, verdict->shown));
        return result;
    };

    const int acceptedBefore = run.coverage().accepted;
    int drawn = 0;
    for (int n = 0; n < kEditsPerSheet; ++n) {
        const std::optional<Edit> e = sheet.draw(kKinds[random.bounded(int(std::size(kKinds)))]);
        if (!e)
            continue;
        ++drawn;
        // A number with leading zeros whose field stores the same as for the
        // number itself: refused, the number must be refused too (unless the
        // number is what the cell shows, which typing again leaves as it is).
        const QString plain = WithoutLeadingZeros(e->text);
        bool sameValue = false;
        if (e->kind == EditKind::Probe && plain != e->text &&
            plain != doc->grdForm.textMatrix(e->row, e->col).trimmed()) {
            const auto zeros = sheet::StoreVerdictOfCell(Ctx(*doc), e->row, e->col, e->text);
            const auto number = sheet::StoreVerdictOfCell(Ctx(*doc), e->row, e->col, plain);
            sameValue = zeros && number && !zeros->refused && !number->refused && zeros->shown == number->shown;
        }
        const auto result = apply(*e);
        // (A text longer than the cell takes is refused for its length.)
        const bool tooLong = std::any_of(site.dialogs->messages.begin(), site.dialogs->messages.end(),
                                         [](const auto &m) { return m.text.startsWith(app::GetLangText(kLonger)); });
        if (sameValue && result == sheet::CellTextResult::Refused && !tooLong &&
            apply(Edit{EditKind::Probe, e->row, e->col, plain}) == sheet::CellTextResult::Accepted)
            run.fault(QStringLiteral("row %1 col %2 refuses \"%3\" but takes \"%4\", which stores the same")
                          .arg(e->row)
                          .arg(e->col)
                          .arg(e->text, plain));
    }

    // Save as the window does, and open the sheet again where it was saved.
    ShownSheet shown = ShownSheetOf(g);
    const int groupShown = doc->env.cboGroup.listIndex();
    site.dialogs->messages.clear();
    if (run.injected.beforeSave)
        run.injected.beforeSave(site, run.mmc);
    const bool saved = doc->Save();
    const QStringList saveMessages = site.messages();
    if (!saved) {
        if (saveMessages.isEmpty())
            run.fault(QStringLiteral("Save failed without a word"));
        return run.passOver(QStringLiteral("the save failed: ") + saveMessages.join(u'/'), !saveMessages.isEmpty());
    }
    const bool incompleteToldAtSave = std::any_of(saveMessages.begin(), saveMessages.end(), [](const QString &m) {
        return m.contains(app::GetLangText(kIncompleteEntry));
    });
    const ShownSheet savedSheet = ShownSheetOf(g);
    doc.reset();
    if (run.injected.afterSave)
        run.injected.afterSave(site, run.mmc);
    site.dialogs->messages.clear();
    auto again = Reopen(run.mmc, sel);
    ShownSheet reopened = ShownSheetOf(again->grdForm);
    // (A sheet that stores its selector only with an entry reopens on the
    // selector's first entry when it stored none.)
    const bool storedNone = std::none_of(reopened.texts.begin(), reopened.texts.end(), [&](const QStringList &t) {
        return std::any_of(t.begin() + std::min<qsizetype>(reopened.fixedCols, t.size()), t.end(),
                           [](const QString &x) { return !x.isEmpty(); });
    });
    const bool selectorNeedsEntries = DesignOf(run.mmc, Design::SelectorWithEntries) && storedNone &&
                                      again->env.cboGroup.listIndex() == 0;
    if (GroupIsAValue(run.mmc) && again->env.cboGroup.listIndex() != groupShown && !selectorNeedsEntries)
        run.fault(QStringLiteral("the group selector showed entry %1, reopens on %2")
                      .arg(groupShown)
                      .arg(again->env.cboGroup.listIndex()));
    const int comparedBefore = run.tally.compared;
    if (mask)
        checkStoredCodes(run, *mask, shown, codesBefore, tenantShown);
    compareReopened(run, shown, reopened, savedSheet, history, incompleteToldAtSave, sheet.nameCol());
    ++run.coverage().compared;
    const int cells = run.tally.compared - comparedBefore;
    run.coverage().cells += cells;
    // Why this sheet took no edit or compared no cell, from the sheet
    // itself: every edit drawn was refused by its rules, or none could be
    // drawn; every column it shows is one the sheet sets anew at each load.
    if (run.coverage().accepted == acceptedBefore)
        run.passOver(drawn > 0 ? QStringLiteral("every edit drawn (%1) was refused by a rule (%2)").arg(drawn).arg(sel.describe())
                               : QStringLiteral("no edit could be drawn (%1)").arg(sel.describe()),
                     true);
    else if (cells == 0)
        run.passOver(QStringLiteral("no cell compared (%1)").arg(sel.describe()),
                     ComparedColumns(run.mmc, shown.cols).empty() ||
                         (DesignOf(run.mmc, Design::DropsUnmarked) && reopened.rows.empty()));
    else
        ++run.coverage().reached;
}

// ---- The sites.

constexpr int kTrunkPilot = 103;   // the device of a trunk group's pilot

// A random site (PopulateAtRandom) that now and then lacks the rows of a
// table (saves add records) or keeps only its first row (a list of one
// entry), now and then has cards in the slots of its first two cabinets;
// and on every other seed has ports that the lists of device kinds do not
// give: pairs of the paired-port devices (24 and 32, now and then with a
// partner of another device), ports of the fixed range 66-95 and the pilots
// of trunk groups 0-3, each with station numbers.
void VaryTables(SheetSite &site, quint32 seed)
{
    db::Database &db = site.program();
    QRandomGenerator random(seed * 104729u + 7u);
    for (const QString &table : db.tableNames()) {
        if (table == QLatin1String("724") || table == QLatin1String("file_info"))
            continue;
        const QString name = db::Database::quoteName(table);
        switch (random.bounded(6)) {
        case 0: db.execute(QStringLiteral("DELETE FROM %1").arg(name)); break;
        case 1: db.execute(QStringLiteral("DELETE FROM %1 WHERE rowid > (SELECT min(rowid) FROM %1)").arg(name)); break;
        }
    }
    // The seeds the passed-over sheets name were seen on sites made when
    // every new file held one table more, listed after the program tables
    // and file_info (a table of the build's own, no longer in a site file):
    // one draw stands for it, so that each seed makes the site it made then.
    random.bounded(6);
    // Now and then the slots of cabinets 0 and 1 hold cards, of the types
    // the layout defines or of any id below 64 (a sheet of cards lists the
    // cards of its own types), so that the sheets of cards list some.
    if (random.bounded(2) == 0) {
        QList<int> cards;
        auto rs = site.layout().openRecordset(QStringLiteral("SELECT card_id FROM card_define"));
        for (; !rs->eof(); rs->moveNext())
            cards << rs->value(0).toInt();
        const QString card = QStringLiteral("INSERT OR REPLACE INTO [999] (cabinet_no, slot_no, card_id) VALUES (?, ?, ?)");
        for (int cabinet = 0; cabinet < 2 && !cards.isEmpty(); ++cabinet)
            for (int slot = 0; slot < 12; ++slot)
                db.execute(card, {cabinet, slot,
                                  random.bounded(4) == 0   ? 255
                                  : random.bounded(2) == 0 ? int(random.bounded(64))
                                                           : cards[random.bounded(int(cards.size()))]});
    }
    if (seed % 2 == 0)
        return;
    const QList<int> kinds = ListedDeviceKinds(site.layout());
    const QString insert = QStringLiteral("INSERT OR REPLACE INTO [724] (port_no, device, tenant1_no, tenant2_no) VALUES (?, ?, ?, ?)");
    const auto station = [&random](int lo) { return QString::number(lo + random.bounded(1000)); };
    // Now and then a pair's second port has another device.
    for (int port = 40; port < 48; port += 2) {
        const int device = random.bounded(2) == 0 ? 24 : 32;
        const int partner = random.bounded(4) == 0 && !kinds.isEmpty() ? kinds[random.bounded(int(kinds.size()))] : device;
        db.execute(insert, {port, device, station(4000), station(7000)});
        db.execute(insert, {port + 1, partner, station(4000), station(7000)});
    }
    for (int port = 66; port < 74 && !kinds.isEmpty(); ++port)
        db.execute(insert, {port, kinds[random.bounded(int(kinds.size()))], station(4000), station(7000)});
    // The pilots of trunk groups 0-3, which the sheets of trunk groups list.
    if (const auto base = app::TrunkGroupPortBase(site.st->SystemKind))
        for (int group = 0; group < 4; ++group)
            db.execute(insert, {*base + group, kTrunkPilot, station(8000), station(9000)});
}

void VaryAtRandom(SheetSite &site, quint32 seed)
{
    PopulateAtRandom(site, seed);
    // In one transaction: each statement on its own would write the file.
    db::Transaction trans(site.program());
    VaryTables(site, seed);
    trans.commit();
}

// ---- The runs: site kinds by ranges of the tree, each over its seeds.

struct SiteKind {
    const char *name;
    int16_t kind;
    int16_t version;
};
const SiteKind kSiteKinds[] = {{"38", 38, 375}, {"1", 1, 375}, {"5", 5, 375}, {"30", 30, 375}, {"38v300", 38, 300}};

struct ProgramRange {
    const char *name;
    int first;
    int last;
};
const ProgramRange kRanges[] = {{"p100", 100, 299}, {"p300", 300, 499}, {"p500", 500, 699},
                                {"p700", 700, 729}, {"p730", 730, 830}, {"p831", 831, 999}};

const quint32 kSeeds[] = {1, 2, 3};

struct EditRun {
    SiteKind site;
    ProgramRange range;
};

void PrintTo(const EditRun &run, std::ostream *os) { *os << run.site.name << " " << run.range.name; }

// The seeds of a run: DRAVIN_EDIT_SEEDS ("first-last" or a count), else the
// fixed ones.
std::vector<quint32> Seeds()
{
    const QString wanted = qEnvironmentVariable("DRAVIN_EDIT_SEEDS").trimmed();
    if (wanted.isEmpty())
        return {std::begin(kSeeds), std::end(kSeeds)};
    quint32 first = 1, last = 0;
    if (const qsizetype dash = wanted.indexOf(u'-'); dash > 0) {
        first = wanted.left(dash).toUInt();
        last = wanted.mid(dash + 1).toUInt();
    } else {
        last = wanted.toUInt();
    }
    std::vector<quint32> seeds;
    for (quint32 s = first; s <= last && s >= first; ++s)
        seeds.push_back(s);
    return seeds;
}

// Every sheet the tree offers was edited, saved, reopened and compared in
// one of the seeds at least, with edits accepted and cells compared, or
// else every seed found on its site why not.
void CheckCoverage(Tally &tally, const std::set<int16_t> &offered, const QString &where)
{
    for (int16_t mmc : offered) {
        if (PassedOverOf(mmc))
            continue;
        const Coverage &c = tally.bySheet[mmc];
        if (c.reached > 0 || (c.unexplained.isEmpty() && !c.passedOver.isEmpty()))
            continue;
        const auto fault = [&](const QString &what) {
            tally.faults << QStringLiteral("%1 (%2): %3; %4").arg(mmc).arg(where, what, c.unexplained.join(QStringLiteral("; ")));
        };
        if (c.compared == 0)
            fault(QStringLiteral("opened %1 times, never edited, saved and reopened").arg(c.opened));
        else if (c.cells == 0)
            fault(QStringLiteral("%1 sheets saved and reopened, no cell compared").arg(c.compared));
        else
            fault(QStringLiteral("%1 sheets saved and reopened, no edit accepted").arg(c.compared));
    }
}

// Edits, saves and reopens every sheet of the tree whose program `inRange`
// takes, on a site of the kind, over the seeds.
Tally RunEdits(const SiteKind &kind, const std::function<bool(int)> &inRange, const std::vector<quint32> &seeds,
               const Injected &injected = {})
{
    Tally tally;
    std::set<int16_t> offered;
    // The sheets that show the clock show one fixed moment, so that a run
    // does not depend on the time of day it starts at; the default pass
    // codes are the tool's own.
    const ScopedTypedCaseClock clock;
    const ScopedSettingsFile settingsFile;
    // A run of chosen seeds says, per seed, which sheets it compared and
    // which it passed over, and why: what the seeds of kPassedOver miss.
    const bool reportSeeds = !qEnvironmentVariable("DRAVIN_EDIT_SEEDS").trimmed().isEmpty();
    for (quint32 seed : seeds) {
        SheetSite site{kind.kind, kind.version};
        VaryAtRandom(site, seed * 1000003u + quint32(kind.kind) * 1009u + quint32(kind.version));
        app::MakeMmcList(app::ListSheets, site.st->MmcList);
        Answers answers{QRandomGenerator(seed * 7u + quint32(kind.kind)), 0};
        g_answers = &answers;
        sheet::ScopedEditHooks hooks;
        AnswerAtRandom(hooks);
        const auto family = [](int mmc) { return mmc >= 1000 ? mmc / 10 : mmc; };
        const auto list = TreePrograms(site.layout(), [&](int mmc) { return inRange(family(mmc)); });
        QStringList compared, passedOver;   // this seed's sheets, for the report of a run of chosen seeds
        for (int16_t mmc : list) {
            offered.insert(mmc);
            const Coverage was = tally.bySheet[mmc];
            SheetRun sheetRun{site, mmc, seed, QStringLiteral("(kind %1 seed %2)").arg(QLatin1String(kind.name)).arg(seed),
                              tally, injected};
            EditSaveAndReopen(sheetRun, seed);
            // Reached in this seed: compared, with an edit accepted and a
            // cell compared, as the coverage check counts a run's seeds.
            const Coverage &now = tally.bySheet[mmc];
            if (now.compared > was.compared && now.accepted > was.accepted && now.cells > was.cells)
                compared << QString::number(mmc);
            else
                passedOver << QStringLiteral("%1 (%2)").arg(mmc).arg(
                    now.passedOver.size() > was.passedOver.size() ? now.passedOver.last()
                    : now.compared == was.compared               ? QStringLiteral("not compared")
                    : now.accepted == was.accepted               ? QStringLiteral("no edit accepted")
                                                                 : QStringLiteral("no cell compared"));
        }
        g_answers = nullptr;
        if (reportSeeds) {
            std::printf("[ compared ] kind %s seed %u: %s\n", kind.name, seed, qPrintable(compared.join(u' ')));
            std::printf("[ passed   ] kind %s seed %u: %s\n", kind.name, seed,
                        qPrintable(passedOver.join(QStringLiteral("; "))));
        }
    }
    // (One or two seeds give too few sites to reach every sheet.)
    if (seeds.size() >= 3)
        CheckCoverage(tally, offered,
                      QStringLiteral("kind %1 seeds %2-%3").arg(QLatin1String(kind.name)).arg(seeds.front()).arg(seeds.back()));
    return tally;
}

class EditsSurvive : public ::testing::TestWithParam<EditRun> {};

TEST_P(EditsSurvive, SaveAndReopenShowWhatTheSheetShowed)
{
    const EditRun run = GetParam();
    const std::vector<quint32> seeds = Seeds();
    ASSERT_FALSE(seeds.empty()) << "DRAVIN_EDIT_SEEDS names no seed";
    const Tally tally = RunEdits(
        run.site, [&](int mmc) { return mmc >= run.range.first && mmc <= run.range.last; }, seeds);
    std::printf("[ edits    ] %s %s, seeds %u-%u: %d sheets, %d edits (%d accepted, %d refused, %d told, %d with a "
                "list or question), %d cells compared, %d faults\n",
                run.site.name, run.range.name, seeds.front(), seeds.back(), tally.sheets, tally.edits, tally.accepted,
                tally.refused, tally.told, tally.offered, tally.compared, int(tally.faults.size()));
    for (const QString &f : tally.faults)
        std::printf("[ fault    ] %s\n", qPrintable(f));
    EXPECT_TRUE(tally.faults.isEmpty()) << tally.faults.size() << " faults; the first:\n"
                                        << tally.faults.mid(0, 20).join(u'\n').toStdString();
}

// The checks find what they are there for: a sheet on which no cell takes
// an edit (one of them a sheet passed over on other kinds only), a save
// that stores none of the edits of a sheet or of a list, and one that
// stores another pass code than the cell gave.  One run over a few sheets,
// each with its own fault, and one without.
TEST(EditsSurviveChecks, ReportTheFaultsPutIntoASheet)
{
    struct Case {
        int16_t mmc;
        const char *reported;   // null: no fault is put in, none is reported
    };
    const Case cases[] = {{111, "never edited, saved and reopened"},
                          // Passed over on the kinds whose port maps give it
                          // no rows, not on this one.
                          {724, "never edited, saved and reopened"},
                          {110, "reopens"},
                          {702, "after Save and reopen"},
                          {201, "the save stored \"zz\""},
                          {120, nullptr}};
    // No cell of 111 or 724 takes an edit.
    sheet::ScopedCellRuleHooks cellHooks;
    cellHooks->FormCellEnter = [](sheet::EditContext &ctx) {
        sheet::CellEnterEntry(ctx);
        if (ctx.mmc == 111 || ctx.mmc == 724)
            ctx.grid().setEditable(grid::Editable::None);
    };
    // The saves of 110 and 702 store nothing: their tables are put back as
    // they stood before; that of 201 stores another code.
    Injected injected;
    injected.beforeSave = [](SheetSite &site, int16_t mmc) {
        site.program().execute(QStringLiteral("DROP TABLE IF EXISTS temp.kept"));
        site.program().execute(QStringLiteral("CREATE TEMP TABLE kept AS SELECT * FROM [%1]").arg(mmc));
    };
    injected.afterSave = [](SheetSite &site, int16_t mmc) {
        if (mmc == 110 || mmc == 702) {
            site.program().execute(QStringLiteral("DELETE FROM [%1]").arg(mmc));
            site.program().execute(QStringLiteral("INSERT INTO [%1] SELECT * FROM temp.kept").arg(mmc));
        } else if (mmc == 201) {
            site.program().execute(QStringLiteral("UPDATE [201] SET passcode = 'zz'"));
        }
    };
    const Tally tally = RunEdits(
        kSiteKinds[0],
        [&](int mmc) { return std::any_of(std::begin(cases), std::end(cases), [&](const Case &c) { return c.mmc == mmc; }); },
        {1, 2, 3}, injected);
    for (const Case &c : cases) {
        const QString mmc = QString::number(c.mmc) + u' ';
        const bool reported = std::any_of(tally.faults.begin(), tally.faults.end(), [&](const QString &f) {
            return f.startsWith(mmc) && (!c.reported || f.contains(QString::fromUtf8(c.reported)));
        });
        EXPECT_EQ(reported, c.reported != nullptr) << c.mmc << ":\n" << tally.faults.join(u'\n').toStdString();
    }
}

std::vector<EditRun> EditRuns()
{
    std::vector<EditRun> out;
    for (const SiteKind &s : kSiteKinds)
        for (const ProgramRange &r : kRanges)
            out.push_back({s, r});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Random, EditsSurvive, ::testing::ValuesIn(EditRuns()),
                         [](const ::testing::TestParamInfo<EditRun> &info) {
                             return std::string("kind") + info.param.site.name + "_" + info.param.range.name;
                         });

// ---- A save is the same whatever came before it.
//
// On the same random sites, every sheet of the tree with a Save, under a
// tenant and a group drawn from the seed:
// (a) saved, then saved again with no fill between (the user saves, and
//     saves again): the file's rows after the second save are those after
//     the first;
// (b) saved, then an edit drawn as above that the sheet accepts, and saved:
//     the file's rows are those that the same save, a new fill (the sheet
//     closed and opened again), the same edit and a save give.  The same
//     edit is the same text typed into the same cell of the row that shows
//     the same record: the row the new fill binds to the record the edited
//     row stands for, or the same row where the save left every row where a
//     new fill shows it.  An edit of a row that stands for no record on a
//     sheet whose save moved its rows has no same edit, and is not compared.
// After every save the sheet shows what a new fill of the file shows for its
// view; the sheet filled anew after the first save and saved with no edit
// changes nothing, and so does the all-entries view of a group selector
// that has one (each group keeps its own).
// Per sheet the run prints the saves, the edits compared and the faults.
// Each case runs one of the suite's seeds (1-3) and one drawn at random at
// each run, printed (DRAVIN_SAVE_DRAWN=0: the suite's next seed instead);
// DRAVIN_SAVE_SEEDS ("first-last" or a count) runs those seeds instead.

// The rows of every table of the file, each as a text of its typed values,
// sorted (the order records are written in is not what a save stores); and
// the rows themselves, to put a table back.
struct FileRows {
    std::map<QString, QStringList> texts;
    std::map<QString, std::vector<QVariantList>> rows;
};

// Each table's rows as texts, in sorted order: each value as the engine
// quotes it (its storage class shows: 1, 1.0 and '1' differ), made by the
// engine, so that reading a whole site four times per sheet stays cheap;
// with `withRows` also the rows' values, for PutBack.
FileRows RowsOf(db::Database &db, bool withRows = false)
{
    FileRows out;
    // One read of the whole file: the lock is taken once, not per table.
    db::ReadTransaction whole(&db);
    for (const QString &table : db.tableNames()) {
        const QString name = db::Database::quoteName(table);
        QStringList quoted;
        {
            db::RowReader columns(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
            while (columns.next())
                quoted << QStringLiteral("quote(%1)").arg(db::Database::quoteName(columns.toString(0)));
        }
        QStringList &texts = out.texts[table];
        db::RowReader r(db, QStringLiteral("SELECT %1 AS r FROM %2 ORDER BY r")
                                .arg(quoted.isEmpty() ? QStringLiteral("''") : quoted.join(QStringLiteral(" || '|' || ")),
                                     name));
        while (r.next())
            texts << r.toString(0);
        if (!withRows)
            continue;
        std::vector<QVariantList> &rows = out.rows[table];
        auto rs = db.openRecordset(QStringLiteral("SELECT * FROM ") + name);
        for (; !rs->eof(); rs->moveNext()) {
            QVariantList row;
            for (int i = 0; i < rs->fieldCount(); ++i)
                row << rs->value(i);
            rows.push_back(row);
        }
    }
    return out;
}

// Where two files' rows differ: the table, and a row one holds the other
// does not.
QString RowsDiffer(const FileRows &a, const FileRows &b)
{
    for (const auto &[table, texts] : a.texts) {
        const auto it = b.texts.find(table);
        const QStringList other = it == b.texts.end() ? QStringList() : it->second;
        if (texts == other)
            continue;
        // A row the second holds more often than the first: what a changed
        // row became.
        QString appears;
        for (const QString &t : other)
            if (other.count(t) > texts.count(t)) {
                appears = QStringLiteral("; \"%1\" %2 times, then %3").arg(t).arg(texts.count(t)).arg(other.count(t));
                break;
            }
        for (const QString &t : texts)
            if (texts.count(t) != other.count(t))
                return QStringLiteral("table %1: %2 rows, then %3; the row \"%4\" %5 times, then %6%7")
                    .arg(table)
                    .arg(texts.size())
                    .arg(other.size())
                    .arg(t)
                    .arg(texts.count(t))
                    .arg(other.count(t))
                    .arg(appears);
        for (const QString &t : other)
            if (!texts.contains(t))
                return QStringLiteral("table %1: %2 rows, then %3; the row \"%4\" appears")
                    .arg(table)
                    .arg(texts.size())
                    .arg(other.size())
                    .arg(t);
    }
    for (const auto &[table, texts] : b.texts)
        if (!a.texts.count(table))
            return QStringLiteral("table %1 appears").arg(table);
    return {};
}

// Puts back the tables whose rows differ from `saved`.
void PutBack(db::Database &db, const FileRows &saved, const FileRows &now)
{
    db::Transaction trans(db);
    for (const auto &[table, texts] : saved.texts) {
        const auto it = now.texts.find(table);
        if (it != now.texts.end() && it->second == texts)
            continue;
        const QString name = db::Database::quoteName(table);
        db.execute(QStringLiteral("DELETE FROM ") + name);
        for (const QVariantList &row : saved.rows.at(table)) {
            QStringList marks;
            for (qsizetype i = 0; i < row.size(); ++i)
                marks << QStringLiteral("?");
            db.execute(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(name, marks.join(u',')), row);
        }
    }
    trans.commit();
}

struct SaveTally {
    int sheets = 0;
    int saves = 0;
    int edits = 0;       // accepted edits whose saves were compared
    int unpaired = 0;    // accepted edits with no same edit after a new fill
    QStringList faults;
    struct PerSheet {
        int saves = 0, edits = 0, faults = 0;
    };
    std::map<int16_t, PerSheet> bySheet;
};

// The answers to the lists and questions an edit's rules open, the same for
// the edit and for its repetition after a new fill.
void ResetAnswers(quint32 seed)
{
    g_answers->random = QRandomGenerator(seed);
}

// Where the sheet `d` shows otherwise than a new fill of the file for the
// same view (the sheet opened again): empty when it shows the same.
QString DiffersFromANewFill(SheetDoc &d, int16_t mmc, const Selection &sel)
{
    const grid::SheetGrid &g = d.grdForm;
    auto fresh = Reopen(mmc, sel);
    // (Entries of the same text: the one the sheet shows.)
    for (auto [from, to] : {std::pair{&d.env.cboTenant, &fresh->env.cboTenant}, std::pair{&d.env.cboGroup, &fresh->env.cboGroup}})
        if ((to == &fresh->env.cboTenant || !GroupIsAValue(mmc)) && from->entries() == to->entries() &&
            from->listIndex() >= 0 && from->listIndex() != to->listIndex())
            to->setListIndex(from->listIndex());
    const grid::SheetGrid &f = fresh->grdForm;
    QString out;
    if (f.rows() != g.rows() || f.cols() != g.cols())
        out = QStringLiteral("%1 rows of %2 cells, a new fill %3 of %4").arg(g.rows()).arg(g.cols()).arg(f.rows()).arg(f.cols());
    for (int r = 0; out.isEmpty() && r < g.rows(); ++r) {
        if (g.rowIsShown(r) != f.rowIsShown(r)) {
            out = QStringLiteral("row %1 %2, a new fill %3")
                      .arg(r)
                      .arg(g.rowIsShown(r) ? QStringLiteral("shows") : QStringLiteral("is hidden"),
                           f.rowIsShown(r) ? QStringLiteral("shows it") : QStringLiteral("hides it"));
            break;
        }
        for (int c = 0; g.rowIsShown(r) && c < g.cols(); ++c)
            if (g.colIsShown(c) && g.textMatrix(r, c) != f.textMatrix(r, c)) {
                out = QStringLiteral("row %1 col %2 shows \"%3\", a new fill \"%4\"")
                          .arg(r)
                          .arg(c)
                          .arg(g.textMatrix(r, c), f.textMatrix(r, c));
                break;
            }
    }
    fresh.reset();
    d.makeCurrent();
    return out;
}

// The all-entries entry of the sheet's group selector, when it has one.
std::optional<Selection> AllEntriesView(SheetDoc &doc, const Selection &sel)
{
    const sheet::SelectorModel &group = doc.env.cboGroup;
    const QString all = app::GetLangText(8612).trimmed();
    if (GroupIsAValue(doc.program()) || !group.visible() || group.listCount() < 2 || all.isEmpty() ||
        group.list(group.listCount() - 1).trimmed() != all)
        return std::nullopt;
    return Selection{sel.tenant, group.list(group.listCount() - 1)};
}

void SaveTwiceAndAfterAFill(SaveTally &tally, SheetSite &site, int16_t mmc, quint32 seed, const QString &where)
{
    QRandomGenerator random(seed * 2246822519u + quint32(mmc));
    SaveTally::PerSheet &per = tally.bySheet[mmc];
    const auto fault = [&](const QString &what) {
        ++per.faults;
        tally.faults << QStringLiteral("%1 %2: %3").arg(mmc).arg(where, what);
    };
    db::Database &db = site.program();
    auto doc = OpenSheet(mmc);
    if (!doc->built())
        return;
    doc->makeCurrent();
    const Selection sel = ChooseAtRandom(*doc, random);
    if (!doc->buttonEnabled(sheet::FnSave))
        return;
    grid::SheetGrid &g = doc->grdForm;
    ++tally.sheets;
    const QString at = sel.describe();
    // A save as the window does it; once saved, the sheet shows what a new
    // fill of the file shows.
    const auto save = [&](SheetDoc &d, const char *which, const Selection &view) {
        site.dialogs->messages.clear();
        const bool saved = d.Save();
        if (saved) {
            ++tally.saves;
            ++per.saves;
            if (const QString differs = DiffersFromANewFill(d, mmc, view); !differs.isEmpty())
                fault(QStringLiteral("%1: after the %2 save %3").arg(view.describe(), QLatin1String(which), differs));
        }
        if (!saved && std::string_view(which) != "first" && std::string_view(which) != "all-entries")
            fault(QStringLiteral("%1 %2 save refused: %3").arg(view.describe(), QLatin1String(which), site.messages().join(u'/')));
        return saved;
    };
    // The all-entries view filled anew and saved with no edit changes
    // nothing: each group keeps its own.
    if (const std::optional<Selection> all = AllEntriesView(*doc, sel)) {
        const FileRows before = RowsOf(db);
        auto view = Reopen(mmc, *all);
        view->makeCurrent();
        if (view->buttonEnabled(sheet::FnSave) && save(*view, "all-entries", *all))
            if (const QString d = RowsDiffer(before, RowsOf(db)); !d.isEmpty())
                fault(QStringLiteral("%1: a save with no edit changed the file: %2").arg(all->describe(), d));
        view.reset();
        doc->makeCurrent();
    }
    // (a) Two saves with no fill between.
    if (!save(*doc, "first", sel))
        return;
    const FileRows first = RowsOf(db, true);
    if (!save(*doc, "second", sel))
        return;
    const FileRows second = RowsOf(db);
    if (const QString d = RowsDiffer(first, second); !d.isEmpty())
        return fault(QStringLiteral("%1: a second save with no edit changed the file: %2").arg(at, d));
    // The saved sheet filled anew and saved with no edit changes nothing.
    {
        auto fresh = Reopen(mmc, sel);
        fresh->makeCurrent();
        if (fresh->buttonEnabled(sheet::FnSave) && save(*fresh, "new fill's", sel))
            if (const QString d = RowsDiffer(first, RowsOf(db)); !d.isEmpty())
                return fault(QStringLiteral("%1: filled anew and saved with no edit, the file changed: %2").arg(at, d));
        fresh.reset();
        doc->makeCurrent();
    }

    // (b) An accepted edit and a save, against the same after a new fill.
    // The rows a new fill would bind to records where the saves left them.
    std::vector<int> bound;
    for (int r = 0; r < g.rows(); ++r)
        bound.push_back(r < g.fixedRows() ? -1 : sheet::kit::RecordRow(g, r));
    if (!g.visible() || g.rows() <= g.fixedRows())
        return;
    EditedSheet sheet(*doc, random);
    if (!sheet.takesEdits())
        return;
    std::optional<Edit> edit;
    // A try the sheet accepted with no change it shows (a slot that showed
    // nothing emptied) may still change what the save stores: the same
    // edit after a new fill makes those tries too, in their order.
    std::vector<Edit> unshown;
    const quint32 answers = seed * 31u + quint32(mmc);
    for (int tries = 0; tries < 6 && !edit; ++tries) {
        const std::optional<Edit> e = sheet.draw(kKinds[random.bounded(int(std::size(kKinds)))]);
        if (!e)
            continue;
        const QStringList before = GridTexts(g);
        ResetAnswers(answers);
        if (sheet::cell::FormApplyText(Ctx(*doc), e->row, e->col, e->text) != sheet::CellTextResult::Accepted)
            continue;
        if (GridTexts(g) != before)
            edit = e;
        else
            unshown.push_back(*e);
    }
    if (!edit)
        return;
    if (!save(*doc, "edited", sel))
        return;
    const FileRows edited = RowsOf(db);
    doc.reset();

    // The same save, a new fill, the same edit, a save.
    PutBack(db, first, edited);
    auto again = Reopen(mmc, sel);
    again->makeCurrent();
    grid::SheetGrid &h = again->grdForm;
    std::vector<int> fresh;
    for (int r = 0; r < h.rows(); ++r)
        fresh.push_back(r < h.fixedRows() ? -1 : sheet::kit::RecordRow(h, r));
    // The row of the new fill that stands for the record row `r` stood for
    // before it; -1 when none does.
    const auto rowAfterFill = [&](int r) {
        const int rec = bound[size_t(r)];
        if (rec >= 0) {
            const auto it = std::find(fresh.begin(), fresh.end(), rec);
            return it == fresh.end() ? -1 : int(it - fresh.begin());
        }
        return fresh == bound ? r : -1;
    };
    const int row = rowAfterFill(edit->row);
    if (row < 0 || std::any_of(unshown.begin(), unshown.end(), [&](const Edit &e) { return rowAfterFill(e.row) < 0; })) {
        ++tally.unpaired;
        return;
    }
    for (const Edit &e : unshown) {
        ResetAnswers(answers);
        sheet::cell::FormApplyText(Ctx(*again), rowAfterFill(e.row), e.col, e.text);
    }
    const QString what = QStringLiteral("%1: \"%2\" typed into row %3 col %4 (row %5 after a new fill)")
                             .arg(at, edit->text)
                             .arg(edit->row)
                             .arg(edit->col)
                             .arg(row)
                             + (unshown.empty() ? QString()
                                                : QStringLiteral(" after %1 accepted tries that showed no change")
                                                      .arg(unshown.size()));
    ResetAnswers(answers);
    const QStringList before = GridTexts(h);
    if (sheet::cell::FormApplyText(Ctx(*again), row, edit->col, edit->text) != sheet::CellTextResult::Accepted ||
        GridTexts(h) == before)
        return fault(what + QStringLiteral(": taken on the saved sheet, not after a new fill"));
    if (!save(*again, "refilled", sel))
        return;
    ++tally.edits;
    ++per.edits;
    if (const QString d = RowsDiffer(RowsOf(db), edited); !d.isEmpty())
        fault(what + QStringLiteral(": saved after a new fill, the file differs from the save without one: ") + d);
}

// The seeds of share `share` of a case of the property: DRAVIN_SAVE_SEEDS
// ("first-last" or a count) in share 0, none in share 1; else share 0 one
// of the suite's seeds, turning with the case (`turn`), and share 1 a seed
// drawn at random at each run, printed so that a failing run can be
// repeated (DRAVIN_SAVE_DRAWN=0: the suite's next seed instead).  (One seed
// a share keeps each share within a minute.)
std::vector<quint32> SaveSeeds(int share, int turn)
{
    const QString wanted = qEnvironmentVariable("DRAVIN_SAVE_SEEDS").trimmed();
    if (!wanted.isEmpty()) {
        if (share != 0)
            return {};
        quint32 first = 1, last = 0;
        if (const qsizetype dash = wanted.indexOf(u'-'); dash > 0) {
            first = wanted.left(dash).toUInt();
            last = wanted.mid(dash + 1).toUInt();
        } else {
            last = wanted.toUInt();
        }
        std::vector<quint32> seeds;
        for (quint32 s = first; s <= last && s >= first; ++s)
            seeds.push_back(s);
        return seeds;
    }
    const int count = int(std::size(kSeeds));
    if (share == 1 && qEnvironmentVariable("DRAVIN_SAVE_DRAWN") != QLatin1String("0"))
        return {1000 + QRandomGenerator::global()->bounded(1000000u)};
    return {kSeeds[(turn + share) % count]};
}

SaveTally RunSaves(const SiteKind &kind, const std::function<bool(int)> &inRange, const std::vector<quint32> &seeds)
{
    SaveTally tally;
    const ScopedTypedCaseClock clock;
    const ScopedSettingsFile settingsFile;
    for (quint32 seed : seeds) {
        SheetSite site{kind.kind, kind.version};
        VaryAtRandom(site, seed * 1000003u + quint32(kind.kind) * 1009u + quint32(kind.version));
        app::MakeMmcList(app::ListSheets, site.st->MmcList);
        Answers answers{QRandomGenerator(seed), 0};
        g_answers = &answers;
        sheet::ScopedEditHooks hooks;
        AnswerAtRandom(hooks);
        const auto family = [](int mmc) { return mmc >= 1000 ? mmc / 10 : mmc; };
        for (int16_t mmc : TreePrograms(site.layout(), [&](int mmc) { return inRange(family(mmc)); }))
            SaveTwiceAndAfterAFill(tally, site, mmc, seed,
                                   QStringLiteral("(kind %1 seed %2)").arg(QLatin1String(kind.name)).arg(seed));
        g_answers = nullptr;
    }
    return tally;
}

struct SaveRun {
    EditRun run;
    int share;   // 0: the case's seed of the suite's; 1: one drawn at random (or the next)
    int turn;
};

void PrintTo(const SaveRun &r, std::ostream *os) { *os << r.run.site.name << " " << r.run.range.name << " " << r.share; }

class SaveIsTheSame : public ::testing::TestWithParam<SaveRun> {};

TEST_P(SaveIsTheSame, WhateverCameBeforeIt)
{
    const EditRun run = GetParam().run;
    const std::vector<quint32> seeds = SaveSeeds(GetParam().share, GetParam().turn);
    if (seeds.empty())
        GTEST_SKIP() << "DRAVIN_SAVE_SEEDS runs its seeds in share 0";
    QStringList named;
    for (quint32 s : seeds)
        named << QString::number(s);
    std::printf("[ seeds    ] %s %s: %s (DRAVIN_SAVE_SEEDS=%u-%u runs the last again)\n", run.site.name,
                run.range.name, qPrintable(named.join(u' ')), seeds.back(), seeds.back());
    const SaveTally tally = RunSaves(
        run.site, [&](int mmc) { return mmc >= run.range.first && mmc <= run.range.last; }, seeds);
    for (const auto &[mmc, per] : tally.bySheet)
        std::printf("[ sheet    ] %d: %d saves, %d edits compared, %d faults\n", mmc, per.saves, per.edits, per.faults);
    std::printf("[ saves    ] %s %s: %d sheets, %d saves, %d edits compared, %d edits without a same edit after a "
                "new fill, %d faults\n",
                run.site.name, run.range.name, tally.sheets, tally.saves, tally.edits, tally.unpaired,
                int(tally.faults.size()));
    for (const QString &f : tally.faults)
        std::printf("[ fault    ] %s\n", qPrintable(f));
    EXPECT_TRUE(tally.faults.isEmpty()) << tally.faults.size() << " faults; the first:\n"
                                        << tally.faults.mid(0, 20).join(u'\n').toStdString();
    // The property saw sheets saved and edits compared.
    EXPECT_GT(tally.saves, 0);
    EXPECT_GT(tally.edits, 0);
}

std::vector<SaveRun> SaveRuns()
{
    std::vector<SaveRun> out;
    int turn = 0;
    for (const EditRun &r : EditRuns()) {
        for (int share : {0, 1})
            out.push_back({r, share, turn});
        ++turn;
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Random, SaveIsTheSame, ::testing::ValuesIn(SaveRuns()),
                         [](const ::testing::TestParamInfo<SaveRun> &info) {
                             return std::string("kind") + info.param.run.site.name + "_" + info.param.run.range.name +
                                    (info.param.share == 0 ? "_suite" : "_more");
                         });

} // namespace
