#include "programs/mmc800.h"
#include "programs/mmc800_rules.h"
#include "programs/mmc803.h"
#include "programs/mmc820.h"

#include "sheet/edit/celledit.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/editcontext.h"
#include "sheet/kit/cellrules.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/fncodec.h"
#include "sheet/kit/cells.h"
#include "sheet/kit/codecs.h"
#include "sheet/kit/fieldcodecs.h"
#include "sheet/kit/keyed.h"
#include "sheet/kit/onerecord.h"
#include "sheet/kit/passcode.h"

#include "core/language.h"
#include "core/storednumber.h"
#include "platform/dialogs/dialogs.h"

#include <algorithm>
#include <map>
#include <memory>

namespace dravin::programs {

using namespace sheet::kit;

namespace {

bool unsetByte(const QVariant &v) { return v.isNull() || v.toInt() == 255; }

// A whole number typed into a cell; nullopt for a text that is not one.
std::optional<int> typedNumber(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// --- 801: the system pass code.  The cell never shows the code: "****"
// when one is stored, empty when none is.  A cell left at "****" keeps the
// stored code, a new code typed into it is written, and an emptied cell (or
// the empty cell of a table without a record) stores the exchange's default
// code, which the setting OPTION\SYSTEM_PASS_CODE_DEFAULT may change.

QString defaultPassCode801()
{
    return DefaultPassCode(QStringLiteral("SYSTEM_PASS_CODE_DEFAULT"), QStringLiteral("6283"), PassCodeKeys::Any);
}

class PassCodeCodec final : public FieldCodec {
public:
    QString show(const CellRef &, const QVariant &stored) const override
    {
        return stored.isNull() || stored.toString().trimmed().isEmpty() ? QString() : QStringLiteral("****");
    }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return QVariant(defaultPassCode801());
        if (t == QLatin1String("****") || t.size() > 4)
            return std::nullopt;
        return QVariant(t);
    }
    QString fallback(const CellRef &) const override { return {}; }
    bool fits(db::FieldType type) const override { return type == db::FieldType::Text; }
    bool keeps(const CellRef &, const QString &text) const override { return text == QLatin1String("****"); }
    bool blankResets(const CellRef &) const override { return true; }
};

const OneRecordSheet &sheet801()
{
    static const OneRecordSheet s{.table = QStringLiteral("801"),
                                  .clearFirst = true,
                                  .cells = {{.row = 1, .col = 0, .pos = 0, .codec = std::make_shared<PassCodeCodec>()}}};
    return s;
}

// A code of exactly four characters: a longer one is offered to be cut, a
// shorter one refused.
bool afterEdit801(sheet::EditContext &ctx, int row, int col)
{
    if (row != 1)
        return true;
    const QString text = sheet::edit::RawCell(ctx, row, col);
    if (text.trimmed().isEmpty())
        return false;   // the cleared-cell rules
    if (text.size() > 4) {
        sheet::AskCutToMaxLen(ctx, text, 4, row, col, sheet::BracketedLimit(4));
    } else if (text.size() < 4) {
        dialogs::MsgBox(app::GetLangText(2033) + QStringLiteral(" (4) ") + app::GetLangText(2034), dialogs::Icon::Critical,
                        dialogs::Buttons::Ok, app::GetLangText(2024));
        sheet::edit::Refuse(ctx, row, col);
    }
    return true;
}

const bool rules801 = RegisterProgramRules(801, {.afterEdit = afterEdit801});
const bool rules802 = RegisterProgramRules(802, rules800::Rules802());
const bool fill802 = sheet::kit::RegisterFillFacts(802, {.sortColumn = 0});
const bool rules804 = RegisterProgramRules(804, rules800::Rules804());

// --- 805, 8051: one record of system options, sheet row r showing field
// r - 1 in column 2, on every system kind.  Rows 1-64, 74 and 75 are item
// codes, row 77 an item code shown with offset 10, row 78 with offset 20;
// every other row a plain number.  An unset option (Null or 255) shows the
// row's default text.

class OptionCodec final : public FieldCodec {
public:
    OptionCodec(int row, std::optional<int> itemOffset) : row_(row), offset_(itemOffset) {}

    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (unsetByte(stored))
            return cell.ctx.defaults ? app::GetDefaultText(*cell.ctx.defaults, static_cast<int16_t>(row_), 1, 1, false)
                                     : QString();
        if (offset_)
            return ItemCodeText(cell.ctx.items, stored, *offset_);
        return QString::number(stored.toInt());
    }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        const QString t = text.trimmed();
        if (offset_) {
            // Each row's items are the ten ids from its offset: a text no item
            // carries, or an item of another row's block, keeps the field.
            if (t.isEmpty() || !cell.ctx.items || !FindApplicable(*cell.ctx.items, QStringLiteral("text = ?"), {t}))
                return std::nullopt;
            const int code = cell.ctx.items->value(1).toInt() - *offset_;
            return code >= 0 && code <= 9 ? std::optional<QVariant>(code) : std::nullopt;
        }
        if (t.isEmpty())
            return QVariant(0);
        const auto v = typedNumber(t);
        return v && *v >= 0 && *v <= 255 ? std::optional<QVariant>(*v) : std::nullopt;
    }
    bool fits(db::FieldType type) const override { return type != db::FieldType::Text; }

private:
    int row_;
    std::optional<int> offset_;
};

std::optional<int> optionOffset(int row)
{
    if ((row >= 1 && row <= 64) || row == 74 || row == 75)
        return 0;
    if (row == 77)
        return 10;
    if (row == 78)
        return 20;
    return std::nullopt;
}

// The cells of the rows the sheet has (a layout of any length).
OneRecordSheet sheet805(RangeContext &ctx)
{
    OneRecordSheet s{.table = QString::number(ctx.mmc())};
    static std::vector<CodecRef> codecs;   // one per row: the default text depends on it
    for (int r = 1; r < ctx.grid.rows(); ++r) {
        if (static_cast<int>(codecs.size()) < r)
            codecs.push_back(std::make_shared<OptionCodec>(r, optionOffset(r)));
        s.cells.push_back({.row = r, .col = 2, .pos = r - 1, .codec = codecs[r - 1]});
    }
    return s;
}

void hide805Rows(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    Try([&] { g.setRowHeightMin(0); });
    auto hide = [&g](int r) {
        if (r < g.rows())
            Try([&] { g.setRowHeight(r, 0); });
    };
    for (int r = 1; r <= 64 && r < g.rows(); ++r) {
        Try([&] {
            if (g.textMatrix(r, 0).trimmed() == QLatin1String("Reserved")
                || g.textMatrix(r, 1).trimmed() == QLatin1String("Reserved"))
                hide(r);
        });
    }
    if (ctx.state.SystemKind == 38) {
        if (ctx.state.DbVersion < 302) {
            for (int r = 6; r <= 38; r += 8)
                hide(r);
            for (int r = 41; r <= 48; ++r)
                hide(r);
        }
        for (int r = 73; r <= 76; ++r)
            hide(r);
    }
}

void load805(RangeContext &ctx)
{
    LoadOneRecord(ctx, sheet805(ctx));
    hide805Rows(ctx);
}

// Number rows take 0 to 9; the last row of the sheet 0 to 7 when it is row
// 76 and 0 to 20 when it is row 79.
bool afterEdit805(sheet::EditContext &ctx, int row, int col)
{
    const QString text = sheet::edit::Cell(ctx, row, col);
    if (text.isEmpty())
        return false;   // the cleared-cell rules
    if (row <= 64 || row == 74 || row == 75 || row == 77 || row == 78)
        return true;
    const int rows = ctx.grid().rows();
    if (row < rows - 1)
        sheet::CheckRangeOfText(ctx, 0, 9, text, row, col);
    else if (row == 76)
        sheet::CheckRangeOfText(ctx, 0, 7, text, row, col);
    else if (row == 79)
        sheet::CheckRangeOfText(ctx, 0, 20, text, row, col);
    return true;
}

const bool rules805 = RegisterProgramRules(805, sheet::kit::FillGaps({.afterEdit = afterEdit805}, rules800::Rules805()));
const bool rules8051 = RegisterProgramRules(8051, sheet::kit::FillGaps({.afterEdit = afterEdit805}, rules800::Rules805()));

// An item code of the program: `unsetShows` when none is stored (a command
// shows `always` whatever is stored).  A text that is no item keeps the field.
class OneItemCodec final : public FieldCodec {
public:
    explicit OneItemCodec(std::optional<int> always, int unsetShows) : always_(always), unsetShows_(unsetShows) {}

    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (always_)
            return ItemCodeText(cell.ctx.items, *always_);
        return ItemCodeText(cell.ctx.items, unsetByte(stored) ? QVariant(unsetShows_) : stored);
    }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        const QString t = text.trimmed();
        if (t.isEmpty() || !cell.ctx.items || !FindApplicable(*cell.ctx.items, QStringLiteral("text = ?"), {t}))
            return std::nullopt;
        const int code = cell.ctx.items->value(1).toInt();
        return code >= 0 && code <= 254 ? std::optional<QVariant>(code) : std::nullopt;
    }
    bool fits(db::FieldType type) const override { return type != db::FieldType::Text; }

private:
    std::optional<int> always_;
    int unsetShows_;
};

// --- 802: per tenant, the level of each program of the list (an item code
// of 802; code 1 in tenant1 offers the program to the ADMIN user mode), the
// programs of one hundred at a time chosen in the group selector.  A
// program and its sub-program are a row each, keyed by their own numbers
// (a sub-program counts under its parent's hundred).  An unset level shows
// the program's default level: 1 when its tree row has flag bit 16, else 0.

// The first number of the chosen hundred; nullopt (every program) when the
// selector has no such entry.
std::optional<int> hundredOf(RangeContext &ctx)
{
    bool ok = false;
    const int first = ctx.env.cboGroup.list(ctx.group()).trimmed().toInt(&ok);
    return ok ? std::optional<int>(first) : std::nullopt;
}

// The programs of the list in the chosen hundred, each number once, with
// its default level.
std::vector<std::pair<int, int>> programs802(RangeContext &ctx)
{
    const auto first = hundredOf(ctx);
    std::vector<std::pair<int, int>> out;
    for (const app::MmcListEntry &e : ctx.state.MmcList) {
        const int n = e.mmc_no >= 1000 ? e.mmc_no / 10 : e.mmc_no;
        if (first && (n < *first || n > *first + 99))
            continue;
        if (std::none_of(out.begin(), out.end(), [&e](const auto &p) { return p.first == e.mmc_no; }))
            out.push_back({e.mmc_no, e.flag16 ? 1 : 0});
    }
    return out;
}

int levelField(RangeContext &ctx) { return ctx.tenant() == 1 ? 2 : 1; }

void load802(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("802"), QStringList{"mmc_no"}); });
    const auto list = programs802(ctx);
    Try([&] { g.setRows(g.fixedRows() + static_cast<int>(list.size())); });
    int r = g.fixedRows();
    for (const auto &entry : list) {
        const auto mmc = entry.first;
        const auto &level = entry.second;
        QVariant v;
        if (table && table->seek({QString::number(mmc)}))
            Try([&] { v = table->rs().value(levelField(ctx)); });
        Try([&] { g.setTextMatrix(r, 0, QString::number(mmc)); });
        ShowCell(ctx, r, 1, OneItemCodec(std::nullopt, level), v);
        ++r;
    }
}

// Only the chosen tenant's column of each shown program is written, in
// place; a program without a record gets one only when its level was changed.
void save802(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    KeyedTable table(ctx.program, QStringLiteral("802"), {QStringLiteral("mmc_no")});
    std::map<int, int> defaults;
    for (const auto &[mmc, level] : programs802(ctx))
        defaults[mmc] = level;
    const int field = levelField(ctx);
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const QString m = g.textMatrix(r, 0).trimmed();
        if (m.isEmpty())
            continue;
        const OneItemCodec codec(std::nullopt, defaults.count(m.toInt()) ? defaults[m.toInt()] : 0);
        const bool existing = table.seek({m});
        const QVariant loaded = existing ? table.rs().value(field) : QVariant();
        const auto value = CellValue(ctx, r, 1, codec, &loaded);
        if (!value)
            continue;
        table.editOrAdd({m});
        table.rs().setValue(field, *value);
        table.update();
    }
}

// A typed level of 802 through the codec of its program's row.
std::optional<StoreVerdict> store802(RangeContext &ctx, int row, int col, const QString &text)
{
    const QString m = ctx.grid.textMatrix(row, 0).trimmed();
    if (row < ctx.grid.fixedRows() || col != 1 || m.isEmpty())
        return std::nullopt;
    int level = 0;
    for (const auto &[mmc, dflt] : programs802(ctx))
        if (mmc == m.toInt())
            level = dflt;
    const OneItemCodec codec(std::nullopt, level);
    return CheckTextAt(ctx, col, QStringLiteral("802"), levelField(ctx), &codec, nullptr, text);
}

const bool stores802 = RegisterCellStore(802, store802);

// --- 804: the settings of the I/O ports, one record per port keyed by
// `ioport`, sheet row r standing for port r - 1 and field c shown in column
// c.  Columns 1-5 and 7 are item codes (each with its column's offset),
// columns 6 and 8 plain numbers.  An unset field (255; -32768 in field 8)
// shows the column's default text for the row.  A blank cell stores the
// unset value, in field 8 of a row whose column 1 shows "SMDR" 300.

constexpr int kIoOffsets[] = {-1, 0, 40, 43, 55, 59, -1, 70, -1};

class IoPortCodec final : public FieldCodec {
public:
    IoPortCodec(int row, int col) : row_(row), col_(col) {}

    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        const bool unset = stored.isNull() || stored.toInt() == (col_ == 8 ? -32768 : 255);
        if (unset)
            return defaultText(cell);
        if (kIoOffsets[col_] >= 0)
            return ItemCodeText(cell.ctx.items, stored, kIoOffsets[col_]);
        return QString::number(stored.toInt());
    }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override
    {
        const QString t = text.trimmed();
        if (t.isEmpty()) {
            if (col_ != 8)
                return QVariant(255);
            QString kind;
            Try([&] { kind = cell.ctx.grid.textMatrix(row_, 1).trimmed(); });
            return QVariant(kind == QLatin1String("SMDR") ? 300 : -32768);
        }
        if (kIoOffsets[col_] >= 0) {
            if (!cell.ctx.items || !FindApplicable(*cell.ctx.items, QStringLiteral("text = ?"), {t}))
                return std::nullopt;
            const int code = cell.ctx.items->value(1).toInt() - kIoOffsets[col_];
            return code >= 0 && code <= 254 ? std::optional<QVariant>(code) : std::nullopt;
        }
        const auto v = typedNumber(t);
        if (!v)
            return std::nullopt;
        const bool fits = col_ == 8 ? (*v >= -32767 && *v <= 32767) : (*v >= 0 && *v <= 254);
        return fits ? std::optional<QVariant>(*v) : std::nullopt;
    }
    QString fallback(const CellRef &cell) const override { return defaultText(cell); }
    bool fits(db::FieldType type) const override { return type != db::FieldType::Text; }

private:
    QString defaultText(const CellRef &cell) const
    {
        return cell.ctx.defaults ? app::GetDefaultText(*cell.ctx.defaults, static_cast<int16_t>(col_), 1,
                                                       static_cast<int16_t>(row_), true)
                                 : QString();
    }
    int row_;
    int col_;
};

// The grid's rows for the system kind: kinds 1-8 keep the layout's rows
// only when the card of id 41 is in the card map.
int ioRows(RangeContext &ctx)
{
    const int kind = ctx.state.SystemKind;
    if (kind >= 1 && kind <= 8) {
        bool card41 = false;
        Try([&] {
            card41 = ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"999\" WHERE card_id = ?"), {41})
                         ->recordCount() > 0;
        });
        return card41 ? ctx.grid.rows() : 4;
    }
    if ((kind >= 13 && kind <= 16) || (kind >= 30 && kind <= 37))
        return 4;
    if (kind == 17 || kind == 18)
        return 2;
    return 3;
}

QString ioLabel(RangeContext &ctx, int row)
{
    const int kind = ctx.state.SystemKind;
    if (kind >= 30 && kind <= 37)
        return QString::number(row == ctx.grid.rows() - 1 ? row + 2 : row + 1);
    return QString::number(row);
}

int ioCols(RangeContext &ctx) { return std::min(ctx.grid.cols(), 9); }

void load804(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    Try([&] { g.setRows(ioRows(ctx)); });
    Try([&] { g.clear(grid::ClearWhere::Scrollable, grid::ClearWhat::Text); });
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("804"), QStringList{"ioport"}); });
    CodecMemo memo;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        Try([&] { g.setTextMatrix(r, 0, ioLabel(ctx, r)); });
        const bool found = table && table->seek({r - 1});
        for (int c = std::max(1, g.fixedCols()); c < ioCols(ctx); ++c) {
            QVariant v;
            if (found)
                Try([&] { v = table->rs().value(c); });
            const IoPortCodec codec(r, c);
            ShowCell(ctx, r, c, codec, v);
        }
    }
}

void save804(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    KeyedTable table(ctx.program, QStringLiteral("804"), {QStringLiteral("ioport")});
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const bool existing = table.editOrAdd({r - 1});
        for (int c = std::max(1, g.fixedCols()); c < ioCols(ctx); ++c) {
            const IoPortCodec codec(r, c);
            StoreCell(ctx, table.rs(), existing, c, r, c, codec);
        }
        table.update();
    }
}

// A typed cell of 804 through the codec of its row and column.
std::optional<StoreVerdict> store804(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col < std::max(1, ctx.grid.fixedCols()) || col >= ioCols(ctx))
        return std::nullopt;
    const IoPortCodec codec(row, col);
    return CheckTextAt(ctx, col, QStringLiteral("804"), col, &codec, nullptr, text);
}

const bool stores804 = RegisterCellStore(804, store804);

// --- 816: a switch in the group selector (field 0: entry 1 for any value
// but Null, 255 and 0) and per sheet row r a pair of choices packed in field
// r, the low nibble in column 2 and the high nibble in column 3.  Rows 4, 5
// and 10 are hidden and their fields kept.  An unset pair shows the default
// texts of the row.

bool hidden816(int row) { return row == 4 || row == 5 || row == 10; }

int switchIndex(const QVariant &v) { return v.isNull() || v.toInt() == 255 || v.toInt() == 0 ? 0 : 1; }

// The texts a stored pair shows in columns 2 and 3.
std::pair<QString, QString> pairTexts(RangeContext &ctx, int row, const QVariant &v)
{
    if (unsetByte(v)) {
        auto dflt = [&](int col) {
            QString t;
            if (ctx.defaults)
                Try([&] { t = app::GetDefaultText(*ctx.defaults, static_cast<int16_t>(row), static_cast<int16_t>(col), 1, false); });
            return t;
        };
        return {dflt(2), dflt(3)};
    }
    const int b = v.toInt();
    return {ItemCodeText(ctx.items, b % 16), ItemCodeText(ctx.items, (b / 16) % 16)};
}

std::unique_ptr<db::Recordset> open816(RangeContext &ctx)
{
    return ctx.program.openRecordset(QStringLiteral("SELECT * FROM \"816\""));
}

QVariant field816(db::Recordset *rs, int pos)
{
    QVariant v;
    if (rs && rs->recordCount() > 0 && pos < rs->fieldCount())
        Try([&] { v = rs->value(pos); });
    return v;
}

void load816(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<db::Recordset> rs;
    Try([&] { rs = open816(ctx); });
    const bool found = rs && rs->recordCount() > 0;
    // Showing the stored switch is no choice of the user's: no refill.
    Try([&] { ctx.env.cboGroup.showListIndex(found ? switchIndex(field816(rs.get(), 0)) : 1); });
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        Try([&] { g.setTextMatrix(r, 0, QString::number(3 + (r - 1) / 5)); });
        Try([&] { g.setTextMatrix(r, 1, QString::number((r - 1) % 5)); });
        const auto texts = pairTexts(ctx, r, field816(rs.get(), r));
        const auto &low = texts.first;
        const auto &high = texts.second;
        Try([&] { g.setTextMatrix(r, 2, low); });
        Try([&] { g.setTextMatrix(r, 3, high); });
    }
    Try([&] { g.setRowHeightMin(0); });
    for (int r : {4, 5, 10})
        if (r < g.rows())
            Try([&] { g.setRowHeight(r, 0); });
}

// The item id of a choice that fits a nibble; nullopt for a text no item
// carries or an id above 15.
std::optional<int> nibbleOf(RangeContext &ctx, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || !ctx.items || !FindApplicable(*ctx.items, QStringLiteral("text = ?"), {t}))
        return std::nullopt;
    const int id = ctx.items->value(1).toInt();
    return id >= 0 && id <= 15 ? std::optional<int>(id) : std::nullopt;
}

void save816(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    auto rs = open816(ctx);
    const bool existing = rs->recordCount() > 0;
    QVariantList loaded;
    for (int i = 0; i < rs->fieldCount(); ++i)
        loaded << (existing ? rs->value(i) : QVariant());
    if (existing) {
        rs->moveFirst();
        rs->edit();
    } else {
        rs->addNew();
    }
    const int index = ctx.env.cboGroup.listIndex() == 1 ? 1 : 0;
    if (!existing || index != switchIndex(loaded.value(0)))
        rs->setValue(0, index);
    for (int r = g.fixedRows(); r < g.rows() && r < rs->fieldCount(); ++r) {
        if (hidden816(r)) {
            if (!existing)
                rs->setValue(r, 255);
            continue;
        }
        const QString lowText = g.textMatrix(r, 2).trimmed();
        const QString highText = g.textMatrix(r, 3).trimmed();
        const auto shown = pairTexts(ctx, r, loaded.value(r));
        if (existing && lowText == shown.first.trimmed() && highText == shown.second.trimmed())
            continue;   // unchanged: the stored byte stays
        const auto low = nibbleOf(ctx, lowText);
        const auto high = nibbleOf(ctx, highText);
        if (low && high)
            rs->setValue(r, *high * 16 + *low);
        else if (!existing)
            rs->setValue(r, 255);
    }
    rs->update();
}

// A typed choice of 816: an item whose id fits the nibble of its column.
// Choice 15 in both columns would pack to 255, the mark of an unset pair,
// and come back as the row's default texts: the second is refused, and the
// lists leave it out.
std::optional<StoreVerdict> store816(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || hidden816(row) || (col != 2 && col != 3))
        return std::nullopt;
    const FnCodec codec([](const CellRef &c, const QVariant &v) { return ItemCodeText(c.ctx.items, v.toInt()); },
                        [](const CellRef &c, const QString &t) -> std::optional<QVariant> {
                            const auto v = nibbleOf(c.ctx, t);
                            return v ? std::optional<QVariant>(*v) : std::nullopt;
                        },
                        {StoreFault::NotInList});
    StoreVerdict verdict = CheckCodecText(CellRef{ctx, col}, codec, text);
    if (!verdict.refused && nibbleOf(ctx, text) == 15 && nibbleOf(ctx, ctx.grid.textMatrix(row, col == 2 ? 3 : 2)) == 15)
        return StoreVerdict::refuse({StoreFault::NotInList});
    return verdict;
}

// --- 826: numbered entries of a pair of numbers kept from 0 and shown from
// 1; "SELF" stands for an unset pair (either number Null or 255).  An entry
// without a record shows its place in a 3-wide pattern (1-1, 1-2, 1-3,
// 2-1, ...).  A save edits or adds the entries whose cells were changed:
// "SELF" or an empty cell stores 255, a number n stores n - 1, any other
// text keeps the field.

const QString kSelf = QStringLiteral("SELF");

std::pair<QString, QString> entryTexts(int row, bool found, const QVariant &a, const QVariant &b)
{
    if (!found)
        return {QString::number((row - 1) / 3 + 1), QString::number((row - 1) % 3 + 1)};
    if (unsetByte(a) || unsetByte(b))
        return {kSelf, kSelf};
    return {dravin::NumberText(a, 1), dravin::NumberText(b, 1)};
}

void load826(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("826"), QStringList{"entry_no"}); });
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        QVariant a, b;
        const bool found = table && table->seek({r - 1});
        if (found)
            Try([&] { a = table->rs().value(1); b = table->rs().value(2); });
        const auto texts = entryTexts(r, found, a, b);
        const auto &first = texts.first;
        const auto &second = texts.second;
        Try([&] { g.setTextMatrix(r, 0, QString::number(r)); });
        Try([&] { g.setTextMatrix(r, 1, first); });
        Try([&] { g.setTextMatrix(r, 2, second); });
    }
}

std::optional<int> entryValue(const QString &text)
{
    if (text.isEmpty() || text == kSelf)
        return 255;
    const auto n = typedNumber(text);
    return n && *n >= 1 && *n <= 255 ? std::optional<int>(*n - 1) : std::nullopt;
}

void save826(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    KeyedTable table(ctx.program, QStringLiteral("826"), {QStringLiteral("entry_no")});
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const bool found = table.seek({r - 1});
        const QVariant a = found ? table.rs().value(1) : QVariant();
        const QVariant b = found ? table.rs().value(2) : QVariant();
        const QString t1 = g.textMatrix(r, 1).trimmed();
        const QString t2 = g.textMatrix(r, 2).trimmed();
        if (entryTexts(r, found, a, b) == std::make_pair(t1, t2))
            continue;   // unchanged
        const auto v1 = entryValue(t1);
        const auto v2 = entryValue(t2);
        if (!v1 && !v2)
            continue;
        const bool existing = table.editOrAdd({r - 1});
        if (v1 || !existing)
            table.rs().setValue(1, v1.value_or(255));
        if (v2 || !existing)
            table.rs().setValue(2, v2.value_or(255));
        table.update();
    }
}

// A typed number of 826: "SELF" or a number of 1-255, as the save reads it.
std::optional<StoreVerdict> store826(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || (col != 1 && col != 2))
        return std::nullopt;
    const FnCodec codec(
        [](const CellRef &, const QVariant &v) { return unsetByte(v) ? kSelf : dravin::NumberText(v, 1); },
        [](const CellRef &, const QString &t) -> std::optional<QVariant> {
            const auto v = entryValue(t);
            return v ? std::optional<QVariant>(*v) : std::nullopt;
        },
        {StoreFault::Range, 1, 255});
    return CheckTextAt(ctx, col, QStringLiteral("826"), col, &codec, nullptr, text);
}

// "SELF" typed into a cell makes the pair "SELF"; a number typed beside a
// "SELF" turns that partner into "1".
bool afterEdit826(sheet::EditContext &ctx, int row, int col)
{
    const QString text = sheet::edit::RawCell(ctx, row, col);
    if (text.trimmed().isEmpty())
        return false;   // the cleared-cell rules
    const int partner = col == 1 ? 2 : col - 1;
    if (text == kSelf) {
        sheet::edit::SetCell(ctx, row, partner, kSelf);
    } else if (sheet::edit::Cell(ctx, row, partner) == kSelf) {
        sheet::edit::SetCell(ctx, row, partner, QStringLiteral("1"));
    }
    return true;
}

const bool rules826 = RegisterProgramRules(826, sheet::kit::FillGaps({.afterEdit = afterEdit826}, rules800::Rules826()));
const bool rules811 = RegisterProgramRules(811, rules800::NeverCleared());
const bool rules812 = RegisterProgramRules(812, rules800::NeverCleared());
const bool rules816 = RegisterProgramRules(816, [] {
    sheet::kit::ProgramRules r = rules800::Rules816();
    r.refusesEntry = [](const sheet::EditContext &ctx, int row, int col, const QString &entry) {
        const auto verdict = sheet::StoreVerdictOfCell(ctx, row, col, entry);
        return verdict && verdict->refused;
    };
    return r;
}());
const bool stores816 = RegisterCellStore(816, store816);
const bool stores826 = RegisterCellStore(826, store826);

// --- 825: one record of settings, one per sheet row in column 2: six
// leading items and six groups of a code, a station and a name.  Stations
// are ports shown as their station numbers in the sheet's tenant; a number
// no port carries keeps the stored port.  Row 6 is not used before version
// 302 (hidden, still saved from its cell).

OneRecordSheet sheet825(RangeContext &ctx)
{
    static const CodecRef code0 = ItemCode({.unsetShows = 0, .blank = 0});
    static const CodecRef code1 = ItemCode({.unsetShows = 1, .blank = 1});
    static const CodecRef code6 = ItemCode({.offset = 2, .unsetShows = 0, .blank = 0});
    static const CodecRef station = Station(false);
    static const CodecRef name = FreeText(32);
    OneRecordSheet s{.table = QStringLiteral("825")};
    const std::vector<std::pair<int, CodecRef>> lead = {{0, code1}, {1, code0}, {2, station},
                                                        {3, name},  {4, code0}, {5, code6}};
    for (size_t i = 0; i < lead.size(); ++i)
        s.cells.push_back({.row = static_cast<int>(i) + 1, .col = 2, .pos = lead[i].first, .codec = lead[i].second});
    for (int g = 0; g < 6; ++g) {
        s.cells.push_back({.row = 7 + 3 * g, .col = 2, .pos = 18 + g, .codec = code0});
        s.cells.push_back({.row = 8 + 3 * g, .col = 2, .pos = 6 + 2 * g, .codec = station});
        s.cells.push_back({.row = 9 + 3 * g, .col = 2, .pos = 7 + 2 * g, .codec = name});
    }
    std::erase_if(s.cells, [&ctx](const RecordCell &c) { return c.row >= ctx.grid.rows(); });
    return s;
}

void load825(RangeContext &ctx)
{
    LoadOneRecord(ctx, sheet825(ctx));
    if (ctx.state.DbVersion < 302 && ctx.grid.rows() > 6) {
        Try([&] { ctx.grid.setRowHeightMin(0); });
        Try([&] { ctx.grid.setRowHeight(6, 0); });
    }
}

// --- 811, 812: one item code in cell (1, 0).  811 is a command: it always
// opens on its first choice; 812 shows the stored country (item 1 when
// none is stored).  A text that is no item of the program keeps the field.

const OneRecordSheet &sheet811()
{
    static const OneRecordSheet s{
        .table = QStringLiteral("811"),
        .clearFirst = true,
        .cells = {{.row = 1, .col = 0, .pos = 0, .codec = std::make_shared<OneItemCodec>(0, 0)}}};
    return s;
}

const OneRecordSheet &sheet812()
{
    static const OneRecordSheet s{
        .table = QStringLiteral("812"),
        .cells = {{.row = 1, .col = 0, .pos = 0, .codec = std::make_shared<OneItemCodec>(std::nullopt, 1)}}};
    return s;
}

// What the cells of the one-record sheets can store is checked when typed.
const bool stores801 = RegisterOneRecordStore(801, [](RangeContext &) { return sheet801(); });
const bool stores805 = RegisterOneRecordStore(805, sheet805);
const bool stores8051 = RegisterOneRecordStore(8051, sheet805);
const bool stores811 = RegisterOneRecordStore(811, [](RangeContext &) { return sheet811(); });
const bool stores812 = RegisterOneRecordStore(812, [](RangeContext &) { return sheet812(); });
const bool stores825 = RegisterOneRecordStore(825, sheet825);

// 801 and 811 have no print; an upload of 811 or 812 restarts the exchange
// (the link drops); Find on 805 and 8051 looks in the last fixed column but
// one; 816's group selector is one of the sheet's values.
const bool window801 = sheet::kit::RegisterWindowFacts(801, {.noPrint = true});
const bool window811 = sheet::kit::RegisterWindowFacts(811, {.noPrint = true, .dropsLink = sheet::kit::WindowFacts::DropsLink::Always});
const bool window812 = sheet::kit::RegisterWindowFacts(812, {.dropsLink = sheet::kit::WindowFacts::DropsLink::Always});
const bool window805 = sheet::kit::RegisterWindowFacts(805, {.findBeforeLastFixed = true});
const bool window8051 = sheet::kit::RegisterWindowFacts(8051, {.findBeforeLastFixed = true});
const bool window816 = sheet::kit::RegisterWindowFacts(816, {.groupChange = sheet::kit::WindowFacts::GroupChange::MarksModified});

} // namespace

void SetDataOfMmc_800(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 801: LoadOneRecord(ctx, sheet801()); return;
    case 802: load802(ctx); return;
    case 803: LoadMmc803(ctx); return;
    case 804: load804(ctx); return;
    case 805: case 8051: load805(ctx); return;
    case 807: case 8071: LoadMmc807(ctx); return;
    case 808: LoadMmc808(ctx); return;
    case 809: LoadMmc809(ctx); return;
    default: return;
    }
}

void SaveDataOfMmc_800(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 801: SaveOneRecord(ctx, sheet801()); return;
    case 802: save802(ctx); return;
    case 803: SaveMmc803(ctx); return;
    case 804: save804(ctx); return;
    case 805: case 8051: SaveOneRecord(ctx, sheet805(ctx)); return;
    case 807: case 8071: SaveMmc807(ctx); return;
    case 808: SaveMmc808(ctx); return;
    case 809: SaveMmc809(ctx); return;
    default: throw std::logic_error("program without a saver");
    }
}

void SetDataOfMmc_810(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 810: LoadMmc810(ctx); return;
    case 811: LoadOneRecord(ctx, sheet811()); return;
    case 812: LoadOneRecord(ctx, sheet812()); return;
    case 816: load816(ctx); return;
    case 825: load825(ctx); return;
    case 826: load826(ctx); return;
    case 820: LoadMmc820(ctx); return;
    case 8201: LoadMmc820(ctx); return;
    case 8202: LoadMmc820(ctx); return;
    case 821: LoadMmc820(ctx); return;
    case 822: LoadMmc820(ctx); return;
    case 823: LoadMmc820(ctx); return;
    case 824: LoadMmc820(ctx); return;
    case 829: LoadMmc820(ctx); return;
    default: return;
    }
}

void SaveDataOfMmc_810(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 810: SaveMmc810(ctx); return;
    case 811: SaveOneRecord(ctx, sheet811()); return;
    case 812: SaveOneRecord(ctx, sheet812()); return;
    case 816: save816(ctx); return;
    case 825: SaveOneRecord(ctx, sheet825(ctx)); return;
    case 826: save826(ctx); return;
    case 820: SaveMmc820(ctx); return;
    case 8201: SaveMmc820(ctx); return;
    case 8202: SaveMmc820(ctx); return;
    case 821: SaveMmc820(ctx); return;
    case 822: SaveMmc820(ctx); return;
    case 823: SaveMmc820(ctx); return;
    case 824: SaveMmc820(ctx); return;
    case 829: SaveMmc820(ctx); return;
    default: throw std::logic_error("program without a saver");
    }
}

} // namespace dravin::programs
