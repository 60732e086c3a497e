// The cell rules of programs 400-499 (with 4251, 4261 and 4331): what a
// cleared cell does, which cells are editable, the fixed pick lists, the
// keys of key class 4, the group selectors, the header schemes and the
// after-edit rules.  The rules of 400-419 are registered by the range file
// of 400; those of 420-437 are registered here, with their sheets.
#include "programs/mmc400_rules.h"

#include "programs/mmc300_rules.h"
#include "programs/mmc700_rules.h"

#include "sheet/edit/celledit.h"
#include "sheet/edit/cellselection.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/editcontext.h"
#include "sheet/edit/keyfilter_p.h"
#include "sheet/edit/layoutrules.h"
#include "sheet/edit/rules.h"
#include "sheet/edit/valuetests.h"
#include "sheet/layout.h"

#include "core/language.h"
#include "core/numformat.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/sheetgrid.h"

#include <algorithm>
#include <array>
#include <optional>

namespace dravin::programs::rules400 {

using rules700::ItemList;
using rules700::ItemRange;
using sheet::between;
using sheet::in;
using sheet::RuleCall;
using sheet::kit::ProgramRules;
namespace edit = sheet::edit;
namespace ex = sheet::ex;

namespace {

// Text of the refusal of a destination of 406 that is neither a station nor
// a dial code, and its title.
constexpr int16_t kNoDestination = 32004;
constexpr int16_t kTitle = 2024;

QString cell(const sheet::EditContext &ctx, int row, int col) { return edit::Cell(ctx, row, col); }

// 406 stores a port by its tenant-1 station number, or a dial code of up to
// four digits, "*" and "#" that does not read as a port.
void SecondStage406(RuleCall &call)
{
    if (!app::state().EditAccepted || call.col < 2)
        return;
    const QString t = call.text;
    if (edit::StationOfSomePort(t, 0))
        return;
    const bool dialChars =
        t.size() <= 4 && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit() || c == u'*' || c == u'#'; });
    if (dialChars) {
        const std::optional<int16_t> code = app::TextToDialCode(t);
        if (code && (*code < 0 || *code > 4096))
            return;
    }
    dialogs::MsgBox(app::GetLangText(kNoDestination), dialogs::Icon::Critical, dialogs::Buttons::Ok,
                    app::GetLangText(kTitle), {}, call.ctx.window);
    call.refuse();
}

// 411: the line kind chosen in column 2 decides the text of the line value
// in column 3.  Kind of item 4 has no value; outside countries 0 and 1 kind
// 0 takes the first value of offset 10; kinds 2 and 3 take the first value
// of their offset (10 on countries 0 and 1, else 20); any other kind has no
// value.
void AfterEditRule411(RuleCall &call)
{
    if (call.col != 2)
        return;
    const int next = call.col + 1;
    const QString &t = call.text;
    if (t == call.item(4)) {
        call.setCell(call.row, next, QString());
        return;
    }
    const int16_t country = app::state().CountryCode;
    int n = 20;
    if (country != 0 && country != 1) {
        if (t == call.item(0)) {
            call.setCell(call.row, next, call.item(10));
            return;
        }
    } else {
        n = 10;
    }
    if (t == call.item(2) || t == call.item(3))
        call.setCell(call.row, next, call.item(static_cast<int16_t>(n)));
    else
        call.setCell(call.row, next, QString());
}

bool countryZeroOrOne() { return app::state().CountryCode == 0 || app::state().CountryCode == 1; }

// 411, column 3: the line value is editable for the kinds that have one.
void lineValueEditable411(const sheet::EditContext &ctx, int row, int col)
{
    if (col != 3)
        return;
    const std::unique_ptr<db::Recordset> items = edit::OpenItemRows(411);
    const auto t = [&items](int16_t id) { return edit::ItemText(items.get(), id); };
    const QString kind = cell(ctx, row, 2);
    if (countryZeroOrOne())
        sheet::SetEnteredCellEditable(ctx, kind == t(2) || kind == t(3));
    else
        sheet::SetEnteredCellEditable(ctx, kind != t(4));
}

// 411: the line kinds, and the line values of the row's kind (none for the
// kind without a value).  Every other cell has the plain editor.
std::optional<QString> pickList411(sheet::EditContext &ctx, int row, int col)
{
    if (col == 2)
        return ItemRange(411, 0, 4);
    if (col != 3)
        return QString();
    const std::unique_ptr<db::Recordset> items = edit::OpenItemRows(411);
    const auto t = [&items](int16_t id) { return edit::ItemText(items.get(), id); };
    const QString kind = cell(ctx, row, 2);
    if (!countryZeroOrOne()) {
        if (kind == t(0))
            return ItemRange(411, 10, 12);
        if (kind != t(4))
            return ItemRange(411, 20, 37);
        return QString();
    }
    return kind != t(4) ? ItemRange(411, 10, 12) : QString();
}

// 426: the names have their most lengths; a member must be a station of the
// list, and the hidden column to its left then names its device kind.
void AfterEditRule426(RuleCall &call)
{
    if (call.col == 4) {
        sheet::AskOverLength(call, 10);
        return;
    }
    if (call.col == 5) {
        sheet::AskOverLength(call, 20);
        return;
    }
    if (call.col < 7 || call.col > 17 || call.col % 2 == 0)
        return;
    sheet::ShowCellSelection(call.ctx, 4260, call.text, call.row, call.col);
    const QString station = call.cell(call.row, call.col);
    if (station.isEmpty() || !sheet::EditStands(call))
        return;
    const app::State &s = app::state();
    if (!s.ProgramDb)
        return;
    try {
        const QString column = call.tenant == 1 ? QStringLiteral("tenant2_no") : QStringLiteral("tenant1_no");
        auto rs = s.ProgramDb->openRecordset(
            QStringLiteral("SELECT device FROM [724] WHERE trim(%1) = ? ORDER BY port_no").arg(column), {station});
        // A station no port carries leaves the kind as it was.
        if (!rs->eof())
            call.setCell(call.row, call.col - 1, call.item(rules700::DeviceKindItem(rs->value(0).toInt())));
    } catch (const db::DbError &) {
    }
}

// 420: a station given to the blank row shows in its empty cells what the
// save stores for them (type item text 0, count 0), so the row shows before
// the save what it shows when opened again.  A new type resets its digit
// count to what the save stores for an empty count; the count is checked
// against the type's range, but for that 0.
void SecondStage420(RuleCall &call)
{
    if (call.col == 0) {
        if (!app::state().EditAccepted || !app::state().CellOldValue.trimmed().isEmpty() ||
            call.cell(call.row, 0).isEmpty())
            return;
        sheet::ShowCellsAsStored(call.ctx, call.row, call.row);
        return;
    }
    if (call.col == 2 || call.col == 5) {
        const auto blank = sheet::StoreVerdictOfCell(call.ctx, call.row, call.col + 1, QString());
        call.setCell(call.row, call.col + 1, blank && !blank->refused ? blank->shown : QString());
        return;
    }
    if (call.col != 3 && call.col != 6)
        return;
    // A count of 0 (in any number of zeros) is what an empty count stores and
    // shows, so typing it back is taken like emptying the cell.
    const QString count = call.text.trimmed();
    if (!count.isEmpty() && std::all_of(count.begin(), count.end(), [](QChar c) { return c == u'0'; }))
        return;
    const QString type = call.cell(call.row, call.col - 1);
    if (type == u"DNIS")
        ex::Range(call, 1, 7);
    else if (type == u"ANI")
        ex::Range(call, 1, 10);
}

// 430: a setting from column 4 on is copied to every other port of its
// block of 32, when the edit stands, as the cell shows it once taken (a
// number typed with leading zeros shows without them).
void SecondStage430(RuleCall &call)
{
    if (call.col < 4 || !sheet::EditStands(call))
        return;
    static constexpr std::array<std::pair<int, int>, 9> kBlocks{{{0, 31}, {32, 63}, {64, 95}, {200, 231}, {232, 263},
                                                                  {264, 295}, {400, 431}, {432, 463}, {464, 495}}};
    const double n = edit::CellNumber(call.cell(call.row, 0));
    const auto *block = std::find_if(kBlocks.begin(), kBlocks.end(),
                                     [n](const auto &b) { return n >= b.first && n <= b.second; });
    if (block == kBlocks.end())
        return;
    QString text = call.rawCell(call.row, call.col);
    if (const auto verdict = sheet::StoreVerdictOfCell(call.ctx, call.row, call.col, text); verdict && !verdict->refused)
        text = verdict->shown;
    const grid::SheetGrid &g = call.grid();
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        if (r == call.row)
            continue;
        const double m = edit::CellNumber(call.cell(r, 0));
        if (m >= block->first && m <= block->second)
            call.setCell(r, call.col, text);
    }
}

// 430: the values go to the AfterEdit table; columns 25 and 26, which have no
// rule there, are copied along their block all the same.
void AfterEditRule430(RuleCall &call)
{
    if ((call.col == 25 || call.col == 26) &&
        !edit::FindLayoutRule(QStringLiteral("AfterEdit"), call.mmc, call.row, call.col, edit::RuleSearch::FirstWithDigit)
             .found) {
        SecondStage430(call);
        return;
    }
    sheet::ApplyAfterEditTable(call);
}

sheet::HeaderScheme twoLinesFromCol1(int16_t) { return sheet::HeaderScheme::TwoLinesFromCol1; }

// 420: the tenant's values are stored with the port of its station.  A
// value typed or cleared while the station cell is empty would be lost (the
// record is saved as having no station, or kept as it was): it is refused
// with the reason.  An emptied station empties the row, which is what the save
// then stores and the sheet shows again.
bool AfterEdit420(sheet::EditContext &ctx, int row, int col)
{
    return sheet::RefuseWithoutName(ctx, row, col, 0, ctx.grid().fixedRows(), 30202);
}

bool Cleared420(RuleCall &call)
{
    if (call.col != 0)
        return false;
    for (int c = 1; c < call.grid().cols(); ++c)
        call.setCell(call.row, c, QString());
    return true;
}

ProgramRules Rules420()
{
    return {.facts = {.ownKeys = "#*AaCc"},
            .cleared = Cleared420,
            .afterEdit = AfterEdit420,
            .secondStage = SecondStage420,
            .stationsArePorts = true};
}

// An edit of one half of a packed pair (columns `low` and `high`) makes the
// save write the byte from both cells, so the other half shows at once what
// its text stores ("UNKNOWN", the text of an unset byte, is code 0).
void showOtherHalf(sheet::EditContext &ctx, int row, int col, int low, int high)
{
    if (!app::state().EditAccepted || (col != low && col != high))
        return;
    const int other = col == low ? high : low;
    if (other >= ctx.grid().cols())
        return;
    const QString text = edit::RawCell(ctx, row, other);
    const auto verdict = sheet::StoreVerdictOfCell(ctx, row, other, text);
    if (verdict && !verdict->refused && verdict->shown != text)
        edit::SetCell(ctx, row, other, verdict->shown);
}

// 425 packs columns 24 and 25, 430 columns 25 and 26.
bool afterEdit425(sheet::EditContext &ctx, int row, int col)
{
    sheet::ApplyAfterEditRules(ctx, 425, row, col);
    showOtherHalf(ctx, row, col, 24, 25);
    return true;
}

bool afterEdit430(sheet::EditContext &ctx, int row, int col)
{
    sheet::ApplyAfterEditRules(ctx, 430, row, col);
    showOtherHalf(ctx, row, col, 25, 26);
    return true;
}

ProgramRules Rules425()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int, int col) {
                // Columns 30 to 32 hold fields that files from version 305
                // (column 30) and 306 (31 and 32) on keep: an older file
                // stores nothing typed there.
                const int16_t version = app::state().DbVersion;
                const bool kept = !(col == 30 && version < 305) && !(between(col, 31, 32) && version < 306);
                if (between(col, 26, 32))
                    sheet::SetEnteredCellEditable(ctx, kept);
            },
            .keepsValue = [](const sheet::EditContext &, int, int col) { return between(col, 3, 6); },
            .pickList = [](sheet::EditContext &, int, int col) -> std::optional<QString> {
                if (in(col, {24, 32})) return ItemRange(425, 30, 36);
                if (col == 25) return ItemRange(425, 40, 46);
                if (in(col, {26, 28, 29, 30})) return ItemList(425, {50, 51});
                if (col == 27) return ItemRange(425, 60, 63);
                if (col == 31) return ItemList(425, {40, 41, 44});
                return std::nullopt;
            },
            .afterEdit = afterEdit425,
            .headerScheme = [](int16_t) { return sheet::HeaderScheme::Scheme425; }};
}

ProgramRules Rules4251()
{
    return {.keepsValue = [](const sheet::EditContext &, int, int col) { return between(col, 3, 5); },
            .pickList = [](sheet::EditContext &, int, int col) -> std::optional<QString> {
                if (col == 22) return ItemRange(4251, 40, 43);
                if (col == 23) return ItemRange(4251, 30, 36);
                return std::nullopt;
            },
            .headerScheme = [](int16_t) { return sheet::HeaderScheme::Scheme4251; }};
}

ProgramRules Rules426()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int row, int col) {
                // The device kinds beside the members are never typed; with
                // the sheet's type 32 only the second name is.
                if (in(col, {6, 8, 10, 12, 14, 16}))
                    sheet::SetEnteredCellEditable(ctx, false);
                else
                    sheet::SetEnteredCellEditable(ctx, edit::CellNumber(cell(ctx, row, 3)) == 32 ? col == 5 : true);
            },
            // The last two settings keep a value; clearing a member empties
            // its device kind.
            .cleared = [](RuleCall &call) {
                const int c = call.col;
                if (c >= 7 && c <= 17 && c % 2 == 1) {
                    call.setCell(call.row, c - 1, QString());
                    return true;
                }
                return false;
            },
            .keepsValue = [](const sheet::EditContext &, int, int col) { return col == 18 || col == 19; },
            .groupSelector = true,
            .valueRule = AfterEditRule426};
}

// 430: a port without a record gets one at the save, written from every
// cell of its row: an edit of the row shows what each cell stores.
std::optional<std::pair<int, int>> addedPort430(const sheet::EditContext &ctx, int row)
{
    const app::State &s = app::state();
    bool ok = false;
    const int port = edit::Cell(ctx, row, 0).toInt(&ok);
    if (!s.ProgramDb || !ok)
        return std::nullopt;
    try {
        if (s.ProgramDb->scalar(QStringLiteral("SELECT COUNT(*) FROM [430] WHERE port_no = ?"), {port}).toInt() > 0)
            return std::nullopt;
    } catch (const std::exception &) {
        return std::nullopt;
    }
    return std::make_pair(row, row);
}

ProgramRules Rules430()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int, int) { sheet::SetEnteredCellEditable(ctx, true); },
            .keepsValue = [](const sheet::EditContext &, int, int col) {
                return between(col, 2, 5) || between(col, 24, 26);
            },
            .pickList = [](sheet::EditContext &, int, int col) -> std::optional<QString> {
                if (col == 25) return ItemRange(430, 30, 36);
                if (col == 26) return ItemRange(430, 40, 46);
                return std::nullopt;
            },
            .afterEdit = afterEdit430,
            .addedRecordRows = addedPort430,
            .valueRule = AfterEditRule430,
            .secondStage = SecondStage430,
            .headerScheme = twoLinesFromCol1};
}

ProgramRules Rules4331()
{
    return {.selectors = [](sheet::SheetEnv &env, const sheet::SheetSelection &) {
        if (app::state().SystemKind == 38)
            rules300::AddEntryNumbers(env, 21, 40);
        else
            rules300::AddEntryNumbers(env, 301, 500);
        return true;
    }};
}

// The programs whose sheets the range files of 420 and 430 load; 433 is
// registered with the group sheets of 304.
const bool rules420 = sheet::kit::RegisterProgramRules(420, Rules420());
const bool rules422 = sheet::kit::RegisterProgramRules(422, rules700::NeverCleared());
const bool rules424 = sheet::kit::RegisterProgramRules(424, rules700::NeverCleared());
const bool rules425 = sheet::kit::RegisterProgramRules(425, Rules425());
const bool rules4251 = sheet::kit::RegisterProgramRules(4251, Rules4251());
const bool rules426 = sheet::kit::RegisterProgramRules(426, Rules426());
const bool rules4261 = sheet::kit::RegisterProgramRules(4261, {.groupSelector = true});
const bool rules427 = sheet::kit::RegisterProgramRules(427, rules700::NeverCleared());
const bool rules429 = sheet::kit::RegisterProgramRules(429, rules700::NeverCleared());
const bool rules430 = sheet::kit::RegisterProgramRules(430, Rules430());
const bool rules431 = sheet::kit::RegisterProgramRules(431, rules700::NeverCleared());
const bool rules432 = sheet::kit::RegisterProgramRules(432, ShownOnly());
const bool rules4331 = sheet::kit::RegisterProgramRules(4331, Rules4331());
const bool rules434 = sheet::kit::RegisterProgramRules(434, rules700::NeverCleared());
const bool rules435 = sheet::kit::RegisterProgramRules(435, rules300::Rules305());
const bool rules436 = sheet::kit::RegisterProgramRules(436, rules700::NeverCleared());
const bool rules437 = sheet::kit::RegisterProgramRules(437, {.sameRecordRows = SamePortRows});

// 424 has no print; Find on 425, 4251 and 426 looks in the last fixed
// column but one.
const bool window424 = sheet::kit::RegisterWindowFacts(424, {.noPrint = true});
const bool window425 = sheet::kit::RegisterWindowFacts(425, {.findBeforeLastFixed = true});
const bool window4251 = sheet::kit::RegisterWindowFacts(4251, {.findBeforeLastFixed = true});
const bool window426 = sheet::kit::RegisterWindowFacts(426, {.findBeforeLastFixed = true});
// 432 is shown only.
const bool window432 = sheet::kit::RegisterWindowFacts(432, {.noSave = true, .noCut = true, .noCopy = true, .noPaste = true});

} // namespace

ProgramRules Rules400()
{
    return {.cleared = sheet::PutBackCleared,
            .headerScheme = [](int16_t) { return sheet::HeaderScheme::TwoTextsPerCol; }};
}

ProgramRules Rules406() { return {.secondStage = SecondStage406}; }

ProgramRules Rules411()
{
    return {.refineEditable = lineValueEditable411,
            .cleared = sheet::PutBackCleared,
            .pickList = pickList411,
            .valueRule = AfterEditRule411};
}

ProgramRules Rules413() { return {.cleared = sheet::PutBackCleared, .headerScheme = twoLinesFromCol1}; }

std::vector<int> SamePortRows(const sheet::EditContext &ctx, int row)
{
    std::vector<int> rows;
    const QString port = edit::Cell(ctx, row, 0);
    if (port.isEmpty())
        return rows;
    const grid::SheetGrid &g = ctx.grid();
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (r != row && edit::Cell(ctx, r, 0) == port)
            rows.push_back(r);
    return rows;
}

ProgramRules Rules416()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int row, int col) {
                if (col == 3 && cell(ctx, row, 2) != QLatin1String("Follow Trunk Ring"))
                    sheet::SetEnteredCellEditable(ctx, false);
            },
            .keepsValue = [](const sheet::EditContext &, int, int col) { return col == 2; },
            .sameRecordRows = SamePortRows};
}

ProgramRules ShownOnly()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int, int) { sheet::SetEnteredCellEditable(ctx, false); }};
}

} // namespace dravin::programs::rules400
