#include "programs/mmc835_settings.h"

#include "sheet/kit/cells.h"
#include "sheet/layout.h"
#include "sheet/sheetenv.h"

#include "core/language.h"
#include "core/state.h"
#include "core/storednumber.h"
#include "sheet/kit/codecs.h"

#include <memory>

namespace dravin::programs::settings835 {

using namespace sheet::kit;

namespace {

bool isUnset(const Setting &s, const QVariant &v)
{
    return v.isNull() || (s.unsetByte && v.toInt() == 255) || (s.unsetWord && v.toInt() == -32768);
}

// Exactly eight "0"/"1" characters, bit 7 first; nullopt for anything else.
std::optional<int> flagsValue(const QString &text)
{
    if (text.size() != 8)
        return std::nullopt;
    int v = 0;
    for (QChar c : text) {
        if (c != u'0' && c != u'1')
            return std::nullopt;
        v = 2 * v + (c == u'1' ? 1 : 0);
    }
    return v;
}

QString flagsText(int v)
{
    QString out;
    for (int k = 7; k >= 0; --k)
        out += (v >> k) & 1 ? u'1' : u'0';
    return out;
}

class SettingCodec final : public FieldCodec {
public:
    explicit SettingCodec(const Setting &s) : s_(s) {}

    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (s_.kind == Kind::Fixed)
            return ItemCodeText(cell.ctx.items, s_.unsetArg);
        if (isUnset(s_, stored)) {
            switch (s_.unsetFrom) {
            case From::Default: return defaultText(cell, s_.unsetArg);
            case From::Item: return ItemCodeText(cell.ctx.items, s_.unsetArg);
            case From::Value: return QString::number(s_.unsetArg);
            case From::Text: return {};
            }
        }
        switch (s_.kind) {
        case Kind::Item: return ItemCodeText(cell.ctx.items, stored, offset(cell));
        case Kind::Flags: return flagsText(stored.toInt() & 0xff);
        default: return dravin::NumberText(stored, s_.shift);
        }
    }

    // A blank cell stores the row's blank value: a constant, or its default
    // text read as the row reads a typed text (nothing when there is none or
    // it cannot be read: the field stays).  A typed text that is no item of
    // the row, no number in the field's range or no eight flags keeps the
    // stored value.
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        if (s_.kind == Kind::Fixed)
            return std::nullopt;
        if (text.isEmpty()) {
            if (s_.blankFrom == From::Value)
                return QVariant(s_.blankArg);
            const QString d = defaultText(cell, s_.blankArg);
            return d.isEmpty() ? std::nullopt : read(cell, d);
        }
        return read(cell, text);
    }

    bool fits(db::FieldType type) const override { return type != db::FieldType::Text; }

    StoreRefusal refusal(const CellRef &, const QString &text) const override
    {
        switch (s_.kind) {
        case Kind::Item: return {StoreFault::NotInList};
        case Kind::Number:
            if (digitsValue(text, INT32_MAX / 2) || (text.size() > 5 && digitsValue(text.left(5), 99999)))
                return {StoreFault::Range, s_.shift, s_.max + s_.shift};
            return {};
        default: return {};
        }
    }

private:
    int offset(const CellRef &cell) const
    {
        return s_.laterOffset >= 0 && cell.ctx.state.DbVersion >= s_.laterFrom ? s_.laterOffset : s_.offset;
    }

    static QString defaultText(const CellRef &cell, int index)
    {
        return cell.ctx.defaults ? app::GetDefaultText(*cell.ctx.defaults, static_cast<int16_t>(index), 1, 1, false)
                                 : QString();
    }

    std::optional<QVariant> read(const CellRef &cell, const QString &text) const
    {
        switch (s_.kind) {
        case Kind::Item: {
            // The row's items are the ids from its offset up to its highest code.
            const int off = offset(cell);
            if (!cell.ctx.items || !FindApplicable(*cell.ctx.items, QStringLiteral("text = ?"), {text}))
                return std::nullopt;
            const int code = cell.ctx.items->value(1).toInt() - off;
            return code >= 0 && code <= s_.max ? std::optional<QVariant>(code) : std::nullopt;
        }
        case Kind::Flags: {
            const auto v = flagsValue(text);
            return v ? std::optional<QVariant>(*v) : std::nullopt;
        }
        case Kind::Number: {
            const auto v = digitsValue(text, s_.max + s_.shift);
            return v && *v >= s_.shift ? std::optional<QVariant>(*v - s_.shift) : std::nullopt;
        }
        case Kind::Fixed: break;
        }
        return std::nullopt;
    }

    Setting s_;
};

} // namespace

std::optional<int> digitsValue(const QString &text, int max)
{
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const int v = text.toInt();
    return v <= max ? std::optional<int>(v) : std::nullopt;
}

SettingSheet makeSheet(std::vector<Setting> settings)
{
    SettingSheet out{std::move(settings), {}};
    for (const Setting &s : out.settings)
        out.codecs.push_back(std::make_shared<SettingCodec>(s));
    return out;
}

void addSettingCells(OneRecordSheet &s, const SettingSheet &sheet, SiteTest onlyWhere)
{
    for (size_t i = 0; i < sheet.settings.size(); ++i)
        s.cells.push_back({.row = sheet.settings[i].row, .col = 1, .pos = sheet.settings[i].pos, .codec = sheet.codecs[i],
                           .onlyWhere = onlyWhere});
}

OneRecordSheet onTheGrid(OneRecordSheet s, const RangeContext &ctx)
{
    std::erase_if(s.cells, [&](const RecordCell &c) { return c.row < ctx.grid.fixedRows() || c.row >= ctx.grid.rows(); });
    return s;
}

OneRecordSheet recordSheet(RangeContext &ctx, const QString &table, const SettingSheet &sheet)
{
    OneRecordSheet s{.table = table};
    for (size_t i = 0; i < sheet.settings.size(); ++i) {
        const Setting &set = sheet.settings[i];
        if (set.row < ctx.grid.rows() && set.kind != Kind::Fixed)
            s.cells.push_back({.row = set.row, .col = 1, .pos = set.pos, .codec = sheet.codecs[i]});
    }
    return s;
}

void showFixed(RangeContext &ctx, const SettingSheet &sheet)
{
    for (size_t i = 0; i < sheet.settings.size(); ++i) {
        const Setting &set = sheet.settings[i];
        if (set.kind == Kind::Fixed && set.row < ctx.grid.rows())
            ShowCell(ctx, set.row, 1, *sheet.codecs[i], QVariant());
    }
}

void alignLabels(RangeContext &ctx, int firstRow)
{
    grid::SheetGrid &g = ctx.grid;
    Try([&] {
        g.select(firstRow, 0, g.rows() - 1, 0);
        g.setFillStyle(grid::FillStyle::Repeat);
        g.setCellAlignment(grid::Align::LeftCenter);
        g.setFillStyle(grid::FillStyle::Single);
    });
}

std::optional<StoreVerdict> checkPackedCell(RangeContext &ctx, const OneRecordSheet &sheet, int row, int col,
                                            const QString &text)
{
    for (const RecordCell &c : sheet.cells)
        if (c.row == row && c.col == col && dynamic_cast<const SpacesDropped *>(c.run.get())
            && (!c.onlyWhere || c.onlyWhere(ctx)) && !SpacesDropped::showsAsTyped(text))
            return StoreVerdict::refuse({});
    return CheckOneRecordCell(ctx, sheet, row, col, text);
}

void showDefaultTexts(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        Try([&] {
            g.setTextMatrix(r, 1, ctx.defaults ? app::GetDefaultText(*ctx.defaults, static_cast<int16_t>(r), 1, 1, false)
                                               : QString());
        });
}

void showLabels(RangeContext &ctx, int16_t mmc, const std::function<int(int row)> &idOf)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<db::Recordset> texts;
    Try([&] { texts = ctx.layout.openRecordset(QStringLiteral("SELECT * FROM mmc_text WHERE mmc_no = ?"), {mmc}); });
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int id = idOf(r);
        Try([&] {
            g.setTextMatrix(r, 0, id >= 0 && texts ? sheet::GetHeaderText(*texts, static_cast<int16_t>(id)) : QString());
        });
    }
}

} // namespace dravin::programs::settings835
