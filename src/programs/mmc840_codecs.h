// Helpers and field codecs that the sheets of programs 840 to 845 share:
// typed whole numbers, item codes limited to a block of item ids, flag bytes,
// byte pairs, trimmed character runs, the one-shot command cells and the
// version tests of their rows.
#pragma once

#include "sheet/edit/editcontext.h"
#include "sheet/kit/cells.h"
#include "sheet/kit/codecs.h"
#include "sheet/kit/context.h"
#include "sheet/kit/fieldcodecs.h"
#include "sheet/kit/runcodecs.h"

#include <QRegularExpression>

#include <optional>
#include <vector>

namespace dravin::programs::range840 {

using sheet::kit::CellRef;
using sheet::kit::CodecRef;
using sheet::kit::FieldCodec;
using sheet::kit::RangeContext;
using sheet::kit::RunCodec;
using sheet::kit::RunCodecRef;

bool unsetByte(const QVariant &v);

bool wholeType(db::FieldType t);

// A number typed as decimal digits with an optional fraction, rounded to the
// nearest whole number (a half to the even one); nullopt for any other text
// or a number above `max`.
std::optional<qint64> typedWhole(const QString &text, qint64 max);

QVariantList repeated(const QVariant &v, int n);

QVariantList currentFields(db::Recordset &rs, int first, int n);

// --- Codecs of this range.

// A text field; a blank cell stores no value, a longer text is cut to the
// field's bytes.
class NullableText final : public FieldCodec {
public:
    explicit NullableText(int maxBytes) : maxBytes_(maxBytes) {}
    QString show(const CellRef &, const QVariant &stored) const override
    {
        return stored.isNull() ? QString() : stored.toString().trimmed();
    }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant();
        return QVariant(sheet::kit::CutText(text, maxBytes_));
    }
    bool fits(db::FieldType type) const override { return type == db::FieldType::Text; }

private:
    int maxBytes_;
};

// An item code whose items are the ids offset + 0 .. offset + lastCode: a
// text is looked up only among them, so that columns whose item texts read
// alike ("Off", "On") each store their own code.  Unset (Null, 255) shows
// the text of `noneCode`; blank stores `blank`; an unknown text keeps the
// stored value.
class BlockItem final : public FieldCodec {
public:
    BlockItem(int offset, int lastCode, int noneCode, QVariant blank)
        : inner_(sheet::kit::ItemCode({.offset = offset, .unset = {255}, .unsetShows = noneCode, .blank = blank})),
          offset_(offset), last_(lastCode), none_(noneCode), blank_(std::move(blank))
    {
    }
    QString show(const CellRef &cell, const QVariant &stored) const override { return inner_->show(cell, stored); }
    // An item of the block stores its code; the text an unset code shows,
    // when it is no item of the block, stores the unset code (255).
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        if (text.isEmpty())
            return blank_;
        db::Recordset *items = cell.ctx.items;
        if (!items || items->recordCount() == 0)
            return std::nullopt;
        const QString criteria = QStringLiteral("text = ?");
        for (bool found = items->findFirst(criteria, {text}); found; found = items->findNext(criteria, {text})) {
            const int code = items->value(1).toInt() - offset_;
            if (code >= 0 && code <= last_ && sheet::kit::RowApplies(*items))
                return QVariant(code);
        }
        if ((none_ < 0 || none_ > last_) && text == inner_->show(cell, QVariant()))
            return QVariant(255);
        return std::nullopt;
    }
    bool fits(db::FieldType type) const override { return wholeType(type); }
    sheet::kit::StoreRefusal refusal(const CellRef &, const QString &) const override
    {
        return {sheet::kit::StoreFault::NotInList};
    }

private:
    CodecRef inner_;
    int offset_;
    int last_;
    int none_;
    QVariant blank_;
};

// An item code of a block that shows, stores and refuses as the block does;
// the codecs below change what it shows or stores.
class BlockItemWrapper : public FieldCodec {
public:
    explicit BlockItemWrapper(CodecRef block) : inner_(std::move(block)) {}
    QString show(const CellRef &cell, const QVariant &stored) const override { return inner_->show(cell, stored); }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        return inner_->store(cell, text);
    }
    bool fits(db::FieldType type) const override { return wholeType(type); }
    sheet::kit::StoreRefusal refusal(const CellRef &cell, const QString &text) const override
    {
        return inner_->refusal(cell, text);
    }

protected:
    CodecRef inner_;
};

// An item code whose shown codes are limited to a range; any code outside it
// (and Null) shows the text of `noneCode`.
class RangedItem final : public BlockItemWrapper {
public:
    RangedItem(int offset, int first, int last, int noneCode, QVariant blank)
        : BlockItemWrapper(std::make_shared<BlockItem>(offset, last, noneCode, std::move(blank))),
          first_(first), last_(last)
    {
    }
    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (stored.isNull() || stored.toInt() < first_ || stored.toInt() > last_)
            return inner_->show(cell, QVariant());
        return inner_->show(cell, stored);
    }

private:
    int first_;
    int last_;
};

// A command cell: it always shows the text of `shownCode` whatever is
// stored; an item text chosen in it stores its code, a blank stores no
// command (0, as the save of a one-shot command writes for it, so that a
// cleared cell, or one of a record the save adds, shows the text of none at
// once), an unknown text keeps the stored value.
class CommandItem final : public BlockItemWrapper {
public:
    CommandItem(int offset, int shownCode)
        : BlockItemWrapper(std::make_shared<BlockItem>(offset, 9, shownCode, QVariant()))
    {
    }
    QString show(const CellRef &cell, const QVariant &) const override { return inner_->show(cell, QVariant()); }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(0);
        return inner_->store(cell, text);
    }
};

// A field the sheet shows but never writes.
class ShownOnly final : public FieldCodec {
public:
    explicit ShownOnly(CodecRef inner) : inner_(std::move(inner)) {}
    QString show(const CellRef &cell, const QVariant &stored) const override { return inner_->show(cell, stored); }
    std::optional<QVariant> store(const CellRef &, const QString &) const override { return std::nullopt; }
    bool fits(db::FieldType type) const override { return inner_->fits(type); }

private:
    CodecRef inner_;
};

// A flag byte as eight "0"/"1" characters, bit 7 first; Null shows as eight
// zeros.  Blank stores 0; up to eight 0/1 characters store their bits from
// bit 7 down (missing ones are 0); any other text keeps the byte.
class FlagByte final : public FieldCodec {
public:
    // With `nullIsEmpty`, a Null byte shows an empty cell.
    explicit FlagByte(bool nullIsEmpty = false) : nullIsEmpty_(nullIsEmpty) {}
    QString show(const CellRef &, const QVariant &stored) const override
    {
        if (nullIsEmpty_ && stored.isNull())
            return {};
        const int v = stored.isNull() ? 0 : stored.toInt();
        QString out;
        for (int bit = 7; bit >= 0; --bit)
            out += (v >> bit) & 1 ? u'1' : u'0';
        return out;
    }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(0);
        static const QRegularExpression bits(QStringLiteral("^[01]{1,8}$"));
        if (!bits.match(text).hasMatch())
            return std::nullopt;
        int v = 0;
        for (int i = 0; i < text.size(); ++i)
            if (text[i] == u'1')
                v |= 1 << (7 - i);
        return QVariant(v);
    }
    bool fits(db::FieldType type) const override { return wholeType(type); }

private:
    bool nullIsEmpty_;
};

// A 16-bit number over two byte fields, high byte first; a Null field counts
// as 0 (with `nullIsZero`, a Null in either field shows 0).  Stores a whole
// number 0 to 65535; blank stores `blank` in both.
class BytePair final : public RunCodec {
public:
    BytePair(QVariant blank, bool nullIsZero) : blank_(std::move(blank)), nullIsZero_(nullIsZero) {}
    int width() const override { return 2; }
    QString show(const CellRef &, const QVariantList &v) const override
    {
        if (nullIsZero_ && (v.value(0).isNull() || v.value(1).isNull()))
            return QStringLiteral("0");
        const int high = v.value(0).isNull() ? 0 : v.value(0).toInt() & 0xFF;
        const int low = v.value(1).isNull() ? 0 : v.value(1).toInt() & 0xFF;
        return QString::number(high * 256 + low);
    }
    std::optional<QVariantList> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return repeated(blank_, 2);
        const auto n = typedWhole(text, 65535);
        if (!n)
            return std::nullopt;
        return QVariantList{int(*n / 256), int(*n % 256)};
    }
    bool fits(db::FieldType t) const override { return wholeType(t); }

private:
    QVariant blank_;
    bool nullIsZero_;
};

// A character run shown without leading and trailing blanks.
class TrimmedRun final : public RunCodec {
public:
    explicit TrimmedRun(int n) : inner_(sheet::kit::CharacterRun(n)) {}
    int width() const override { return inner_->width(); }
    QString show(const CellRef &cell, const QVariantList &v) const override { return inner_->show(cell, v).trimmed(); }
    std::optional<QVariantList> store(const CellRef &cell, const QString &text) const override
    {
        return inner_->store(cell, text);
    }
    bool fits(db::FieldType t) const override { return inner_->fits(t); }

private:
    RunCodecRef inner_;
};


RunCodecRef charText(int n);

// A run the sheet shows but never writes.
class ShownOnlyRun final : public RunCodec {
public:
    explicit ShownOnlyRun(RunCodecRef inner) : inner_(std::move(inner)) {}
    int width() const override { return inner_->width(); }
    QString show(const CellRef &cell, const QVariantList &v) const override { return inner_->show(cell, v); }
    std::optional<QVariantList> store(const CellRef &, const QString &) const override { return std::nullopt; }
    bool fits(db::FieldType t) const override { return inner_->fits(t); }

private:
    RunCodecRef inner_;
};

// What the cell in column `col` shows for the fields from `pos` of `record`
// (none when it is missing): one field through `codec`, or a run of fields
// through `run`.
QString shownAt(RangeContext &ctx, int col, int pos, const FieldCodec *codec, const RunCodec *run,
                const QVariantList *record, sheet::kit::CodecMemo &memo);

// What the cell at (`row`, `col`) writes into the fields from `pos` of the
// record `rs` is on, through `codec` (one field) or `run`: nullopt where the
// cell still shows what the record held (when it `existed`), or holds a text
// the codec cannot read.
std::optional<QVariantList> cellWrite(RangeContext &ctx, db::Recordset &rs, bool existed, int row, int col, int pos,
                                      const FieldCodec *codec, const RunCodec *run, sheet::kit::CodecMemo &memo);

// Whether writing a one-shot value changes the stored command: none over
// none, and none over a field that never held one (Null), change nothing.
bool changesCommand(const QVariant &stored, const QVariant &next);

// The value a one-shot command cell writes: the command it shows; a blank
// cell or an unreadable text none (0).  Once the save is stored the cell
// shows none again, as the sheet does when it is opened.
std::optional<QVariant> oneShotValue(RangeContext &ctx, int row, int col, const FieldCodec &codec);

// The numbers 1 to `last` whose bits are set in a 16-bit word, number n
// being bit 15 - n, in ascending order and at most `most` of them; and the
// bits of such numbers.
std::vector<int> listedNumbers(int word, int last, int most);
int bitsOfNumbers(const std::vector<int> &numbers);

// The default text of a sheet row (its default row, other index 1); empty
// when the program has none.
QString defaultText(RangeContext &ctx, int row);

bool from300(const RangeContext &ctx);
bool from306(const RangeContext &ctx);

// Cells the sheets show but never store are not offered for editing: 840
// column 16 (the registration state the exchange reports), 8452 row 9 and
// 8453 rows 4-6 (values the exchange fills).
bool readOnly(const sheet::EditContext &ctx, bool shownOnly);


} // namespace dravin::programs::range840
