#include "programs/mmc100.h"
#include "programs/mmc100_rules.h"
#include "programs/mmc700_rules.h"

#include "sheet/kit/codecs.h"
#include "sheet/kit/fieldcodecs.h"
#include "sheet/kit/keyed.h"
#include "sheet/kit/passcode.h"
#include "sheet/layout.h"

#include "core/language.h"
#include "core/storednumber.h"
#include "platform/settings/numeric.h"

#include <functional>

namespace dravin::programs {

using namespace sheet::kit;

namespace {

bool isWhole(db::FieldType t)
{
    return t == db::FieldType::Byte || t == db::FieldType::Integer || t == db::FieldType::Long;
}

bool unset255(const QVariant &v) { return v.isNull() || v.toLongLong() == 255; }

// The leading number of a cell text; nullopt for a text that starts with none.
std::optional<qlonglong> leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    const int sign = !t.isEmpty() && (t[0] == u'-' || t[0] == u'+') ? 1 : 0;
    if (t.size() <= sign || !t[sign].isDigit())
        return std::nullopt;
    return NumericValueRounded(t, INT32_MIN, INT32_MAX);
}

// A station's pass code: the sheet shows "****" for a port that has one and
// never the code itself.  A typed code is stored as typed and the mask keeps
// the stored code; a blank cell (a port without a code, or a code cleared)
// stores the default station code, which the setting
// OPTION\STATION_PASS_CODE_DEFAULT may change.
class PassCodeCodec final : public FieldCodec {
public:
    QString show(const CellRef &, const QVariant &stored) const override
    {
        if (stored.isNull() || stored.toString().trimmed().isEmpty())
            return {};
        return QStringLiteral("****");
    }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(DefaultPassCode(QStringLiteral("STATION_PASS_CODE_DEFAULT"), QStringLiteral("6817"),
                                            PassCodeKeys::Digits));
        if (text == QLatin1String("****"))
            return std::nullopt;
        return QVariant(text);
    }
    bool fits(db::FieldType type) const override { return type == db::FieldType::Text; }
    bool keeps(const CellRef &, const QString &text) const override { return text == QLatin1String("****"); }
    bool blankResets(const CellRef &) const override { return true; }
};

// A number shown as stored; 255 or Null shows `unsetText`.
class PlainNumberCodec final : public FieldCodec {
public:
    PlainNumberCodec(QString unsetText, int blank, int max) : unsetText_(std::move(unsetText)), blank_(blank), max_(max) {}
    QString show(const CellRef &, const QVariant &stored) const override
    {
        return unset255(stored) ? unsetText_ : QString::number(stored.toLongLong());
    }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(blank_);
        const auto v = leadingNumber(text);
        if (!v || *v < 0 || *v > max_)
            return std::nullopt;
        return QVariant(static_cast<int>(*v));
    }
    bool fits(db::FieldType type) const override { return isWhole(type); }

private:
    QString unsetText_;
    int blank_;
    int max_;
};

// A number kept 0-based and shown 1-based whose unset value shows the
// column's default text.
class OneHigherDefaultCodec final : public FieldCodec {
public:
    explicit OneHigherDefaultCodec(int blank) : blank_(blank) {}
    QString show(const CellRef &cell, const QVariant &stored) const override
    {
        if (unset255(stored))
            return cell.ctx.defaults ? app::GetDefaultText(*cell.ctx.defaults, static_cast<int16_t>(cell.col), 1, 0, false)
                                     : QString();
        return dravin::NumberText(stored, 1);
    }
    std::optional<QVariant> store(const CellRef &, const QString &text) const override
    {
        if (text.isEmpty())
            return QVariant(blank_);
        const auto v = leadingNumber(text);
        if (!v || *v < 1 || *v > 255)
            return std::nullopt;
        return QVariant(static_cast<int>(*v - 1));
    }
    bool fits(db::FieldType type) const override { return isWhole(type); }

private:
    int blank_;
};

// Free text shown trimmed.
class TrimmedTextCodec final : public FieldCodec {
public:
    explicit TrimmedTextCodec(int maxBytes) : text_(FreeText(maxBytes)) {}
    QString show(const CellRef &cell, const QVariant &stored) const override { return text_->show(cell, stored).trimmed(); }
    std::optional<QVariant> store(const CellRef &cell, const QString &text) const override { return text_->store(cell, text); }
    bool fits(db::FieldType type) const override { return text_->fits(type); }

private:
    CodecRef text_;
};

CodecRef PlainNumber(const QString &unsetText, int blank, int max = 254)
{
    return std::make_shared<PlainNumberCodec>(unsetText, blank, max);
}

void hide(RangeContext &ctx, std::initializer_list<int> cols)
{
    Try([&] { ctx.grid.setColWidthMin(0); });
    for (int c : cols)
        Try([&] { ctx.grid.setColWidth(c, 0); });
}

// Rows whose port has no record in the table show `text(col)` in the
// columns from the first value column on (the loader showed the unset texts).
void noRecordTexts(RangeContext &ctx, const std::function<QString(int col)> &text)
{
    std::unique_ptr<KeyedTable> table;
    Try([&] { table = std::make_unique<KeyedTable>(ctx.program, QString::number(ctx.mmc()), QStringList{QStringLiteral("port_no")}); });
    grid::SheetGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        bool found = false;
        Try([&] { found = table && table->seek({RowPort(g, r)}); });
        if (found)
            continue;
        for (int c = g.fixedCols(); c < g.cols(); ++c)
            Try([&] { g.setTextMatrix(r, c, text(c)); });
    }
}

bool from300(const RangeContext &ctx) { return ctx.state.DbVersion > 299; }

// Program 102: the later destinations only on the systems that have them,
// column 6 never; in country 0 column 7 is headed as a name.
void after102(RangeContext &ctx)
{
    static const int16_t withLater[] = {2, 4, 6, 8, 10, 12, 14, 16, 31, 33, 35, 37};
    if (std::find(std::begin(withLater), std::end(withLater), ctx.state.SystemKind) == std::end(withLater))
        hide(ctx, {10, 11, 12, 13, 14, 15});
    if (ctx.state.CountryCode == 0) {
        Try([&] { ctx.grid.setTextMatrix(0, 7, app::GetLangText(8112)); });
        Try([&] { ctx.grid.setTextMatrix(1, 7, ItemCodeText(ctx.items, 5)); });
    }
    hide(ctx, {6});
}

void after1022(RangeContext &ctx)
{
    if (ctx.state.CountryCode != 1)
        hide(ctx, {6});
}

// Program 1031: a port without a record shows the second setting's code 1.
void after1031(RangeContext &ctx)
{
    noRecordTexts(ctx, [&ctx](int c) { return ItemCodeText(ctx.items, c == 3 ? 1 : 0); });
}

// Program 109: a port without a record shows the column default texts.
void after109(RangeContext &ctx)
{
    noRecordTexts(ctx, [&ctx](int c) {
        return ctx.defaults ? app::GetDefaultText(*ctx.defaults, static_cast<int16_t>(c), 1, 0, false) : QString();
    });
}

// Program 110 has its later columns from schema versions 300 and 302.
void after110(RangeContext &ctx)
{
    if (ctx.state.DbVersion < 300)
        hide(ctx, {10, 11, 17, 18, 19});
    else if (ctx.state.DbVersion < 302)
        hide(ctx, {10, 11});
}

void after1101(RangeContext &ctx)
{
    if (ctx.state.CountryCode == 1)
        hide(ctx, {12});
}

// Fields f1..fN of the destination sheets: a port (station number) or a
// text by position; the code comes first, in column 2.
std::vector<FieldDecl> destinations(int count, bool (*isText)(int pos), const CodecRef &text)
{
    std::vector<FieldDecl> out{{.name = QStringLiteral("code"), .col = 2, .codec = ItemCode({.unsetShows = 0, .blank = 0})}};
    const CodecRef station = Station(false);
    for (int i = 1; i <= count; ++i)
        out.push_back({.name = QStringLiteral("f%1").arg(i), .col = i + 2, .codec = isText(i) ? text : station});
    return out;
}

std::vector<ProgramSheet> declare()
{
    const CodecRef item0 = ItemCode({.unsetShows = 0, .blank = 255});
    auto defaultOrItem = [](int offset) { return ItemCode({.offset = offset, .unsetShows = std::nullopt, .blank = 255}); };
    std::vector<FieldDecl> f110, f1101;
    for (int i = 1; i <= 18; ++i)
        f110.push_back({.name = QStringLiteral("f%1").arg(i), .col = i + 1, .codec = defaultOrItem(i == 3 ? 5 : 0)});
    for (int i = 1; i <= 11; ++i)
        f1101.push_back({.name = QStringLiteral("f%1").arg(i), .col = i + 1, .codec = defaultOrItem(i == 3 ? 5 : 0)});
    std::vector<FieldDecl> f114;
    for (int i = 1; i <= 6; ++i)
        f114.push_back({.name = QStringLiteral("v%1").arg(i), .col = i + 1,
                        .codec = std::make_shared<OneHigherDefaultCodec>(i <= 3 ? 4 : 13)});
    std::vector<FieldDecl> f120;
    const int unset120[] = {0, 0, 0, 1, 0};
    for (int i = 1; i <= 5; ++i)
        f120.push_back({.name = QStringLiteral("s%1").arg(i), .col = i + 1,
                        .codec = ItemCode({.offset = 10 * (i - 1), .unsetShows = unset120[i - 1], .blank = unset120[i - 1]}),
                        .onlyWhere = i == 5 ? from300 : nullptr});
    f120.push_back({.name = QStringLiteral("number"), .col = 7, .codec = PlainNumber(QStringLiteral("1"), 1), .onlyWhere = from300});

    return {
        {.mmc = 100,
         .fields = {{.name = QStringLiteral("set1"), .col = 2, .codec = item0},
                    {.name = QStringLiteral("set2"), .col = 3, .codec = ItemCode({.offset = 10, .unsetShows = 0, .blank = 255}),
                     .onlyWhere = from300}}},
        {.mmc = 101, .fields = {{.name = QStringLiteral("pass_code"), .col = 2, .codec = std::make_shared<PassCodeCodec>()}}},
        {.mmc = 102,
         .fields = destinations(13, [](int i) { return i >= 7 && i % 2 == 1; }, FreeText(18)),
         .afterFill = after102,
         .edit = {.ownKeys = "#*PFCpfc[]"}},
        {.mmc = 1021,
         .fields = destinations(9, [](int i) { return i % 2 == 0; }, std::make_shared<TrimmedTextCodec>(18))},
        {.mmc = 1022,
         .fields = destinations(6, [](int i) { return i == 6; }, FreeText(18)),
         .sortColumn = -1,
         .afterFill = after1022},
        {.mmc = 103, .fields = {{.name = QStringLiteral("code"), .col = 2, .codec = item0}}},
        {.mmc = 1031,
         .fields = {{.name = QStringLiteral("code1"), .col = 2, .codec = item0},
                    {.name = QStringLiteral("code2"), .col = 3, .codec = item0}},
         .afterFill = after1031},
        {.mmc = 104, .fields = {{.name = QStringLiteral("name"), .col = 2, .codec = FreeText(11)}}},
        {.mmc = 109,
         .fields = {{.name = QStringLiteral("set1"), .col = 2, .codec = ItemCode({.unsetShows = 1, .blank = 1})},
                    {.name = QStringLiteral("set2"), .col = 3, .codec = ItemCode({.offset = 2, .unsetShows = 0, .blank = 0})},
                    {.name = QStringLiteral("set3"), .col = 4, .codec = ItemCode({.offset = 4, .unsetShows = 0, .blank = 0})}},
         .afterFill = after109},
        {.mmc = 110, .fields = f110, .afterFill = after110},
        {.mmc = 1101, .fields = f1101, .sortColumn = -1, .afterFill = after1101},
        {.mmc = 111,
         .fields = {{.name = QStringLiteral("value"), .col = 2,
                     .codec = OneHigher({.unset = {255}, .unsetText = QStringLiteral("5"), .blank = 4})}}},
        {.mmc = 114, .fields = f114},
        {.mmc = 119,
         .fields = {{.name = QStringLiteral("s1"), .col = 2, .codec = ItemCode({.unsetShows = 0, .blank = 0})},
                    {.name = QStringLiteral("s2"), .col = 3, .codec = ItemCode({.unsetShows = 0, .blank = 0})},
                    {.name = QStringLiteral("s3"), .col = 4, .codec = ItemCode({.unsetShows = 0, .blank = 0})},
                    {.name = QStringLiteral("s4"), .col = 5, .codec = ItemCode({.offset = 10, .unsetShows = 1, .blank = 0})}}},
        {.mmc = 120, .fields = f120},
        {.mmc = 121, .fields = {{.name = QStringLiteral("code"), .col = 2, .codec = ItemCode({.unsetShows = 1, .blank = 0})}}},
        {.mmc = 122, .fields = {{.name = QStringLiteral("value"), .col = 2, .codec = PlainNumber(QStringLiteral("3"), 3)}}},
    };
}

// The cell rules of the declared programs.
const bool rules100 = RegisterProgramRules(100, rules700::NeverCleared());
const bool rules101 = RegisterProgramRules(101, rules100::Rules101());
const bool window101 = RegisterWindowFacts(101, {.noPrint = true});
const bool rules102 = RegisterProgramRules(102, StationsArePorts(rules100::Rules102()));
const bool rules1021 = RegisterProgramRules(1021, StationsArePorts(rules100::Rules1021()));
const bool rules103 = RegisterProgramRules(103, rules700::NeverCleared());
const bool rules1031 = RegisterProgramRules(1031, rules700::NeverCleared());
const bool rules109 = RegisterProgramRules(109, rules700::NeverCleared());
const bool rules110 = RegisterProgramRules(110, [] {
    ProgramRules r = rules700::NeverCleared();
    r.headerScheme = sheet::FixedHeaderScheme<sheet::HeaderScheme::TwoTextsPerCol>;
    return r;
}());
const bool rules1101 = RegisterProgramRules(1101, {.headerScheme = sheet::FixedHeaderScheme<sheet::HeaderScheme::TwoTextsPerCol>});
const bool rules114 = RegisterProgramRules(114, {.headerScheme = sheet::FixedHeaderScheme<sheet::HeaderScheme::TwoRows>});
const bool rules119 = RegisterProgramRules(119, rules700::NeverCleared());
const bool rules120 = RegisterProgramRules(120, rules700::NeverCleared());
const bool window120 = RegisterWindowFacts(120, {.hintLine = QStringLiteral("[WEQ Cursor] 0 : Previous Position")});
const bool rules121 = RegisterProgramRules(121, rules700::NeverCleared());
const bool rules122 = RegisterProgramRules(122, rules700::NeverCleared());

} // namespace

const std::vector<ProgramSheet> &Sheets100()
{
    static const std::vector<ProgramSheet> sheets = declare();
    return sheets;
}

void SetDataOfMmc_100(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 105: LoadStationList(ctx); return;
    case 108: case 1081: LoadStationOverview(ctx); return;
    case 1082: LoadStationGroups(ctx); return;
    default:
        if (const ProgramSheet *s = FindSheet(Sheets100(), ctx.mmc()))
            LoadProgramSheet(ctx, *s);
    }
}

// 108, 1081 and 1082 are views: nothing of them is ever stored.
void SaveDataOfMmc_100(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 105: SaveStationList(ctx); return;
    default:
        if (const ProgramSheet *s = FindSheet(Sheets100(), ctx.mmc()))
            SaveProgramSheet(ctx, *s);
    }
}

void SetDataOfMmc_110(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 112: LoadMmc112(ctx); return;
    case 115: case 1151: LoadPresetMessages(ctx); return;
    case 117: case 118: LoadStationList(ctx); return;
    case 125: LoadMmc125(ctx); return;
    default:
        if (const ProgramSheet *s = FindSheet(Sheets100(), ctx.mmc()))
            LoadProgramSheet(ctx, *s);
    }
}

void SaveDataOfMmc_110(RangeContext &ctx)
{
    switch (ctx.mmc()) {
    case 112: SaveMmc112(ctx); return;
    case 115: case 1151: SavePresetMessages(ctx); return;
    case 117: case 118: SaveStationList(ctx); return;
    case 125: SaveMmc125(ctx); return;
    default:
        if (const ProgramSheet *s = FindSheet(Sheets100(), ctx.mmc()))
            SaveProgramSheet(ctx, *s);
    }
}

} // namespace dravin::programs
