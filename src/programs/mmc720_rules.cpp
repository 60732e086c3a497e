// The cell rules of programs 720-729 (with 7261): the key programming sheets
// (722, 723), the port and device map (724) and the options of 725-728.  The
// range files register them with their programs.
#include "programs/mmc700_rules.h"

#include "sheet/edit/cellselection.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/duplicates.h"
#include "sheet/edit/edithooks.h"
#include "sheet/edit/editcontext.h"
#include "sheet/edit/rules.h"
#include "sheet/edit/valuetests.h"
#include "sheet/selectors.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/sheetgrid.h"
#include "platform/settings/numeric.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

namespace dravin::programs::rules700 {

using sheet::between;
using sheet::in;
using sheet::RuleCall;
using sheet::PortMap;
using sheet::PortMapEntry;
using sheet::kit::ProgramRules;
namespace edit = sheet::edit;
namespace ex = sheet::ex;
using grid::Editable;

namespace {

// --- 722, 723: a key's feature name in column 1 must be a feature of the
// site (typed in full, or chosen from the names that begin with what was
// typed), and may stand on one key of the sheet only unless the feature
// allows several; the value in column 2 is checked by the rule of the key's
// feature code.

constexpr int kNoFeature = 255;

// One key feature row of pseudo-program 7223 (id below 320).
struct Feature {
    QString name;   // as stored
    int id = 0;
    bool applies = false;
};

// The rows in table order; the name search sorts its own copy.
std::vector<Feature> readFeatures()
{
    std::vector<Feature> out;
    app::State &s = app::state();
    if (!s.SheetInfoDb)
        return out;
    auto rs = s.SheetInfoDb->openRecordset(QStringLiteral("SELECT * FROM item_info WHERE (mmc_no = 7223 and id < 320)"));
    for (; !rs->eof(); rs->moveNext())
        out.push_back({rs->value(2).toString(), rs->value(1).toInt(), edit::RowApplies(*rs)});
    return out;
}

// The key code of a feature name: the first applicable row carrying it;
// 255 when none does (and for an id that is not a byte).
int codeOfName(const std::vector<Feature> &features, const QString &name)
{
    for (const Feature &f : features)
        if (f.applies && f.name.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return f.id >= 0 && f.id <= 255 ? f.id : kNoFeature;
    return kNoFeature;
}

bool exempt(int code, int16_t kind)
{
    if (kind == 17 || kind == 18)
        return in(code, {0, 8, 10, 11, 16, 17, 22, 23, 27, 36, 39, 43, 52, 55, 70, 81, 82, 87, 200, 201, 202, 203});
    return in(code, {0, 8, 10, 11, 16, 17, 22, 23, 27, 36, 39, 43, 52, 55, 73, 74, 85, 86, 87, 92, 94, 97, 99, 121,
                     128, 140, 158, 200, 201, 202, 203});
}

// "?" in the typed text stands for any one character; the name must begin
// with the text.
bool beginsWith(const QString &name, const QString &typed)
{
    if (name.size() < typed.size())
        return false;
    for (int i = 0; i < typed.size(); ++i)
        if (typed[i] != u'?' && typed[i].toUpper() != name[i].toUpper())
            return false;
    return true;
}

void duplicateMessage(const RuleCall &call)
{
    dialogs::MsgBox(app::GetLangText(2038), dialogs::Icon::Critical, dialogs::Buttons::Ok, app::GetLangText(2024), {},
                    call.ctx.window);
}

void checkFeatureName(RuleCall &call)
{
    app::State &s = app::state();
    s.EditAccepted = false;
    QString text = call.text;
    const bool letters = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    });
    if (!letters)
        text = QStringLiteral("?");

    std::vector<Feature> sorted = readFeatures();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Feature &a, const Feature &b) { return a.name.compare(b.name, Qt::CaseInsensitive) < 0; });

    // The rows of the name itself, else those beginning with it, else all.
    // A search that offers nothing asks for the whole list once; when even
    // that has no applicable name, the old text comes back.
    QString chosen;
    for (int pass = 0; pass < 2 && chosen.isEmpty(); ++pass) {
        std::vector<const Feature *> found;
        for (const Feature &f : sorted)
            if (f.name.compare(text, Qt::CaseInsensitive) == 0)
                found.push_back(&f);
        if (found.empty())
            for (const Feature &f : sorted)
                if (beginsWith(f.name, text))
                    found.push_back(&f);
        if (found.empty())
            for (const Feature &f : sorted)
                found.push_back(&f);
        QStringList list;
        for (const Feature *f : found) {
            if (!f->applies)
                continue;
            if (text.toUpper() == f->name.trimmed())
                chosen = text.toUpper();
            else
                list << f->name;
        }
        if (!chosen.isEmpty())
            break;
        if (list.isEmpty()) {
            if (text == QLatin1String("?"))
                break;
            text = QStringLiteral("?");
            continue;
        }
        chosen = sheet::OfferPickList(list, call.ctx.window).trimmed();
        break;
    }
    if (chosen.isEmpty()) {
        call.refuse();
        return;
    }

    const int code = codeOfName(readFeatures(), chosen);
    if (!exempt(code, s.SystemKind)) {
        const grid::SheetGrid &g = call.grid();
        for (int r = g.fixedRows(); r < g.rows(); ++r) {
            if (r != call.row && call.cell(r, 1).toUpper() == chosen.toUpper()) {
                duplicateMessage(call);
                call.refuse();
                return;
            }
        }
    }
    if (s.CellOldValue != chosen)
        call.setCell(call.row, 2, QString());
    call.setCell(call.row, 1, chosen);
    call.text = chosen;
    s.EditAccepted = true;
}

// Values 0 to 49 and 500 to 999 of the park key on the older systems.
void twoRanges(RuleCall &call)
{
    const double v = edit::CellNumber(call.text);
    if (v >= 0 && v <= 999 && !(v > 49 && v < 500))
        return;
    const QString message = app::GetLangText(2025) + QStringLiteral(" 0 ") + app::GetLangText(2026) +
                            QStringLiteral(" 49 ,") + QStringLiteral(" 500 ") + app::GetLangText(2026) +
                            QStringLiteral(" 999") + app::GetLangText(2027);
    dialogs::MsgBox(message, dialogs::Icon::Critical, dialogs::Buttons::Ok, app::GetLangText(2028), {}, call.ctx.window);
    call.refuse();
}

// The selection list a key's value is chosen from, by the feature's code;
// none for the features whose value is a number, a sub-feature or nothing.
std::optional<int16_t> valueListOf(int code)
{
    const bool small = app::state().SystemKind == 17 || app::state().SystemKind == 18;
    switch (code) {
    case 17: return 17;
    case 22: case 202: return 600;
    case 86: case 73: case 74: case 85:
        if (small)
            return std::nullopt;
        return code == 86 ? 600 : code == 85 ? 200 : 74;
    case 55: return 55;
    case 70: return small ? std::optional<int16_t>(200) : std::nullopt;
    case 81: return small ? std::optional<int16_t>(600) : std::nullopt;
    case 82: return small ? std::optional<int16_t>(87) : std::nullopt;
    case 87: case 92: return 87;
    case 97: return 207;
    case 99: return 110;
    case 121: return 35;
    case 140: return 7229;
    case 200: return 200;
    case 201: return 400;
    case 203: return 420;
    default: return std::nullopt;
    }
}

void valueRule(RuleCall &call, int code)
{
    if (const std::optional<int16_t> id = valueListOf(code)) {
        sheet::ShowCellSelection(call.ctx, *id, call.text, call.row, call.col,
                                 sheet::StationNumbers::OfTenantOne);
        return;
    }
    const app::State &s = app::state();
    const int16_t k = s.SystemKind;
    const bool small = k == 17 || k == 18;
    auto range = [&call](int lo, int hi) { ex::Range(call, static_cast<int16_t>(lo), hi); };
    auto clear = [&call] { call.setCell(call.row, 2, QString()); };
    switch (code) {
    case 0: range(0, 999); break;
    case 8: case 158: range(1, 4); break;
    case 10: {
        const grid::SheetGrid &g = call.grid();
        range(1, edit::CellIntegerClamped(call.cell(g.rows() - 1, 0), -32768, 32767));
        break;
    }
    case 11: case 16: break;
    case 86: case 73: case 74: case 85: if (small) clear(); break;
    case 23: if (between(k, 5, 8) || between(k, 34, 37)) range(1, 99); else range(1, 20); break;
    case 27: case 36: case 52: range(0, 9); break;
    case 39:
        if (((between(k, 5, 8) || between(k, 30, 37)) && s.DbVersion >= 206) || k == 38)
            range(0, 999);
        else
            twoRanges(call);
        break;
    case 43:
        if (between(k, 1, 4) || between(k, 9, 21) || between(k, 30, 33) || k == 38)
            range(0, 20);
        else if (between(k, 5, 8) || between(k, 34, 37))
            range(0, 30);
        break;
    case 70: case 81: case 82: break;
    case 94: range(1, 6); break;
    case 128: range(0, 49); break;
    default: clear(); break;
    }
}

void checkKeyValue(RuleCall &call)
{
    const int code = codeOfName(readFeatures(), call.cell(call.row, 1));
    valueRule(call, code);

    // The same feature with the same value on another key.
    const grid::SheetGrid &g = call.grid();
    const QString name = call.cell(call.row, 1);
    const QString value = call.cell(call.row, 2);
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        if (r == call.row || call.cell(r, 2).isEmpty())
            continue;
        if (call.cell(r, 1) != name || call.cell(r, 2) != value)
            continue;
        duplicateMessage(call);
        if (code == 11 || code == 16) {
            call.setCell(call.row, 1, QString());
            call.setCell(call.row, 2, QString());
            app::state().EditAccepted = false;
        } else {
            call.refuse();
        }
        return;
    }
}

void ExtendedRule722(RuleCall &call)
{
    if (call.col == 1)
        checkFeatureName(call);
    else if (call.col == 2)
        checkKeyValue(call);
}

// Values go to the extended rule, as the other key sheets' do.
void valueRule722(RuleCall &call)
{
    sheet::ApplyAfterEditRulesEx(call.ctx, call.mmc, call.row, call.col, call.text);
}

// Column 2: the key's value is editable for the features that take one.
void editable722(const sheet::EditContext &ctx, int row, int col)
{
    if (col != 2)
        return;
    app::State &s = app::state();
    const QString name = edit::Cell(ctx, row, 1);
    if (name.isEmpty() || !s.SheetInfoDb)
        return;
    auto rs = s.SheetInfoDb->openRecordset(
        QStringLiteral("SELECT * FROM item_info WHERE (mmc_no = 7223 and id < 320) AND name = ?"), {name});
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        if (!edit::RowApplies(*rs))
            continue;
        const int code = rs->value(1).toInt();
        bool editable = false;
        if (s.SystemKind == 17 || s.SystemKind == 18)
            editable = in(code, {0, 8, 10, 11, 16, 17, 22, 23, 27, 36, 39, 43, 52, 55, 70, 81, 82, 87, 200, 201, 202, 203});
        else
            editable = in(code, {0, 8, 10, 11, 16, 17, 22, 23, 27, 36, 39, 43, 52, 55, 73, 74, 85, 86, 87, 92, 94, 97,
                                 99, 121, 128, 200, 201, 202, 203});
        ctx.grid().setEditable(editable ? Editable::KeyboardMouse : Editable::None);
        return;
    }
}

// The value list of column 2 for the key's feature.
QString keyFeatureList(const QString &featureName)
{
    app::State &s = app::state();
    if (!s.SheetInfoDb)
        return {};
    s.SqlText = QStringLiteral("SELECT * FROM item_info WHERE mmc_no = 7223");
    auto rs = s.SheetInfoDb->openRecordset(s.SqlText);
    std::optional<int> id;
    for (bool f = rs->findFirst(QStringLiteral("name = ?"), {featureName}); f;
         f = rs->findNext(QStringLiteral("name = ?"), {featureName})) {
        if (edit::RowApplies(*rs)) {
            id = rs->value(1).toInt();
            break;
        }
    }
    if (!id || (*id != 11 && *id != 16))
        return {};
    // The sub-feature names the key's value stores (feature 11 from id 400,
    // feature 16 from id 420), as the cell reads them back.
    const int first = *id == 11 ? 400 : 420;
    QString list;
    for (int n = first; n <= first + 10; ++n) {
        for (bool f = rs->findFirst(QStringLiteral("id = ?"), {n}); f; f = rs->findNext(QStringLiteral("id = ?"), {n})) {
            if (!edit::RowApplies(*rs))
                continue;
            const QString name = rs->value(2).toString();
            list = n == first ? name : list + u'|' + name;
            break;
        }
    }
    return list;
}

// A cleared feature name empties the key's value (722, 723, 728).
bool clearedEmptiesColumn2(RuleCall &call)
{
    if (call.col == 1)
        call.setCell(call.row, 2, QString());
    return true;
}

// --- 724: a station number typed into column 5 (tenant 1) or 6 (tenant 2)
// is kept to four characters, may not collide with another port's number of
// the same tenant (one a prefix of the other), and goes into the in-memory
// port map, from which the sheet's save writes table 724.

QString &tenantNo(PortMapEntry &e, int tenant) { return tenant == 1 ? e.tenant1No : e.tenant2No; }

int portOfRow(const RuleCall &call, int row) { return edit::CellIntegerClamped(call.cell(row, 0), -1, INT32_MAX); }

void AfterEditRule724(RuleCall &call)
{
    if (call.col != 5 && call.col != 6)
        return;
    app::State &s = app::state();
    s.EditAccepted = true;
    PortMap &map = call.ctx.env->portMap;
    const int tenant = call.col == 5 ? 1 : 2;
    const int port = portOfRow(call, call.row);
    if (port < 0 || port >= static_cast<int>(map.size())) {
        // A row whose port the map does not hold: the number could not be
        // saved, so it is not taken.
        call.refuse();
        return;
    }

    if (!AskOverLength(call, 4))
        return;
    const QString number = call.text;

    const QString groupText = call.ctx.env->cboGroup.text().trimmed();
    if (groupText == QLatin1String("N-LCR") && number.startsWith(u'0')) {
        dialogs::MsgBox(QStringLiteral("Can't you use [0] as first digit"), dialogs::Icon::Critical,
                        dialogs::Buttons::Ok, {}, {}, call.ctx.window);
        call.refuse();
        return;
    }

    sheet::DuplicateList list;
    list.header = sheet::DuplicateHeader(tenant);
    for (int i = 0; i < static_cast<int>(map.size()); ++i) {
        if (i == port)
            continue;
        const QString other = tenantNo(map[i], tenant).trimmed();
        if (sheet::StationNumbersConflict(number, other))
            list.rows.append({i, QString(), other});
    }

    if (!list.rows.isEmpty()) {
        if (sheet::OfferDuplicates(list, map, call.ctx.window) != sheet::DuplicateChoice::OverWrite) {
            call.refuse();
            return;
        }
        sheet::DuplicateOverWrite(map, list);
        tenantNo(map[port], tenant) = number;
        // The numbers taken away disappear from the rows shown.
        const grid::SheetGrid &g = call.grid();
        for (int r = g.fixedRows(); r < g.rows(); ++r) {
            const int p = portOfRow(call, r);
            if (p >= 0 && p < static_cast<int>(map.size()))
                call.setCell(r, call.col, tenantNo(map[p], tenant));
        }
    } else {
        tenantNo(map[port], tenant) = number;
    }

    // System kind 38, first group: the rows of a pair share one tenant-1
    // number.  The number emptied is that of the other row's own port (its
    // column 0), so the map the save writes matches what the row shows and
    // no port the row does not show loses its number.
    if (s.SystemKind == 38 && call.group == 0 && call.col == 5) {
        struct Pair { int row, otherRow; };
        static const Pair pairs[] = {{3, 5}, {4, 6}, {5, 3}, {6, 4}};
        for (const Pair &pr : pairs) {
            if (pr.row != call.row || pr.otherRow >= call.grid().rows())
                continue;
            call.setCell(pr.otherRow, 5, QString());
            const int other = portOfRow(call, pr.otherRow);
            if (other >= 0 && other < static_cast<int>(map.size()))
                map[other].tenant1No.clear();
        }
    }

    // The cabinet groups give a port one number only.
    if (groupText == QLatin1String("CABINET-1") || groupText == QLatin1String("CABINET-2") ||
        groupText == QLatin1String("CABINET-3")) {
        const int otherCol = call.col == 5 ? 6 : 5;
        call.setCell(call.row, otherCol, QString());
        tenantNo(map[port], tenant == 1 ? 2 : 1).clear();
    }
}

// A cleared station number leaves the port map too.
bool cleared724(RuleCall &call)
{
    if (call.col != 5 && call.col != 6)
        return true;
    PortMap &map = call.ctx.env->portMap;
    const int port = edit::CellIntegerClamped(call.cell(call.row, 0), -1, INT32_MAX);
    if (port < 0 || port >= static_cast<int>(map.size()))
        return true;
    (call.col == 5 ? map[port].tenant1No : map[port].tenant2No).clear();
    return true;
}


// The keysets of the site in the group selector, with their key kinds.
bool keysets723(sheet::SheetEnv &env, const sheet::SheetSelection &)
{
    app::State &s = app::state();
    if (!s.SheetInfoDb)
        throw db::DbError(3024, QStringLiteral("The layout database is not open."));
    const bool small = s.SystemKind == 21;
    auto rs = s.SheetInfoDb->openRecordset(
        small ? QStringLiteral("SELECT * FROM item_info WHERE mmc_no = 7223 AND id = 320")
              : QStringLiteral("SELECT * FROM item_info WHERE mmc_no = 7223 AND id >= 320 AND id <= 334 ORDER BY id"));
    auto number = [](const QString &text) { return static_cast<int>(NumericValueRounded(text, INT32_MIN, INT32_MAX)); };
    sheet::KeyOwnerList list;
    for (; !rs->eof(); rs->moveNext()) {
        if (!edit::RowApplies(*rs))
            continue;
        env.cboGroup.addItem(rs->value(2).toString().trimmed());
        const QString info = rs->value(5).toString();
        sheet::KeyOwnerEntry e;
        e.id = static_cast<int16_t>(rs->value(1).toInt() - 320);
        e.kind = static_cast<uint8_t>(number(info.mid(3, 3)));
        e.extra = static_cast<uint8_t>(number(info.mid(0, 3)));
        list.push_back(e);
    }
    // A build that lists no keyset keeps the list of the last one.
    if (!list.empty())
        env.keysets = std::move(list);
    env.cboGroup.setEnabled(true);
    return true;
}

// 722 and 723 share their cells' rules; their selectors differ.
ProgramRules keyRules()
{
    return {.refineEditable = editable722,
            .cleared = clearedEmptiesColumn2,
            // A page key's value may begin with "*".
            .digitClassTakes = [](const sheet::EditContext &ctx, int row, int col, int key, int length) {
                const QString left = edit::Cell(ctx, row, col - 1);
                const bool pageKey = left == QLatin1String("PAGE") || left == QLatin1String("Page") ||
                                     left == QLatin1String("MMPG") || left == QLatin1String("MM Page");
                return pageKey && key == '*' && length == 0;
            },
            .pickList = [](sheet::EditContext &ctx, int row, int col) -> std::optional<QString> {
                if (col != 2)
                    return QString();
                // A key of feature 11 or 16 offers the sub-features; the
                // value rules of the other features are the layout's lists.
                const QString name = edit::Cell(ctx, row, 1);
                QStringList list = keyFeatureList(name).split(u'|', Qt::SkipEmptyParts);
                // A feature whose value is a station offers the stations its
                // value rule takes, by the tenant-1 numbers the key stores;
                // a number may still be typed.
                bool typed = false;
                if (list.isEmpty())
                    if (const std::optional<int16_t> id = valueListOf(codeOfName(readFeatures(), name))) {
                        list = sheet::CellSelectionEntries(ctx, *id, row, col, sheet::StationNumbers::OfTenantOne);
                        typed = true;
                    }
                if (list.isEmpty())
                    return std::nullopt;
                // A value another key of the same feature holds is refused
                // as a duplicate: it is not offered.
                const grid::SheetGrid &g = ctx.grid();
                for (int r = g.fixedRows(); r < g.rows(); ++r)
                    if (r != row && edit::Cell(ctx, r, 1) == name)
                        list.removeAll(edit::Cell(ctx, r, 2));
                return (typed ? QStringLiteral("|") : QString()) + list.join(u'|');
            },
            .valueRule = valueRule722,
            .extendedRule = ExtendedRule722,
            .window = {.hintLine = QStringLiteral(" If you want to view a list of features, type [?] and press Enter "),
                       .keyLabelPrint = true}};
}

} // namespace

ProgramRules Rules722()
{
    ProgramRules rules = keyRules();
    // The selector lists the tenant's stations (excep_info); each gets its
    // key owner.
    rules.selectors = [](sheet::SheetEnv &env, const sheet::SheetSelection &sel) {
        if (const QStringList &stations = env.cboGroup.entries(); !stations.isEmpty())
            env.keyStations = sheet::KeyStationsOf(stations, sel.tenant);
        return false;
    };
    rules.groupSelector = true;
    rules.window.typedGroupChoice = true;
    return rules;
}

ProgramRules Rules723()
{
    ProgramRules rules = keyRules();
    rules.selectors = keysets723;
    return rules;
}

namespace {
// Column 5 holds the port's tenant-1 and column 6 its tenant-2 station
// number (the port is the number in column 0): a cell written by Cut or
// Repeat goes into the port map the sheet keeps.
void portMapCell724(sheet::SheetEnv &env, int row, int col)
{
    const grid::SheetGrid &grid = *env.grdForm;
    if ((col != 5 && col != 6) || grid.cols() < 1)
        return;
    const int port = static_cast<int>(NumericValue(grid.textMatrix(row, 0)));
    if (port < 0 || port >= static_cast<int>(env.portMap.size()))
        return;
    sheet::PortMapEntry &e = env.portMap[static_cast<size_t>(port)];
    (col == 5 ? e.tenant1No : e.tenant2No) = grid.textMatrix(row, col).trimmed();
}
} // namespace

ProgramRules Rules724()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int row, int col) {
                const bool editable = (col == 5 || col == 6) && edit::CellNumber(edit::Cell(ctx, row, 1)) != 31;
                ctx.grid().setEditable(editable ? Editable::KeyboardMouse : Editable::None);
            },
            .cleared = cleared724,
            // The port groups, with the port map built afresh.
            .selectors = [](sheet::SheetEnv &env, const sheet::SheetSelection &) {
                for (const QString &group : sheet::BuildPortMap(env.portMap))
                    env.cboGroup.addItem(group);
                return true;
            },
            .valueRule = AfterEditRule724,
            // Find looks up a port (column 0) and moves to its station number;
            // Repeat numbers the cells below; a save of the card map closes
            // the sheet, which holds the map.
            .window = {.noCopy = true, .noPaste = true, .findColumn = 0, .findTarget = 5, .repeat = true,
                       .holdsMap = true, .cellWritten = portMapCell724}};
}

ProgramRules Rules725()
{
    return {.pickList = [](sheet::EditContext &, int row, int) -> std::optional<QString> {
        if (row == 25)
            return ItemList(725, {0, 1});
        return std::nullopt;
    }, .window = {.noCut = true, .noCopy = true, .noPaste = true}};
}

ProgramRules Rules726()
{
    return {.facts = {.ownKeys = "#*ABCabc"}, .cleared = [](RuleCall &call) {
                // Rows 1-5 keep a value.
                if (between(call.row, 1, 5))
                    call.putBack();
                return true;
            }};
}

ProgramRules Rules727()
{
    // The card versions are shown only.
    return {.refineEditable = [](const sheet::EditContext &ctx, int, int) {
                ctx.grid().setEditable(Editable::None);
            },
            .window = {.noSave = true, .noCut = true, .noCopy = true, .noPaste = true}};
}

ProgramRules Rules728()
{
    return {.refineEditable = [](const sheet::EditContext &ctx, int row, int col) {
                if (col == 2)
                    ctx.grid().setEditable(edit::Cell(ctx, row, 1).isEmpty() ? Editable::None : Editable::KeyboardMouse);
            },
            .cleared = clearedEmptiesColumn2};
}

} // namespace dravin::programs::rules700
