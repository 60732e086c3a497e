// Per-port sheets of the 110 range written by hand: the alarms of a port
// (112, one record per port and alarm number), the pre-set messages (115,
// 1151: a message number, its text and five time-or-date values of three
// cells each) and the settings of the entries of program 303 (125, rows
// from table 303).  Their savers write a field only when its cells no longer
// show what is stored, so a sheet saved unchanged leaves its table as it was.
#include "programs/mmc100.h"
#include "programs/mmc100_rules.h"
#include "sheet/layout.h"

#include "sheet/edit/celledit.h"
#include "sheet/edit/editcontext.h"
#include "sheet/edit/rules.h"
#include "sheet/kit/cellrules.h"
#include "sheet/kit/cells.h"
#include "sheet/kit/cellstore.h"
#include "sheet/kit/codecs.h"
#include "sheet/kit/fieldcodecs.h"
#include "sheet/kit/keyed.h"
#include "sheet/portrows.h"

#include "core/language.h"
#include "core/state.h"
#include "core/storednumber.h"
#include "platform/dialogs/dialogs.h"
#include "platform/settings/numeric.h"

namespace dravin::programs {

using namespace sheet::kit;

namespace {

std::optional<int> leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || !t[0].isDigit())
        return std::nullopt;
    return static_cast<int>(NumericValueRounded(t, 0, 32767));
}

// A number field whose unset value (255, Null) shows an empty cell; a blank
// cell stores Null.
class OptionalNumberCodec final : public FieldCodec {
public:
    explicit OptionalNumberCodec(int max) : max_(max) {}
    QString show(const CellRef &, const QVariant &v) const override
    {
        return v.isNull() || StoredNumber(v) == 255 ? QString() : dravin::NumberText(v);
    }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant();
        const auto n = leadingNumber(text);
        if (!n || *n > max_)
            return std::nullopt;
        return QVariant(*n);
    }
    bool fits(db::FieldType) const override { return true; }

private:
    int max_;
};

// A text shown trimmed (or as stored); a blank cell stores Null.
class OptionalTextCodec final : public FieldCodec {
public:
    OptionalTextCodec(int maxBytes, bool trimmed) : maxBytes_(maxBytes), trimmed_(trimmed) {}
    QString show(const CellRef &, const QVariant &v) const override
    {
        if (v.isNull() || v.toString().trimmed().isEmpty())
            return {};
        return trimmed_ ? v.toString().trimmed() : v.toString();
    }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant();
        return QVariant(maxBytes_ > 0 ? CutText(text, maxBytes_) : text);
    }
    bool fits(db::FieldType t) const override { return t == db::FieldType::Text; }

private:
    int maxBytes_;
    bool trimmed_;
};

// Writes one field from its cell; a cell of an existing record that still
// shows the stored value keeps it.
void writeCell(RangeContext &ctx, KeyedTable &table, bool existing, const QString &field, const FieldCodec &codec, int row,
               int col)
{
    if (col >= ctx.grid.cols())
        return;
    StoreCell(ctx, table.rs(), existing, table.rs().fieldIndex(field), row, col, codec);
}

QString showCell(RangeContext &ctx, const FieldCodec &codec, int col, const QVariant &v, CodecMemo *memo = nullptr)
{
    if (memo)
        return memo->show(CellRef{ctx, col}, codec, v).value_or(QString());
    QString text;
    Try([&] { text = codec.show(CellRef{ctx, col}, v); });
    return text;
}

// --- Program 112.

int alarmsOf(int16_t kind) { return (kind >= 17 && kind <= 29) || kind > 38 ? 2 : 3; }

struct AlarmCodecs {
    CodecRef code = ItemCode({.unsetShows = 0, .blank = 255});
    CodecRef hour = std::make_shared<OptionalNumberCodec>(23);
    CodecRef minute = std::make_shared<OptionalNumberCodec>(59);
    CodecRef text = std::make_shared<OptionalTextCodec>(16, false);
};

// --- Programs 115 and 1151.

QString cancelText() { return QStringLiteral("Cancel PGM MSG"); }

// The field of the own text of message n, or empty when n has none.
QString ownField(int16_t kind, int n)
{
    const auto own = rules100::OwnMessages1151(kind);
    if (!own || n < own->first)
        return {};
    const int pos = n - own->second;   // 8 to 12
    return pos >= 8 && pos <= 12 ? QStringLiteral("own%1").arg(pos - 7) : QString();
}

// The values the sheet shows on a system kind (115; 1151 shows all five).
int valuesShown(int16_t mmc, int16_t kind)
{
    if (mmc == 1151)
        return 5;
    if (kind >= 17 && kind <= 29)
        return 0;
    if ((kind >= 1 && kind <= 4) || (kind >= 9 && kind <= 16) || (kind >= 30 && kind <= 33))
        return 1;
    return 5;
}

// A stored time-or-date value as its three cells: mark, hour or name,
// minutes or day.
std::array<QString, 3> splitParameter(const QVariant &stored)
{
    if (stored.isNull() || stored.toString().trimmed().isEmpty())
        return {};
    const QString f = stored.toString();
    if (f[0].isDigit()) {
        if (f.size() == 6)
            return {f.mid(5, 1), f.mid(0, 2), f.mid(3, 2)};
        return {f.mid(4, 1), f.mid(0, 1), f.mid(2, 2)};
    }
    return {f.mid(3, 1), f.mid(0, 3), f.mid(4, 2)};
}

// The three cells joined into the stored form; Null when the value is not
// complete or its mark is none.
QVariant joinParameter(const QString &m, const QString &a, const QString &b)
{
    if (m.isEmpty() || m == app::GetLangText(10000) || a.isEmpty() || b.isEmpty())
        return {};
    const QString zero = QStringLiteral("0");
    if (m == QLatin1String("/"))
        return b.size() == 1 ? a + QStringLiteral("/0") + b : a + u'/' + b;
    if (a.size() == 1 && b.size() == 2)
        return zero + a + u':' + b + m;
    if (a.size() == 2 && b.size() == 1)
        return a + QStringLiteral(":0") + b + m;
    if (a.size() == 1 && b.size() == 1)
        return zero + a + QStringLiteral(":0") + b + m;
    return a + u':' + b + m;
}

// The text of message n of the tenant: its row of table 715 (as stored),
// else the applicable default text of program 715 for n.
class MessageTexts {
public:
    explicit MessageTexts(RangeContext &ctx)
    {
        Try([&] { messages_ = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [715]")); });
        Try([&] {
            defaults_ = ctx.layout.openRecordset(
                QStringLiteral("SELECT * FROM %1 WHERE mmc_no = 715").arg(db::Database::quoteName(ctx.state.DefaultTable)));
        });
    }
    QString text(int16_t tenant, int n)
    {
        bool found = false;
        QString text;
        Try([&] {
            found = messages_ && messages_->findFirst(QStringLiteral("tenant_no = ? AND msg_no = ?"), {tenant, qint64(n) - 1});
            if (found) {
                const QVariant v = messages_->value(2);
                text = v.isNull() || v.toString().trimmed().isEmpty() ? QString() : v.toString();
            }
        });
        if (found)
            return text;
        Try([&] {
            if (defaults_ && FindApplicable(*defaults_, QStringLiteral("mmc_field_index = ?"), {n}))
                text = defaults_->value(3).toString();
        });
        return text;
    }

private:
    std::unique_ptr<db::Recordset> messages_;
    std::unique_ptr<db::Recordset> defaults_;
};

QString messageNumberText(const QVariant &v)
{
    return v.isNull() || StoredNumber(v) == 255 ? QString() : dravin::NumberText(v);
}

// The message number: the number the text begins with, 0 to 254 (255 is the
// unset value); a blank cell stores 0, which cancels the message.
class MessageNumberCodec final : public FieldCodec {
public:
    QString show(const CellRef &, const QVariant &v) const override { return messageNumberText(v); }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(0);
        const auto n = leadingNumber(text);
        if (!n || *n > 254)
            return std::nullopt;
        return QVariant(*n);
    }
    bool fits(db::FieldType type) const override { return type != db::FieldType::Text; }
    StoreRefusal refusal(const CellRef &, const QString &text) const override
    {
        return leadingNumber(text) ? StoreRefusal{StoreFault::Range, 0, 254} : StoreRefusal{};
    }
};

// The own text of a message of 1151: stored trimmed and cut to its field; a
// blank cell stores Null.
const OptionalTextCodec &ownTextCodec()
{
    static const OptionalTextCodec codec(16, true);
    return codec;
}

// The three cells trimmed, as the saver compares them.
std::array<QString, 3> trimmedParts(std::array<QString, 3> parts)
{
    for (QString &p : parts)
        p = p.trimmed();
    return parts;
}

// Value k of the port as stored, split into its three cells (empty when the
// port has no record).
std::array<QString, 3> storedParameter(RangeContext &ctx, const QString &table, int port, int k)
{
    std::array<QString, 3> parts;
    Try([&] {
        auto rs = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [%1] WHERE port_no = ?").arg(table), {port});
        if (!rs->eof())
            parts = splitParameter(rs->value(QStringLiteral("p%1").arg(k)));
    });
    return parts;
}

// The trimmed texts of the three cells of the value from column `first`.
std::array<QString, 3> parameterCells(const grid::SheetGrid &g, int row, int first)
{
    std::array<QString, 3> cells;
    for (int i = 0; i < 3; ++i)
        cells[size_t(i)] = first + i < g.cols() ? g.textMatrix(row, first + i).trimmed() : QString();
    return cells;
}

} // namespace

void LoadMmc112(RangeContext &ctx)
{
    Try([&] { sheet::MakePortRows(ctx, ctx.mmc(), ctx.tenant()); });
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("112"), QStringList{QStringLiteral("port_no"), QStringLiteral("alarm_no")}); });
    const AlarmCodecs codecs;
    CodecMemo memo;
    const int alarms = alarmsOf(ctx.state.SystemKind);
    grid::SheetGrid &g = ctx.grid;
    // The fields' positions, found once.
    int pos[4] = {-1, -1, -1, -1};
    if (table) {
        const char *names[] = {"code", "hour", "minute", "text"};
        for (int i = 0; i < 4; ++i)
            pos[i] = table->rs().fieldIndex(QString::fromLatin1(names[i]));
    }
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int port = RowPort(g, r);
        for (int k = 0; k < alarms; ++k) {
            bool found = false;
            Try([&] { found = table && table->seek({port, k}); });
            auto v = [&](int i) {
                QVariant out;
                if (found && pos[i] >= 0)
                    Try([&] { out = table->rs().value(pos[i]); });
                return out;
            };
            const int c = 4 * k + 2;
            const QString texts[] = {showCell(ctx, *codecs.code, c, v(0), &memo), showCell(ctx, *codecs.hour, c + 1, v(1), &memo),
                                     showCell(ctx, *codecs.minute, c + 2, v(2), &memo),
                                     showCell(ctx, *codecs.text, c + 3, v(3), &memo)};
            for (int i = 0; i < 4; ++i)
                Try([&] { g.setTextMatrix(r, c + i, texts[i]); });
        }
    }
}

void SaveMmc112(RangeContext &ctx)
{
    KeyedTable table(ctx.program, QStringLiteral("112"), {QStringLiteral("port_no"), QStringLiteral("alarm_no")});
    const AlarmCodecs codecs;
    const int alarms = alarmsOf(ctx.state.SystemKind);
    grid::SheetGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int port = RowPort(g, r);
        for (int k = 0; k < alarms; ++k) {
            const int c = 4 * k + 2;
            if (c >= g.cols())
                break;
            const bool existing = table.editOrAdd({port, k});
            writeCell(ctx, table, existing, QStringLiteral("code"), *codecs.code, r, c);
            writeCell(ctx, table, existing, QStringLiteral("hour"), *codecs.hour, r, c + 1);
            writeCell(ctx, table, existing, QStringLiteral("minute"), *codecs.minute, r, c + 2);
            writeCell(ctx, table, existing, QStringLiteral("text"), *codecs.text, r, c + 3);
            table.update();
        }
    }
}

void LoadPresetMessages(RangeContext &ctx)
{
    const int16_t mmc = ctx.mmc();
    const int16_t kind = ctx.state.SystemKind;
    Try([&] { sheet::MakePortRows(ctx, mmc, ctx.tenant()); });
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(ctx.program, QString::number(mmc), QStringList{QStringLiteral("port_no")}); });
    MessageTexts messages(ctx);
    grid::SheetGrid &g = ctx.grid;
    const int shown = valuesShown(mmc, kind);
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        bool found = false;
        Try([&] { found = table && table->seek({RowPort(g, r)}); });
        auto put = [&](int c, const QString &t) { Try([&] { g.setTextMatrix(r, c, t); }); };
        if (!found) {
            for (int c = 2; c < g.cols(); ++c)
                put(c, {});
            continue;
        }
        QVariant n;
        Try([&] { n = table->rs().value(QStringLiteral("msg_no")); });
        QString number = messageNumberText(n), text;
        // A number past 32 bits names no message.
        const std::optional<int> message = StoredNumber(n).to<int>();
        if (!number.isEmpty() && message) {
            const int m = *message;
            if (m == 0)
                text = cancelText();
            else
                text = messages.text(ctx.tenant(), m);
            if (mmc == 1151) {
                const QString own = ownField(kind, m);
                if (!own.isEmpty())
                    Try([&] {
                        const QVariant t = table->rs().value(own);
                        text = t.isNull() ? QString() : t.toString().trimmed();
                    });
            }
        }
        put(2, number);
        put(3, text);
        for (int k = 1; k <= 5; ++k) {
            std::array<QString, 3> cells;
            if (k <= shown)
                Try([&] { cells = splitParameter(table->rs().value(QStringLiteral("p%1").arg(k))); });
            for (int i = 0; i < 3; ++i)
                put(3 * k + 1 + i, cells[i]);
        }
    }
}

void SavePresetMessages(RangeContext &ctx)
{
    const int16_t mmc = ctx.mmc();
    const int16_t kind = ctx.state.SystemKind;
    KeyedTable table(ctx.program, QString::number(mmc), {QStringLiteral("port_no")});
    grid::SheetGrid &g = ctx.grid;
    const int shown = valuesShown(mmc, kind);
    auto cell = [&g](int r, int c) { return c < g.cols() ? g.textMatrix(r, c).trimmed() : QString(); };
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        // A port without a record shows a blank row; left blank, it stays
        // without one, so that it does not come back as message 0.
        bool blankRow = true;
        for (int c = 2; c < g.cols() && blankRow; ++c)
            blankRow = cell(r, c).isEmpty();
        if (blankRow && !table.seek({RowPort(g, r)}))
            continue;
        const bool existing = table.editOrAdd({RowPort(g, r)});
        db::Recordset &rs = table.rs();
        const QString number = cell(r, 2);
        const QVariant stored = rs.value(QStringLiteral("msg_no"));
        if (!existing || messageNumberText(stored) != number) {
            if (const auto n = MessageNumberCodec().store(CellRef{ctx, 2}, number))
                rs.setValue(QStringLiteral("msg_no"), *n);
        }
        if (mmc == 1151 && !number.isEmpty()) {
            if (const auto n = leadingNumber(number)) {
                const QString own = ownField(kind, *n);
                if (!own.isEmpty()) {
                    const CellRef ref{ctx, 3};
                    const QString text = cell(r, 3);
                    if (!existing || ownTextCodec().show(ref, rs.value(own)) != text)
                        rs.setValue(own, *ownTextCodec().store(ref, text));
                }
            }
        }
        for (int k = 1; k <= shown; ++k) {
            const int c = 3 * k + 1;
            if (c + 2 >= g.cols())
                break;
            const QString field = QStringLiteral("p%1").arg(k);
            const std::array<QString, 3> was = splitParameter(rs.value(field));
            const QString m = cell(r, c), a = cell(r, c + 1), b = cell(r, c + 2);
            if (existing && was[0].trimmed() == m && was[1].trimmed() == a && was[2].trimmed() == b)
                continue;
            rs.setValue(field, joinParameter(m, a, b));
        }
        table.update();
    }
}

namespace {

// The cells of 125 from column 2: two item codes and two texts, each text cut
// to its field.
struct Codecs125 {
    CodecRef code1 = ItemCode({.unsetShows = 0, .blank = 0});
    CodecRef code2 = ItemCode({.offset = 20, .unsetShows = 0, .blank = 0});
    CodecRef text = std::make_shared<OptionalTextCodec>(16, true);

    const FieldCodec *of(int col, QString &field) const
    {
        static const char *const names[] = {"code1", "code2", "text1", "text2"};
        if (col < 2 || col > 5)
            return nullptr;
        field = QString::fromLatin1(names[col - 2]);
        return col == 2 ? code1.get() : col == 3 ? code2.get() : text.get();
    }
};

// What a typed text stores, asked when an edit is committed; each sheet's
// cells by the codecs its saver writes them with.
std::optional<StoreVerdict> store112(RangeContext &ctx, int row, int col, const QString &text)
{
    if (row < ctx.grid.fixedRows() || col < 2 || (col - 2) / 4 >= alarmsOf(ctx.state.SystemKind))
        return std::nullopt;
    const AlarmCodecs codecs;
    static const char *const names[] = {"code", "hour", "minute", "text"};
    const CodecRef *of[] = {&codecs.code, &codecs.hour, &codecs.minute, &codecs.text};
    const int i = (col - 2) % 4;
    return CheckFieldText(ctx, col, **of[i], text, QStringLiteral("112"), QString::fromLatin1(names[i]));
}

// 115 and 1151: the message number, the own text of 1151's own messages and
// the time-or-date values.  A value's three cells are joined into one stored
// text, which must read back as the cells show it; the mark starts a value
// (the rules blank its other cells) and a value still missing a later cell
// stores nothing yet, so both stand as typed.  A value the system kind does
// not have is never stored.
std::optional<StoreVerdict> storePresetMessage(RangeContext &ctx, int row, int col, const QString &text)
{
    const grid::SheetGrid &g = ctx.grid;
    const int16_t mmc = ctx.mmc();
    const int16_t kind = ctx.state.SystemKind;
    const QString table = QString::number(mmc);
    if (row < g.fixedRows() || text.trimmed().isEmpty())
        return std::nullopt;
    if (col == 2)
        return CheckFieldText(ctx, col, MessageNumberCodec(), text, table, QStringLiteral("msg_no"));
    if (col == 3) {
        const auto n = leadingNumber(g.textMatrix(row, 2));
        const QString own = mmc == 1151 && n ? ownField(kind, *n) : QString();
        if (own.isEmpty())
            return std::nullopt;
        return CheckFieldText(ctx, col, ownTextCodec(), text, table, own);
    }
    const int k = (col - 1) / 3;
    if (col < 4 || k > 5)
        return std::nullopt;
    if (k > valuesShown(mmc, kind))
        return StoreVerdict::refuse({});
    const int first = 3 * k + 1;
    if (col == first)
        return std::nullopt;
    std::array<QString, 3> cells = parameterCells(g, row, first);
    cells[size_t(col - first)] = text.trimmed();
    // Cells that still show the stored value (a cleared cell put back) are
    // not written again: the save keeps the stored text as it is.
    if (cells == trimmedParts(storedParameter(ctx, table, RowPort(g, row), k)))
        return StoreVerdict::kept(text.trimmed());
    const QVariant joined = joinParameter(cells[0], cells[1], cells[2]);
    if (joined.isNull()) {
        // Blank cells after this one are still to be typed; a blank one
        // before it (or a mark of no value) is not: a new mark blanks the
        // value's other cells.
        const bool opensNoValue = cells[0] == app::GetLangText(10000)
            || std::any_of(cells.begin(), cells.begin() + (col - first), [](const QString &c) { return c.isEmpty(); });
        return opensNoValue ? StoreVerdict::refuse({}) : StoreVerdict::kept(text);
    }
    const std::array<QString, 3> back = splitParameter(joined);
    if (joinParameter(back[0], back[1], back[2]) != joined)
        return StoreVerdict::refuse({});
    if (const auto field = ProgramFieldDef(ctx, table, QStringLiteral("p%1").arg(k));
        field && field->size > 0 && joined.toString().size() > field->size)
        return StoreVerdict::refuse({});
    return StoreVerdict::kept(back[size_t(col - first)].trimmed());
}

std::optional<StoreVerdict> store125(RangeContext &ctx, int row, int col, const QString &text)
{
    QString field;
    const Codecs125 codecs;
    const FieldCodec *codec = codecs.of(col, field);
    if (row < ctx.grid.fixedRows() || !codec)
        return std::nullopt;
    return CheckFieldText(ctx, col, *codec, text, QStringLiteral("125"), field);
}

// A mark typed into a value blanks its other cells, and the value is
// stored only whole: the user is told so (the mark stands, the hour and
// minutes or the name and day are usually typed next).
constexpr int16_t kIncompleteEntry = 30200;

bool afterEditPresetMessage(sheet::EditContext &ctx, int row, int col)
{
    sheet::ApplyAfterEditRules(ctx, ctx.mmc, row, col);
    const QString mark = sheet::edit::Cell(ctx, row, col);
    const int k = (col - 1) / 3;
    if (app::state().EditAccepted && col >= 4 && col % 3 != 1 && k <= 5 && k <= valuesShown(ctx.mmc, app::state().SystemKind)) {
        // A value made whole by the edit shows its cells as the save stores
        // them (hour 9 becomes 09, day 7 becomes 07).
        const int first = 3 * k + 1;
        const std::array<QString, 3> cells = parameterCells(ctx.grid(), row, first);
        const QVariant joined = joinParameter(cells[0], cells[1], cells[2]);
        if (!joined.isNull()) {
            const std::array<QString, 3> back = trimmedParts(splitParameter(joined));
            if (joinParameter(back[0], back[1], back[2]) == joined)
                for (int i = 1; i < 3; ++i)
                    if (back[size_t(i)] != cells[size_t(i)])
                        sheet::edit::SetCell(ctx, row, first + i, back[size_t(i)]);
        }
    }
    if (!app::state().EditAccepted || col < 4 || col % 3 != 1 || k > valuesShown(ctx.mmc, app::state().SystemKind)
        || mark.isEmpty() || mark == app::GetLangText(10000))
        return true;
    dialogs::MsgBox(app::GetLangText(kIncompleteEntry), dialogs::Icon::Information, dialogs::Buttons::Ok,
                    app::GetLangText(2024), {}, ctx.window);
    return true;
}

// The cell rules, with the after-edit notice of the pre-set messages.  The
// cells of a value the system kind does not have are read only: the save
// stores that value as none, so nothing typed there would be kept.
ProgramRules presetMessageRules(ProgramRules rules)
{
    rules.afterEdit = afterEditPresetMessage;
    rules.refineEditable = [own = std::move(rules.refineEditable)](const sheet::EditContext &ctx, int row, int col) {
        if (own)
            own(ctx, row, col);
        const int k = (col - 1) / 3;
        if (col >= 4 && k <= 5 && k > valuesShown(ctx.mmc, app::state().SystemKind))
            sheet::SetEnteredCellEditable(ctx, false);
    };
    return rules;
}

const bool rules112 = RegisterProgramRules(112, [] {
    ProgramRules r = rules100::Rules112();
    r.headerScheme = sheet::FixedHeaderScheme<sheet::HeaderScheme::TwoRows>;
    return r;
}());
const bool fill112 = sheet::kit::RegisterFillFacts(112, {.sortColumn = 1});
const bool rules115 = RegisterProgramRules(115, presetMessageRules(rules100::Rules115()));
const bool fill115 = sheet::kit::RegisterFillFacts(115, {.sortColumn = 1});
const bool rules1151 = RegisterProgramRules(1151, presetMessageRules(rules100::Rules1151()));
const bool fill1151 = sheet::kit::RegisterFillFacts(1151, {.sortColumn = 1});
// 125 has one record per port, and the list of 303 may lead several
// entries with the same port: their rows show that one record, so an edit
// of one shows on each of them as the save stores it (the save writes every
// row in turn, and the last would put back what the others had).
bool afterEdit125(sheet::EditContext &ctx, int row, int col)
{
    sheet::ApplyAfterEditRules(ctx, ctx.mmc, row, col);
    if (!app::state().EditAccepted || col < 2 || col > 5)
        return true;
    QString text = sheet::edit::RawCell(ctx, row, col);
    if (const auto verdict = sheet::StoreVerdictOfCell(ctx, row, col, text)) {
        if (verdict->refused)
            return true;
        if (!text.trimmed().isEmpty() || !verdict->shown.trimmed().isEmpty())
            text = verdict->shown;
    }
    const grid::SheetGrid &g = ctx.grid();
    const QString port = sheet::edit::Cell(ctx, row, 0);
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (r != row && sheet::edit::Cell(ctx, r, 0) == port && sheet::edit::RawCell(ctx, r, col) != text)
            sheet::edit::SetCell(ctx, r, col, text);
    return true;
}

const bool rules125 = RegisterProgramRules(125, [] {
    ProgramRules r = rules100::KeepsColumn(2);
    r.afterEdit = afterEdit125;
    return r;
}());
const bool fill125 = sheet::kit::RegisterFillFacts(125, {.sortColumn = 1});

const bool stores112 = RegisterCellStore(112, store112);
const bool stores115 = RegisterCellStore(115, storePresetMessage);
const bool stores1151 = RegisterCellStore(1151, storePresetMessage);
const bool stores125 = RegisterCellStore(125, store125);

} // namespace

void LoadMmc125(RangeContext &ctx)
{
    grid::SheetGrid &g = ctx.grid;
    std::unique_ptr<db::Recordset> list;
    Try([&] { list = ctx.program.openRecordset(QStringLiteral("SELECT * FROM [303] ORDER BY port_no")); });
    if (!list || list->eof()) {
        Try([&] { g.setRows(g.fixedRows()); });
        return;
    }
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(ctx.program, QStringLiteral("125"), QStringList{QStringLiteral("port_no")}); });
    const Codecs125 codecs;
    Try([&] { g.setRows(g.fixedRows() + list->recordCount()); });
    int next = g.fixedRows();
    for (; !list->eof(); list->moveNext()) {
        QVariant port;
        Try([&] { port = list->value(0); });
        if (port.isNull())
            continue;
        const QString station = ctx.stations().stationOf(static_cast<int16_t>(port.toInt()), ctx.tenant());
        if (station.isEmpty())
            continue;
        bool found = false;
        Try([&] { found = table && table->seek({port}); });
        auto v = [&](const char *field) {
            QVariant out;
            if (found)
                Try([&] { out = table->rs().value(QString::fromLatin1(field)); });
            return out;
        };
        const QString cells[] = {port.toString(), station, showCell(ctx, *codecs.code1, 2, v("code1")),
                                 showCell(ctx, *codecs.code2, 3, v("code2")), showCell(ctx, *codecs.text, 4, v("text1")),
                                 showCell(ctx, *codecs.text, 5, v("text2"))};
        for (int c = 0; c < 6; ++c)
            Try([&] { g.setTextMatrix(next, c, cells[c]); });
        ++next;
    }
    Try([&] { g.setRows(next); });
}

void SaveMmc125(RangeContext &ctx)
{
    KeyedTable table(ctx.program, QStringLiteral("125"), {QStringLiteral("port_no")});
    const Codecs125 codecs;
    grid::SheetGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const bool existing = table.editOrAdd({RowPort(g, r)});
        for (int c = 2; c <= 5; ++c) {
            QString field;
            const FieldCodec *codec = codecs.of(c, field);
            writeCell(ctx, table, existing, field, *codec, r, c);
        }
        table.update();
    }
}

} // namespace dravin::programs
