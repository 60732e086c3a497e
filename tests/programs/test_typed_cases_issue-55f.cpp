// Texts typed into populated sheets of programs 831-999 that the sheet once
// took and Save then lost or showed otherwise: each is now refused at once
// with the message of its kind, leaving the sheet as it was, or kept (as
// typed, or as the cell shows it at once) through Save and reopen.
#include "rangetest.h"

#include "dump/populated.h"
#include "sheet/core/edit/celledit.h"
#include "sheet/core/edit/checks.h"
#include "sheet/core/edit/edithooks.h"

#include "core/language.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

struct TypedCase {
    const char *name;
    int16_t kind;
    int16_t mmc;
    int row;
    int col;
    QString typed;
    // Refused: the last message ("range lo hi", "address", or a text id; a question
    // to cut an overlong text may come first; "-" none: the editor's key
    // filter drops a key of the text).  Kept: null, and
    // `shown` is what the cell shows at once and after Save and reopen
    // (null: the typed text).
    const char *refusal;
    const char *shown = nullptr;
};

QString ExpectedMessage(const char *refusal)
{
    const QString m = QString::fromUtf8(refusal);
    if (m.startsWith(QLatin1String("range ")))
        return sheet::RangeMessage(m.split(u' ')[1].toInt(), m.split(u' ')[2].toInt());
    if (m == QLatin1String("address"))   // the address rule's own wording of 0-255
        return app::GetLangText(2025) + QStringLiteral(" 0 ") + app::GetLangText(2026) + QStringLiteral(" 255 ") +
               app::GetLangText(2027);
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

class TypedCases55f : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedCases55f, RefusedAtOnceOrKeptThroughSave)
{
    const TypedCase &c = GetParam();
    SheetSite site{c.kind};
    sheet::ScopedEditHooks hooks;
    hooks->pickList = [](const QStringList &, QWidget *) { return QString(); };
    PopulateSite(site.program(), 40, 12);
    OpenProgram(site, c.mmc);
    grid::SheetGrid &g = site.grdForm;
    ASSERT_LT(c.row, g.rows());
    ASSERT_LT(c.col, g.cols());
    const QStringList before = GridTexts(g);
    const auto result = TypeIntoCell(site, c.mmc, c.row, c.col, c.typed);
    if (c.refusal) {
        EXPECT_EQ(result, sheet::CellTextResult::Refused) << "the cell shows " << g.textMatrix(c.row, c.col).toStdString();
        if (QLatin1String(c.refusal) == QLatin1String("-")) {
            EXPECT_EQ(site.messages(), QStringList{});
        } else {
            ASSERT_FALSE(site.messages().isEmpty());
            EXPECT_EQ(site.messages().last(), ExpectedMessage(c.refusal));
        }
        EXPECT_EQ(GridTexts(g), before);
        return;
    }
    ASSERT_EQ(result, sheet::CellTextResult::Accepted) << site.messages().join(u'\n').toStdString();
    const QString shown = c.shown ? QString::fromUtf8(c.shown) : c.typed;
    EXPECT_EQ(g.textMatrix(c.row, c.col).trimmed(), shown);
    programs::SheetSelection sel{c.mmc, 0, 0};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    OpenProgram(site, c.mmc);
    EXPECT_EQ(g.textMatrix(c.row, c.col).trimmed(), shown) << "after Save and reopen";
}

const TypedCase kCases[] = {
    // 837 row 6 keeps no blank: its loader drops them.
    {"837InnerBlankOnKind1", 1, 837, 6, 1, QStringLiteral("12 34"), "32000"},
    // 845 on kind 38 shows 8452: the security rows are item lists, the ports
    // numbers.
    {"8452SecurityRowTakesItsTextsOnly", 38, 845, 5, 1, QStringLiteral("zz"), "32001"},
    // The port is a number: the editor takes no letter.
    {"8452PortRangeStartTakesNoHex", 38, 845, 14, 1, QStringLiteral("FF"), "-"},
    // 845 on kind 1 shows 8450.
    {"8450SecurityRowTakesItsTextsOnly", 1, 845, 9, 1, QStringLiteral("zz"), "32001"},
    // 999: a slot takes the name of a card (rows 9-12 offer no list).
    {"999CardCellTakesCardNamesOnly", 38, 999, 10, 1, QStringLiteral("zz"), "32001"},
    // Letters are no address, dotted or as twelve digits.
    {"8311LettersAreNoAddress", 38, 8311, 1, 2, QString(40, u'A'), "address"},
    {"8452LettersAreNoTwelveDigitAddress", 38, 845, 3, 1, QString(12, u'A'), "address"},
    // 8341: 65535 is a value of its own (the same as an emptied cell).
    {"8341TopOfTheRangeReopens", 38, 8341, 15, 1, QStringLiteral("65535")},
};
INSTANTIATE_TEST_SUITE_P(Programs831To999, TypedCases55f, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
