// Texts by id, the applicability filter and the item and default lookups.
#include "core/language.h"
#include "core/state.h"
#include "support/testsupport.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::app;

namespace {

const QString k38 = QString(37, u'0') + u'1';     // system kind 38 only
const QString kNot38 = QString(36, u'0') + QStringLiteral("10");
const QString kAll = QString(40, u'1');

TEST(Applicability, CountrySystemAndVersionMasks)
{
    struct Case { int country; int system; int version; const char *cmask; QString smask; const char *vmask; bool applies; };
    const Case cases[] = {
        {0, 38, 300, "1", k38, "0030000375", true},
        {0, 38, 375, "1", k38, "0030000375", true},
        {0, 38, 376, "1", k38, "0030000375", false},
        {0, 38, 210, "1", k38, "0030000375", false},
        {1, 38, 300, "01", k38, "0000099999", true},
        {0, 38, 300, "01", k38, "0000099999", false},
        {2, 38, 300, "01", k38, "0000099999", false},   // mask shorter than the position
        {0, 38, 300, "1", QString(37, u'1'), "0000099999", false},
        {0, 37, 300, "1", kNot38, "0000099999", true},
        {0, 38, 300, "1", kNot38, "0000099999", false},
    };
    for (const Case &c : cases) {
        ScopedState st;
        st->CountryCode = c.country;
        st->SystemKind = c.system;
        st->DbVersion = c.version;
        EXPECT_EQ(IsValidForSystem(QString::fromLatin1(c.cmask), c.smask, QString::fromLatin1(c.vmask)), c.applies)
            << c.cmask << " " << c.smask.toStdString() << " " << c.vmask << " at " << c.country << "/" << c.system
            << "/" << c.version;
    }
}

class Lookups : public ::testing::Test {
protected:
    void SetUp() override
    {
        st->SystemKind = 38;
        st->DbVersion = 375;
        db = db::Database::create(dir.filePath(QStringLiteral("layout.mdb")));
        const QString masks = QStringLiteral("|%1|%2|0000099999").arg(kAll);
        QString text = QStringLiteral(
            "table item_english\n"
            "col mmc_no integer\ncol text_id integer\ncol text text(60)\ncol lang_id integer\n"
            "col country text(40)\ncol System text(60)\ncol Version text(10)\n"
            "rows\n");
        // text_id 5: the first row is for another system.
        text += QStringLiteral("724|5|Other kind|10%1\n").arg(QStringLiteral("|%1|%2|0000099999").arg(kAll, kNot38));
        text += QStringLiteral("724|5|Station|11%1\n").arg(masks.arg(k38));
        // text_id 6: the first applicable row has no number, a later one has.
        text += QStringLiteral("724|6|Trunk|%1\n").arg(masks.arg(k38));
        text += QStringLiteral("724|6|Trunk 2|12%1\n").arg(masks.arg(k38));
        // A text that exists only in a row that does not apply.
        text += QStringLiteral("724|7|Hidden|13%1\n").arg(QStringLiteral("|%1|%2|0000099999").arg(kAll, kNot38));
        text += QStringLiteral("724|8|O'Brien's line|14%1\n").arg(masks.arg(k38));
        text += QStringLiteral("725|5|Other program|15%1\n").arg(masks.arg(k38));
        text += QStringLiteral(
            "end\n"
            "table default_english\n"
            "col mmc_no integer\ncol mmc_field_index integer\ncol mmc_field_other integer\ncol default_text text(60)\n"
            "col option integer\ncol country text(40)\ncol System text(60)\ncol Version text(10)\n"
            "rows\n");
        text += QStringLiteral("724|1|0|With option 3|3%1\n").arg(masks.arg(k38));
        text += QStringLiteral("724|1|0|With option 4|4%1\n").arg(masks.arg(k38));
        text += QStringLiteral("724|2|0|\\N|0%1\n").arg(masks.arg(k38));
        text = text.arg(kAll);
        test::LoadDbtText(*db, text);
    }

    std::unique_ptr<db::Recordset> items(int mmc = 724)
    {
        return db->openRecordset(QStringLiteral("SELECT * FROM item_english WHERE mmc_no = %1").arg(mmc));
    }
    std::unique_ptr<db::Recordset> defaults()
    {
        return db->openRecordset(QStringLiteral("SELECT * FROM default_english WHERE mmc_no = 724"));
    }

    ScopedState st;
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db;
};

TEST_F(Lookups, ItemTextsTakeTheFirstApplicableRow)
{
    auto rs = items();
    EXPECT_EQ(GetItemText(*rs, 5), QStringLiteral("Station"));
    EXPECT_EQ(GetItemText(*rs, 7), QString());
    EXPECT_EQ(GetItemText(*rs, 99), QString());
    EXPECT_EQ(GetItemValue(*rs, 5), 11);
    EXPECT_EQ(GetItemValue(*rs, 6), 32767);   // first applicable row has a Null number
    EXPECT_EQ(GetItemValue(*rs, 99), 32767);
    EXPECT_EQ(GetItemId(*rs, QStringLiteral("station")), 5);   // without regard to case
    EXPECT_EQ(GetItemId(*rs, QStringLiteral("Hidden")), 0);
    EXPECT_EQ(GetItemId(*rs, QStringLiteral("Other program")), 0);   // another program's row
    EXPECT_EQ(GetItemId(*rs, QStringLiteral("O'Brien's line")), 8);
}

TEST_F(Lookups, DefaultTextsByKeyAndOption)
{
    auto rs = defaults();
    EXPECT_EQ(GetDefaultText(*rs, 1, 0, 4, true), QStringLiteral("With option 4"));
    EXPECT_EQ(GetDefaultText(*rs, 1, 0, 4, false), QStringLiteral("With option 3"));
    EXPECT_EQ(GetDefaultText(*rs, 1, 0, 5, true), QString());
    EXPECT_EQ(GetDefaultText(*rs, 2, 0, 0, false), QString());   // Null text
}

TEST_F(Lookups, AnEmptyRecordsetGivesTheMissValues)
{
    auto rs = items(999);
    ASSERT_EQ(rs->recordCount(), 0);
    EXPECT_EQ(GetItemText(*rs, 5), QString());
    EXPECT_EQ(GetItemValue(*rs, 5), 32767);
    EXPECT_EQ(GetItemId(*rs, QStringLiteral("Station")), 0);
    auto none = db->openRecordset(QStringLiteral("SELECT * FROM default_english WHERE mmc_no = 1"));
    EXPECT_EQ(GetDefaultText(*none, 1, 0, 0, false), QString());
}

TEST(LangText, ColumnOfTheLanguageWithEnglishFallback)
{
    ScopedState st;
    QTemporaryDir dir;
    auto db = db::Database::create(dir.filePath(QStringLiteral("lang.mdb")));
    test::LoadDbtText(*db, QStringLiteral(
        "table lang_table\ncol lang_id integer\ncol english memo\ncol korean memo\ncol german memo\nkey lang_id\n"
        "rows\n"
        "100|  Open  |\\N|Oeffnen\n"
        "101|Close\n"));
    st->LangRecordset = db->openRecordset(QStringLiteral("SELECT * FROM lang_table"));
    EXPECT_EQ(GetLangText(100), QStringLiteral("Open"));
    EXPECT_EQ(GetLangText(999), QString());
    st->LangIndex = 2;
    EXPECT_EQ(GetLangText(100), QStringLiteral("Oeffnen"));
    EXPECT_EQ(GetLangText(101), QStringLiteral("Close"));   // no German text: English

    QWidget window;
    auto *known = new QPushButton(QStringLiteral("x"), &window);
    known->setProperty("Tag", QStringLiteral(" 101 "));
    auto *unknown = new QLabel(QStringLiteral("y"), &window);
    unknown->setProperty("Tag", QStringLiteral("555"));
    auto *plain = new QLabel(QStringLiteral("keep"), &window);
    window.setWindowTitle(QStringLiteral("title"));
    SetFormCaptions(&window);
    EXPECT_EQ(known->text(), QStringLiteral("Close"));
    EXPECT_EQ(unknown->text(), QString());
    EXPECT_EQ(plain->text(), QStringLiteral("keep"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("title"));
}

TEST(LangText, ItemAndDefaultTablesByLanguage)
{
    struct Case { int lang; const char *item; const char *def; };
    const Case cases[] = {
        {0, "item_english", "default_english"}, {1, "item_korea", "default_korea"},
        {2, "item_english", "default_english"}, {3, "item_english", "default_english"},
        {4, "item_english", "default_english"}, {5, "item_danish", "default_danish"},
        {6, "item_dutch", "default_dutch"},     {7, "item_italy", "default_italy"},
        {8, "item_spanish", "default_spanish"}, {9, "item_swedish", "default_swedish"},
        {10, "item_russian", "default_russian"}, {11, "item_english", "default_english"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ItemTableFor(c.lang), QString::fromLatin1(c.item)) << c.lang;
        EXPECT_EQ(DefaultTableFor(c.lang), QString::fromLatin1(c.def)) << c.lang;
    }
}

TEST(LangText, ALanguageWithoutItemTextsReadsTheEnglishOnes)
{
    auto layout = db::Database::open(QDir(test::builtDbDir()).filePath(QStringLiteral("SheetInfo.mdb")),
                                     db::Database::OpenMode::ReadOnly);
    auto rowsOf = [&](const QString &table) {
        return layout->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(db::Database::quoteName(table))).toInt();
    };
    for (int lang = 0; lang <= 11; ++lang) {
        const QString item = ItemTableInForce(*layout, lang);
        EXPECT_GT(rowsOf(item), 0) << lang;
        EXPECT_EQ(item, rowsOf(ItemTableFor(lang)) > 0 ? ItemTableFor(lang) : QStringLiteral("item_english")) << lang;
    }
}

TEST(LangText, AuthoredDatabasesHoldEveryItemAndDefaultTable)
{
    auto layout = db::Database::open(QDir(test::builtDbDir()).filePath(QStringLiteral("SheetInfo.mdb")),
                                     db::Database::OpenMode::ReadOnly);
    for (int lang = 0; lang <= 10; ++lang) {
        EXPECT_TRUE(layout->tableExists(ItemTableFor(lang))) << ItemTableFor(lang).toStdString();
        EXPECT_TRUE(layout->tableExists(DefaultTableFor(lang))) << DefaultTableFor(lang).toStdString();
    }
    auto lang = db::Database::open(QDir(test::builtDbDir()).filePath(QStringLiteral("LangTable.mdb")),
                                   db::Database::OpenMode::ReadOnly);
    ScopedState st;
    st->LangRecordset = lang->openRecordset(QStringLiteral("SELECT * FROM lang_table"));
    // Captions of the program tree's group nodes are authored.
    for (int id = 6000; id <= 6009; ++id)
        EXPECT_FALSE(GetLangText(static_cast<int16_t>(id)).isEmpty()) << id;

    // The name of system kind 38 applies to that kind only.
    auto items = layout->openRecordset(QStringLiteral("SELECT * FROM item_english WHERE mmc_no = 1000"));
    st->SystemKind = 38;
    st->DbVersion = 375;
    EXPECT_EQ(GetItemText(*items, 38), QStringLiteral("Vardon 12"));
    st->SystemKind = 37;
    EXPECT_EQ(GetItemText(*items, 38), QString());
}

} // namespace
