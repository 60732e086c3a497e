#include "programs/mmc835.h"

#include "sheet/core/kit/cellrules.h"
#include "sheet/core/kit/cells.h"
#include "sheet/core/kit/codecs.h"
#include "sheet/core/kit/onerecord.h"

#include "core/language.h"

#include <memory>
#include <vector>

namespace dravin::programs {

using namespace sheet::kit;

namespace {

// --- 835: one record of settings, sheet row r showing field r - 1 in
// column 1.  Rows 1-5, 10, 17 and 18 are item codes (row 1 with offset 0,
// the others with offset 10, 4 below version 108), rows 6-9 and 11-16
// 16-bit numbers, row 19 the eight option flags of field 18 (bit 7 first),
// every further row a small number.  A field that is Null, 255 or -32768 is
// unset and shows the row's default text.

enum class Kind835 { Item, Word, Byte, Flags };

Kind835 kind835(int row)
{
    switch (row) {
    case 1: case 2: case 3: case 4: case 5: case 10: case 17: case 18: return Kind835::Item;
    case 19: return Kind835::Flags;
    default: return row <= 16 ? Kind835::Word : Kind835::Byte;
    }
}

bool unset835(const QVariant &v)
{
    return v.isNull() || v.toInt() == 255 || v.toInt() == -32768;
}

// A whole number 0 to `max` typed as digits only; nullopt otherwise.
std::optional<int> digitsValue(const QString &text, int max)
{
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    for (QChar c : text)
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
    const int v = text.toInt();
    return v <= max ? std::optional<int>(v) : std::nullopt;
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

class Setting835 final : public FieldCodec {
public:
    explicit Setting835(int row) : row_(row), kind_(kind835(row)) {}

    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (unset835(stored))
            return defaultText(cell);
        switch (kind_) {
        case Kind835::Item: return ItemCodeText(cell.ctx.items, stored, offset(cell));
        case Kind835::Flags: return flagsText(stored.toInt() & 0xff);
        default: return QString::number(stored.toInt());
        }
    }

    // A blank cell stores 2 in row 1 and the row's default text, read as the
    // row reads a typed text, in the other rows (nothing when there is none
    // or it cannot be read: the field stays).  A typed text that is no item
    // of the row, no number in the field's range or no eight flags keeps
    // the stored value.
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        if (text.isEmpty()) {
            if (row_ == 1)
                return QVariant(2);
            const QString d = defaultText(cell);
            return d.isEmpty() ? std::nullopt : read(cell, d);
        }
        return read(cell, text);
    }

    bool fits(db::FieldType type) const override { return type != db::FieldType::Text; }

private:
    int offset(const CellRef &cell) const
    {
        if (row_ == 1)
            return 0;
        return cell.ctx.state.DbVersion > 107 ? 10 : 4;
    }

    QString defaultText(const CellRef &cell) const
    {
        return cell.ctx.defaults ? app::GetDefaultText(*cell.ctx.defaults, static_cast<int16_t>(row_), 1, 1, false)
                                 : QString();
    }

    std::optional<QVariant> read(const CellRef &cell, const QString &text) const
    {
        switch (kind_) {
        case Kind835::Item: {
            // The row's items are the ten ids from its offset.
            const int off = offset(cell);
            if (!cell.ctx.items || !FindApplicable(*cell.ctx.items, QStringLiteral("text = ?"), {text}))
                return std::nullopt;
            const int code = cell.ctx.items->value(1).toInt() - off;
            return code >= 0 && code <= 9 ? std::optional<QVariant>(code) : std::nullopt;
        }
        case Kind835::Flags: {
            const auto v = flagsValue(text);
            return v ? std::optional<QVariant>(*v) : std::nullopt;
        }
        case Kind835::Word: {
            const auto v = digitsValue(text, 32767);
            return v ? std::optional<QVariant>(*v) : std::nullopt;
        }
        case Kind835::Byte: {
            const auto v = digitsValue(text, 254);
            return v ? std::optional<QVariant>(*v) : std::nullopt;
        }
        }
        return std::nullopt;
    }

    int row_;
    Kind835 kind_;
};

// The cells of the rows the sheet has (the layout gives the row count).
OneRecordSheet sheet835(RangeContext &ctx)
{
    OneRecordSheet s{.table = QStringLiteral("835")};
    static std::vector<CodecRef> codecs;   // one per row: the default text depends on it
    for (int r = 1; r < ctx.grid.rows(); ++r) {
        while (static_cast<int>(codecs.size()) < r)
            codecs.push_back(std::make_shared<Setting835>(static_cast<int>(codecs.size()) + 1));
        s.cells.push_back({.row = r, .col = 1, .pos = r - 1, .codec = codecs[r - 1]});
    }
    return s;
}

void load835(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    Try([&] {
        g.select(1, 0, g.rows() - 1, 0);
        g.setFillStyle(grid::FillStyle::Repeat);
        g.setCellAlignment(grid::Align::LeftCenter);
        g.setFillStyle(grid::FillStyle::Single);
    });
    LoadOneRecord(ctx, sheet835(ctx));
    // Row 10 is not used from version 121 on (it is filled and saved all the same).
    if (ctx.state.DbVersion > 120 && g.rows() > 10) {
        Try([&] { g.setRowHeightMin(0); });
        Try([&] { g.setRowHeight(10, 0); });
    }
}

} // namespace

bool IsMmc835(int16_t mmc)
{
    return mmc == 835;
}

void LoadMmc835(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 835: load835(ctx); break;
    default: break;
    }
}

void SaveMmc835(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 835: SaveOneRecord(ctx, sheet835(ctx)); break;
    default: break;
    }
}

} // namespace dravin::programs
