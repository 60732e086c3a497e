// The card map sheet (program 999): a card per slot row of the cabinet
// chosen, and in the second grid the ports of the slot last clicked with
// their devices.
//
// A card chosen for a slot row goes into the card cache of the slot, and the
// ports of the slot take the card's device kind.  Ports the card does not
// use lose their device; their station numbers are put on the sheet's list
// of ports to clear, which the save clears in table 724 with the rest of the
// card map, so nothing is written while the cell is being edited.  In the
// last slots a card may stand once (and "XEJ" not beside "QEB"): a second one
// is refused and the caches stay as they were.
#include "programs/mmc999_rules.h"

#include "sheet/edit/editcontext.h"
#include "sheet/edit/rules.h"
#include "sheet/edit/valuetests.h"
#include "sheet/sheetenv.h"

#include "core/language.h"
#include "core/portinfo.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"
#include "platform/grid/sheetgrid.h"

#include <algorithm>
#include <optional>

namespace dravin::programs::rules999 {

using grid::Editable;
using sheet::between;
using sheet::EditContext;
using sheet::in;
using sheet::RuleCall;
using sheet::SheetEnv;
using sheet::SheetSelection;
namespace edit = sheet::edit;

void LayOutSecondGrid(grid::SheetGrid &toll, int rows, int cols, int fixedCols, std::initializer_list<int> widths)
{
    toll.setRows(rows);
    toll.setCols(cols);
    toll.setFixedRows(1);
    toll.setFixedCols(fixedCols);
    int c = 0;
    for (int w : widths)
        toll.setColWidth(c++, w);
}

namespace {

// --- The slot rows of the sheet.

// The first applicable device_define name of a device code; "" for none.
QString deviceName(int device, bool applicableOnly)
{
    app::State &s = app::state();
    if (!s.SheetInfoDb)
        return {};
    auto rs = s.SheetInfoDb->openRecordset(QStringLiteral("SELECT * FROM device_define WHERE device_id = ?"), {device});
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        if (!applicableOnly || edit::RowApplies(*rs))
            return rs->value(1).toString();
    return {};
}

// The cell entered: the ports of its slot go into the second grid, then
// the slot rule of the system kind sets its editable setting.  On system
// kind 38, whose port plan the card rule reads, a slot the plan has no range
// for (rows 11 and 12 of cabinet 0) takes no card: the rule would put none
// into the card map, and the save would drop the name.
void refineEditable(const EditContext &ctx, int row, int)
{
    app::State &s = app::state();
    const int cabinet = edit::GroupIndex(ctx);
    const int slot = row - 1;
    grid::SheetGrid *toll = ctx.env->grdToll;
    bool planned = false;
    if (s.SheetInfoDb && between(cabinet, 0, 2) && between(slot, 0, 11)) {
        auto ranges = s.SheetInfoDb->openRecordset(
            QStringLiteral("SELECT * FROM port_info WHERE syskind = 9 AND cabinet = ? AND slot = ?"), {cabinet, slot});
        planned = !ranges->eof();
        if (toll && planned) {
            const uint8_t card = s.SlotCardId[slot * 3 + cabinet];
            if (card == 255) {
                toll->setRows(1);
            } else {
                const int first = ranges->value(4).toInt();
                auto cards = s.SheetInfoDb->openRecordset(
                    QStringLiteral("SELECT * FROM card_define WHERE syskind = ? AND card_id = ?"),
                    {app::CardFamily(s.SystemKind), card});
                for (cards->moveFirst(); !cards->eof(); cards->moveNext()) {
                    if (!edit::RowApplies(*cards))
                        continue;
                    const int n = cards->value(2).toInt();
                    toll->setRows(n + 1);
                    for (int p = first; p < first + n; ++p) {
                        const int gr = p - first + 1;
                        if (toll->cols() < 3)
                            break;
                        toll->setTextMatrix(gr, 0, QString::number(p));
                        toll->setTextMatrix(gr, 1, QString::number(gr));
                        const uint8_t kind = (p >= 0 && p < static_cast<int>(s.PortCardKind.size())) ? s.PortCardKind[p] : 255;
                        if (kind == 255)
                            toll->setTextMatrix(gr, 2, card == 47 && s.SystemKind == 21 ? deviceName(255, false) : QString());
                        else
                            toll->setTextMatrix(gr, 2, deviceName(kind, true));
                    }
                }
            }
        }
    }
    const int16_t k = s.SystemKind;
    if (between(k, 9, 16))
        sheet::SetEnteredCellEditable(ctx, row != 1);
    else if (k == 17 || k == 18)
        sheet::SetEnteredCellEditable(ctx, false);
    else if (k == 21)
        sheet::SetEnteredCellEditable(ctx, row >= 5);
    else if (k == 38)
        sheet::SetEnteredCellEditable(ctx, !(between(row, 1, 4) || row == 8) && planned);
    else
        sheet::SetEnteredCellEditable(ctx, true);
}


// System kind 38: the labels of the second grid by slot.
void secondGridLabels(EditContext &ctx, int row)
{
    grid::SheetGrid *toll = ctx.env->grdToll;
    if (!toll || toll->cols() < 2)
        return;
    if (row == 1) {
        if (toll->rows() != 6)
            return;
        const char *labels[] = {"XUQ 1", "XUQ 2", "H-XUQ 1", nullptr, "H-XUQ 2"};
        for (int r = 1; r <= 5; ++r)
            if (labels[r - 1])
                toll->setTextMatrix(r, 1, QString::fromLatin1(labels[r - 1]));
        toll->setRowHeightMin(0);
        toll->setRowHeight(4, 0);
    } else if (row == 3) {
        if (toll->rows() != 8)
            return;
        const char *labels[] = {"H-ZYQ 1", "H-ZYQ 2", "ZYQ 1", "ZYQ 2", "ZYQ 3", "ZYQ 4", "ZYQ 5"};
        for (int r = 1; r <= 7; ++r)
            toll->setTextMatrix(r, 1, QString::fromLatin1(labels[r - 1]));
        toll->setRowHeightMin(350);
    } else {
        toll->setRowHeightMin(350);
    }
}


// The click into a slot row chooses the slot whose ports the second grid
// shows.
void afterClick(EditContext &ctx, int row, int)
{
    ctx.selectedSlot = static_cast<uint8_t>(row - 1);
    if (app::state().SystemKind == 38)
        secondGridLabels(ctx, row);
}

// An arrow key prepares the row it leads to; the grid then moves.
int keyDownRow(const EditContext &ctx, int row, int keyCode)
{
    const grid::SheetGrid &g = ctx.grid();
    if (keyCode == 40)
        return row >= g.rows() - 1 ? g.rows() - 1 : row + 1;
    if (keyCode == 38)
        return row <= g.fixedRows() ? g.fixedRows() : row - 1;
    return row;
}

// Card types offered in a slot of the card map: the condition
// on card_define of the cell; std::nullopt for the plain editor.
std::optional<QString> cardCondition(int16_t k, int row, int group)
{
    if (k == 17 || k == 18)
        return std::nullopt;
    if (between(k, 9, 16)) {
        if (row == 1) return std::nullopt;
        if (row == 2) return QStringLiteral("kind1 = 1");
        if (row == 3) return QStringLiteral("kind1 = 2");
        if (row == 9) return QStringLiteral("kind1 = 3 or kind1 = 5");
        if (row == 10) return QStringLiteral("kind1 = 4 or kind1 = 5");
        if (row >= 4) return QStringLiteral("kind1 = 3");
        return std::nullopt;
    }
    if (k == 21)
        return (row == 5 || row == 6) ? std::optional<QString>(QStringLiteral("kind1 = %1").arg(row)) : std::nullopt;
    if (k == 38)
        return between(row, 5, 7) ? std::optional<QString>(QStringLiteral("kind1 = %1").arg(row)) : std::nullopt;
    const bool small = between(k, 1, 4) || between(k, 30, 33);
    const bool large = between(k, 5, 8) || between(k, 34, 37);
    if (!small && !large)
        return std::nullopt;   // no card plan for the other kinds
    const bool mainCabinet = large && group == 0;
    if (between(row, 1, 3)) return QStringLiteral("kind = 1 or kind = 2");
    if (between(row, 4, 8)) return QStringLiteral("kind = 2");
    if (row == 9) return mainCabinet ? QStringLiteral("kind = 3 or kind = 6") : QStringLiteral("kind = 2");
    if (row == 10)
        return mainCabinet ? QStringLiteral("kind = 3 or kind = 5")
                           : small ? QStringLiteral("kind = 3 or kind = 4 or kind = 6") : QStringLiteral("kind = 3");
    if (row == 11)
        return mainCabinet ? QStringLiteral("kind = 3")
                           : small ? QStringLiteral("kind = 3 or kind = 4") : QStringLiteral("kind = 3 or kind = 5");
    if (row == 12)
        return mainCabinet ? QStringLiteral("kind = 4")
                           : small ? QStringLiteral("kind >= 3 and kind <= 5") : QStringLiteral("kind = 3");
    return std::nullopt;   // beyond the slots of these plans
}

QString cardList(const EditContext &ctx, int row)
{
    const app::State &s = app::state();
    if (!s.SheetInfoDb)
        return {};
    const std::optional<QString> condition = cardCondition(s.SystemKind, row, edit::GroupIndex(ctx));
    if (!condition) {
        // A slot without a card plan takes the name of any card the sheet
        // knows (the cards of family 6, as the save looks them up): the
        // editor stays a text box, and its list offers those names.
        auto rs = s.SheetInfoDb->openRecordset(QStringLiteral("SELECT * FROM card_define WHERE syskind = 6"));
        QString list = u'|' + app::GetLangText(10000);
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            if (edit::RowApplies(*rs))
                list += u'|' + rs->value(1).toString();
        return list;
    }
    // The condition is one of the fixed texts above; nothing typed reaches it.
    auto rs = s.SheetInfoDb->openRecordset(QStringLiteral("SELECT * FROM card_define WHERE ") + *condition);
    QString list = app::GetLangText(10000);
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        if (edit::RowApplies(*rs))
            list += u'|' + rs->value(1).toString();
    return list;
}

std::optional<QString> tableList(const EditContext &ctx, int, const QString &, int row, int)
{
    return cardList(ctx, row);
}

// The port plan the card map's slots follow (port_info of family 9); null
// when it cannot be read, and the rules then do nothing.
std::unique_ptr<db::Recordset> portPlan()
{
    app::State &s = app::state();
    if (!s.SheetInfoDb)
        return nullptr;
    s.SqlText = QStringLiteral("SELECT * FROM port_info WHERE syskind = 9");
    try {
        return s.SheetInfoDb->openRecordset(s.SqlText);
    } catch (const db::DbError &) {
        return nullptr;
    }
}

// A slot row cleared: the slot has no card, and its ports no device.
bool cleared(RuleCall &call)
{
    const std::unique_ptr<db::Recordset> plan = portPlan();
    if (!plan)
        return true;
    const int slot = call.row - 1;
    const int cabinet = call.group;
    if (!plan->findFirst(QStringLiteral("cabinet = ? and slot = ?"), {cabinet, slot}))
        return true;
    call.setCell(call.row, call.col, QString());
    app::State &s = app::state();
    // Slots 0-11 of cabinets 0-2 and ports 0-671 are all the caches hold; a
    // place outside them is left alone.
    if (slot >= 0 && slot <= 11 && cabinet >= 0 && cabinet <= 2)
        s.SlotCardId[slot * 3 + cabinet] = 255;
    const int first = plan->value(4).toInt();
    const int last = plan->value(5).toInt();
    for (int port = std::max(first, 0); port <= last && port < static_cast<int>(s.PortCardKind.size()); ++port)
        s.PortCardKind[port] = 255;
    return true;
}

void setKind(int port, uint8_t kind)
{
    app::State &s = app::state();
    if (between(port, 0, static_cast<int>(s.PortCardKind.size()) - 1))
        s.PortCardKind[static_cast<size_t>(port)] = kind;
}

// Whether card `text` may not go into slot row `row` of cabinet `group`:
// another of the last slots shows it already (or its exclusive partner).
bool conflictsInLastSlots(const EditContext &ctx, int group, int row, int col, const QString &text)
{
    const int16_t k = app::state().SystemKind;
    const bool threeCabinets = between(k, 5, 8) || between(k, 34, 37);
    const int first = group == 0 && threeCabinets ? 9 : 10;
    if (row < first)
        return false;
    const int rows = ctx.grid().rows();
    for (int r = first; r <= 12 && r < rows; ++r) {
        if (r == row)
            continue;
        const QString other = edit::Cell(ctx, r, col).trimmed();
        if (other == text)
            return true;
        if (text == QLatin1String("XEJ") && other == QLatin1String("QEB"))
            return true;
        if (text == QLatin1String("QEB") && other == QLatin1String("XEJ"))
            return true;
    }
    return false;
}

bool conflictsInLastSlots(const RuleCall &call)
{
    return conflictsInLastSlots(call.ctx, call.group, call.row, call.col, call.text);
}

// The cards the value rule would refuse where the slot stands are not
// offered in its list.
bool refusesCard(const EditContext &ctx, int row, int col, const QString &entry)
{
    const std::unique_ptr<db::Recordset> plan = portPlan();
    const int group = edit::GroupIndex(ctx);
    if (!plan || !plan->findFirst(QStringLiteral("cabinet = ? and slot = ?"), {group, row - 1}))
        return false;
    return entry.trimmed() != edit::Cell(ctx, row, col).trimmed() &&
           conflictsInLastSlots(ctx, group, row, col, entry.trimmed());
}

bool miscInOtherLastSlots(const RuleCall &call)
{
    const int rows = call.grid().rows();
    for (int r = 10; r <= 12 && r < rows; ++r)
        if (r != call.row && call.cell(r, call.col).trimmed() == QLatin1String("MISC"))
            return true;
    return false;
}

void valueRule(RuleCall &call)
{
    app::State &s = app::state();
    const std::unique_ptr<db::Recordset> plan = portPlan();
    if (!plan)
        return;
    const int slot = call.row - 1;
    const int cabinet = call.group;
    if (!plan->findFirst(QStringLiteral("cabinet = ? and slot = ?"), {cabinet, slot}))
        return;
    if (call.text == s.CellOldValue.trimmed())
        return;
    if (conflictsInLastSlots(call)) {
        dialogs::MsgBox(app::GetLangText(2038), dialogs::Icon::Critical, dialogs::Buttons::Ok, app::GetLangText(2024),
                        {}, call.ctx.window);
        call.refuse();
        return;
    }
    auto cards = s.SheetInfoDb->openRecordset(QStringLiteral("SELECT * FROM card_define WHERE syskind = 6"));
    if (!cards->findFirst(QStringLiteral("name = ?"), {call.text}))
        return;
    const int card = cards->value(0).toInt();
    if (between(slot, 0, 11) && between(cabinet, 0, 2))
        s.SlotCardId[static_cast<size_t>(slot * 3 + cabinet)] = static_cast<uint8_t>(card);

    const int p0 = plan->value(4).toInt();
    if (card == 40) {
        const uint8_t pattern[] = {15, 15, 12, 14, 13, 12, 12, 255};
        for (int i = 0; i < 8; ++i)
            setKind(p0 + i, pattern[i]);
        return;
    }
    if (call.row >= 10) {
        if (!miscInOtherLastSlots(call))
            for (int i = 0; i < 8; ++i)
                setKind(p0 + i, 255);
        return;
    }
    const int n = cards->value(2).toInt();
    const auto kind = static_cast<uint8_t>(cards->value(5).toInt());
    const int last = plan->value(5).toInt();
    for (int p = p0; p < p0 + n; ++p)
        setKind(p, kind);
    for (int p = p0 + n; p <= last; ++p) {
        call.ctx.env->cardMapClearedPorts.insert(p);
        setKind(p, 255);
    }
    if (card == 26 && n > 0)
        setKind(p0 + n - 1, 15);
}


// --- The second grid: the ports of the slot.

// The card in the selected slot of the shown cabinet; 255 for none.
int slotCard(const EditContext &ctx)
{
    const int cabinet = edit::GroupIndex(ctx);
    const int slot = ctx.selectedSlot;
    if (cabinet > 2 || slot > 11)
        return 255;
    return app::state().SlotCardId[cabinet + 3 * slot];
}

// Whether the port row may take a device, by system kind and card; nullopt
// on system kinds whose editability stays as it is.
std::optional<bool> portEditable(int16_t k, int card, int row, int col)
{
    if (between(k, 1, 8) || between(k, 30, 37)) {
        if (in(card, {0, 23, 24, 29})) return true;
        if (card == 5) return row == 8 && col == 2;
        return false;
    }
    if (between(k, 9, 16)) {
        if (in(card, {0, 4, 5, 23, 29})) return true;
        if (in(card, {13, 15})) return row >= 3;
        if (card == 3) return row == 4 && col == 2;
        return false;
    }
    if (k == 17 || k == 18) return card == 1;
    if (k == 21) {
        if (in(card, {0, 32})) return true;
        if (card == 38) return row == 4;
        return false;
    }
    if (k == 38) {
        if (card == 23) return row != 4;
        if (card == 28) return row == 1 || row == 2;
        return false;
    }
    return std::nullopt;
}

QString deviceList()
{
    QString list = QStringLiteral("None");
    const app::State &s = app::state();
    if (!s.SheetInfoDb)
        return list;
    auto rs = s.SheetInfoDb->openRecordset(QStringLiteral("SELECT * FROM device_define WHERE kind = 1"));
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        if (edit::RowApplies(*rs))
            list += u'|' + rs->value(QStringLiteral("name")).toString();
    return list;
}

QString portList(int16_t k, int card, int row)
{
    const QString aaMoh = QStringLiteral("AA|MOH");
    const QString gozru = QStringLiteral("GOZRU|MOH");
    if (between(k, 1, 8) || between(k, 30, 37)) {
        if (in(card, {0, 23})) return deviceList();
        if (card == 5) return row == 8 ? aaMoh : QString();
        if (in(card, {24, 29, 52})) return gozru;
        return {};
    }
    if (between(k, 9, 16)) {
        if (in(card, {0, 4, 5})) return deviceList();
        if (in(card, {13, 15})) return row <= 2 ? QString() : deviceList();
        if (card == 3) return row == 4 ? aaMoh : QString();
        if (in(card, {23, 29})) return gozru;
        return {};
    }
    if (k == 17 || k == 18) return card == 1 ? deviceList() : QString();
    if (k == 21) {
        if (in(card, {0, 32})) return QStringLiteral("KRUJ|Quillo-400|GAVLOQ-24D");
        if (card == 38) return row == 4 ? aaMoh : QString();
        return {};
    }
    if (k == 38) {
        if (card == 23) return row == 4 ? QString() : deviceList();
        if (card == 28) return row <= 2 ? QStringLiteral("None|ZYQ") : QString();
        return {};
    }
    return {};
}

void clickPort(const EditContext &ctx, grid::SheetGrid &toll)
{
    if (const auto e = portEditable(app::state().SystemKind, slotCard(ctx), toll.row(), toll.col()))
        toll.setEditable(*e ? Editable::KeyboardMouse : Editable::None);
}

QString portPickList(const EditContext &ctx, grid::SheetGrid &toll, int, int col)
{
    if (col != 2)
        return {};
    return portList(app::state().SystemKind, slotCard(ctx), toll.row());
}

// The editor of a port's device takes Enter only: the device is chosen from
// the list.
void portKey(const EditContext &, grid::SheetGrid *, int, int, int &key)
{
    if (key != 13)
        key = 0;
}

// A device chosen for a port goes into the port's cache.
void portEdited(EditContext &, grid::SheetGrid &toll, int row, int col, const QString &text)
{
    if (col != 2)
        return;
    app::State &s = app::state();
    const int port = static_cast<int>(edit::CellNumber(toll.textMatrix(row, 0)));
    if (port < 0 || port >= static_cast<int>(s.PortCardKind.size()))
        return;
    if (text.isEmpty() || text == QLatin1String("None")) {
        s.PortCardKind[port] = 255;
    } else if (s.SheetInfoDb) {
        auto rs = s.SheetInfoDb->openRecordset(QStringLiteral("SELECT * FROM device_define WHERE name = ?"), {text});
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            if (edit::RowApplies(*rs))
                s.PortCardKind[port] = static_cast<uint8_t>(rs->value(0).toInt());
    }
}

bool selectors(SheetEnv &env, const SheetSelection &sel)
{
    const int16_t k = app::state().SystemKind;
    if (k == 38) {
        env.grdForm->setRowHeightMin(0);
        env.grdForm->setRowHeight(2, 0);
        env.grdForm->setRowHeight(4, 0);
    }
    for (int n = 1; n <= 3; ++n)
        env.cboGroup.addItem(QString::number(n));
    if (!env.grdToll)
        return true;
    grid::SheetGrid &toll = *env.grdToll;
    LayOutSecondGrid(toll, 33, 3, 2, {0, 1100, 2200});
    toll.setTextMatrix(0, 1, app::GetLangText(k == 38 ? 8381 : 8382));
    toll.setTextMatrix(0, 2, app::GetLangText(8180));
    toll.setColAlignment(1, grid::Align::CenterCenter);
    toll.setColAlignment(2, grid::Align::CenterCenter);
    for (int r = 1; r <= 32; ++r)
        toll.setTextMatrix(r, 1, QString::number(sel.group * 200 + r - 1));
    toll.setVisible(true);
    return true;
}

} // namespace

sheet::kit::ProgramRules Rules()
{
    return {.refineEditable = refineEditable,
            .cleared = cleared,
            .tableList = tableList,
            .refusesEntry = refusesCard,
            .selectors = selectors,
            .valueRule = valueRule,
            .buildsCardMap = true,
            .afterClick = afterClick,
            .keyDownRow = keyDownRow,
            .secondGrid = {.click = clickPort, .pickList = portPickList, .keyPress = portKey, .afterEdit = portEdited}};
}

} // namespace dravin::programs::rules999
