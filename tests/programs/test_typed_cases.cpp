// Texts typed into populated sheets that the sheet once took and Save then
// lost or changed: each is now refused at once with a message, leaving the
// sheet as it was, or kept as typed (or as cut to fit, shown at once) through
// Save and reopen.
#include "rangetest.h"

#include "dump/populated.h"
#include "sheet/core/edit/celledit.h"
#include "sheet/core/edit/checks.h"
#include "sheet/core/edit/edithooks.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

struct TypedCase {
    const char *name;
    int16_t kind;
    int16_t mmc;
    int row;              // -1: the first data row
    int col;
    const char *typed;
    // Refused: the message ("range lo hi" or a text id; "" any message; "-"
    // none: the editor's key filter drops a key of the text).
    // Kept: null, and `shown` is what the cell shows at once and after
    // Save and reopen (null: the typed text).
    const char *refusal;
    const char *shown = nullptr;
};

QString ExpectedMessage(const char *refusal)
{
    const QString m = QString::fromUtf8(refusal);
    if (m.startsWith(QLatin1String("range ")))
        return sheet::RangeMessage(m.split(u' ')[1].toInt(), m.split(u' ')[2].toInt());
    return app::GetLangText(static_cast<int16_t>(m.toInt()));
}

QStringList GridTexts(const grid::SheetGrid &g)
{
    QStringList out;
    for (int r = 0; r < g.rows(); ++r)
        for (int c = 0; c < g.cols(); ++c)
            out << g.textMatrix(r, c);
    return out;
}

void RunTypedCase(const TypedCase &c)
{
    SCOPED_TRACE(c.name);
    SheetSite site{c.kind};
    sheet::ScopedEditHooks hooks;
    hooks->pickList = [](const QStringList &, QWidget *) { return QString(); };
    PopulateSite(site.program(), 40, 12);
    OpenProgram(site, c.mmc);
    grid::SheetGrid &g = site.grdForm;
    const int row = c.row < 0 ? g.fixedRows() : c.row;
    ASSERT_LT(row, g.rows());
    ASSERT_LT(c.col, g.cols());
    const QString key = g.textMatrix(row, 0);
    const QStringList before = GridTexts(g);
    const QString typed = QString::fromUtf8(c.typed);
    const auto result = TypeIntoCell(site, c.mmc, row, c.col, typed);
    if (c.refusal) {
        EXPECT_EQ(result, sheet::CellTextResult::Refused) << "the cell shows " << g.textMatrix(row, c.col).toStdString();
        if (QLatin1String(c.refusal) == QLatin1String("-"))
            EXPECT_EQ(site.messages(), QStringList{});
        else if (*c.refusal)
            EXPECT_EQ(site.messages(), QStringList{ExpectedMessage(c.refusal)});
        else
            EXPECT_FALSE(site.messages().isEmpty());
        EXPECT_EQ(GridTexts(g), before);
        return;
    }
    ASSERT_EQ(result, sheet::CellTextResult::Accepted) << site.messages().join(u'\n').toStdString();
    const QString shown = c.shown ? QString::fromUtf8(c.shown) : typed;
    EXPECT_EQ(g.textMatrix(row, c.col).trimmed(), shown);
    programs::SheetSelection sel{c.mmc, 0, 0};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    OpenProgram(site, c.mmc);
    const int again = key.isEmpty() ? row : g.findRow(key, -1, 0);
    ASSERT_GE(again, 0);
    EXPECT_EQ(g.textMatrix(again, c.col).trimmed(), shown) << "after Save and reopen";
}

class TypedCases : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedCases, RefusedAtOnceOrKeptThroughSave) { RunTypedCase(GetParam()); }

// Programs 730-899.
const TypedCase kCases800[] = {
    {"825CodeRowTakesNoOtherText", 38, 825, 1, 2, "xyz", "32001"},
    {"825StationRowTakesKnownStationsOnly", 38, 825, 3, 2, "999", "32002"},
    {"829LineLengthBeyondAByte", 38, 829, 8, 1, "90225", ""},
    {"829QuoteInPageLength", 38, 829, 9, 1, "\"", ""},
    {"829DialKeyInLocalPort", 38, 829, 5, 1, "12*", ""},
    {"831BeyondTheField", 38, 831, -1, 14, "255", ""},
    // Longer than the cell takes: cut (the user is asked) and shown cut.
    {"8311CutToTheCell", 38, 8311, -1, 5, "32768", nullptr, "32"},
    {"832HashInANumber", 38, 832, 1, 3, "#9", "-"},
    {"835NineFlagDigitsCut", 38, 835, 19, 1, "101010101", nullptr, "10101010"},
    {"8361AddressRowTakesAddressesOnly", 38, 8361, 5, 1, "abc", ""},
    {"8362AddressRowTakesAddressesOnly", 38, 8362, 5, 1, "abc", ""},
    // A character of two bytes in a run of one-byte codes is refused with
    // its reason.
    {"8391TwoByteCharacter", 38, 8391, 1, 1, "\u03A91", "31950"},
    // The editor takes no letter where the field keeps a number.
    {"8311LetterInANumber", 38, 8311, -1, 5, "1a", "-"},
    {"829LetterInLineLength", 38, 829, 8, 1, "8x", "-"},
    {"804BeyondAByteOnKind1", 1, 804, 1, 1, "322", ""},
    {"8411CountBeyondTheLimitOnKind1", 1, 8411, 111, 2, "99999", ""},
};
INSTANTIATE_TEST_SUITE_P(Programs730To899, TypedCases, ::testing::ValuesIn(kCases800),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

// 303: a record whose ports have no station numbers shows an empty row; an
// unchanged save keeps it (it was never shown, so never cleared).
TEST(TypedCases303, RecordsTheSheetCannotShowSurviveAnUnchangedSave)
{
    SheetSite site{38};
    AddRows(site.program(), QStringLiteral("724"), QStringLiteral("0|59|200|\\N\n1|59|201|\\N\n900|59||\\N"));
    AddRows(site.program(), QStringLiteral("303"),
            QStringLiteral("0|1|-32768|-32768|-32768\n900|900|-32768|-32768|-32768\n1|0|-32768|-32768|-32768"));
    const QStringList before = site.rowsOf(site.program(), QStringLiteral("303"));
    OpenProgram(site, 303);
    ASSERT_GE(site.grdForm.rows(), site.grdForm.fixedRows() + 2);
    programs::SheetSelection sel{303, 0, 0};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    EXPECT_EQ(site.rowsOf(site.program(), QStringLiteral("303")), before);
}

} // namespace
