// The entry sheets of programs 759-765, loaded and saved for the range's
// dispatcher, and the trimmed text both halves of the range show.
#pragma once

#include "sheet/kit/context.h"
#include "sheet/kit/program.h"

#include "core/numformat.h"

namespace dravin::programs::f750 {

using sheet::kit::RangeContext;

inline QString trimmedText(const QVariant &v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A text field shown trimmed; a blank cell stores no value (Null), other
// text is stored trimmed and cut to the column's bytes.
class TrimmedTextCodec final : public sheet::kit::FieldCodec {
public:
    explicit TrimmedTextCodec(int maxBytes) : maxBytes_(maxBytes) {}

    QString show(const sheet::kit::CellRef &, const QVariant &stored) const override { return trimmedText(stored); }

    std::optional<QVariant> store(const sheet::kit::CellRef &, const QString &text) const override
    {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return QVariant();
        return QVariant(app::CutByByteLength(t, static_cast<uint8_t>(maxBytes_)));
    }

    bool fits(db::FieldType type) const override { return type == db::FieldType::Text; }

private:
    int maxBytes_;
};

// 764 and 765: one list of texts for the exchange.
void LoadEntryTexts(RangeContext &ctx);
void Save764(RangeContext &ctx);
void Save765(RangeContext &ctx);

// 762: one value per entry.
void Load762(RangeContext &ctx);
void Save762(RangeContext &ctx);

// 760 and 761: numbered entries of the sheet's tenant.
void Load760(RangeContext &ctx);
void Save760(RangeContext &ctx);
void Load761(RangeContext &ctx);
void Save761(RangeContext &ctx);

// 763: the route table.
void Load763(RangeContext &ctx);
void Save763(RangeContext &ctx);

// 759: named entries of the exchange.
void Load759(RangeContext &ctx);
void Save759(RangeContext &ctx);

} // namespace dravin::programs::f750
