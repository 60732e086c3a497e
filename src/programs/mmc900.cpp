#include "programs/mmc900.h"
#include "programs/mmc800_rules.h"

#include "programs/cardmap.h"
#include "programs/mmc420_frame.h"

#include "sheet/edit/editcontext.h"
#include "sheet/kit/cellrules.h"
#include "sheet/kit/cellstore.h"
#include "sheet/selectors.h"
#include "platform/grid/sheetgrid.h"

#include "core/language.h"
#include "core/portinfo.h"
#include "core/state.h"
#include "core/portflags.h"
#include "platform/settings/numeric.h"
#include "core/storednumber.h"
#include "sheet/kit/codecs.h"

#include <QHash>

namespace dravin::programs {

using sheet::kit::CheckTextAt;
using sheet::kit::CodecRef;
using sheet::kit::RangeContext;
using sheet::kit::RegisterCellStore;
using sheet::kit::StoreFault;
using sheet::kit::StoreVerdict;
using sheet::kit::Try;

namespace {
constexpr int16_t kNoneText = 10000;   // language text of "none"
}

const char *const kCardMapSlotLabels[8] = {"XUQ", "None", "ZYQ", "None", "Exp. Slot", "Exp. Slot", "Opt. Slot", "MISC"};

namespace {

bool between(int v, int lo, int hi) { return v >= lo && v <= hi; }

// A value of positions 4-9 and 11 of table 997: Null and 255 are "not given".
bool given(const QVariant &v) { return !v.isNull() && v.toInt() != 255; }

QString twoDigits(const QVariant &v, const char *missing)
{
    if (!given(v))
        return QString::fromLatin1(missing);
    return QStringLiteral("%1").arg(v.toInt(), 2, 10, QLatin1Char('0'));
}

// --- 902: one record, a field a row; row 9 defaults to 5, the rest to 0.

QString default902(int row) { return row == 9 ? QStringLiteral("5") : QStringLiteral("0"); }

void load902(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [902]"));
    if (g.rows() > 1) {
        g.select(1, 0, g.rows() - 1, 0);
        g.setFillStyle(grid::FillStyle::Repeat);
        g.setCellAlignment(grid::Align::LeftCenter);
        g.setFillStyle(grid::FillStyle::Single);
        g.select(0, 0);
    }
    for (int r = 1; r < g.rows(); ++r) {
        if (rs->eof()) {
            g.setTextMatrix(r, 1, default902(r));
            continue;
        }
        const QVariant v = rs->value(r - 1);
        g.setTextMatrix(r, 1, v.isNull() ? default902(r) : v.toString());
    }
}

void save902(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    ctx.program.execute(QStringLiteral("DELETE FROM [902]"));
    auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [902]"));
    rs->addNew();
    for (int r = 1; r < g.rows() && r - 1 < rs->fieldCount(); ++r) {
        const QString text = g.textMatrix(r, 1).trimmed();
        rs->setValue(r - 1, text.isEmpty() ? NumericValue(default902(r)) : NumericValue(text));
    }
    rs->update();
}

// --- 990: each record fills two rows of 16 bytes.

void load990(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [990]"));
    if (rs->eof()) {
        g.setRows(g.fixedRows());
        return;
    }
    int row = g.fixedRows();
    auto digit = [&rs](int pos) { return rs->value(pos).isNull() ? QString() : rs->value(pos).toString().trimmed(); };
    for (; !rs->eof(); rs->moveNext()) {
        for (int k = 0; k <= 1; ++k) {
            // The layout gives the rows; a page longer than it ends the fill.
            if (row >= g.rows())
                return;
            g.setTextMatrix(row, 0, app::AddHexAddress(rs->value(0).toString().trimmed(), static_cast<int16_t>(k)));
            for (int c = 1; c <= 16; ++c)
                g.setTextMatrix(row, c, digit(32 * k + 2 * c - 1) + digit(32 * k + 2 * c));
            ++row;
        }
    }
}

// --- 997: the entries of one list.

void load997(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [997] WHERE item = ? ORDER BY [index]"),
                                        {ctx.group()});
    if (rs->eof()) {
        g.setRows(g.fixedRows());
        return;
    }
    g.setRows(g.fixedRows() + rs->recordCount());
    int row = g.fixedRows();
    const QString clearText = ctx.items ? app::GetItemText(*ctx.items, 0) : QString();
    for (; !rs->eof(); rs->moveNext(), ++row) {
        g.setTextMatrix(row, 0, dravin::NumberText(rs->value(3), 1));
        g.setTextMatrix(row, 1, clearText);
        g.setTextMatrix(row, 2, EventDateText(rs->value(9), rs->value(8), rs->value(7)));
        g.setTextMatrix(row, 3, EventTimeText(rs->value(6), rs->value(5), rs->value(4)));
        const QVariant code = rs->value(10);
        QString event;
        if (!code.isNull() && code.toInt() != -32768 && ctx.items)
            event = sheet::kit::ItemCodeText(ctx.items, code, 10);
        g.setTextMatrix(row, 4, event);
        const QVariant extra = rs->value(11);
        g.setTextMatrix(row, 5, given(extra) ? extra.toString() : app::GetLangText(10000));
        for (int group = 0; group < 16 && 6 + group < g.cols(); ++group) {
            QVariantList bytes;
            for (int i = 0; i < 8; ++i)
                bytes << rs->value(12 + 8 * group + i);
            g.setTextMatrix(row, 6 + group, EventDataText(bytes));
        }
    }
}

void save997(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const double index = NumericValue(g.textMatrix(r, 0)) - 1;
        const int16_t mark = ctx.items ? app::GetItemId(*ctx.items, g.textMatrix(r, 1).trimmed()) : 0;
        ctx.program.execute(QStringLiteral("UPDATE [997] SET [clear] = ? WHERE item = ? AND [index] = ?"),
                            {mark, ctx.group(), index});
    }
}

// --- 999: the slots of a cabinet and the ports of its first slot, from the caches.

void load999(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const int16_t k = ctx.state.SystemKind;
    const bool threeCabinets = between(k, 5, 8) || between(k, 34, 37);
    const int c = threeCabinets ? ctx.group() : 0;
    if (!threeCabinets)
        ctx.env.cboGroup.setEnabled(false);
    if (!between(c, 0, 2))
        return;

    // Card names from card family 6, the first row of an id that applies;
    // port counts from the first row of an id.
    QHash<int, QString> cardNames;
    QHash<int, int> cardPorts;
    {
        auto cards = ctx.layout.openRecordset(QStringLiteral("SELECT * FROM card_define WHERE syskind = 6"));
        for (; !cards->eof(); cards->moveNext()) {
            const int id = cards->value(0).toInt();
            if (!cardPorts.contains(id))
                cardPorts.insert(id, cards->value(2).toInt());
            if (!cardNames.contains(id) && sheet::kit::RowApplies(*cards))
                cardNames.insert(id, cards->value(1).toString());
        }
    }
    QHash<int, QString> deviceNames;
    {
        auto devices = ctx.layout.openRecordset(QStringLiteral("SELECT * FROM device_define"));
        for (; !devices->eof(); devices->moveNext()) {
            const int id = devices->value(0).toInt();
            if (!deviceNames.contains(id) && sheet::kit::RowApplies(*devices))
                deviceNames.insert(id, devices->value(1).toString());
        }
    }

    // The layout gives at most twelve slot rows; a longer one ends the fill.
    for (int r = 1; r < g.rows(); ++r) {
        const int s = r - 1;
        if (s > 11)
            break;
        g.setTextMatrix(r, 0, QString::number(r));
        g.setTextMatrix(r, 1, QString());
        const uint8_t card = ctx.state.SlotCardId[static_cast<size_t>(SlotCacheIndex(c, s))];
        if (card != 255)
            g.setTextMatrix(r, 1, cardNames.value(card));
    }
    // The slots without a card of their own read "None" in the language.
    for (int r = 1; r <= 8 && r < g.rows(); ++r) {
        const QString label = QString::fromLatin1(kCardMapSlotLabels[r - 1]);
        g.setTextMatrix(r, 0, label == QLatin1String("None") ? app::GetLangText(kNoneText) : label);
    }

    grid::SheetGrid *toll = ctx.env.grdToll;
    if (!toll || toll->cols() < 3)
        return;
    toll->setRows(33);
    for (int i = 0; i < 32; ++i) {
        const int p = c * 200 + i;
        toll->setTextMatrix(i + 1, 1, QString::number(i + 1));
        toll->setTextMatrix(i + 1, 0, QString::number(p));
        toll->setTextMatrix(i + 1, 2, QString());
        const uint8_t device = p < static_cast<int>(ctx.state.PortCardKind.size()) ? ctx.state.PortCardKind[static_cast<size_t>(p)] : 255;
        if (device != 255)
            toll->setTextMatrix(i + 1, 2, deviceNames.value(device));
    }
    const uint8_t first = ctx.state.SlotCardId[static_cast<size_t>(SlotCacheIndex(c, 0))];
    if (first == 255 || !cardPorts.contains(first))
        toll->setRows(1);
    else
        toll->setRows(std::min(cardPorts.value(first), 32) + 1);
}

// --- What a cell can store.

// 902: a setting is a 16-bit field read as a number.
std::optional<StoreVerdict> store902(RangeContext &ctx, int row, int col, const QString &text)
{
    static const CodecRef number = r420::Number({.unset = {}, .blank = 0, .lo = 0, .hi = 32767});
    if (col != 1 || row < ctx.grid.fixedRows())
        return std::nullopt;
    return CheckTextAt(ctx, col, QStringLiteral("902"), row - 1, number.get(), nullptr, text);
}

// 997: the clear mark is the code of item text 0 or 1.
std::optional<StoreVerdict> store997(RangeContext &ctx, int row, int col, const QString &text)
{
    if (col != 1 || row < ctx.grid.fixedRows())
        return std::nullopt;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return StoreVerdict::kept(text);
    if (ctx.items && sheet::kit::FindApplicable(*ctx.items, QStringLiteral("text = ?"), {t})) {
        const int id = ctx.items->value(1).toInt();
        if (id == 0 || id == 1)
            return StoreVerdict::kept(text);
    }
    return StoreVerdict::refuse({StoreFault::NotInList});
}

// 999: a slot takes the name of a card of the card table, or the text of
// none, which empties the slot (an empty slot shows nothing).
std::optional<StoreVerdict> store999(RangeContext &ctx, int row, int col, const QString &text)
{
    if (col != 1 || row < ctx.grid.fixedRows())
        return std::nullopt;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return StoreVerdict::kept(text);
    if (t == app::GetLangText(kNoneText))
        return StoreVerdict::kept(QString());
    bool known = false;
    Try([&] {
        known = !ctx.layout
                     .openRecordset(QStringLiteral("SELECT * FROM card_define WHERE syskind = 6 AND name = ?"), {t})
                     ->eof();
    });
    return known ? StoreVerdict::kept(text) : StoreVerdict::refuse({StoreFault::NotInList});
}

// The dump page (9901) is filled by the exchange's dump reply and no save
// writes it: its sheet is shown, not edited.
const bool rules9901 = sheet::kit::RegisterProgramRules(9901, {.editable = [](const sheet::EditContext &ctx, int, int) {
    ctx.grid().setEditable(grid::Editable::None);
    return true;
}});

const bool rules990 = sheet::kit::RegisterProgramRules(990, rules800::ReadOnlySheet());
const bool rules997 = sheet::kit::RegisterProgramRules(997, rules800::Rules997());

const bool stores902 = RegisterCellStore(902, store902);
const bool stores997 = RegisterCellStore(997, store997);
const bool stores999 = RegisterCellStore(999, store999);

// On system kind 38 the second grid of the card map names the kinds of the
// cabinets' own cards and hides its fourth row.
void cabinets999(sheet::SheetEnv &env, const sheet::SheetSelection &)
{
    if (app::state().SystemKind != 38 || !env.grdToll)
        return;
    grid::SheetGrid &toll = *env.grdToll;
    Try([&] { toll.setTextMatrix(1, 1, QStringLiteral("XUQ 1")); });
    Try([&] { toll.setTextMatrix(2, 1, QStringLiteral("XUQ 2")); });
    Try([&] { toll.setTextMatrix(3, 1, QStringLiteral("H-XUQ 1")); });
    Try([&] { toll.setTextMatrix(5, 1, QStringLiteral("H-XUQ 2")); });
    Try([&] { toll.setRowHeightMin(0); });
    Try([&] { toll.setRowHeight(4, 0); });
}

// The card caches of the card map from the grid pasted into: the device of
// each port from the device grid, or the card of each slot (and the device
// kind of its ports) from the card grid.
void cardCaches999(sheet::SheetEnv &, grid::SheetGrid &grid, bool isToll, int16_t cabinet)
{
    app::State &s = app::state();
    if (!s.SheetInfoDb)
        return;
    const QString none = app::GetLangText(10000);
    try {
        if (isToll) {
            auto devices = s.SheetInfoDb->openRecordset(QStringLiteral("SELECT * FROM device_define"));
            for (int r = grid.fixedRows(); r < grid.rows(); ++r) {
                if (grid.cols() < 3)
                    break;
                const int port = static_cast<int>(NumericValue(grid.textMatrix(r, 0)));
                if (port < 0 || port >= static_cast<int>(s.PortCardKind.size()))
                    continue;
                const QString name = grid.textMatrix(r, 2).trimmed();
                uint8_t kind = 255;
                if (!name.isEmpty() && name != none && devices->findFirst(QStringLiteral("name = ?"), {name}))
                    kind = static_cast<uint8_t>(devices->value(0).toInt());
                s.PortCardKind[static_cast<size_t>(port)] = kind;
            }
            return;
        }
        auto cards = s.SheetInfoDb->openRecordset(QStringLiteral("SELECT * FROM card_define WHERE syskind = ?"),
                                                  {app::CardFamily(s.SystemKind)});
        auto ranges = s.SheetInfoDb->openRecordset(QStringLiteral("SELECT * FROM port_info WHERE syskind = ?"),
                                                   {sheet::PortInfoFamily(s.SystemKind)});
        for (int r = grid.fixedRows(); r < grid.rows(); ++r) {
            if (grid.cols() < 2)
                break;
            const int slot = r - 1;
            const int index = slot * 3 + cabinet;
            if (slot < 0 || cabinet < 0 || index >= static_cast<int>(s.SlotCardId.size()))
                continue;
            const QString name = grid.textMatrix(r, 1).trimmed();
            uint8_t card = 255;
            uint8_t portKind = 255;
            if (!name.isEmpty() && name != none && cards->findFirst(QStringLiteral("name = ?"), {name})) {
                card = static_cast<uint8_t>(cards->value(0).toInt());
                portKind = static_cast<uint8_t>(cards->value(5).toInt());
            }
            s.SlotCardId[static_cast<size_t>(index)] = card;
            if (!ranges->findFirst(QStringLiteral("cabinet = ? and slot = ?"), {cabinet, slot}))
                continue;
            const int first = ranges->value(4).toInt();
            const int last = ranges->value(5).toInt();
            for (int port = qMax(first, 0); port <= last && port < static_cast<int>(s.PortCardKind.size()); ++port)
                s.PortCardKind[static_cast<size_t>(port)] = card == 255 ? 255 : portKind;
        }
    } catch (const db::DbError &) {
    }
}

// 990 is shown only; 999 is uploaded with 9991, and its save closes the
// other sheets that hold the card map.
const bool window990 = sheet::kit::RegisterWindowFacts(990, {.noSave = true, .noCut = true, .noCopy = true, .noPaste = true});
const bool window999 =
    sheet::kit::RegisterWindowFacts(999, {.uploadList = {999, 9991}, .closesMapSheets = true, .pasted = cardCaches999});
// The card map keeps the ports cleared since it was laid out or saved; on
// system kind 38 its second grid names the cabinets' own kinds and hides
// its fourth row.
const bool fill999 = sheet::kit::RegisterFillFacts(999, {.afterLoad = cabinets999, .keepsClearedPorts = true});

} // namespace

QString EventDateText(const QVariant &year, const QVariant &month, const QVariant &day)
{
    const QString y = given(year) ? dravin::NumberText(year, 2000) + u'-' : QStringLiteral("???\?-");
    return y + twoDigits(month, "??") + u'-' + twoDigits(day, "??");
}

QString EventTimeText(const QVariant &hour, const QVariant &minute, const QVariant &second)
{
    return twoDigits(hour, "??") + u':' + twoDigits(minute, "??") + u':' + twoDigits(second, "??");
}

QString EventDataText(const QVariantList &bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (const QVariant &b : bytes) {
        if (b.isNull()) {
            out += QStringLiteral("0000");
            continue;
        }
        const int v = b.toInt() & 0xFF;
        out += u'0';
        out += QLatin1Char(hex[v >> 4]);
        out += u'0';
        out += QLatin1Char(hex[v & 15]);
    }
    return out;
}

void SetDataOfMmc_900(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 902: load902(ctx); break;
    case 990: load990(ctx); break;
    case 997: load997(ctx); break;
    case 999: load999(ctx); break;
    default: break;   // the sheet shows what its layout gave it
    }
}

void SaveDataOfMmc_900(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 902: save902(ctx); break;
    case 997: save997(ctx); break;
    case 999: SaveCardMap(ctx.program, ctx.state.SystemKind, ctx.env.cardMapClearedPorts); break;
    default: break;   // 990 and the others store nothing
    }
}

} // namespace dravin::programs
