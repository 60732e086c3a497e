// The cell checks that typing through a sheet's editor does not reach: the
// port-number check's questions and refusals on texts as a paste or a rule
// leaves them, its ranges of 301 and 310, and the hundredths of 761.
#include "sheet/celledit_site.h"

#include "sheet/edit/checks.h"

#include "core/language.h"

#include <gtest/gtest.h>

using namespace dravin;
using app::GetLangText;
using dialogs::Answer;
using dialogs::Icon;
using dravin::test::CellEditSite;

namespace {

QString cutQuestion(const QString &limit)
{
    return GetLangText(2392) + limit + GetLangText(2393) + QStringLiteral("\r\n") + GetLangText(2394);
}

TEST(PortNumberCheck, ForwardModeNeedsBothDestinations)
{
    CellEditSite site{102, 4, 16};
    site.clearLayout({QStringLiteral("BeforeEdit"), QStringLiteral("AfterEdit")});
    site.rule(QStringLiteral("AfterEdit"), 102, 0, QStringLiteral("0077777777777777"));
    site.item(102, 0, QStringLiteral("Normal"));
    site.item(102, 4, QStringLiteral("Both"));
    site.grdForm.setTextMatrix(1, 0, QStringLiteral("10"));
    site.grdForm.setTextMatrix(1, 1, QStringLiteral("201"));
    struct Case {
        const char *dest4;
        const char *dest5;
        bool stands;
    };
    const Case cases[] = {{"", "", false}, {"202", "", false}, {"", "203", false}, {"202", "203", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.dest4) + "/" + c.dest5);
        site.dialogs->messages.clear();
        site.grdForm.setTextMatrix(1, 4, QString::fromUtf8(c.dest4));
        site.grdForm.setTextMatrix(1, 5, QString::fromUtf8(c.dest5));
        EXPECT_EQ(site.edit(1, 2, QStringLiteral("Normal"), QStringLiteral("Both")), c.stands);
        EXPECT_EQ(site.grdForm.textMatrix(1, 2), c.stands ? QStringLiteral("Both") : QStringLiteral("Normal"));
        if (c.stands) {
            EXPECT_TRUE(site.dialogs->messages.isEmpty());
            continue;
        }
        ASSERT_EQ(site.dialogs->messages.size(), 1);
        EXPECT_EQ(site.dialogs->messages[0].text, GetLangText(2035));
        EXPECT_EQ(site.dialogs->messages[0].title, GetLangText(2024));
    }
}

// The texts between the destinations: 102 asks with the rule's parameter,
// 1021 with its fixed 18; Yes cuts (and the linked port gets the cut text),
// No puts the old text back.
TEST(PortNumberCheck, LongTextIsCutOrRefusedAndTheCutTextIsLinked)
{
    struct Case {
        int16_t mmc;
        int col;
        QString digits;
        Answer answer;
    };
    const Case cases[] = {
        {102, 9, QStringLiteral("0077777777777777"), Answer::Yes},
        {102, 9, QStringLiteral("0077777777777777"), Answer::No},
        {1021, 4, QStringLiteral("007777777777"), Answer::Yes},
        {1021, 4, QStringLiteral("007777777777"), Answer::No},
    };
    const QString typed = QStringLiteral("ABCDEFGHIJKLMNOPQRSTU");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mmc);
        CellEditSite site{c.mmc, 4, 16};
        site.clearLayout({QStringLiteral("BeforeEdit"), QStringLiteral("AfterEdit")});
        site.rule(QStringLiteral("AfterEdit"), c.mmc, 0, c.digits, {{c.col + 1, QStringLiteral("18")}});
        test::AddRows(site.program(), QStringLiteral("217"), QStringLiteral("10|12"));
        site.grdForm.setTextMatrix(1, 0, QStringLiteral("10"));
        site.grdForm.setTextMatrix(2, 0, QStringLiteral("12"));
        site.dialogs->answers = {c.answer};
        const bool yes = c.answer == Answer::Yes;
        EXPECT_EQ(site.edit(1, c.col, QStringLiteral("old"), typed), yes);
        EXPECT_EQ(site.messages(), QStringList{cutQuestion(QStringLiteral(" 18 "))});
        EXPECT_EQ(site.grdForm.textMatrix(1, c.col), yes ? typed.left(18) : QStringLiteral("old"));
        EXPECT_EQ(site.grdForm.textMatrix(2, c.col), yes ? typed.left(18) : QString());
    }
}

TEST(PortNumberCheck, RangesOfThePairedPortSheets)
{
    struct Case {
        int16_t mmc;
        const char *typed;
        int lo, hi;
        bool stands;
    };
    const Case cases[] = {{301, "30", 1, 30, true}, {301, "31", 1, 30, false}, {301, "0", 1, 30, false},
                          {310, "8", 1, 8, true},   {310, "9", 1, 8, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.mmc) + " " + c.typed);
        CellEditSite site{c.mmc, 4, 6};
        site.clearLayout({QStringLiteral("BeforeEdit"), QStringLiteral("AfterEdit")});
        site.rule(QStringLiteral("AfterEdit"), c.mmc, 0, QStringLiteral("007"));
        site.grdForm.setTextMatrix(1, 0, QStringLiteral("10"));
        EXPECT_EQ(site.edit(1, 2, QStringLiteral("5"), QString::fromUtf8(c.typed)), c.stands);
        EXPECT_EQ(site.messages(), c.stands ? QStringList{} : QStringList{sheet::RangeMessage(c.lo, c.hi)});
    }
}

// A link of -32768 or Null, or a port without a row of its own, copies
// nothing; a link copies to the first other row of the linked port.
TEST(PortNumberCheck, LinkedPortCopy)
{
    struct Case {
        const char *link;
        const char *afterOther;
    };
    // The text is one column 3 can store (an item of the column).
    const Case cases[] = {{"10|12", "Priority"}, {"10|-32768", ""}, {"10|\\N", ""}, {"11|12", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link);
        CellEditSite site{100, 5, 6};
        site.clearLayout({QStringLiteral("BeforeEdit"), QStringLiteral("AfterEdit")});
        site.rule(QStringLiteral("AfterEdit"), 100, 0, QStringLiteral("0007"));
        test::AddRows(site.program(), QStringLiteral("217"), QString::fromUtf8(c.link));
        site.grdForm.setTextMatrix(1, 0, QStringLiteral("10"));
        site.grdForm.setTextMatrix(2, 0, QStringLiteral("11"));
        site.grdForm.setTextMatrix(3, 0, QStringLiteral("12"));
        site.grdForm.setTextMatrix(4, 0, QStringLiteral("12"));
        EXPECT_TRUE(site.edit(1, 3, QString(), QStringLiteral("Priority")));
        EXPECT_EQ(site.grdForm.textMatrix(3, 3), QString::fromUtf8(c.afterOther));
        EXPECT_EQ(site.grdForm.textMatrix(4, 3), QString());
    }
}

TEST(SecondStageRules, Hundredths761)
{
    struct Case {
        const char *typed;
        const char *shown;
        int16_t country;
    };
    const Case cases[] = {{"5", "0.05", 0},   {"25", "0.25", 0},   {"125", "1.25", 0},
                          {"98765", "98.76", 0}, {"125", "125", 13}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " country " + std::to_string(c.country));
        CellEditSite site{761, 3, 4};
        site.clearLayout({QStringLiteral("BeforeEdit"), QStringLiteral("AfterEdit")});
        site.st->CountryCode = c.country;
        site.rule(QStringLiteral("AfterEdit"), 761, 0, QStringLiteral("004"));
        EXPECT_TRUE(site.edit(1, 2, QString(), QString::fromUtf8(c.typed)));
        EXPECT_EQ(site.grdForm.textMatrix(1, 2), QString::fromUtf8(c.shown));
        EXPECT_EQ(site.grdForm.textMatrix(1, 1), QString());
    }
}

} // namespace
