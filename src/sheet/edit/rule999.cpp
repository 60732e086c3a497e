// The settings of program 902: numbers their 16-bit fields hold.
//
// The card map sheet (program 999): a card chosen for a slot row goes into
// the card cache of the slot, and the ports of the slot take the card's
// device kind.  Ports the card does not use lose their device; their
// station numbers are put on the sheet's list of ports to clear, which the
// save clears in table 724 with the rest of the card map, so nothing is
// written while the cell is being edited.  In the last slots a card may
// stand once (and "XEJ" not beside "QEB"): a second one is refused and the
// caches stay as they were.
#include "sheet/edit/rules.h"
#include "sheet/edit/checks.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"

namespace dravin::sheet {

namespace {

bool between(int v, int lo, int hi) { return v >= lo && v <= hi; }

void setKind(int port, uint8_t kind)
{
    app::State &s = app::state();
    if (between(port, 0, static_cast<int>(s.PortCardKind.size()) - 1))
        s.PortCardKind[static_cast<size_t>(port)] = kind;
}

// Whether the new card may not go into `call.row`: another of the last
// slots shows it already (or its exclusive partner).
bool conflictsInLastSlots(const RuleCall &call)
{
    const int16_t k = app::state().SystemKind;
    const bool threeCabinets = between(k, 5, 8) || between(k, 34, 37);
    const int first = call.group == 0 && threeCabinets ? 9 : 10;
    if (call.row < first)
        return false;
    const int rows = call.grid().rows();
    for (int r = first; r <= 12 && r < rows; ++r) {
        if (r == call.row)
            continue;
        const QString other = call.cell(r, call.col).trimmed();
        if (other == call.text)
            return true;
        if (call.text == QLatin1String("XEJ") && other == QLatin1String("QEB"))
            return true;
        if (call.text == QLatin1String("QEB") && other == QLatin1String("XEJ"))
            return true;
    }
    return false;
}

bool miscInOtherLastSlots(const RuleCall &call)
{
    const int rows = call.grid().rows();
    for (int r = 10; r <= 12 && r < rows; ++r)
        if (r != call.row && call.cell(r, call.col).trimmed() == QLatin1String("MISC"))
            return true;
    return false;
}

} // namespace

void AfterEditRule999(RuleCall &call)
{
    app::State &s = app::state();
    if (!s.SheetInfoDb || !call.portInfo)
        return;
    const int slot = call.row - 1;
    const int cabinet = call.group;
    if (!call.portInfo->findFirst(QStringLiteral("cabinet = ? and slot = ?"), {cabinet, slot}))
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

    const int p0 = call.portInfo->value(4).toInt();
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
    const int last = call.portInfo->value(5).toInt();
    for (int p = p0; p < p0 + n; ++p)
        setKind(p, kind);
    for (int p = p0 + n; p <= last; ++p) {
        call.ctx.env->cardMapClearedPorts.insert(p);
        setKind(p, 255);
    }
    if (card == 26 && n > 0)
        setKind(p0 + n - 1, 15);
}

// 902: each setting is a 16-bit field; a five-digit number above what it
// holds is refused with the range message instead of failing the save.
void AfterEditRule902(RuleCall &call)
{
    if (call.col == 1)
        CheckRangeOfText(call.ctx, 0, 32767, call.text, call.row, call.col);
}

} // namespace dravin::sheet
