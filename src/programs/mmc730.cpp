#include "programs/mmc730.h"

#include "sheet/core/kit/fieldcodecs.h"

#include "platform/settings/numeric.h"

#include <optional>

namespace dravin::programs {

using namespace sheet::kit;

namespace {

constexpr int kNone = 255;

// The leading whole number of a cell, or nullopt when the text does not
// start with one (a word is not read as 0).
std::optional<long long> leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    const int i = !t.isEmpty() && (t[0] == u'-' || t[0] == u'+') ? 1 : 0;
    if (i >= t.size() || !t[i].isDigit())
        return std::nullopt;
    return static_cast<long long>(NumericValueRounded(t, INT32_MIN, INT32_MAX));
}

// 748's number: shown as stored on files before version 304, from 304 on
// shown 5000 higher.  255 (or Null) is none, shown empty; a blank cell stores
// none.  A number that would store below 0 or as 255 and beyond (which would
// read back as none or not at all) keeps the stored number.
class Number748 final : public FieldCodec {
public:
    static int shift(const RangeContext &ctx) { return ctx.state.DbVersion >= 304 ? 5000 : 0; }

    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (stored.isNull() || stored.toLongLong() == kNone)
            return {};
        return QString::number(stored.toLongLong() + shift(cell.ctx));
    }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(kNone);
        const auto n = leadingNumber(text);
        if (!n)
            return std::nullopt;
        const long long v = *n - shift(cell.ctx);
        if (v < 0 || v >= kNone)
            return std::nullopt;
        return QVariant(static_cast<int>(v));
    }
    bool fits(db::FieldType t) const override
    {
        return t == db::FieldType::Byte || t == db::FieldType::Integer || t == db::FieldType::Long;
    }
};

std::vector<ProgramSheet> declare()
{
    return {
        // 735: a value per port and tenant (station groups of type 3 too),
        // shown one higher; blank is none.
        {.mmc = 735,
         .shape = Shape::PerPortTenant,
         .fields = {{.name = QStringLiteral("value_2"), .col = 2, .codec = OneHigher({.blank = kNone})}}},
        // 741: a code per port and tenant; none and a port without a record
        // show code 1's text; a blank cell stores 0.
        {.mmc = 741,
         .shape = Shape::PerPortTenant,
         .fields = {{.name = QStringLiteral("code"), .col = 2, .codec = ItemCode({.unsetShows = 1, .blank = 0})}}},
        // 743: two further ports shown as the tenant's station numbers, then
        // a code (none shows code 0's text; a blank cell stores 0).  A
        // station number no port carries keeps the stored port.
        {.mmc = 743,
         .fields = {{.name = QStringLiteral("station_port_1"), .col = 2, .codec = Station(false)},
                    {.name = QStringLiteral("station_port_2"), .col = 3, .codec = Station(false)},
                    {.name = QStringLiteral("code"),
                     .col = 4,
                     .codec = ItemCode({.unset = {255, -32768}, .unsetShows = 0, .blank = 0})}}},
        {.mmc = 748, .fields = {{.name = QStringLiteral("number"), .col = 2, .codec = std::make_shared<Number748>()}}},
        // 749: a code per port; none shows code 0's text; blank stores 0.
        {.mmc = 749,
         .fields = {{.name = QStringLiteral("code"), .col = 2, .codec = ItemCode({.unsetShows = 0, .blank = 0})}}},
    };
}

void loadDeclared(RangeContext &ctx)
{
    if (const ProgramSheet *s = FindSheet(Sheets730(), ctx.mmc()))
        LoadProgramSheet(ctx, *s);
}

void saveDeclared(RangeContext &ctx)
{
    if (const ProgramSheet *s = FindSheet(Sheets730(), ctx.mmc()))
        SaveProgramSheet(ctx, *s);
}

} // namespace

const std::vector<ProgramSheet> &Sheets730()
{
    static const std::vector<ProgramSheet> sheets = declare();
    return sheets;
}

void SetDataOfMmc_730(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    default: loadDeclared(ctx);
    }
}

void SaveDataOfMmc_730(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    default: saveDeclared(ctx);
    }
}

void SetDataOfMmc_740(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    default: loadDeclared(ctx);
    }
}

void SaveDataOfMmc_740(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    default: saveDeclared(ctx);
    }
}

} // namespace dravin::programs
