#include "programs/mmc863.h"

#include "sheet/core/edit/checks.h"
#include "sheet/core/edit/editcontext.h"
#include "sheet/core/kit/cellrules.h"
#include "sheet/core/kit/cells.h"
#include "sheet/core/kit/codecs.h"
#include "sheet/core/kit/fieldcodecs.h"
#include "sheet/core/kit/onerecord.h"
#include "sheet/core/kit/runcodecs.h"

#include "core/numformat.h"
#include "core/state.h"

#include <memory>

namespace dravin::programs {

using sheet::kit::CellRef;
using sheet::kit::OneRecordSheet;
using sheet::kit::RangeContext;
using sheet::kit::RecordCell;
using sheet::kit::Try;

namespace {

// --- 864: the DHCP server options, one record.
//
// Rows 1-4: the first and last address the server hands out, the subnet
// mask and the gateway (fields 0-3, 4-7, 8-11, 12-15); row 5 the server's
// port (field 18, a 16-bit word); row 6 whether the server runs (field 16,
// item code).  Field 17 and fields 20-180 are not shown and keep their
// values; field 19 is the restart flag the save sets.

constexpr int kRestartFlag864 = 19;
constexpr int kPortField864 = 18;
constexpr int kServerField864 = 16;

// A port 600-65535 in a 16-bit word by the exchange's sign rule (65535 is
// held as -1).  0 or Null shows blank, and a blank cell stores 0; a text that
// is no port of that range keeps the stored value.
class Port864 final : public sheet::kit::FieldCodec {
public:
    QString show(const CellRef &, const QVariant &stored) const override
    {
        if (stored.isNull() || stored.toInt() == 0)
            return {};
        return sheet::kit::WordText(stored);
    }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(0);
        bool ok = false;
        const int v = text.toInt(&ok);
        if (!ok || v < 600 || v > 65535)
            return std::nullopt;
        return QVariant(static_cast<int>(app::LongToWord(v)));
    }
    bool fits(db::FieldType type) const override { return type == db::FieldType::Integer; }
};

const OneRecordSheet &sheet864()
{
    static const OneRecordSheet s = [] {
        OneRecordSheet s{.table = QStringLiteral("864")};
        const sheet::kit::RunCodecRef address = sheet::kit::DottedAddress(0);
        for (int i = 0; i < 4; ++i)
            s.cells.push_back({.row = 1 + i, .col = 1, .pos = 4 * i, .run = address});
        s.cells.push_back({.row = 5, .col = 1, .pos = kPortField864, .codec = std::make_shared<Port864>()});
        s.cells.push_back({.row = 6, .col = 1, .pos = kServerField864,
                           .codec = sheet::kit::ItemCode({.offset = 0, .unsetShows = 0, .blank = 0})});
        return s;
    }();
    return s;
}

// Every field of the table's first record; empty when it has none.
QVariantList record864(RangeContext &ctx)
{
    QVariantList out;
    auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [864]"));
    if (rs->eof())
        return out;
    for (int i = 0; i < rs->fieldCount(); ++i)
        out << rs->value(i);
    return out;
}

// Whether every cell still shows what a missing record shows.
bool showsNoRecord(RangeContext &ctx, const OneRecordSheet &s)
{
    for (const RecordCell &c : s.cells) {
        const CellRef cell{ctx, c.col};
        const QString none = c.run ? sheet::kit::ShownRun(cell, *c.run, QVariantList(c.run->width()))
                                   : sheet::kit::ShownText(cell, *c.codec, QVariant());
        if (ctx.grid.textMatrix(c.row, c.col).trimmed() != none.trimmed())
            return false;
    }
    return true;
}

void load864(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        Try([&] { g.setTextMatrix(r, 1, QString()); });
    sheet::kit::LoadOneRecord(ctx, sheet864());
}

// The record is edited in place (or added when the table has none and the
// sheet shows anything).  Field 19 then says whether the exchange must
// restart for what is uploaded next: 1 when this save changed an address
// or the port.  On line the upload follows at once, so field 19 is exactly
// that; off line a restart asked by an earlier save and not yet uploaded
// stays asked.  SystemResetPending follows field 19, so that the Save
// function drops the link after the upload; a flag left by another program
// is cleared first, so 864 never drops the link for a change of its own
// that needs no restart.
void save864(RangeContext &ctx)
{
    app::State &st = app::state();
    st.SystemResetPending = false;
    const QVariantList before = record864(ctx);
    if (before.isEmpty() && showsNoRecord(ctx, sheet864()))
        return;
    sheet::kit::SaveOneRecord(ctx, sheet864());
    const QVariantList after = record864(ctx);
    bool restart = false;
    for (int pos = 0; pos < after.size(); ++pos) {
        const QVariant was = pos < before.size() ? before.at(pos) : QVariant();
        if (RestartField864(pos) && after.at(pos) != was)
            restart = true;
    }
    const QVariant asked = before.value(kRestartFlag864);
    int flag = 0;
    if (restart)
        flag = 1;
    else if (st.OnLine)
        flag = 0;
    else if (after == before)
        return;   // nothing changed: the record stays as it was
    else
        flag = !asked.isNull() && asked.toInt() == 1 ? 1 : 0;
    if (after.value(kRestartFlag864).isNull() || after.value(kRestartFlag864).toInt() != flag)
        ctx.program.execute(QStringLiteral("UPDATE [864] SET f19 = ?"), {flag});
    st.SystemResetPending = flag == 1;
}

// Rows 1-4 take an address typed as twelve digits and show it dotted, row 5
// a port of 600-65535; row 6 is the server's setting from its list, which
// cannot be cleared.
bool afterEdit864(sheet::EditContext &ctx, int row, int col)
{
    const QString t = sheet::edit::Cell(ctx, row, col);
    if (t.isEmpty() || row == 6)
        return false;   // a cleared cell and the setting go to the common rules
    if (row == 5) {
        sheet::CheckRangeOfText(ctx, 600, 65535, sheet::edit::RawCell(ctx, row, col), row, col);
        return true;
    }
    sheet::CheckTwelveDigitAddress(ctx, t, row, col);
    return true;
}

const bool rules864 = sheet::kit::RegisterProgramRules(864, {.afterEdit = afterEdit864});

} // namespace

bool RestartField864(int pos) { return (pos >= 0 && pos < 16) || pos == kPortField864; }

bool IsBuilt863(int16_t mmc) { return mmc == 864; }

void LoadMmc863(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 864: load864(ctx); break;
    default: break;
    }
}

void SaveMmc863(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 864: save864(ctx); break;
    default: break;
    }
}

} // namespace dravin::programs
