#include "programs/mmc400_frame.h"

#include "sheet/kit/codecs.h"
#include "sheet/kit/keyed.h"

#include "core/language.h"

#include <QHash>

namespace dravin::programs::frame400 {

using namespace sheet::kit;

bool SmallSystem(const RangeContext &ctx)
{
    const int16_t kind = ctx.state.SystemKind;
    return kind > 16 && kind < 30;
}

void FoldHeader(RangeContext &ctx)
{
    if (!SmallSystem(ctx))
        return;
    grid::SheetGrid &g = ctx.grid;
    Try([&] { g.setRowHeightMin(0); });
    Try([&] { g.setRowHeight(0, 0); });
    Try([&] { g.setTextMatrix(1, 2, app::GetLangText(9222)); });
    Try([&] { g.setTextMatrix(1, 3, app::GetLangText(8342)); });
}

void HideColumn(RangeContext &ctx, int col)
{
    Try([&] { ctx.grid.setColWidthMin(0); });
    Try([&] { ctx.grid.setColWidth(col, 0); });
}

void StoreCell(RangeContext &ctx, db::Recordset &rs, bool compare, const QVariant &loaded, int pos, int row, int col,
               const FieldCodec &codec)
{
    if (pos < 0 || pos >= rs.fieldCount()) {
        sheet::kit::CheckFieldTheTableLacks(ctx, row, col, codec, rs.table());
        return;
    }
    if (const auto v = CellValue(ctx, row, col, codec, compare ? &loaded : nullptr))
        rs.setValue(pos, *v);
}

std::vector<Card> CardsOf(RangeContext &ctx, const QString &where, bool slotOrder)
{
    auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [999] %1%2")
                                            .arg(where, slotOrder ? QStringLiteral(" ORDER BY cabinet_no, slot_no")
                                                                  : QString()));
    std::vector<Card> out;
    for (; !rs->eof(); rs->moveNext())
        if (const auto place = CardPlace(rs->value(0), rs->value(1)))
            out.push_back({place->first, place->second, rs->value(2).isNull() ? 255 : rs->value(2).toInt()});
    return out;
}

QString CardName(RangeContext &ctx, int syskind, int cardId, bool applicable)
{
    auto rs = ctx.layout.openRecordset(QStringLiteral("SELECT * FROM card_define WHERE syskind = ? AND card_id = ?"),
                                       {syskind, cardId});
    for (; !rs->eof(); rs->moveNext())
        if (!applicable || RowApplies(*rs))
            return rs->value(1).toString();
    return {};
}

namespace {

// The card set whose ports AddCardLinePorts lists: a filter on table 999
// and the port_info family of the cards' port ranges.
struct CardSet {
    QString where;
    int portInfoKind = 0;
};

std::optional<CardSet> cardSetOf(int16_t k)
{
    if (k >= 1 && k <= 4) return CardSet{QStringLiteral("WHERE card_id = 22"), 1};
    if (k >= 5 && k <= 8) return CardSet{QStringLiteral("WHERE card_id = 22"), 2};
    if (k >= 9 && k <= 16) return CardSet{QStringLiteral("WHERE card_id = 26"), 3};
    if (k == 17 || k == 18) return CardSet{QStringLiteral("WHERE cabinet_no = 20"), 4};
    if (k == 19 || k == 20) return CardSet{QStringLiteral("WHERE cabinet_no = 20"), 5};
    if (k == 21) return CardSet{QStringLiteral("WHERE cabinet_no = 20"), 6};
    if (k >= 30 && k <= 33) return CardSet{QStringLiteral("WHERE card_id = 22"), 7};
    if (k >= 34 && k <= 37) return CardSet{QStringLiteral("WHERE card_id = 22"), 8};
    return std::nullopt;   // 22-29 and 38 list no card ports
}

} // namespace

std::vector<AddedPort> AddCardLinePorts(RangeContext &ctx, const CardLinePorts &how)
{
    std::vector<int> ports;
    if (const auto set = cardSetOf(ctx.state.SystemKind)) {
        Try([&] {
            for (const Card &c : CardsOf(ctx, set->where, how.cardsInSlotOrder)) {
                auto range = ctx.layout.openRecordset(
                    QStringLiteral("SELECT * FROM port_info WHERE syskind = ? AND cabinet = ? AND slot = ?"),
                    {set->portInfoKind, c.cabinet, c.slot});
                if (range->eof())
                    continue;
                for (int p = range->value(4).toInt(); p <= range->value(5).toInt(); ++p)
                    ports.push_back(p);
            }
        });
    }
    Try([&] {
        auto lines = ctx.program.openRecordset(QStringLiteral("SELECT port_no FROM [411] WHERE line = 2 OR line = 3 ORDER BY rowid"));
        for (; !lines->eof(); lines->moveNext())
            if (!how.skipLineWithoutPort || !lines->value(0).isNull())
                ports.push_back(lines->value(0).toInt());
    });
    std::vector<AddedPort> added;
    grid::SheetGrid &g = ctx.grid;
    for (int p : ports) {
        if (p < -32768 || p > 32767)
            continue;
        const QString station = ctx.stations().stationOf(static_cast<int16_t>(p), ctx.tenant());
        if (station.isEmpty())
            continue;
        int r = -1;
        Try([&] {
            g.setRows(g.rows() + 1);
            r = g.rows() - 1;
        });
        if (r < 0)
            continue;
        Try([&] { g.setTextMatrix(r, 0, QString::number(p)); });
        Try([&] { g.setTextMatrix(r, 1, station); });
        added.push_back({r, p});
    }
    return added;
}

namespace {

bool applies(const RangeContext &ctx, const FieldDecl &f) { return !f.onlyWhere || f.onlyWhere(ctx); }

std::vector<int> positionsIn(db::Recordset *rs, const std::vector<FieldDecl> &fields)
{
    std::vector<int> pos;
    for (const FieldDecl &f : fields) {
        int p = -1;
        if (rs)
            Try([&] { p = rs->fieldIndex(f.name); });
        pos.push_back(p);
    }
    return pos;
}

} // namespace

void FillRows(RangeContext &ctx, const QString &table, const std::vector<FieldDecl> &fields)
{
    std::unique_ptr<KeyedTable> rs;
    Try([&] { rs = std::make_unique<KeyedTable>(ctx.program, table, QStringList{QStringLiteral("port_no")}); });
    const std::vector<int> pos = positionsIn(rs ? &rs->rs() : nullptr, fields);
    grid::SheetGrid &g = ctx.grid;
    const int first = g.fixedRows();
    const int last = g.rows();
    for (int r = first; r < last; ++r) {
        bool found = false;
        Try([&] { found = rs && rs->seek({RowPort(g, r)}); });
        for (size_t i = 0; i < fields.size(); ++i) {
            const FieldDecl &f = fields[i];
            if (!applies(ctx, f) || f.col >= g.cols())
                continue;
            QVariant v;
            if (found && pos[i] >= 0)
                Try([&] { v = rs->rs().value(pos[i]); });
            ShowCell(ctx, r, f.col, *f.codec, v);
        }
    }
}

void SaveRows(RangeContext &ctx, const QString &table, const std::vector<FieldDecl> &fields)
{
    KeyedTable rs(ctx.program, table, {QStringLiteral("port_no")});
    const std::vector<int> pos = positionsIn(&rs.rs(), fields);
    // What each port's cells were filled from: its record before the save
    // (Null fields for a port without one).
    struct Loaded {
        bool existed = false;
        QVariantList values;
    };
    QHash<int, Loaded> loaded;
    grid::SheetGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int port = RowPort(g, r);
        const bool seen = loaded.contains(port);
        const bool existing = rs.editOrAdd({port});
        if (!seen) {
            Loaded l{existing, {}};
            for (int p : pos)
                l.values << (existing && p >= 0 ? rs.rs().value(p) : QVariant());
            loaded.insert(port, l);
        }
        const Loaded &l = loaded[port];
        for (size_t i = 0; i < fields.size(); ++i) {
            const FieldDecl &f = fields[i];
            if (applies(ctx, f) && f.col < g.cols())
                StoreCell(ctx, rs.rs(), l.existed || seen, l.values[static_cast<qsizetype>(i)], pos[i], r, f.col, *f.codec);
        }
        rs.update();
    }
}

std::optional<StoreVerdict> CheckRowCell(RangeContext &ctx, const QString &table, const std::vector<FieldDecl> &fields,
                                         int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows())
        return std::nullopt;
    for (const FieldDecl &f : fields)
        if (f.col == col && f.codec && applies(ctx, f))
            return CheckFieldText(ctx, col, *f.codec, text, table, f.name);
    return std::nullopt;
}

} // namespace dravin::programs::frame400
