// The database layer: typed fields, the Jet dialect, dynasets, find, edit
// and transactions.
#include "platform/db/database.h"
#include "platform/db/dbtext.h"
#include "support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dravin::db;
using dravin::test::FileBytes;

namespace {

// A small database with one typed table of stations.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("site.qzd"));
        db = Database::create(path);
        TableDef t;
        t.name = QStringLiteral("724");
        t.fields = {
            {QStringLiteral("port_no"), FieldType::Integer, 0, {}, false},
            {QStringLiteral("device"), FieldType::Byte, 0, QVariant(255), false},
            {QStringLiteral("tenant1_no"), FieldType::Text, 4, {}, false},
            {QStringLiteral("name"), FieldType::Text, 20, {}, false},
            {QStringLiteral("listed"), FieldType::Boolean, 0, {}, false},
            {QStringLiteral("count"), FieldType::Long, 0, {}, false},
        };
        t.primaryKey = {QStringLiteral("port_no")};
        db->createTable(t);
        db->execute(QStringLiteral("INSERT INTO 724 (port_no, device, tenant1_no, name) VALUES (0, 1, '200', 'Reception')"));
        db->execute(QStringLiteral("INSERT INTO [724] (port_no, device, tenant1_no, name) VALUES (1, 1, '201', ?)"),
                    {QStringLiteral("O'Brien")});
        db->execute(QStringLiteral("INSERT INTO 724 (port_no, device, tenant1_no, name) VALUES (2, 2, '3001', 'Kitchen')"));
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<Database> db;
};

TEST(SqlText, TranslatesTheJetDialect)
{
    struct Case { const char *jet; const char *sqlite; };
    const Case cases[] = {
        {"DELETE * FROM comm_info", "DELETE FROM comm_info"},
        {"SELECT * FROM 802 WHERE tenant1 = 1 ORDER BY mmc_no", "SELECT * FROM \"802\" WHERE tenant1 = 1 ORDER BY mmc_no"},
        {"SELECT * FROM [724]", "SELECT * FROM [724]"},
        {"SELECT * FROM TREE_TEXT WHERE mmc_name like '102*'", "SELECT * FROM TREE_TEXT WHERE mmc_name like '102%'"},
        {"UPDATE t SET a = True WHERE b = False", "UPDATE t SET a = -1 WHERE b = 0"},
        {"SELECT * FROM t WHERE name = 'True * x'", "SELECT * FROM t WHERE name = 'True * x'"},
        {"INSERT INTO 9991 SELECT * FROM x", "INSERT INTO \"9991\" SELECT * FROM x"},
        {"SELECT * FROM t WHERE n = 'it''s'", "SELECT * FROM t WHERE n = 'it''s'"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(translateSql(QString::fromUtf8(c.jet)), QString::fromUtf8(c.sqlite)) << c.jet;
}

TEST_F(DbTest, RefusesValuesThatDoNotFitTheirField)
{
    struct Case { const char *field; QVariant value; bool fits; };
    const Case cases[] = {
        {"device", 255, true},
        {"device", 256, false},
        {"device", -1, false},
        {"device", QStringLiteral("abc"), false},
        {"port_no", 32767, true},
        {"port_no", 32768, false},
        {"port_no", -32768, true},
        {"tenant1_no", QStringLiteral("1234"), true},
        {"tenant1_no", QStringLiteral("12345"), false},
        {"count", 2147483647LL, true},
        {"count", 2147483648LL, false},
        {"listed", true, true},
        {"device", QVariant(), true},
    };
    for (const Case &c : cases) {
        auto rs = db->openRecordset(QStringLiteral("SELECT * FROM 724 WHERE name = 'Reception'"));
        rs->edit();
        bool refused = false;
        try {
            rs->setValue(QString::fromUtf8(c.field), c.value);
            rs->update();
        } catch (const DbError &) {
            refused = true;
        }
        EXPECT_EQ(!refused, c.fits) << c.field << " " << c.value.toString().toStdString();
    }
    // The same rule holds for a statement that bypasses the dynaset.
    EXPECT_THROW(db->execute(QStringLiteral("UPDATE 724 SET device = 256")), DbError);
    EXPECT_THROW(db->execute(QStringLiteral("UPDATE 724 SET tenant1_no = ?"), {QStringLiteral("12345")}),
                 DbError);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM 724 WHERE device > 255 OR length(tenant1_no) > 4")).toInt(), 0);
}

TEST_F(DbTest, BooleansAreMinusOneAndDefaultsApply)
{
    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM 724"));
    rs->addNew();
    rs->setValue(QStringLiteral("port_no"), 9);
    rs->setValue(QStringLiteral("listed"), 1);
    rs->update();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT listed FROM 724 WHERE port_no = 9")).toInt(), -1);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM 724 WHERE listed = True")).toInt(), 1);
    // The added row joins the dynaset with its default device.
    rs->moveLast();
    EXPECT_EQ(rs->value(QStringLiteral("device")).toInt(), 255);
    EXPECT_TRUE(rs->value(QStringLiteral("listed")).toBool());
}

TEST_F(DbTest, FindsByCriteriaWithBoundValuesAndIgnoresCase)
{
    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM 724 ORDER BY port_no"));
    EXPECT_EQ(rs->recordCount(), 3);
    EXPECT_TRUE(rs->findFirst(QStringLiteral("name = ?"), {QStringLiteral("o'brien")}));
    EXPECT_EQ(rs->value(QStringLiteral("port_no")).toInt(), 1);
    EXPECT_TRUE(rs->findFirst(QStringLiteral("device = 1")));
    EXPECT_EQ(rs->absolutePosition(), 0);
    EXPECT_TRUE(rs->findNext(QStringLiteral("device = 1")));
    EXPECT_EQ(rs->absolutePosition(), 1);
    EXPECT_FALSE(rs->findNext(QStringLiteral("device = 1")));
    EXPECT_TRUE(rs->noMatch());
    EXPECT_EQ(rs->absolutePosition(), 1);   // a miss keeps the current row
    // A value with SQL in it is only a value.
    EXPECT_FALSE(rs->findFirst(QStringLiteral("name = ?"), {QStringLiteral("x' OR '1'='1")}));
    // Wildcards of the Jet dialect.
    auto like = db->openRecordset(QStringLiteral("SELECT * FROM 724 WHERE tenant1_no like '20*'"));
    EXPECT_EQ(like->recordCount(), 2);
}

TEST_F(DbTest, FindRespectsTheDynasetsOwnRowsAndOrder)
{
    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM 724 WHERE port_no > 0 ORDER BY port_no DESC"));
    ASSERT_EQ(rs->recordCount(), 2);
    EXPECT_TRUE(rs->findFirst(QStringLiteral("device >= 1")));
    EXPECT_EQ(rs->value(QStringLiteral("port_no")).toInt(), 2);
    EXPECT_FALSE(rs->findFirst(QStringLiteral("port_no = 0")));
}

TEST_F(DbTest, EditAddDeleteWalkTheTable)
{
    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM 724 ORDER BY port_no"));
    rs->moveFirst();
    rs->edit();
    rs->setValue(QStringLiteral("tenant1_no"), QStringLiteral("2000"));
    rs->update();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT tenant1_no FROM 724 WHERE port_no = 0")).toString(), QStringLiteral("2000"));
    // Delete while walking: MoveNext lands on the row after the deleted one.
    rs->moveFirst();
    rs->deleteCurrent();
    rs->moveNext();
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(rs->value(QStringLiteral("port_no")).toInt(), 1);
    EXPECT_EQ(rs->recordCount(), 2);
    // Null stays Null.
    EXPECT_TRUE(rs->isNull(QStringLiteral("count")));
    EXPECT_EQ(db->execute(QStringLiteral("DELETE * FROM 724")), 2);
}

TEST_F(DbTest, AFailedStatementInATransactionLeavesTheFileAsItWas)
{
    db->close();
    const QByteArray before = FileBytes(path);
    db = Database::open(path);
    {
        Transaction tx(*db);
        db->execute(QStringLiteral("UPDATE 724 SET name = 'Changed'"));
        EXPECT_THROW(db->execute(QStringLiteral("UPDATE 724 SET device = 300 WHERE port_no = 1")), DbError);
        // The guard rolls back: the caller never committed.
    }
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT name FROM 724 WHERE port_no = 0")).toString(), QStringLiteral("Reception"));
    db->close();
    EXPECT_EQ(FileBytes(path), before);
}

TEST_F(DbTest, NestedTransactionsRollBackTheirOwnPart)
{
    db->beginTrans();
    db->execute(QStringLiteral("UPDATE 724 SET name = 'A' WHERE port_no = 0"));
    db->beginTrans();
    db->execute(QStringLiteral("UPDATE 724 SET name = 'B' WHERE port_no = 0"));
    db->rollback();
    db->commitTrans();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT name FROM 724 WHERE port_no = 0")).toString(), QStringLiteral("A"));
}

TEST_F(DbTest, TableDefinitionsRoundTrip)
{
    const auto def = db->tableDef(QStringLiteral("724"));
    ASSERT_TRUE(def.has_value());
    ASSERT_EQ(def->fields.size(), 6);
    EXPECT_EQ(def->fields[1].type, FieldType::Byte);
    EXPECT_EQ(def->fields[1].defaultValue.toInt(), 255);
    EXPECT_EQ(def->fields[2].type, FieldType::Text);
    EXPECT_EQ(def->fields[2].size, 4);
    EXPECT_EQ(def->primaryKey, QStringList{QStringLiteral("port_no")});
    db->addField(QStringLiteral("724"), {QStringLiteral("flag"), FieldType::Byte, 0, {}, false});
    EXPECT_THROW(db->execute(QStringLiteral("UPDATE 724 SET flag = 256")), DbError);
    db->dropField(QStringLiteral("724"), QStringLiteral("flag"));
    EXPECT_EQ(db->tableDef(QStringLiteral("724"))->fields.size(), 6);
    EXPECT_TRUE(db->tableExists(QStringLiteral("724")));
    EXPECT_FALSE(db->tableExists(QStringLiteral("725")));
    EXPECT_TRUE(db->tableNames().contains(QStringLiteral("724")));
}

// A file from outside may hold a text far past its field's width.  It reads
// as its beginning, cut where a character starts, and an edit of another
// field leaves it stored as it was.
TEST_F(DbTest, AHugeTextInATextFieldReadsAsItsBeginning)
{
    // 3 bytes a character, so the cut falls inside one unless it is moved.
    const QString huge = QStringLiteral("20") + QString(2'000'000, QChar(0x20AC));
    db->execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    db->execute(QStringLiteral("UPDATE [724] SET tenant1_no = ? WHERE port_no = 0"), {huge});
    db->execute(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));

    auto isBeginning = [&](const QString &read) {
        return !read.isEmpty() && read.size() < 2000 && huge.startsWith(read) && read.toUtf8().size() <= 4096;
    };
    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM 724 ORDER BY port_no"));
    rs->moveFirst();
    EXPECT_TRUE(isBeginning(rs->value(QStringLiteral("tenant1_no")).toString()));
    RowReader rows(*db, QStringLiteral("SELECT port_no, tenant1_no, name FROM [724] ORDER BY port_no"));
    ASSERT_TRUE(rows.next());
    EXPECT_TRUE(isBeginning(rows.toString(1)));
    EXPECT_TRUE(isBeginning(rows.value(1).toString()));
    // A text of no declared field (an expression) is read whole.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT length(tenant1_no || '') FROM [724] WHERE port_no = 0")).toInt(),
              huge.size());

    rs->edit();
    rs->setValue(QStringLiteral("name"), QStringLiteral("Lobby"));
    rs->update();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT tenant1_no = ? FROM [724] WHERE port_no = 0"), {huge}).toInt(), 1);
}

TEST(DbOpen, RefusesMissingAndForeignFiles)
{
    QTemporaryDir dir;
    EXPECT_THROW(Database::open(dir.filePath(QStringLiteral("none.mdb"))), DbError);
    const QString junk = dir.filePath(QStringLiteral("junk.mdb"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    EXPECT_THROW(Database::open(junk), DbError);
}

TEST(DbText, ParsesDeclarationsRowsAndEscapes)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("a.dbt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# test table\n"
            "table t\n"
            "col id integer\n"
            "col name text(10) default \"none\"\n"
            "col flag byte default 3\n"
            "key id\n"
            "rows\n"
            "1|a\\|b|\n"
            "2|\\N|7\n"
            "3\n"
            "end\n"
            "append t\n"
            "rows\n"
            "4|x\n");
    f.close();
    // A file whose name sorts first may add rows to a table declared later.
    QFile early(dir.filePath(QStringLiteral("0-early.dbt")));
    ASSERT_TRUE(early.open(QIODevice::WriteOnly));
    early.write("append t\nrows\n5|early\n");
    early.close();
    auto db = Database::create(dir.filePath(QStringLiteral("out.mdb")));
    loadTextTables(*db, parseDbtFolder(dir.path()));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT name FROM t WHERE id = 5")).toString(), QStringLiteral("early"));
    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM t WHERE id < 5 ORDER BY id"));
    ASSERT_EQ(rs->recordCount(), 4);
    EXPECT_EQ(rs->value(1).toString(), QStringLiteral("a|b"));
    EXPECT_TRUE(rs->value(2).isNull());         // an empty field of a number column is Null
    rs->moveNext();
    EXPECT_TRUE(rs->value(1).isNull());
    EXPECT_EQ(rs->value(2).toInt(), 7);
    rs->moveNext();
    EXPECT_TRUE(rs->value(1).isNull());         // missing fields are Null, not the default
    EXPECT_EQ(db->tableDef(QStringLiteral("t"))->fields[1].defaultValue.toString(), QStringLiteral("none"));
}

TEST(DbText, AValueThatDoesNotFitNamesFileAndLine)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("bad.dbt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("table t\ncol b byte\nrows\n1\n256\n");
    f.close();
    auto db = Database::create(dir.filePath(QStringLiteral("out.mdb")));
    try {
        loadTextTables(*db, parseDbtFolder(dir.path()));
        FAIL() << "a byte of 256 was accepted";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("bad.dbt:5:"))) << e.text().toStdString();
    }
    // Nothing of the failed load stays.
    EXPECT_FALSE(db->tableExists(QStringLiteral("t")));
}

} // namespace
