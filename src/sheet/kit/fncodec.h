// A codec made of a sheet's own show and store functions, for a saver that
// reads a cell through plain functions rather than a codec object: the
// edit-time check (CheckCodecText) then uses the very functions the loader
// and saver call.
#pragma once

#include "sheet/kit/codecs.h"
#include "sheet/kit/program.h"

#include <functional>

namespace dravin::sheet::kit {

class FnCodec final : public FieldCodec {
public:
    using Show = std::function<QString(const CellRef &, const QVariant &)>;
    using Store = std::function<std::optional<QVariant>(const CellRef &, const QString &)>;

    FnCodec(Show show, Store store, StoreRefusal why = {})
        : show_(std::move(show)), store_(std::move(store)), why_(why)
    {
    }

    QString show(const CellRef &cell, const QVariant &stored) const override { return show_(cell, stored); }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        return store_(cell, text);
    }
    bool fits(db::FieldType) const override { return true; }
    StoreRefusal refusal(const CellRef &, const QString &) const override { return why_; }

private:
    Show show_;
    Store store_;
    StoreRefusal why_;
};

// A cell its save reads as code 0's or code 1's item text and as nothing
// else (a mark, an on/off command): any other text is refused as no entry of
// the list.
inline const CodecRef &CodeZeroOrOne()
{
    static const CodecRef codec = std::make_shared<FnCodec>(
        [](const CellRef &c, const QVariant &v) { return ItemCodeText(c.ctx.items, v.toInt()); },
        [](const CellRef &c, const QString &t) -> std::optional<QVariant> {
            for (int code : {0, 1})
                if (t == ItemCodeText(c.ctx.items, code).trimmed())
                    return code;
            return std::nullopt;
        },
        StoreRefusal{StoreFault::NotInList});
    return codec;
}

} // namespace dravin::sheet::kit
