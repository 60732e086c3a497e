// The table comparison after an upload: which table a message carries, the
// ordered query of a table, and the comparison of one table in two
// databases value by value.
#include "core/state.h"
#include "platform/db/database.h"
#include "support/testsupport.h"
#include "transfer/comparequeries.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::transfer;

namespace {

const QString kAll = QString(50, u'1');
const QString kOwnKind = QString(37, u'0') + QStringLiteral("100");    // kind 38 only
const QString kOtherKind = QString(36, u'0') + QStringLiteral("1000");  // kind 37 only
const QString kVersions = QStringLiteral("0000099999");

class CompareQueries : public ::testing::Test {
protected:
    app::ScopedState st;
    QTemporaryDir dir;
    std::unique_ptr<db::Database> file;

    void SetUp() override
    {
        st->CountryCode = 1;
        st->SystemKind = 38;
        st->DbVersion = 375;
        st->SheetInfoDb = db::Database::create(dir.filePath(QStringLiteral("layout.mdb")));
        test::LoadDbtText(*st->SheetInfoDb,
                          QStringLiteral("table db_info\ncol msg_id integer\ncol mmc_no integer\n"
                                         "col fields_cnt byte\ncol country text(64)\ncol System text(64)\n"
                                         "col Version text(10)\n"));
        st->ProgramDb = db::Database::create(dir.filePath(QStringLiteral("work.mdb")));
        file = db::Database::create(dir.filePath(QStringLiteral("file.mdb")));
        QString wide = QStringLiteral("table 700\n");
        for (int c = 0; c < 20; ++c)
            wide += QStringLiteral("col c%1 integer\n").arg(c);
        const QString t = wide + QStringLiteral("table 300\ncol port_no integer\ncol a integer\ncol name text(8)\n");
        test::LoadDbtText(*st->ProgramDb, t);
        test::LoadDbtText(*file, t);
    }

    void addLayout(int msgId, int table, QVariant fields, const QString &system = kOwnKind)
    {
        st->SheetInfoDb->execute(QStringLiteral("INSERT INTO db_info VALUES (?,?,?,?,?,?)"),
                                 {msgId, table, fields, kAll, system, kVersions});
    }
};

TEST_F(CompareQueries, AMessageGivesTheTableOfItsFirstApplicableLayout)
{
    addLayout(54, 999, 3, kOtherKind);
    addLayout(54, 300, 3);
    addLayout(55, 301, 3, kOtherKind);
    EXPECT_EQ(GetMmcNoOfMsgId(54), 300);
    EXPECT_EQ(GetMmcNoOfMsgId(55), 0);    // only a row of another kind
    EXPECT_EQ(GetMmcNoOfMsgId(56), 0);    // no row at all

    EXPECT_FALSE(HasMmcData(*file, 54));
    file->execute(QStringLiteral("INSERT INTO [300] VALUES (1, 2, 'x')"));
    EXPECT_TRUE(HasMmcData(*file, 54));
    EXPECT_FALSE(HasMmcData(*file, 55));  // nothing opened without a table
    addLayout(57, 123, 1);
    EXPECT_THROW(HasMmcData(*file, 57), db::DbError);   // the file lacks the table
}

TEST_F(CompareQueries, TheOrderedQueryNamesAtMostSeventeenLeadingColumns)
{
    const QString all17 = [] {
        QStringList names;
        for (int c = 0; c < 17; ++c)
            names << QStringLiteral("\"c%1\"").arg(c);
        return names.join(QStringLiteral(", "));
    }();
    struct Case {
        QVariant fields;
        QString expected;
    };
    const Case cases[] = {
        {20, QStringLiteral("SELECT * from 700 ORDER BY ") + all17},
        {17, QStringLiteral("SELECT * from 700 ORDER BY ") + all17},
        {1, QStringLiteral("SELECT * from 700 ORDER BY \"c0\"")},
        {0, QStringLiteral("SELECT * from 700 ORDER BY ")},
        {21, QString()},          // more than the table has
        {QVariant(), QString()},  // no count
    };
    for (const Case &c : cases) {
        st->SheetInfoDb->execute(QStringLiteral("DELETE FROM db_info"));
        addLayout(90, 700, c.fields);
        EXPECT_EQ(MakeSQL(*st->ProgramDb, 700), c.expected) << c.fields.toString().toStdString();
    }
    EXPECT_EQ(MakeSQL(*st->ProgramDb, 701), QString());   // no layout of the table
    addLayout(91, 702, 1);
    EXPECT_EQ(MakeSQL(*st->ProgramDb, 702), QString());   // the table is missing
}

TEST_F(CompareQueries, ValuesCompareAsTextsWithNullEqualToEmpty)
{
    addLayout(54, 300, 1);
    const QString sql = MakeSQL(*st->ProgramDb, 300);
    struct Case {
        QVariant file, work;
        bool same;
    };
    const Case cases[] = {
        {QVariant(), QString(), true},     // Null against empty text
        {QString(), QVariant(), true},
        {QVariant(), QVariant(), true},
        {QVariant(), QStringLiteral("0"), false},
        {QStringLiteral("AbC"), QStringLiteral("abc"), true},
        {QStringLiteral("abc"), QStringLiteral("abd"), false},
    };
    for (const Case &c : cases) {
        for (db::Database *d : {file.get(), st->ProgramDb.get()})
            d->execute(QStringLiteral("DELETE FROM [300]"));
        file->execute(QStringLiteral("INSERT INTO [300] VALUES (1, 5, ?)"), {c.file});
        st->ProgramDb->execute(QStringLiteral("INSERT INTO [300] VALUES (1, 5, ?)"), {c.work});
        EXPECT_EQ(CompareMmcTable(*file, *st->ProgramDb, sql), c.same)
            << c.file.toString().toStdString() << " / " << c.work.toString().toStdString();
    }
}

TEST_F(CompareQueries, RecordCountsAndBrokenQueriesDecideBeforeValues)
{
    addLayout(54, 300, 1);
    const QString sql = MakeSQL(*st->ProgramDb, 300);
    EXPECT_TRUE(CompareMmcTable(*file, *st->ProgramDb, sql));   // both empty
    for (int p = 0; p < 10; ++p) {
        for (db::Database *d : {file.get(), st->ProgramDb.get()})
            d->execute(QStringLiteral("INSERT INTO [300] VALUES (?, 1, 'a')"), {p});
    }
    QVector<double> progress;
    EXPECT_TRUE(CompareMmcTable(*file, *st->ProgramDb, sql, [&](double v) { progress << v; }));
    EXPECT_EQ(progress.size(), 10);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_DOUBLE_EQ(progress.last(), 100.0);
    st->ProgramDb->execute(QStringLiteral("INSERT INTO [300] VALUES (10, 1, 'a')"));
    EXPECT_FALSE(CompareMmcTable(*file, *st->ProgramDb, sql));  // ten against eleven

    // The file's table has an older layout: the ordering fails there.
    file->execute(QStringLiteral("DROP TABLE [300]"));
    test::LoadDbtText(*file, QStringLiteral("table 300\ncol portno integer\ncol a integer\ncol name text(8)\n"));
    EXPECT_FALSE(CompareMmcTable(*file, *st->ProgramDb, sql));
    EXPECT_FALSE(CompareMmcTable(*file, *st->ProgramDb, QStringLiteral("SELECT * from 300 ORDER BY ")));
}

} // namespace
