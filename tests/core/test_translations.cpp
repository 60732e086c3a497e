// The languages the language menu offers, over the built databases: each
// has its own text for every text and item row that English has, with the
// same placeholders and line breaks.
#include "core/language.h"
#include "platform/db/database.h"
#include "platform/db/dbtext.h"
#include "support/testsupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dravin;

namespace {

// Placeholders (%1, %d, %s) and line breaks of a text, in order.
QStringList Marks(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("%[0-9a-z]|\\n"));
    QStringList out;
    for (auto it = re.globalMatch(text); it.hasNext();)
        out << it.next().captured(0);
    return out;
}

struct Built {
    std::unique_ptr<db::Database> lang, layout;
    Built()
    {
        const QDir dir(test::builtDbDir());
        lang = db::Database::open(dir.filePath(QStringLiteral("LangTable.mdb")), db::Database::OpenMode::ReadOnly);
        layout = db::Database::open(dir.filePath(QStringLiteral("SheetInfo.mdb")), db::Database::OpenMode::ReadOnly);
    }
};

} // namespace

TEST(Translations, EveryOfferedLanguageHasEveryTextWithItsMarks)
{
    Built b;
    int offered = 0;
    for (const auto &lang : db::translatedLanguages()) {
        const QString column = QString::fromLatin1(lang.langColumn);
        int index = -1;
        for (int i = 1; i <= 10; ++i)
            if (app::ItemTableFor(i) == QStringLiteral("item_") + QString::fromLatin1(lang.itemSuffix))
                index = i;
        ASSERT_GT(index, 0) << lang.file;
        if (!app::LanguageComplete(*b.lang, *b.layout, index))
            continue;
        ++offered;
        SCOPED_TRACE(lang.file);
        auto rs = b.lang->openRecordset(QStringLiteral("SELECT lang_id, english, %1 FROM lang_table").arg(column));
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            const QString english = rs->value(1).toString(), own = rs->value(2).toString();
            if (english.trimmed().isEmpty())
                continue;
            EXPECT_FALSE(own.trimmed().isEmpty()) << "text " << rs->value(0).toInt();
            EXPECT_EQ(Marks(own), Marks(english)) << "text " << rs->value(0).toInt();
        }
        // The sheets' header texts: every one with a letter has the
        // language's own text beside it.
        auto headers = b.layout->openRecordset(QStringLiteral("SELECT text, %1 FROM mmc_text").arg(column));
        static const QRegularExpression letter(QStringLiteral("\\p{L}"));
        for (headers->moveFirst(); !headers->eof(); headers->moveNext()) {
            const QString english = headers->value(0).toString();
            if (english.contains(letter)) {
                EXPECT_FALSE(headers->value(1).toString().trimmed().isEmpty()) << english.toStdString();
            }
        }
        for (const auto &[kind, textColumn] : {std::pair{QStringLiteral("item"), QStringLiteral("text")},
                                               std::pair{QStringLiteral("default"), QStringLiteral("default_text")}}) {
            const QString own = kind + u'_' + QString::fromLatin1(lang.itemSuffix);
            const int english = b.layout->scalar(QStringLiteral("SELECT COUNT(*) FROM %1_english").arg(kind)).toInt();
            EXPECT_EQ(b.layout->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(own)).toInt(), english) << own.toStdString();
            EXPECT_EQ(b.layout->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IS NULL OR TRIM(%2) = ''")
                                           .arg(own, textColumn)).toInt(),
                      b.layout->scalar(QStringLiteral("SELECT COUNT(*) FROM %1_english WHERE %2 IS NULL OR TRIM(%2) = ''")
                                           .arg(kind, textColumn)).toInt())
                << own.toStdString();
        }
    }
    // Every language the menu offers is complete: Korean, Danish, Dutch,
    // Italian, Spanish and Swedish.
    EXPECT_EQ(offered, db::translatedLanguages().size());
}

TEST(Translations, ALanguageMissingATextIsNotOffered)
{
    // A text added in English alone makes every language incomplete.
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("LangTable"));
    QDir().mkpath(data);
    QDir().mkpath(dir.filePath(QStringLiteral("translations")));
    QFile f(data + QStringLiteral("/t.dbt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("table lang_table\ncol lang_id integer\ncol english memo\ncol korean memo\ncol danish memo\n"
            "col dutch memo\ncol italian memo\ncol spanish memo\ncol swedish memo\nkey lang_id\nrows\n"
            "1|Yes\n2|Line one\\nLine two %1\n3|42\nend\n");
    f.close();
    QFile k(dir.filePath(QStringLiteral("translations/korean.txt")));
    ASSERT_TRUE(k.open(QIODevice::WriteOnly));
    k.write("# a comment\nYes|\xec\x98\x88\nLine one\\nLine two %1|\xec\xb2\xab\xec\xa7\xb8\\n\xeb\x91\x98\xec\xa7\xb8 %1\n");
    k.close();
    const QString out = dir.filePath(QStringLiteral("LangTable.mdb"));
    db::buildDatabase(out, data);
    auto lang = db::Database::open(out);
    EXPECT_EQ(lang->scalar(QStringLiteral("SELECT korean FROM lang_table WHERE lang_id = 2")).toString(),
              QString::fromUtf8("\xec\xb2\xab\xec\xa7\xb8\n\xeb\x91\x98\xec\xa7\xb8 %1"));
    // A text without a letter needs no translation.
    EXPECT_EQ(lang->scalar(QStringLiteral("SELECT missing FROM translation_status WHERE language = 'korean'")).toInt(), 0);
    EXPECT_EQ(lang->scalar(QStringLiteral("SELECT missing FROM translation_status WHERE language = 'danish'")).toInt(), 2);
    EXPECT_FALSE(app::LanguageComplete(*lang, *lang, 5));
    EXPECT_TRUE(app::LanguageComplete(*lang, *lang, 1));
    EXPECT_TRUE(app::LanguageComplete(*lang, *lang, 0));

    // A header text of a sheet gets the language's text beside it; one the
    // translations lack makes the language incomplete too.
    const QString layoutData = dir.filePath(QStringLiteral("SheetInfo"));
    QDir().mkpath(layoutData);
    QFile h(layoutData + QStringLiteral("/h.dbt"));
    ASSERT_TRUE(h.open(QIODevice::WriteOnly));
    h.write("table mmc_text\ncol mmc_no integer\ncol text_id integer\ncol text text(255)\ncol lang_id integer\nrows\n"
            "100|0|Yes|\\N\n100|1|Widget|\\N\n100|2|7|\\N\nend\n");
    h.close();
    const QString layoutOut = dir.filePath(QStringLiteral("SheetInfo.mdb"));
    db::buildDatabase(layoutOut, layoutData);
    auto layout = db::Database::open(layoutOut);
    EXPECT_EQ(layout->scalar(QStringLiteral("SELECT korean FROM mmc_text WHERE text_id = 0")).toString(),
              QString::fromUtf8("\xec\x98\x88"));
    EXPECT_TRUE(layout->scalar(QStringLiteral("SELECT korean FROM mmc_text WHERE text_id = 1")).isNull());
    EXPECT_EQ(layout->scalar(QStringLiteral("SELECT korean FROM mmc_text WHERE text_id = 2")).toString(), QStringLiteral("7"));
    EXPECT_EQ(layout->scalar(QStringLiteral("SELECT missing FROM translation_status WHERE language = 'korean'")).toInt(), 1);
    EXPECT_FALSE(app::LanguageComplete(*lang, *layout, 1));
}
