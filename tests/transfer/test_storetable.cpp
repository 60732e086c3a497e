// Storing a received table by the message layout table: which layout row
// applies, how records are cut and decoded, and that a reply replaces the
// table's rows whole or, when the database fails, not at all.
#include "core/state.h"
#include "platform/db/database.h"
#include "support/testsupport.h"
#include "transfer/storetable.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::transfer;

namespace {

const QString kAll = QString(50, u'1');
const QString kOwnKind = QString(37, u'0') + QStringLiteral("100");    // kind 38 only
const QString kOtherKind = QString(36, u'0') + QStringLiteral("1000");  // kind 37 only
const QString kVersions = QStringLiteral("0000099999");

class StoreTable : public ::testing::Test {
protected:
    app::ScopedState st;
    QTemporaryDir dir;

    void SetUp() override
    {
        st->CountryCode = 1;
        st->SystemKind = 38;
        st->DbVersion = 375;
        st->SheetInfoDb = db::Database::create(dir.filePath(QStringLiteral("layout.mdb")));
        st->ProgramDb = db::Database::create(dir.filePath(QStringLiteral("program.mdb")));
        test::LoadDbtText(*st->SheetInfoDb,
                          QStringLiteral("table db_info\n"
                                         "col msg_id integer\ncol mmc_no integer\ncol fields_cnt byte\n"
                                         "col rec_size integer\ncol f0 byte\ncol f1 byte\ncol f2 byte\n"
                                         "col country text(64)\ncol System text(64)\ncol Version text(10)\n"));
        test::LoadDbtText(*st->ProgramDb, QStringLiteral("table 300\ncol port_no integer\ncol a integer\n"
                                                         "col name text(16)\nkey port_no\n"
                                                         "rows\n900|9|old\nend\n"
                                                         "table 20000\ncol c0 byte\ncol c1 byte\ncol c2 byte\n"
                                                         "col c3 byte\ncol c4 text(4)\ncol c5 byte\ncol c6 byte\n"
                                                         "col c7 byte\ncol c8 byte\n"));
    }

    void addLayout(int msgId, int table, int fields, int recordSize, QVariantList sizes, const QString &system)
    {
        while (sizes.size() < 3)
            sizes << QVariant();
        st->SheetInfoDb->execute(QStringLiteral("INSERT INTO db_info VALUES (?,?,?,?,?,?,?,?,?,?)"),
                                 QVariantList{msgId, table, fields, recordSize} + sizes
                                     + QVariantList{kAll, system, kVersions});
    }

    void receive(const QByteArray &data) { st->RxData = data; }

    QList<QVariantList> rows(const QString &table)
    {
        QList<QVariantList> out;
        auto rs = st->ProgramDb->openRecordset(QStringLiteral("SELECT * FROM ") + table);
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            QVariantList row;
            for (int i = 0; i < rs->fieldCount(); ++i)
                row << rs->value(i);
            out << row;
        }
        return out;
    }
};

TEST_F(StoreTable, GenericRecordsReplaceTheOldRows)
{
    addLayout(54, 300, 3, 19, {1, 2, 16}, kOwnKind);
    // Bytes 05, 80 00 and sixteen blanks, then a record with 255, FF FF and
    // a name; the 10 bytes behind the last whole record are ignored.
    QByteArray data = QByteArray::fromHex("058000") + QByteArray(16, ' ');
    data += QByteArray::fromHex("ffffff") + QByteArray("  ABC           ");
    data += QByteArray(10, 'x');
    receive(data);
    EXPECT_EQ(StoreRxMmcData(54, data.size()), StoreOutcome::Stored);
    const auto r = rows(QStringLiteral("300"));
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0][0].toInt(), 5);
    EXPECT_EQ(r[0][1].toInt(), -1);
    EXPECT_TRUE(r[0][2].isNull());   // an empty text leaves the column Null
    EXPECT_EQ(r[1][0].toInt(), 255);
    EXPECT_EQ(r[1][1].toInt(), -32768);
    EXPECT_EQ(r[1][2].toString(), QStringLiteral("ABC"));
}

TEST_F(StoreTable, TheFirstApplicableLayoutRowIsUsed)
{
    addLayout(54, 300, 2, 3, {1, 2}, kOtherKind);   // the record would be a byte and a word
    addLayout(54, 300, 2, 4, {2, 2}, kOwnKind);
    receive(QByteArray::fromHex("0001000200030004"));
    EXPECT_EQ(StoreRxMmcData(54, 8), StoreOutcome::Stored);
    const auto r = rows(QStringLiteral("300"));
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0][0].toInt(), 1);
    EXPECT_EQ(r[0][1].toInt(), 2);
    EXPECT_EQ(r[1][0].toInt(), 3);
}

TEST_F(StoreTable, NothingIsTouchedWithoutALayoutOrATable)
{
    addLayout(54, 300, 2, 4, {2, 2}, kOtherKind);
    addLayout(55, 301, 2, 4, {2, 2}, kOwnKind);
    receive(QByteArray::fromHex("00010002"));
    EXPECT_EQ(StoreRxMmcData(54, 4), StoreOutcome::NoLayout);
    EXPECT_EQ(StoreRxMmcData(56, 4), StoreOutcome::NoLayout);
    EXPECT_EQ(StoreRxMmcData(55, 4), StoreOutcome::NoTable);
    const auto r = rows(QStringLiteral("300"));
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0][2].toString(), QStringLiteral("old"));
}

TEST_F(StoreTable, ARecordSizeOfZeroEmptiesTheTable)
{
    addLayout(54, 300, 2, 0, {2, 2}, kOwnKind);
    receive(QByteArray::fromHex("00010002"));
    EXPECT_EQ(StoreRxMmcData(54, 4), StoreOutcome::Stored);
    EXPECT_TRUE(rows(QStringLiteral("300")).isEmpty());
}

// A record the table refuses is never left out while the others are
// stored: the reply fails, the table keeps its rows, the refusal names it.
TEST_F(StoreTable, ARecordTheTableRefusesFailsTheReplyNamingTheTable)
{
    auto lang = db::Database::create(dir.filePath(QStringLiteral("lang.mdb")));
    test::LoadDbtText(*lang, QStringLiteral("table lang_table\ncol lang_id integer\ncol english memo\n"
                                            "rows\n32360|Table %1 refused a record.\nend\n"));
    st->LangRecordset = lang->openRecordset(QStringLiteral("SELECT * FROM lang_table"));
    addLayout(54, 300, 2, 4, {2, 2}, kOwnKind);
    // The second record repeats the first one's key.
    receive(QByteArray::fromHex("000100020001000300050006"));
    EXPECT_EQ(StoreRxMmcData(54, 12), StoreOutcome::Failed);
    EXPECT_EQ(StoreRefusal(), QStringLiteral("Table 300 refused a record."));
    const auto r = rows(QStringLiteral("300"));
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0][0].toInt(), 900);
    EXPECT_EQ(r[0][2].toString(), QStringLiteral("old"));
    st->LangRecordset.reset();
}

TEST_F(StoreTable, AFailingDatabaseKeepsTheOldRows)
{
    addLayout(54, 300, 2, 4, {2, 2}, kOwnKind);
    // The fourth record makes the database fail (not a refused value).
    st->ProgramDb->execute(QStringLiteral("CREATE TRIGGER breaks AFTER INSERT ON [300] WHEN NEW.port_no = 4 "
                                          "BEGIN INSERT INTO no_such_table VALUES (1); END"));
    receive(QByteArray::fromHex("00010000" "00020000" "00030000" "00040000" "00050000"));
    EXPECT_EQ(StoreRxMmcData(54, 20), StoreOutcome::Failed);
    const auto r = rows(QStringLiteral("300"));
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0][0].toInt(), 900);
}

// A reply with a field its table has no column for (the table of a file
// that another program or an older release wrote) is not stored: the
// table keeps its rows and the refusal names it.  A field the layout does
// not carry (size 0) needs no column.
TEST_F(StoreTable, AFieldTheTableCannotHoldFailsTheReplyNamingTheTable)
{
    const struct {
        const char *name;
        QVariantList sizes;
        int recordSize;
        StoreOutcome outcome;
    } cases[] = {
        {"a carried field beyond the table's columns", {1, 2, 1}, 4, StoreOutcome::Failed},
        {"the last field not carried", {1, 2, 0}, 3, StoreOutcome::Stored},
        {"a text beyond the table's columns", {1, 1, 4}, 6, StoreOutcome::Failed},
    };
    auto lang = db::Database::create(dir.filePath(QStringLiteral("lang.mdb")));
    test::LoadDbtText(*lang, QStringLiteral("table lang_table\ncol lang_id integer\ncol english memo\n"
                                            "rows\n32298|No column in table %1.\nend\n"));
    st->LangRecordset = lang->openRecordset(QStringLiteral("SELECT * FROM lang_table"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        st->SheetInfoDb->execute(QStringLiteral("DELETE FROM db_info"));
        st->ProgramDb->execute(QStringLiteral("DROP TABLE IF EXISTS [301]"));
        test::LoadDbtText(*st->ProgramDb, QStringLiteral("table 301\ncol port_no integer\ncol a integer\n"
                                                         "key port_no\nrows\n900|9\nend\n"));
        addLayout(57, 301, 3, c.recordSize, c.sizes, kOwnKind);
        // Two records, keys 1 and 2.
        QByteArray data(c.recordSize * 2, '\x01');
        data[c.recordSize] = '\x02';
        receive(data);
        EXPECT_EQ(StoreRxMmcData(57, c.recordSize * 2), c.outcome);
        if (c.outcome == StoreOutcome::Failed) {
            EXPECT_EQ(StoreRefusal(), QStringLiteral("No column in table 301."));
            const auto r = rows(QStringLiteral("301"));
            EXPECT_EQ(r.size(), 1);
            EXPECT_EQ(r.value(0).value(0).toInt(), 900);
        } else {
            EXPECT_EQ(StoreRefusal(), QString());
            EXPECT_EQ(rows(QStringLiteral("301")).size(), 2);
        }
    }
    st->LangRecordset.reset();
}

TEST_F(StoreTable, TheLogInRecordBecomesTable20000)
{
    addLayout(254, 20000, 9, 12, {1, 1, 1}, kOwnKind);   // sizes beyond f2 are Null: 1
    receive(QByteArray::fromHex("26020000070500ff00ffffff"));
    EXPECT_EQ(StoreRxMmcData(254, 12), StoreOutcome::Stored);
    const auto r = rows(QStringLiteral("20000"));
    ASSERT_EQ(r.size(), 1);
    const QVariantList expected{38, 2, 0, 0, QStringLiteral("7"), 5, 0, 255, 0};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(r[0][i].toString(), expected[i].toString()) << "column " << i;
}

TEST_F(StoreTable, TablesWithALayoutOfTheirOwnUseIt)
{
    addLayout(54, 300, 2, 4, {2, 2}, kOwnKind);
    TableCoding coding;
    coding.decodeRecord = [](db::Recordset &row, const QByteArray &rx, int32_t start, const MsgLayout &) {
        row.setValue(0, 1000 + static_cast<uint8_t>(rx.at(start)));
    };
    tableCodings().insert(300, coding);
    receive(QByteArray::fromHex("0700000008000000"));
    EXPECT_EQ(StoreRxMmcData(54, 8), StoreOutcome::Stored);
    tableCodings().remove(300);
    const auto r = rows(QStringLiteral("300"));
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0][0].toInt(), 1007);
    EXPECT_EQ(r[1][0].toInt(), 1008);
}

} // namespace
