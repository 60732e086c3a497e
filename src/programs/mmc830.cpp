#include "programs/mmc830.h"

#include "programs/mmc200_codecs.h"
#include "programs/mmc420_frame.h"

#include "sheet/core/edit/checks.h"
#include "sheet/core/edit/editcontext.h"
#include "sheet/core/kit/cellrules.h"
#include "sheet/core/kit/cells.h"
#include "sheet/core/kit/codecs.h"
#include "sheet/core/kit/fieldcodecs.h"
#include "sheet/core/kit/keyed.h"
#include "sheet/core/kit/runcodecs.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"

#include <QHash>

namespace dravin::programs {

using sheet::kit::CodecRef;
using sheet::kit::KeyedTable;
using sheet::kit::RangeContext;
using sheet::kit::Try;

namespace {

// The records of a numbered list by their entry number (the first record of
// a number that repeats), every field.
QHash<int, QVariantList> readEntries(RangeContext &ctx, const QString &table)
{
    QHash<int, QVariantList> entries;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
        for (; !rs->eof(); rs->moveNext()) {
            const int entry = rs->value(0).toInt();
            if (entries.contains(entry))
                continue;
            QVariantList f;
            for (int i = 0; i < rs->fieldCount(); ++i)
                f << rs->value(i);
            entries.insert(entry, f);
        }
    });
    return entries;
}

QVariantList fieldsOf(const QVariantList &record, int first, int n)
{
    QVariantList out;
    for (int i = first; i < first + n; ++i)
        out << (i < record.size() ? record[i] : QVariant());
    return out;
}

// --- 838: a numbered list of addresses, entry = row - 1.

// An address stays without value when its cell is emptied.
const sheet::kit::RunCodecRef &address838()
{
    static const sheet::kit::RunCodecRef codec = sheet::kit::DottedAddress(QVariant());
    return codec;
}

void load838(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const auto entries = readEntries(ctx, QStringLiteral("838"));
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        Try([&] { g.setTextMatrix(r, 0, QString::number(r)); });
        const auto it = entries.constFind(r - 1);
        Try([&] {
            g.setTextMatrix(r, 1, it == entries.constEnd()
                                      ? QString()
                                      : sheet::kit::ShownRun({ctx, 1}, *address838(), fieldsOf(*it, 2, 4)));
        });
    }
}

// Each row edits its entry in place (field 1 and the other entries stay).  A
// row that has no record and whose cell is empty adds none (it would store
// nothing but its number), and a text that is no address changes nothing.
void save838(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    KeyedTable table(ctx.program, QStringLiteral("838"), {QStringLiteral("entry")});
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const bool existed = table.seek({r - 1});
        if (!existed && g.textMatrix(r, 1).trimmed().isEmpty())
            continue;
        QVariantList loaded;
        if (existed)
            loaded = {table.rs().value(2), table.rs().value(3), table.rs().value(4), table.rs().value(5)};
        const auto values = sheet::kit::RunValues(ctx, r, 1, *address838(), existed ? &loaded : nullptr);
        if (!values)
            continue;   // unchanged, or a text that is no address: the entry stays
        table.editOrAdd({r - 1});
        for (int i = 0; i < 4; ++i)
                table.rs().setValue(2 + i, values->at(i));
        table.update();
    }
}

// Column 1 takes an address as twelve digits, three per value, and shows it
// dotted; a shorter text, a dotted one or a value above 255 is refused.
bool afterEdit838(sheet::EditContext &ctx, int row, int col)
{
    if (col != 1)
        return true;   // the other columns have no check
    using dialogs::Buttons;
    using dialogs::Icon;
    auto refuse = [&](const QString &text, int16_t title) {
        dialogs::MsgBox(text, Icon::Critical, Buttons::Ok, app::GetLangText(title), {}, ctx.window);
        sheet::edit::Refuse(ctx, row, col);
    };
    const QString t = sheet::edit::Cell(ctx, row, col);
    if (t.isEmpty())
        return true;
    if (sheet::edit::RawCell(ctx, row, col).size() < 12) {
        refuse(app::GetLangText(2033) + QStringLiteral(" (12) ") + app::GetLangText(2034), 2024);
        return true;
    }
    if (t.contains(u'.')) {
        refuse(app::GetLangText(2390) + QStringLiteral("\r\n") + app::GetLangText(2391), 2024);
        return true;
    }
    QStringList values;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int v = t.mid(3 * i, 3).toInt(&ok);
        if (!ok || v < 0 || v > 255) {
            refuse(app::GetLangText(2025) + QStringLiteral(" 0 ") + app::GetLangText(2026) + QStringLiteral(" 255 ") +
                       app::GetLangText(2027),
                   2028);
            return true;
        }
        values << QString::number(v);
    }
    sheet::edit::SetCell(ctx, row, col, values.join(u'.'));
    return true;
}

const bool rules838 = sheet::kit::RegisterProgramRules(838, {.afterEdit = afterEdit838});

// --- 839: a numbered list of protocol entries, `table` = row - 1.

struct Column839 {
    int col;
    int pos;
    CodecRef codec;
};

const std::vector<Column839> &columns839()
{
    static const std::vector<Column839> cols = {
        {1, 2, ShownTrimmed(TextOrNull(16))},
        {2, 3, ShownTrimmed(TextOrNull(16))},
        {3, 4, r420::Number({.unset = {-32768}, .blank = -32768, .lo = 0, .hi = 32767})},
        {4, 5, sheet::kit::ItemCode({.offset = 0, .unsetShows = 0, .blank = 0})},
        {5, 6, sheet::kit::ItemCode({.offset = 10, .unsetShows = 0, .blank = 0})},
    };
    return cols;
}

// What a row without a record shows: no texts, 3600 and the first item of
// each list.
QString notStoredText(RangeContext &ctx, int col)
{
    switch (col) {
    case 3: return QStringLiteral("3600");
    case 4: return sheet::kit::ItemCodeText(ctx.items, 0, 0);
    case 5: return sheet::kit::ItemCodeText(ctx.items, 0, 10);
    default: return {};
    }
}

void load839(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    const auto entries = readEntries(ctx, QStringLiteral("839"));
    sheet::kit::CodecMemo memo;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        Try([&] { g.setTextMatrix(r, 0, QString::number(r)); });
        const auto it = entries.constFind(r - 1);
        for (const Column839 &c : columns839()) {
            if (it == entries.constEnd())
                Try([&] { g.setTextMatrix(r, c.col, notStoredText(ctx, c.col)); });
            else
                sheet::kit::ShowCell(ctx, r, c.col, *c.codec, c.pos < it->size() ? it->at(c.pos) : QVariant(), &memo);
        }
    }
}

// Each row edits its entry in place: field 1, the entries beyond the sheet's
// rows and the values of unchanged cells stay.  A row without a record is
// added only when one of its cells no longer shows what such a row shows.
void save839(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    KeyedTable table(ctx.program, QStringLiteral("839"), {QStringLiteral("table")});
    sheet::kit::CodecMemo memo;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        bool existed = table.seek({r - 1});
        if (!existed) {
            bool changed = false;
            for (const Column839 &c : columns839())
                changed = changed || g.textMatrix(r, c.col).trimmed() != notStoredText(ctx, c.col);
            if (!changed)
                continue;
        }
        existed = table.editOrAdd({r - 1});
        for (const Column839 &c : columns839())
            sheet::kit::StoreCell(ctx, table.rs(), existed, c.pos, r, c.col, *c.codec, &memo);
        table.update();
    }
}

// --- 8391: a numbered list of two texts of 32 characters, the records of
// `item_no` 2, `table_no` = row - FixedRows.

constexpr int kItem8391 = 2;

const sheet::kit::RunCodecRef &text8391()
{
    static const sheet::kit::RunCodecRef codec = sheet::kit::CharacterRun(32);
    return codec;
}

struct Text8391 {
    int col;
    int pos;
};
constexpr Text8391 kTexts8391[] = {{1, 2}, {2, 34}};

void load8391(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    QHash<int, QVariantList> entries;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"8391\" WHERE item_no = ?"), {kItem8391});
        for (; !rs->eof(); rs->moveNext()) {
            const int t = rs->value(0).toInt();
            if (entries.contains(t))
                continue;
            QVariantList f;
            for (int i = 0; i < rs->fieldCount(); ++i)
                f << rs->value(i);
            entries.insert(t, f);
        }
    });
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        Try([&] { g.setTextMatrix(r, 0, QString::number(r)); });
        const auto it = entries.constFind(r - g.fixedRows());
        for (const Text8391 &t : kTexts8391)
            Try([&] {
                g.setTextMatrix(r, t.col, it == entries.constEnd()
                                              ? QString()
                                              : sheet::kit::ShownRun({ctx, t.col}, *text8391(), fieldsOf(*it, t.pos, 32))
                                                    .trimmed());
            });
    }
}

// Each row edits its record of `item_no` 2 in place: records of other
// `item_no`, those beyond the sheet's rows and the texts of unchanged cells
// stay.  A row without a record whose texts are empty adds none.
void save8391(RangeContext &ctx)
{
    const grid::SheetGrid &g = ctx.grid;
    KeyedTable table(ctx.program, QStringLiteral("8391"), {QStringLiteral("table_no"), QStringLiteral("item_no")},
                     QStringLiteral("item_no = ?"), {kItem8391});
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int t = r - g.fixedRows();
        const bool existed = table.seek({t, kItem8391});
        if (!existed && g.textMatrix(r, 1).trimmed().isEmpty() && g.textMatrix(r, 2).trimmed().isEmpty())
            continue;
        std::optional<QVariantList> values[2];
        bool changed = !existed;
        for (int k = 0; k < 2; ++k) {
            QVariantList loaded;
            if (existed)
                for (int i = 0; i < 32; ++i)
                    loaded << table.rs().value(kTexts8391[k].pos + i);
            values[k] = sheet::kit::RunValues(ctx, r, kTexts8391[k].col, *text8391(), existed ? &loaded : nullptr);
            changed = changed || values[k].has_value();
        }
        if (!changed)
            continue;
        table.editOrAdd({t, kItem8391});
        for (int k = 0; k < 2; ++k)
            if (values[k])
                for (int i = 0; i < 32; ++i)
                    table.rs().setValue(kTexts8391[k].pos + i, values[k]->at(i));
        table.update();
    }
}

} // namespace

void SetDataOfMmc_830(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 838: load838(ctx); break;
    case 839: load839(ctx); break;
    case 8391: load8391(ctx); break;
    default: break;
    }
}

void SaveDataOfMmc_830(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 838: save838(ctx); break;
    case 839: save839(ctx); break;
    case 8391: save8391(ctx); break;
    default: break;
    }
}

} // namespace dravin::programs
