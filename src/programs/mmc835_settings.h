// One record of settings shown one per row, the value in column 1, as the
// sheets of 835, 8351, 8361, 8362 and 837 show theirs, and the packed text
// runs of 8362 and 837.
#pragma once

#include "sheet/kit/codecs.h"
#include "sheet/kit/context.h"
#include "sheet/kit/fieldcodecs.h"
#include "sheet/kit/onerecord.h"
#include "sheet/kit/runcodecs.h"
#include "sheet/kit/cellstore.h"

#include <functional>
#include <optional>
#include <vector>

namespace dravin::programs::settings835 {

using sheet::kit::CellRef;
using sheet::kit::CodecRef;
using sheet::kit::OneRecordSheet;
using sheet::kit::RangeContext;
using sheet::kit::RunCodec;
using sheet::kit::RunCodecRef;
using sheet::kit::SiteTest;
using sheet::kit::StoreVerdict;

// --- One record of settings shown one per row, the value in column 1: the
// sheets of 835 and 8351.  Each row shows its own field and stores into it
// only.  A row is an item code (the item text of code + offset), a number or
// eight option flags (bit 7 first), or a fixed item text that is shown and
// never stored.

enum class Kind { Item, Number, Flags, Fixed };

// What an unset field shows, and what an emptied cell stores.
enum class From { Default, Item, Text, Value };

struct Setting {
    int row = 0;
    int pos = 0;                  // the field
    Kind kind = Kind::Number;
    int offset = 0;               // items: the id of code 0 ...
    int laterOffset = -1;         // ... and from version `laterFrom` on this one (-1: none)
    int laterFrom = 0;
    int max = 9;                  // items: the highest code; numbers: the highest value
    bool unsetByte = true;        // 255 is unset (Null always is)
    bool unsetWord = true;        // -32768 is unset
    From unsetFrom = From::Default;
    int unsetArg = 0;             // the default text's index, or the item id shown
    From blankFrom = From::Default;
    int blankArg = 0;             // the default text's index, or the value stored
    int shift = 0;                // numbers: shown this much higher than stored
};

// A whole number 0 to `max` typed as digits only; nullopt otherwise.
std::optional<int> digitsValue(const QString &text, int max);

// One codec per setting, made once (the memo of a fill or save tells codecs
// apart by their address).
struct SettingSheet {
    std::vector<Setting> settings;
    std::vector<CodecRef> codecs;
};

SettingSheet makeSheet(std::vector<Setting> settings);

// One cell in column 1 for each setting of `sheet`.
void addSettingCells(OneRecordSheet &s, const SettingSheet &sheet, SiteTest onlyWhere = nullptr);

// Only the cells whose rows are data rows of the sheet.
OneRecordSheet onTheGrid(OneRecordSheet s, const RangeContext &ctx);

// The cells of the settings whose rows the sheet has.
OneRecordSheet recordSheet(RangeContext &ctx, const QString &table, const SettingSheet &sheet);

// The fixed rows show their item text whatever the record holds.
void showFixed(RangeContext &ctx, const SettingSheet &sheet);

// The labels of column 0, from `firstRow` down, aligned left.
void alignLabels(RangeContext &ctx, int firstRow = 1);

// Column 1 of every data row shows the row's default text.
void showDefaultTexts(RangeContext &ctx);

// Column 0 of every data row shows the label text `idOf(row)` of program
// `mmc` in the layout; a row whose id is negative shows none.
void showLabels(RangeContext &ctx, int16_t mmc, const std::function<int(int row)> &idOf);

// The text of a run without its spaces (and code 255), as row 9 shows it;
// stored as typed.
class SpacesDropped final : public RunCodec {
public:
    explicit SpacesDropped(RunCodecRef inner) : inner_(std::move(inner)) {}
    int width() const override { return inner_->width(); }
    QString show(const CellRef &cell, const QVariantList &stored) const override
    {
        QVariantList kept;
        for (const QVariant &v : stored) {
            if (v.isNull() || v.toInt() == 0)
                break;
            if (v.toInt() != 32 && v.toInt() != 255)
                kept << v;
        }
        return inner_->show(cell, kept);
    }
    std::optional<QVariantList> store(const CellRef &cell, const QString &text) const override
    {
        return inner_->store(cell, text);
    }
    // Whether show() gives back what the text stores: a blank (or code 255)
    // inside it is stored as typed but dropped when the field is shown.
    static bool showsAsTyped(const QString &text)
    {
        return !text.trimmed().contains(u' ') && !text.contains(QChar(0xFF));
    }
    bool fits(db::FieldType type) const override { return inner_->fits(type); }

private:
    RunCodecRef inner_;
};

// The verdict on a typed text in a cell of `sheet`: a text a packed run
// would show otherwise once saved (a blank inside it) is refused when it is
// typed; the saver still stores whatever text the sheet holds.
std::optional<StoreVerdict> checkPackedCell(RangeContext &ctx, const OneRecordSheet &sheet, int row, int col,
                                            const QString &text);

} // namespace dravin::programs::settings835
