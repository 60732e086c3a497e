#include "programs/fieldcells.h"

#include "sheet/kit/cells.h"
#include "sheet/kit/runcodecs.h"

namespace dravin::programs {

QVariantList FieldsOf(const QVariantList &record, int first, int n)
{
    QVariantList out;
    out.reserve(n);
    for (int i = first; i < first + n; ++i)
        out << (i < record.size() ? record.at(i) : QVariant());
    return out;
}

QVariantList RecordOf(db::Recordset &rs)
{
    QVariantList f;
    f.reserve(rs.fieldCount());
    for (int i = 0; i < rs.fieldCount(); ++i)
        f << rs.value(i);
    return f;
}

QString ShownFieldCell(sheet::kit::RangeContext &ctx, const FieldCell &c, const QVariantList &record)
{
    const sheet::kit::CellRef cell{ctx, c.col};
    if (c.run)
        return sheet::kit::ShownRun(cell, *c.run, FieldsOf(record, c.pos, c.run->width()));
    return sheet::kit::ShownText(cell, *c.codec, c.pos < record.size() ? record.at(c.pos) : QVariant());
}

void StoreFieldCell(sheet::kit::RangeContext &ctx, db::Recordset &rs, bool existed, const QVariantList &loaded, int row,
                    const FieldCell &c)
{
    if (!c.run) {
        sheet::kit::StoreCell(ctx, rs, existed, c.pos, row, c.col, *c.codec);
        return;
    }
    const QVariantList was = FieldsOf(loaded, c.pos, c.run->width());
    if (const auto v = sheet::kit::RunValues(ctx, row, c.col, *c.run, existed ? &was : nullptr))
        for (int i = 0; i < c.run->width(); ++i)
            rs.setValue(c.pos + i, v->value(i));
}

} // namespace dravin::programs
