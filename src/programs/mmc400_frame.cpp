#include "programs/mmc400_frame.h"

#include "sheet/core/kit/keyed.h"

#include "app/core/language.h"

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

void ShowCell(RangeContext &ctx, int row, int col, const FieldCodec &codec, const QVariant &stored)
{
    const CellRef cell{ctx, col};
    QString text;
    try {
        text = codec.show(cell, stored);
    } catch (...) {
        Try([&] { text = codec.fallback(cell); });
    }
    Try([&] { ctx.grid.setTextMatrix(row, col, text); });
}

void StoreCell(RangeContext &ctx, db::Recordset &rs, bool compare, const QVariant &loaded, int pos, int row, int col,
               const FieldCodec &codec)
{
    if (pos < 0 || pos >= rs.fieldCount())
        return;
    const CellRef cell{ctx, col};
    const QString text = ctx.grid.textMatrix(row, col).trimmed();
    if (compare) {
        bool shownOk = true;
        QString shown;
        try {
            shown = codec.show(cell, loaded);
        } catch (...) {
            shownOk = false;
        }
        if (shownOk && shown.trimmed() == text)
            return;
    }
    if (const auto v = codec.store(cell, text))
        rs.setValue(pos, *v);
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

} // namespace dravin::programs::frame400
