// The database layer's statement cache, its finds answered from the rows it
// holds, rows added without reading them back, and read transactions.
#include "platform/db/database.h"
#include "platform/db/fielderror.h"
#include "platform/db/safety.h"
#include "support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>

using namespace dravin::db;
using dravin::test::StatementTrace;

namespace {

class DbStatements : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("site.qzd"));
        db = Database::create(path);
        TableDef t;
        t.name = QStringLiteral("601");
        t.fields = {
            {QStringLiteral("tenant_no"), FieldType::Byte, 0, {}, false},
            {QStringLiteral("grp_no"), FieldType::Integer, 0, {}, false},
            {QStringLiteral("type"), FieldType::Long, 0, QVariant(3), false},
            {QStringLiteral("name"), FieldType::Text, 12, QVariant(QStringLiteral("none")), false},
        };
        db->createTable(t);
        const char *rows[] = {"0, 1, 4, 'a'", "0, 2, NULL, 'b'", "1, 1, 5, 'c'", "0, 1, 6, 'd'", "1, NULL, 7, 'e'"};
        for (const char *r : rows)
            db->execute(QStringLiteral("INSERT INTO 601 VALUES (%1)").arg(QLatin1String(r)));
    }

    // The names column of each row a find walk reaches, first to last.
    QStringList walk(Recordset &rs, const QString &criteria, const QVariantList &params)
    {
        QStringList seen;
        for (bool f = rs.findFirst(criteria, params); f; f = rs.findNext(criteria, params))
            seen << rs.text(QStringLiteral("name"));
        return seen;
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<Database> db;
};

TEST_F(DbStatements, ARepeatedStatementIsPreparedOnce)
{
    auto run = [this](int times) {
        for (int i = 0; i < times; ++i) {
            auto rs = db->openRecordset(QStringLiteral("SELECT * FROM 601 WHERE tenant_no = ?"), {i % 2});
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM 601 WHERE tenant_no = ?"), {i % 2}).toInt(),
                      rs->recordCount());
        }
    };
    // The first run also reads the table's definition.
    run(1);
    const StatementStats before = db->statementStats();
    run(5);
    const StatementStats after = db->statementStats();
    EXPECT_EQ(after.prepared, before.prepared);
    // The counts at least; the rows of an unchanged table may come from
    // those read before, without a statement.
    EXPECT_GE(after.reused - before.reused, 5);
    EXPECT_EQ(after.cached, before.cached);
}

TEST_F(DbStatements, ACachedSelectSeesATableRebuiltWithOtherColumns)
{
    const QString sql = QStringLiteral("SELECT * FROM 601 ORDER BY rowid");
    EXPECT_EQ(db->openRecordset(sql)->fieldCount(), 4);
    auto def = *db->tableDef(QStringLiteral("601"));
    db->dropTable(QStringLiteral("601"));
    def.fields.removeLast();
    def.fields.append({QStringLiteral("extra"), FieldType::Byte, 0, {}, false});
    def.fields.append({QStringLiteral("label"), FieldType::Text, 5, {}, false});
    db->createTable(def);
    db->execute(QStringLiteral("INSERT INTO 601 VALUES (1, 2, 3, 4, 'x')"));
    auto rs = db->openRecordset(sql);
    ASSERT_EQ(rs->fieldCount(), 5);
    EXPECT_EQ(rs->fieldName(4), QStringLiteral("label"));
    EXPECT_EQ(rs->value(4).toString(), QStringLiteral("x"));
    // The rebuilt table's field types are those checked on write.
    rs->edit();
    EXPECT_THROW(rs->setValue(QStringLiteral("extra"), 256), DbError);
}

// Finds of "a = ? AND b = ?" are answered from the rows held; they must
// agree with SQLite's reading of the same criteria (the bracketed forms
// below are always left to SQLite), Null never matching.
TEST_F(DbStatements, FindsFromTheRowsHeldAgreeWithSqlite)
{
    struct Case {
        const char *simple;
        const char *bySqlite;
        QVariantList params;
        QStringList names;
    };
    const Case cases[] = {
        {"tenant_no = ?", "(tenant_no = ?)", {0}, {"a", "b", "d"}},
        {"tenant_no = ? AND grp_no = ?", "(tenant_no = ?) AND (grp_no = ?)", {0, 1}, {"a", "d"}},
        {"grp_no = ? and tenant_no = ?", "(grp_no = ?) and (tenant_no = ?)", {1, 1}, {"c"}},
        {"type = ?", "(type = ?)", {3}, {}},
        {"grp_no = ?", "(grp_no = ?)", {QVariant()}, {}},
        {"TENANT_NO = ?", "(TENANT_NO = ?)", {qint64(1)}, {"c", "e"}},
        {"name = ?", "(name = ?)", {QStringLiteral("D")}, {"d"}},
    };
    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM 601 ORDER BY name"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.simple);
        QStringList expected;
        for (const QString &n : c.names)
            expected << n;
        EXPECT_EQ(walk(*rs, QLatin1String(c.simple), c.params), expected);
        EXPECT_EQ(walk(*rs, QLatin1String(c.bySqlite), c.params), expected);
    }
    // A miss keeps the current row.
    ASSERT_TRUE(rs->findFirst(QStringLiteral("grp_no = ?"), {2}));
    EXPECT_FALSE(rs->findNext(QStringLiteral("grp_no = ?"), {2}));
    EXPECT_TRUE(rs->noMatch());
    EXPECT_EQ(rs->text(QStringLiteral("name")), QStringLiteral("b"));
}

TEST_F(DbStatements, FindsFollowTheTableOnceAnotherWriteChangedIt)
{
    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM 601"));
    ASSERT_TRUE(rs->findFirst(QStringLiteral("grp_no = ?"), {2}));
    // Another write moves row "b" to group 9: the table decides, as SQLite
    // reads it, while the row held still shows what was read.
    db->execute(QStringLiteral("UPDATE 601 SET grp_no = 9 WHERE name = 'b'"));
    EXPECT_FALSE(rs->findFirst(QStringLiteral("grp_no = ?"), {2}));
    ASSERT_TRUE(rs->findFirst(QStringLiteral("grp_no = ?"), {9}));
    EXPECT_EQ(rs->text(QStringLiteral("name")), QStringLiteral("b"));

    // So does another connection's write.
    auto fresh = db->openRecordset(QStringLiteral("SELECT * FROM 601"));
    ASSERT_TRUE(fresh->findFirst(QStringLiteral("tenant_no = ? AND grp_no = ?"), {1, 1}));
    Database::open(path)->execute(QStringLiteral("UPDATE 601 SET grp_no = 8 WHERE name = 'c'"));
    EXPECT_FALSE(fresh->findFirst(QStringLiteral("tenant_no = ? AND grp_no = ?"), {1, 1}));

    // Its own edits are found at once.
    auto own = db->openRecordset(QStringLiteral("SELECT * FROM 601"));
    ASSERT_TRUE(own->findFirst(QStringLiteral("name = ?"), {QStringLiteral("e")}));
    own->edit();
    own->setValue(QStringLiteral("grp_no"), 12);
    own->update();
    ASSERT_TRUE(own->findFirst(QStringLiteral("grp_no = ?"), {12}));
    EXPECT_EQ(own->text(QStringLiteral("name")), QStringLiteral("e"));
}

// A row added shows what the table stores, whether it is read back or not:
// defaults, Booleans, whole numbers in a Single field.
TEST_F(DbStatements, AnAddedRowShowsWhatTheTableStores)
{
    TableDef t;
    t.name = QStringLiteral("kinds");
    t.fields = {
        {QStringLiteral("flag"), FieldType::Boolean, 0, QVariant(true), false},
        {QStringLiteral("b"), FieldType::Byte, 0, QVariant(255), false},
        {QStringLiteral("l"), FieldType::Long, 0, {}, false},
        {QStringLiteral("s"), FieldType::Single, 0, QVariant(2.0), false},
        {QStringLiteral("d"), FieldType::Double, 0, {}, false},
        {QStringLiteral("c"), FieldType::Currency, 0, {}, false},
        {QStringLiteral("t"), FieldType::Text, 6, QVariant(QStringLiteral("x")), false},
        {QStringLiteral("m"), FieldType::Memo, 0, {}, false},
    };
    db->createTable(t);
    struct Case {
        QVector<std::pair<int, QVariant>> set;
    };
    const Case cases[] = {
        {{}},
        {{{0, false}, {1, QStringLiteral("7")}, {2, 70000}, {3, 1.5}, {4, 3}, {5, 4.0}, {6, 12}, {7, QStringLiteral("memo")}}},
        {{{0, QStringLiteral("True")}, {3, QStringLiteral("4")}, {5, 2.25}, {6, QString()}, {7, QVariant()}}},
    };
    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM kinds"));
    for (const Case &c : cases) {
        rs->addNew();
        for (const auto &[i, v] : c.set)
            rs->setValue(i, v);
        rs->update();
    }
    auto stored = db->openRecordset(QStringLiteral("SELECT * FROM kinds"));
    ASSERT_EQ(stored->recordCount(), rs->recordCount());
    for (int r = 0; r < stored->recordCount(); ++r) {
        rs->moveTo(r);
        stored->moveTo(r);
        for (int f = 0; f < stored->fieldCount(); ++f) {
            SCOPED_TRACE(QStringLiteral("row %1 field %2").arg(r).arg(stored->fieldName(f)).toStdString());
            EXPECT_EQ(rs->value(f).typeId(), stored->value(f).typeId());
            EXPECT_EQ(rs->value(f), stored->value(f));
        }
    }
}

// A row set that fills a table without holding what it adds: every row
// reaches the table with the defaults of the fields it did not set, the row
// set still holds only what it read, and a whole number still meets its
// field's range.
TEST_F(DbStatements, RowsAddedWithoutKeepingThemAreWrittenWithTheirDefaults)
{
    // Through a row set of a query told not to keep them, and through one
    // that only appends (it reads nothing).
    for (const bool appendOnly : {false, true}) {
        SCOPED_TRACE(appendOnly ? "append only" : "query");
        db->execute(QStringLiteral("DELETE FROM 601 WHERE grp_no >= 10"));
        std::unique_ptr<Recordset> rs;
        if (appendOnly) {
            rs = Recordset::forAppend(*db, QStringLiteral("601"));
        } else {
            rs = db->openRecordset(QStringLiteral("SELECT * FROM 601 WHERE tenant_no = 1"));
            rs->keepAddedRows(false);
        }
        const int held = rs->recordCount();
        EXPECT_EQ(held, appendOnly ? 0 : 2);
        EXPECT_EQ(rs->fieldNames(), (QStringList{QStringLiteral("tenant_no"), QStringLiteral("grp_no"),
                                                 QStringLiteral("type"), QStringLiteral("name")}));
        for (int grp = 10; grp < 13; ++grp) {
            rs->addNew();
            rs->setValue(0, 1);
            rs->setValue(1, grp);
            if (grp == 12)
                rs->setValue(3, QStringLiteral("last"));
            rs->update();
        }
        EXPECT_EQ(rs->recordCount(), held);
        rs->addNew();
        for (const auto &[field, value] : {std::pair{0, 256}, std::pair{0, -1}, std::pair{1, 40000}}) {
            try {
                rs->setValue(field, value);
                ADD_FAILURE() << "field " << field << " took " << value;
            } catch (const DbError &e) {
                // A value the table cannot hold, naming the table: never
                // one of the engine's causes (6 is the engine's "locked").
                EXPECT_EQ(e.number(), kOutOfRangeError);
                EXPECT_EQ(CauseOf(e), ErrorCause::Other);
                const auto *field = dynamic_cast<const FieldValueError *>(&e);
                ASSERT_NE(field, nullptr);
                EXPECT_EQ(field->table(), QStringLiteral("601"));
            }
        }
        rs->cancelUpdate();
        auto stored = db->openRecordset(QStringLiteral("SELECT * FROM 601 WHERE grp_no >= 10 ORDER BY grp_no"));
        ASSERT_EQ(stored->recordCount(), 3);
        for (int r = 0; r < 3; ++r) {
            stored->moveTo(r);
            EXPECT_EQ(stored->value(QStringLiteral("grp_no")).toInt(), 10 + r);
            EXPECT_EQ(stored->value(QStringLiteral("type")).toInt(), 3);
            EXPECT_EQ(stored->text(QStringLiteral("name")), r == 2 ? QStringLiteral("last") : QStringLiteral("none"));
        }
    }
    EXPECT_THROW(Recordset::forAppend(*db, QStringLiteral("602")), DbError);
}

// A query read again gives the table as it is now, after a write of this
// connection, of another one, or a rollback.
TEST_F(DbStatements, RowsAreNotKeptForTheSameQueryWhileKeepingIsOff)
{
    // Whether a query ran a statement: none when its rows came from those kept.
    auto read = [this](const QString &sql) {
        const StatementStats before = db->statementStats();
        auto rs = db->openRecordset(sql);
        EXPECT_EQ(rs->recordCount(), 3);
        const StatementStats after = db->statementStats();
        return after.reused + after.prepared > before.reused + before.prepared;
    };
    const QString kept = QStringLiteral("SELECT * FROM 601 WHERE tenant_no = 0");
    const QString other = QStringLiteral("SELECT name FROM 601 WHERE tenant_no = 0");
    EXPECT_TRUE(read(kept));
    EXPECT_FALSE(read(kept));
    db->setKeepResults(false);
    EXPECT_FALSE(db->keepsResults());
    // What was kept before stays in use; what is read now is read each time.
    EXPECT_FALSE(read(kept));
    EXPECT_TRUE(read(other));
    EXPECT_TRUE(read(other));
    db->setKeepResults(true);
    EXPECT_TRUE(read(other));
    EXPECT_FALSE(read(other));
}

TEST_F(DbStatements, ARepeatedQueryFollowsEveryChange)
{
    const QString sql = QStringLiteral("SELECT name FROM 601 WHERE tenant_no = ? ORDER BY name");
    auto names = [&] {
        QStringList out;
        for (auto rs = db->openRecordset(sql, {0}); !rs->eof(); rs->moveNext())
            out << rs->value(0).toString();
        return out.join(u',');
    };
    EXPECT_EQ(names(), QStringLiteral("a,b,d"));
    db->execute(QStringLiteral("UPDATE 601 SET tenant_no = 1 WHERE name = 'a'"));
    EXPECT_EQ(names(), QStringLiteral("b,d"));
    Database::open(path)->execute(QStringLiteral("UPDATE 601 SET tenant_no = 0 WHERE name = 'e'"));
    EXPECT_EQ(names(), QStringLiteral("b,d,e"));
    {
        Transaction trans(*db);
        db->execute(QStringLiteral("DELETE FROM 601 WHERE name = 'b'"));
        EXPECT_EQ(names(), QStringLiteral("d,e"));
    }
    EXPECT_EQ(names(), QStringLiteral("b,d,e"));
}

TEST_F(DbStatements, AWriteInsideAReadTransactionIsCommittedByItsOwner)
{
    auto other = Database::open(path);
    {
        ReadTransaction read(db.get());
        EXPECT_EQ(db->transactionDepth(), 0);
        {
            Transaction trans(*db);
            db->execute(QStringLiteral("DELETE FROM 601 WHERE name = 'a'"));
            trans.commit();
        }
        // Committed for every reader, while the read goes on.
        EXPECT_EQ(other->scalar(QStringLiteral("SELECT count(*) FROM 601")).toInt(), 4);
        {
            Transaction trans(*db);
            db->execute(QStringLiteral("DELETE FROM 601"));
        }
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM 601")).toInt(), 4);
        EXPECT_THROW(db->commitTrans(), DbError);
        {
            ReadTransaction nested(db.get());
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM 601")).toInt(), 4);
        }
    }
    EXPECT_EQ(db->transactionDepth(), 0);
    // No transaction is left open: another connection can write.
    EXPECT_EQ(other->execute(QStringLiteral("DELETE FROM 601 WHERE name = 'b'")), 1);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM 601")).toInt(), 3);
}

// A write without a transaction of its own is not held back by a read
// transaction: it is committed at once, as without the read, and the read
// goes on after it.
TEST_F(DbStatements, AWriteWithoutATransactionInsideAReadIsCommittedAtOnce)
{
    auto other = Database::open(path);
    {
        ReadTransaction read(db.get());
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM 601")).toInt(), 5);
        EXPECT_EQ(db->execute(QStringLiteral("UPDATE 601 SET name = 'z' WHERE name = 'a'")), 1);
        EXPECT_EQ(other->scalar(QStringLiteral("SELECT count(*) FROM 601 WHERE name = 'z'")).toInt(), 1);
        auto rs = db->openRecordset(QStringLiteral("SELECT * FROM 601 ORDER BY rowid"));
        rs->edit();
        rs->setValue(QStringLiteral("name"), QStringLiteral("y"));
        rs->update();
        EXPECT_EQ(other->scalar(QStringLiteral("SELECT count(*) FROM 601 WHERE name = 'y'")).toInt(), 1);
        EXPECT_EQ(db->transactionDepth(), 0);
        // The next read begins the read transaction again.
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM 601 WHERE name = 'y'")).toInt(), 1);
        EXPECT_FALSE(sqlite3_get_autocommit(db->handle()));
    }
    EXPECT_TRUE(sqlite3_get_autocommit(db->handle()));
    EXPECT_EQ(other->execute(QStringLiteral("DELETE FROM 601 WHERE name = 'y'")), 1);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM 601")).toInt(), 4);
}

// A read transaction reads the file's schema once however many tables and
// row sets it opens, a row set opened without one reads it once, and each
// new transaction reads it again: a table another connection rebuilt in
// between is read with its new definition.
TEST_F(DbStatements, TheSchemaIsReadOncePerReadTransaction)
{
    TableDef flags;
    flags.name = QStringLiteral("602");
    flags.fields = {{QStringLiteral("id"), FieldType::Integer, 0, {}, false},
                    {QStringLiteral("on"), FieldType::Boolean, 0, {}, false}};
    db->createTable(flags);
    db->execute(QStringLiteral("INSERT INTO 602 VALUES (1, -1)"));
    // Another connection rebuilds 602 with its second field of `type`.
    const auto rebuild = [&](FieldType type, const QString &values) {
        auto other = Database::open(path);
        other->dropTable(flags.name);
        flags.fields[1].type = type;
        other->createTable(flags);
        other->execute(QStringLiteral("INSERT INTO 602 VALUES (%1)").arg(values));
    };
    const QString schema = QStringLiteral("PRAGMA schema_version");
    StatementTrace trace(*db);
    {
        ReadTransaction read(db.get());
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(db->openRecordset(QStringLiteral("SELECT * FROM 601 WHERE tenant_no = ?"), {i})->fieldCount(), 4);
            EXPECT_EQ(db->openRecordset(QStringLiteral("SELECT * FROM 602"))->value(1).typeId(), QMetaType::Bool);
            EXPECT_TRUE(db->tableExists(QStringLiteral("602")));
            EXPECT_TRUE(db->tableDef(QStringLiteral("601")));
        }
        EXPECT_EQ(trace.count(schema), 1);
        EXPECT_EQ(trace.count(QStringLiteral("BEGIN")), 1);
    }

    rebuild(FieldType::Byte, QStringLiteral("1, 200"));
    trace.clear();
    EXPECT_EQ(db->openRecordset(QStringLiteral("SELECT * FROM 602"))->value(1), QVariant(200));
    EXPECT_EQ(trace.count(schema), 1);

    rebuild(FieldType::Boolean, QStringLiteral("1, 0"));
    trace.clear();
    {
        ReadTransaction read(db.get());
        EXPECT_EQ(db->openRecordset(QStringLiteral("SELECT * FROM 602"))->value(1), QVariant(false));
        EXPECT_EQ(db->openRecordset(QStringLiteral("SELECT * FROM 601"))->recordCount(), 5);
        EXPECT_EQ(trace.count(schema), 1);
    }
}

// A read-only connection that keeps its read lock reads the schema and the
// data version once, runs no transaction statements for a read
// transaction, and still reads what it read before; no other connection
// can write the file meanwhile.  A connection that may write keeps no lock.
TEST_F(DbStatements, AFileWhoseReadLockIsKeptIsCheckedOnce)
{
    EXPECT_FALSE(db->keepReadLock());
    auto reader = Database::open(path, Database::OpenMode::ReadOnly);
    KeepReadLock(*reader);
    EXPECT_TRUE(reader->keepsReadLock());
    StatementTrace trace(*reader);
    for (int round = 0; round < 2; ++round) {
        ReadTransaction read(reader.get());
        auto rs = reader->openRecordset(QStringLiteral("SELECT * FROM 601 WHERE tenant_no = ?"), {round});
        EXPECT_EQ(rs->recordCount(), round == 0 ? 3 : 2);
        EXPECT_TRUE(rs->findFirst(QStringLiteral("grp_no = ?"), {1}));
        EXPECT_TRUE(reader->tableExists(QStringLiteral("601")));
    }
    EXPECT_EQ(trace.count(QStringLiteral("BEGIN")), 0);
    EXPECT_EQ(trace.count(QStringLiteral("COMMIT")), 0);
    EXPECT_EQ(trace.count(QStringLiteral("PRAGMA schema_version")), 0);
    EXPECT_LE(trace.count(QStringLiteral("PRAGMA data_version")), 1);

    auto writer = Database::open(path);
    sqlite3_busy_timeout(writer->handle(), 0);
    EXPECT_THROW(writer->execute(QStringLiteral("DELETE FROM 601")), DbError);
    reader.reset();
    EXPECT_EQ(writer->execute(QStringLiteral("DELETE FROM 601")), 5);
}

// The forward-only reader gives the rows a row set gives, typed alike, and
// keeps no statement of its own once it is gone; its typed reads give what
// converting its values gives.
TEST_F(DbStatements, AForwardReaderReadsWhatARowSetHolds)
{
    TableDef flags;
    flags.name = QStringLiteral("flags");
    flags.fields = {{QStringLiteral("id"), FieldType::Integer, 0, {}, false},
                    {QStringLiteral("on"), FieldType::Boolean, 0, {}, false},
                    {QStringLiteral("ratio"), FieldType::Double, 0, {}, false},
                    {QStringLiteral("note"), FieldType::Text, 10, {}, false}};
    db->createTable(flags);
    db->execute(QStringLiteral("INSERT INTO flags VALUES (1, -1, 2.5, ' 7 '), (2, 0, NULL, 'x'), (3, NULL, -1, NULL), "
                               "(4, -1, 0, '')"));

    for (const char *sql : {"SELECT * FROM 601 ORDER BY rowid", "SELECT name, type FROM 601 WHERE tenant_no = 0",
                            "SELECT * FROM flags"}) {
        SCOPED_TRACE(sql);
        auto rs = db->openRecordset(QLatin1String(sql));
        RowReader reader(*db, QLatin1String(sql));
        EXPECT_EQ(reader.fieldNames(), rs->fieldNames());
        int rows = 0;
        for (rs->moveFirst(); reader.next(); rs->moveNext(), ++rows) {
            ASSERT_FALSE(rs->eof());
            for (int c = 0; c < rs->fieldCount(); ++c) {
                EXPECT_EQ(reader.value(c), rs->value(c)) << "column " << c;
                EXPECT_EQ(reader.value(c).typeId(), rs->value(c).typeId()) << "column " << c;
                EXPECT_EQ(reader.isNull(c), rs->value(c).isNull()) << "column " << c;
                EXPECT_EQ(reader.toInt(c), rs->value(c).toInt()) << "column " << c;
                EXPECT_EQ(reader.toString(c), rs->value(c).toString()) << "column " << c;
            }
        }
        EXPECT_TRUE(rs->eof());
        EXPECT_EQ(rows, rs->recordCount());
        EXPECT_FALSE(reader.next());
    }

    // Values bound, names found without regard to case; no row before the
    // first step or after the last, and an unknown column is an error.
    RowReader reader(*db, QStringLiteral("SELECT * FROM 601 WHERE tenant_no = ? AND grp_no = ?"), {0, 1});
    EXPECT_THROW(reader.value(0), DbError);
    QStringList names;
    while (reader.next())
        names << reader.value(QStringLiteral("NAME")).toString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("a"), QStringLiteral("d")}));
    EXPECT_THROW(reader.value(0), DbError);
    EXPECT_THROW(reader.toInt(0), DbError);
    EXPECT_THROW(reader.value(QStringLiteral("missing")), DbError);
    EXPECT_EQ(reader.fieldIndex(QStringLiteral("Grp_No")), 1);

    // Wrong SQL is an error at once.
    EXPECT_THROW(RowReader(*db, QStringLiteral("SELECT * FROM nowhere")), DbError);

    // A cached statement whose table another connection changed meanwhile is
    // prepared anew by its first step, and the reader gives the new columns.
    {
        RowReader before(*db, QStringLiteral("SELECT * FROM 601 ORDER BY rowid"));
        ASSERT_TRUE(before.next());
        EXPECT_EQ(before.fieldCount(), 4);
    }
    {
        auto other = Database::open(path);
        other->execute(QStringLiteral("ALTER TABLE [601] ADD COLUMN note TEXT DEFAULT 'n'"));
    }
    RowReader after(*db, QStringLiteral("SELECT * FROM 601 ORDER BY rowid"));
    ASSERT_TRUE(after.next());
    EXPECT_EQ(after.fieldCount(), 5);
    EXPECT_EQ(after.fieldNames().value(4), QStringLiteral("note"));
    EXPECT_EQ(after.value(4).toString(), QStringLiteral("n"));
}

// A row set of a read-only file takes its fields' types from the columns'
// declared types: it gives the values a writable connection gives (yes/no
// as booleans, whole-number keys found), and a column renamed by AS is no
// field.
TEST_F(DbStatements, ARowSetOfAReadOnlyFileReadsAsAWritableOne)
{
    TableDef flags;
    flags.name = QStringLiteral("flags");
    flags.fields = {{QStringLiteral("id"), FieldType::Integer, 0, {}, false},
                    {QStringLiteral("on"), FieldType::Boolean, 0, {}, false},
                    {QStringLiteral("note"), FieldType::Text, 10, {}, false}};
    db->createTable(flags);
    db->execute(QStringLiteral("INSERT INTO flags VALUES (1, -1, 'a'), (2, 0, NULL), (3, NULL, 'c')"));
    auto readOnly = Database::open(path, Database::OpenMode::ReadOnly);
    for (const char *sql : {"SELECT * FROM flags", "SELECT [on] AS flag, note FROM flags"}) {
        SCOPED_TRACE(sql);
        auto written = db->openRecordset(QLatin1String(sql));
        auto read = readOnly->openRecordset(QLatin1String(sql));
        ASSERT_EQ(read->recordCount(), written->recordCount());
        for (int c = 0; c < written->fieldCount(); ++c) {
            EXPECT_EQ(read->fieldDef(c).has_value(), written->fieldDef(c).has_value()) << "column " << c;
            if (read->fieldDef(c) && written->fieldDef(c)) {
                EXPECT_EQ(read->fieldDef(c)->type, written->fieldDef(c)->type) << "column " << c;
            }
        }
        for (; !written->eof(); written->moveNext(), read->moveNext())
            for (int c = 0; c < written->fieldCount(); ++c) {
                EXPECT_EQ(read->value(c), written->value(c)) << "column " << c;
                EXPECT_EQ(read->value(c).typeId(), written->value(c).typeId()) << "column " << c;
            }
    }
    auto read = readOnly->openRecordset(QStringLiteral("SELECT * FROM flags"));
    ASSERT_TRUE(read->findFirst(QStringLiteral("id = ?"), {2}));
    EXPECT_EQ(read->value(0).toInt(), 2);
    EXPECT_FALSE(read->findFirst(QStringLiteral("id = ?"), {9}));
    EXPECT_THROW(read->edit(), DbError);
}

// A table another connection rebuilt with other types is read and written
// with its new definition, not the one this connection read before: a
// whole number where a flag was reads as the number, and the number's own
// range holds.
TEST_F(DbStatements, ATableAnotherConnectionRebuiltIsReadWithItsNewDefinition)
{
    TableDef flags;
    flags.name = QStringLiteral("flags");
    flags.fields = {{QStringLiteral("id"), FieldType::Integer, 0, {}, false},
                    {QStringLiteral("on"), FieldType::Boolean, 0, QVariant(false), false},
                    {QStringLiteral("note"), FieldType::Text, 4, QVariant(QStringLiteral("n")), true}};
    db->createTable(flags);
    db->execute(QStringLiteral("INSERT INTO flags VALUES (1, -1, 'a')"));
    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM flags"));
    ASSERT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(rs->value(1).typeId(), QMetaType::Bool);

    {
        auto other = Database::open(path);
        other->dropTable(QStringLiteral("flags"));
        flags.fields[1].type = FieldType::Byte;
        flags.fields[1].defaultValue = QVariant(7);
        other->createTable(flags);
        other->execute(QStringLiteral("INSERT INTO flags VALUES (1, 200, 'a')"));
    }
    rs = db->openRecordset(QStringLiteral("SELECT * FROM flags"));
    ASSERT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(rs->value(1), QVariant(200));
    rs->addNew();
    EXPECT_EQ(rs->value(1).toInt(), 7);
    EXPECT_THROW(rs->setValue(1, 256), DbError);
    rs->setValue(1, 255);
    rs->setValue(2, QStringLiteral("b"));
    rs->update();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT [on] FROM flags WHERE note = 'b'")).toInt(), 255);
}

// Edits of many rows run through one statement per set of changed columns,
// and a read transaction still sees a change another connection committed
// before it began.
TEST_F(DbStatements, EditsOfManyRowsShareOneStatementAndReadsFollowOtherWriters)
{
    {
        auto rs = db->openRecordset(QStringLiteral("SELECT * FROM 601"));
        const StatementStats before = db->statementStats();
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            rs->edit();
            rs->setValue(QStringLiteral("type"), rs->absolutePosition() + 10);
            rs->update();
        }
        EXPECT_EQ(db->statementStats().prepared - before.prepared, 1);
    }
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT sum(type) FROM 601")).toInt(), 10 + 11 + 12 + 13 + 14);

    auto other = Database::open(path);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        other->execute(QStringLiteral("UPDATE 601 SET name = ? WHERE rowid = 1"), {QStringLiteral("r%1").arg(round)});
        ReadTransaction read(db.get());
        auto rs = db->openRecordset(QStringLiteral("SELECT * FROM 601"));
        EXPECT_EQ(rs->text(QStringLiteral("name")), QStringLiteral("r%1").arg(round));
        ASSERT_TRUE(rs->findFirst(QStringLiteral("tenant_no = ? AND grp_no = ?"), {1, 1}));
        EXPECT_EQ(rs->text(QStringLiteral("name")), QStringLiteral("c"));
    }
}

} // namespace

namespace {

int rowsOf(Database &db, int grp)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM 601 WHERE grp_no = ?"), {grp}).toInt();
}

} // namespace

// A batch keeps each transaction in it whole, shows nothing to another
// connection until it is committed, and is committed when the connection
// closes, without a transaction that was still open in it.
TEST_F(DbStatements, ABatchKeepsItsTransactionsWholeAndCommitsThemTogether)
{
    auto other = Database::open(path, Database::OpenMode::ReadOnly);
    ASSERT_TRUE(db->beginBatch());
    EXPECT_TRUE(db->inBatch());
    EXPECT_EQ(db->transactionDepth(), 0);
    EXPECT_FALSE(db->beginBatch());
    EXPECT_THROW(db->commitTrans(), DbError);   // the batch is no caller's transaction
    EXPECT_THROW(db->rollback(), DbError);
    const auto store = [this](int grp, bool keep) {
        Transaction t(*db);
        db->execute(QStringLiteral("INSERT INTO 601 (tenant_no, grp_no) VALUES (2, ?)"), {grp});
        db->execute(QStringLiteral("INSERT INTO 601 (tenant_no, grp_no) VALUES (3, ?)"), {grp});
        if (keep)
            t.commit();
    };
    store(20, true);
    store(21, false);
    EXPECT_EQ(rowsOf(*db, 20), 2);
    EXPECT_EQ(rowsOf(*db, 21), 0);
    EXPECT_EQ(rowsOf(*other, 20), 0);
    db->commitBatch();
    EXPECT_TRUE(db->inBatch());
    EXPECT_EQ(rowsOf(*other, 20), 2);

    store(22, true);
    db->beginTrans();
    db->execute(QStringLiteral("INSERT INTO 601 (tenant_no, grp_no) VALUES (2, 23)"));
    db->close();
    db = Database::open(path);
    EXPECT_EQ(rowsOf(*db, 22), 2);
    EXPECT_EQ(rowsOf(*db, 23), 0);
    EXPECT_EQ(rowsOf(*other, 22), 2);

    // A batch begun inside a transaction is refused; an ended one leaves
    // the connection as it was.
    db->beginTrans();
    EXPECT_FALSE(db->beginBatch());
    db->rollback();
    ASSERT_TRUE(db->beginBatch());
    store(24, true);
    db->endBatch();
    EXPECT_FALSE(db->inBatch());
    EXPECT_EQ(rowsOf(*other, 24), 2);
    EXPECT_NO_THROW(db->endBatch());
}

// The table names are read once per schema version, and follow every
// change: this connection's, a rolled back one, and another connection's.
TEST_F(DbStatements, TableNamesFollowEverySchemaChange)
{
    const auto table = [](const QString &name) {
        TableDef t;
        t.name = name;
        t.fields = {{QStringLiteral("a"), FieldType::Integer, 0, {}, false}};
        return t;
    };
    EXPECT_TRUE(db->tableExists(QStringLiteral("601")));
    EXPECT_FALSE(db->tableExists(QStringLiteral("602")));
    db->createTable(table(QStringLiteral("602")));
    EXPECT_TRUE(db->tableExists(QStringLiteral("602")));
    EXPECT_FALSE(db->tableExists(QStringLiteral("60")));   // exact names

    // A table made and seen inside a transaction that is rolled back, then
    // another made in its place: the schema version is the same both times.
    db->beginTrans();
    db->createTable(table(QStringLiteral("603")));
    EXPECT_TRUE(db->tableExists(QStringLiteral("603")));
    db->rollback();
    EXPECT_FALSE(db->tableExists(QStringLiteral("603")));
    db->createTable(table(QStringLiteral("604")));
    EXPECT_FALSE(db->tableExists(QStringLiteral("603")));
    EXPECT_TRUE(db->tableExists(QStringLiteral("604")));

    auto other = Database::open(path);
    other->createTable(table(QStringLiteral("605")));
    other->dropTable(QStringLiteral("602"));
    EXPECT_TRUE(db->tableExists(QStringLiteral("605")));
    EXPECT_FALSE(db->tableExists(QStringLiteral("602")));
}

// Rows copied from another file take the form a row set's setValue and
// update give them, value by value, whether the value can go over as the
// engine holds it or must be checked on the way: the same stored type and
// value, the same refusal, the defaults of the fields the source lacks.
TEST_F(DbStatements, CopiedRowsAreStoredAsARowSetStoresThem)
{
    // The source: two yes/no fields, then fields of no declared type that
    // hold whatever a foreign file may hold.
    const QString sourcePath = dir.filePath(QStringLiteral("source.qzd"));
    auto source = Database::create(sourcePath);
    source->execute(QStringLiteral("CREATE TABLE src (s0 BIT, s1 BIT, s2, s3, s4, s5, s6, s7)"));
    const char *rows[] = {
        "-1, 0, 200, 0, 'abc', 'x', 1.5, 70000",            // every value in its stored form
        "1, 5, 12, -1, 'ab', 'ü', 2, -5",                   // yes/no read as true; a whole number for a real
        "0, 0, 256, 0, 'a', 'b', 0.5, 1",                   // past the byte's range: refused
        "0, 0, 1, 0, 'abcd', 'b', 0.5, 1",                  // too long: refused
        "0, -1, 3.6, 2, 'äöü', 'ß', '1.5', '12'",           // rounded, any non-zero is yes, texts checked
        "NULL, NULL, NULL, 'True', NULL, x'41', NULL, NULL", // a yes/no word, a blob for a long text
        "0, 0, 0, 0, 12, 34, 0.25, 3000000000",             // numbers for texts; past a long
        "0, 0, 0, 0, 'a', 'b', 'x', 1",                     // not a number
        "-1, -1, -1, 0, '', '', 1e308, -2147483648",         // below the byte's range
    };
    for (const char *r : rows)
        source->execute(QStringLiteral("INSERT INTO src VALUES (%1)").arg(QString::fromUtf8(r)));

    // Two targets of the same fields: one filled by the copy, one by a row set.
    for (const QString &name : {QStringLiteral("bycopy"), QStringLiteral("byrowset")}) {
        TableDef t;
        t.name = name;
        t.fields = {
            {QStringLiteral("t0"), FieldType::Boolean, 0, {}, false},
            {QStringLiteral("t1"), FieldType::Integer, 0, {}, false},
            {QStringLiteral("t2"), FieldType::Byte, 0, {}, false},
            {QStringLiteral("t3"), FieldType::Boolean, 0, {}, false},
            {QStringLiteral("t4"), FieldType::Text, 3, {}, false},
            {QStringLiteral("t5"), FieldType::Memo, 0, {}, false},
            {QStringLiteral("t6"), FieldType::Double, 0, {}, false},
            {QStringLiteral("t7"), FieldType::Long, 0, {}, false},
            {QStringLiteral("t8"), FieldType::Integer, 0, QVariant(7), false},
        };
        db->createTable(t);
    }
    QStringList copyErrors, rowSetErrors;
    {
        RowCopy copy(*source, QStringLiteral("SELECT * FROM src"), *db, QStringLiteral("bycopy"));
        while (copy.next()) {
            try {
                copy.insert();
                copyErrors << QString();
            } catch (const DbError &e) {
                copyErrors << QStringLiteral("%1 %2").arg(e.number()).arg(e.text());
            }
        }
    }
    {
        RowReader in(*source, QStringLiteral("SELECT * FROM src"));
        auto out = Recordset::forAppend(*db, QStringLiteral("byrowset"));
        while (in.next()) {
            try {
                out->addNew();
                for (int f = 0; f < in.fieldCount(); ++f)
                    out->setValue(f, in.value(f));
                out->update();
                rowSetErrors << QString();
            } catch (const DbError &e) {
                rowSetErrors << QStringLiteral("%1 %2").arg(e.number()).arg(e.text());
                out->cancelUpdate();
            }
        }
    }
    EXPECT_EQ(copyErrors.join(u'\n').toStdString(), rowSetErrors.join(u'\n').toStdString());
    EXPECT_EQ(copyErrors.count(QString()), 4) << copyErrors.join(u'\n').toStdString();

    auto stored = [&](const QString &table) {
        QStringList out;
        QStringList cols;
        for (int f = 0; f <= 8; ++f)
            cols << QStringLiteral("typeof(t%1) || ':' || quote(t%1)").arg(f);
        for (auto rs = db->openRecordset(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(cols.join(u','), table));
             !rs->eof(); rs->moveNext()) {
            QStringList row;
            for (int f = 0; f < rs->fieldCount(); ++f)
                row << rs->value(f).toString();
            out << row.join(u' ');
        }
        return out;
    };
    const QStringList byCopy = stored(QStringLiteral("bycopy"));
    EXPECT_EQ(byCopy.join(u'\n').toStdString(), stored(QStringLiteral("byrowset")).join(u'\n').toStdString());
    ASSERT_FALSE(byCopy.isEmpty());
    EXPECT_EQ(byCopy[0], QStringLiteral("integer:-1 integer:0 integer:200 integer:0 text:'abc' text:'x' real:1.5 "
                                        "integer:70000 integer:7"));

    // A target without the table is refused before anything is read.
    EXPECT_THROW(RowCopy(*source, QStringLiteral("SELECT * FROM src"), *db, QStringLiteral("missing")), DbError);
}

// The check of a file's structure alone still finds a damaged file; only
// the values that break a table's constraints pass it, which the full check
// finds.
TEST_F(DbStatements, TheStructureCheckFindsDamageButNotValuesPastTheirConstraints)
{
    db->execute(QStringLiteral("PRAGMA ignore_check_constraints = 1"));
    db->execute(QStringLiteral("INSERT INTO 601 VALUES (300, 1, 1, 'x')"));
    db->execute(QStringLiteral("PRAGMA ignore_check_constraints = 0"));
    EXPECT_FALSE(db->integrityOk());
    EXPECT_TRUE(db->integrityOk(false));
    // The constraints hold again for what is written after the check.
    EXPECT_THROW(db->execute(QStringLiteral("INSERT INTO 601 VALUES (301, 1, 1, 'y')")), DbError);

    // Enough rows for the table to spread over pages of its own, then one
    // of its inner pages overwritten.
    {
        Transaction trans(*db);
        for (int i = 0; i < 2000; ++i)
            db->execute(QStringLiteral("INSERT INTO 601 VALUES (?, ?, 1, 'row')"), {i % 200, i});
        trans.commit();
    }
    const qint64 pageSize = db->scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    const qint64 root = db->scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '601'")).toLongLong();
    db->close();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek((root - 1) * pageSize + 12);
        file.write(QByteArray(64, '\x7f'));
    }
    db = Database::open(path);
    EXPECT_FALSE(db->integrityOk(false));
    EXPECT_FALSE(db->integrityOk());
}

// A row added to a table with a trigger is read back from the file, so that
// the row set holds what the trigger made of it: whether the trigger came
// after the table was first read, and whatever case the trigger names the
// table in.  A table without one keeps the row as it was written.
TEST_F(DbStatements, ARowAddedToATableWithATriggerHoldsWhatTheTriggerWrote)
{
    TableDef t;
    t.name = QStringLiteral("Marks");
    t.fields = {
        {QStringLiteral("id"), FieldType::Long, 0, {}, false},
        {QStringLiteral("note"), FieldType::Text, 8, QVariant(QStringLiteral("none")), false},
    };
    db->createTable(t);
    auto added = [&](const QString &table, int id) {
        auto rs = db->openRecordset(QStringLiteral("SELECT * FROM %1").arg(table));
        rs->addNew();
        rs->setValue(0, id);
        rs->update();
        rs->moveLast();
        return rs->text(rs->fieldName(rs->fieldCount() - 1));
    };
    EXPECT_EQ(added(QStringLiteral("Marks"), 1), QStringLiteral("none"));
    db->execute(QStringLiteral("CREATE TRIGGER marked AFTER INSERT ON marks BEGIN "
                               "UPDATE Marks SET note = 'set' WHERE rowid = new.rowid; END"));
    EXPECT_EQ(added(QStringLiteral("Marks"), 2), QStringLiteral("set"));
    EXPECT_EQ(added(QStringLiteral("601"), 3), QStringLiteral("none"));
    db->execute(QStringLiteral("DROP TRIGGER marked"));
    EXPECT_EQ(added(QStringLiteral("Marks"), 4), QStringLiteral("none"));
}

namespace {

// The names of a table in row order, read through the engine on the
// connection itself: what a query of the connection gives now.
QString namesNow(Database &db, const QString &table)
{
    const QByteArray sql =
        QStringLiteral("SELECT group_concat(name, ',') FROM (SELECT name FROM %1 ORDER BY rowid)").arg(table).toUtf8();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db.handle());
        sqlite3_finalize(st);
        return {};
    }
    QString names;
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
        names = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return names;
}

// Runs SQL on the connection's engine directly, past the layer.
void engineRun(Database &db, const char *sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(db.handle(), sql, nullptr, nullptr, &error);
    const std::string text = error ? error : "";
    sqlite3_free(error);
    ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << text;
}

} // namespace

// An object kept by the connection is made again after each kind of change
// to what it was made from, whichever way the change came: here each comes
// past the layer (the engine on the connection itself, or another
// connection), so that only what the connection keeps the object by can
// tell.  Each step that reads compares the kept object with what a query of
// the connection gives at that moment, for an object made from the whole
// file and for one made from the table named.
TEST_F(DbStatements, AKeptObjectIsMadeAgainAfterEveryKindOfChange)
{
    struct Case {
        const char *name;
        bool attached;       // another file attached as aux before the first read
        const char *table;   // what the object is made from
        std::function<void(const std::function<void()> &check)> steps;
    };
    const Case cases[] = {
        {"a row changed by the engine", false, "\"601\"",
         [this](const std::function<void()> &check) {
             engineRun(*db, "UPDATE \"601\" SET name = 'x' WHERE name = 'a'");
             check();
         }},
        {"the table made anew by the engine, no row changed", false, "\"601\"",
         [this](const std::function<void()> &check) {
             engineRun(*db, "CREATE TABLE spare AS SELECT tenant_no, grp_no, type, 'y' || name AS name FROM \"601\"; "
                            "DROP TABLE \"601\"; ALTER TABLE spare RENAME TO \"601\"");
             check();
         }},
        {"a row changed by the engine inside a transaction of the layer", false, "\"601\"",
         [this](const std::function<void()> &check) {
             Transaction trans(*db);
             check();
             engineRun(*db, "UPDATE \"601\" SET name = 'x' WHERE name = 'a'");
             check();
             trans.commit();
             check();
         }},
        {"the table made anew by the engine inside a transaction, no row changed", false, "\"601\"",
         [this](const std::function<void()> &check) {
             engineRun(*db, "CREATE TABLE spare AS SELECT tenant_no, grp_no, type, 'y' || name AS name FROM \"601\"");
             check();
             engineRun(*db, "BEGIN; DROP TABLE \"601\"; ALTER TABLE spare RENAME TO \"601\"");
             check();
             engineRun(*db, "COMMIT");
             check();
         }},
        {"a change rolled back to a savepoint by the engine", false, "\"601\"",
         [this](const std::function<void()> &check) {
             engineRun(*db, "SAVEPOINT a; UPDATE \"601\" SET name = 'x' WHERE name = 'a'");
             check();
             engineRun(*db, "ROLLBACK TO a; RELEASE a");
             check();
         }},
        {"a transaction rolled back by the engine", false, "\"601\"",
         [this](const std::function<void()> &check) {
             engineRun(*db, "BEGIN; UPDATE \"601\" SET name = 'x' WHERE name = 'a'");
             check();
             engineRun(*db, "ROLLBACK");
             check();
         }},
        {"a table of the connection's own put in front of it by the engine", false, "\"601\"",
         [this](const std::function<void()> &check) {
             engineRun(*db, "CREATE TEMP TABLE \"601\" AS SELECT 't' || name AS name FROM main.\"601\"");
             check();
         }},
        {"a commit of another connection", false, "\"601\"",
         [this](const std::function<void()> &check) {
             engineRun(*Database::open(path), "UPDATE \"601\" SET name = 'x' WHERE name = 'a'");
             check();
         }},
        {"a commit of another connection to an attached file", true, "aux.\"601\"",
         [this](const std::function<void()> &check) {
             engineRun(*Database::open(dir.filePath(QStringLiteral("aux.qzd"))),
                       "UPDATE \"601\" SET name = 'x' WHERE name = 'a'");
             check();
         }},
        {"another file attached in the place of one", true, "aux.\"601\"",
         [this](const std::function<void()> &check) {
             const QString copy = dir.filePath(QStringLiteral("copy.qzd"));
             ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("aux.qzd")), copy));
             engineRun(*Database::open(copy), "UPDATE \"601\" SET name = 'x' WHERE name = 'a'");
             engineRun(*db, QStringLiteral("DETACH aux; ATTACH '%1' AS aux").arg(copy).toUtf8().constData());
             check();
         }},
    };
    // Each object made from the whole file, then from the table it reads,
    // named.
    for (const bool named : {false, true})
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(named ? "made from table 601" : "made from the whole file");
        // A fresh file each time, and a copy of it.
        db.reset();
        for (const QString &f : {path, dir.filePath(QStringLiteral("aux.qzd")), dir.filePath(QStringLiteral("copy.qzd"))})
            QFile::remove(f);
        SetUp();
        ASSERT_TRUE(QFile::copy(path, dir.filePath(QStringLiteral("aux.qzd"))));
        if (c.attached)
            engineRun(*db,
                      QStringLiteral("ATTACH '%1' AS aux").arg(dir.filePath(QStringLiteral("aux.qzd"))).toUtf8().constData());
        const QString table = QString::fromLatin1(c.table);
        int made = 0;
        auto check = [&] {
            const auto make = [&] {
                ++made;
                return std::make_shared<const QString>(namesNow(*db, table));
            };
            const auto object = named ? db->kept<QString>(QStringLiteral("names"), {QStringLiteral("601")}, make)
                                      : db->kept<QString>(QStringLiteral("names"), make);
            EXPECT_EQ(*object, namesNow(*db, table)) << "made " << made << " times";
        };
        check();
        check();
        // Unchanged, the object made first serves again; while another file
        // is attached, none is kept.
        EXPECT_EQ(made, c.attached ? 2 : 1);
        c.steps(check);
    }
}

// An object made from named tables is given again after a change of the
// file that could not have changed them, and made again after every change
// that could: the connection's own commits of other tables are the former;
// a row of the table written in any way, a change the engine reports not
// row by row, a change of the schema, another connection's commit and
// another file attached are the latter.  Each change comes through the
// layer or the engine on the connection directly, as named.
TEST_F(DbStatements, AnObjectOfNamedTablesIsMadeAgainOnlyWhenTheyMayHaveChanged)
{
    struct Case {
        const char *name;
        bool given;   // the object made before is given again after the change
        std::function<void(Database &)> change;
    };
    // Four rows into 601 of which the last does not fit: three rows are
    // written, reported and undone, as many as table 724 holds.
    const char *failing = "INSERT INTO \"601\" (tenant_no, name) VALUES (0, 'p'), (0, 'q'), (0, 'r'), "
                          "(0, 'a name far too long')";
    const Case cases[] = {
        {"a commit to another table through the layer", true,
         [](Database &d) {
             Transaction t(d);
             d.execute(QStringLiteral("INSERT INTO 601 (tenant_no, name) VALUES (1, 'z')"));
             t.commit();
         }},
        {"a commit to another table by the engine", true,
         [](Database &d) { engineRun(d, "UPDATE \"601\" SET name = 'y' WHERE name = 'a'"); }},
        {"a statement of another table that changed nothing", true,
         [](Database &d) { d.execute(QStringLiteral("DELETE FROM 601 WHERE name = 'none of them'")); }},
        {"a row added", false,
         [](Database &d) { d.execute(QStringLiteral("INSERT INTO [724] VALUES (3, '203')")); }},
        {"a row changed", false,
         [](Database &d) { d.execute(QStringLiteral("UPDATE [724] SET name = '9' WHERE port_no = 1")); }},
        {"a row deleted", false, [](Database &d) { engineRun(d, "DELETE FROM \"724\" WHERE port_no = 2"); }},
        {"a row replaced", false,
         [](Database &d) { engineRun(d, "INSERT OR REPLACE INTO \"724\" VALUES (1, '7777')"); }},
        {"the table emptied whole through the layer", false,
         [](Database &d) { d.execute(QStringLiteral("DELETE FROM [724]")); }},
        {"the table emptied whole by the engine", false, [](Database &d) { engineRun(d, "DELETE FROM \"724\""); }},
        {"the table dropped and made anew", false,
         [](Database &d) {
             engineRun(d, "DROP TABLE \"724\"; CREATE TABLE \"724\" (port_no INTEGER UNIQUE, name TEXT); "
                          "INSERT INTO \"724\" VALUES (0, '200'), (1, '201'), (2, '202')");
         }},
        {"a column added", false, [](Database &d) { engineRun(d, "ALTER TABLE \"724\" ADD COLUMN spare TEXT"); }},
        {"the file vacuumed", false, [](Database &d) { engineRun(d, "VACUUM"); }},
        {"a write rolled back", false,
         [](Database &d) {
             Transaction t(d);
             d.execute(QStringLiteral("UPDATE [724] SET name = '9' WHERE port_no = 1"));
         }},
        {"a row written by a trigger of another table", false,
         [](Database &d) {
             engineRun(d, "CREATE TEMP TRIGGER renumber AFTER INSERT ON main.\"601\" BEGIN "
                          "UPDATE \"724\" SET name = '8' WHERE port_no = 0; END");
             d.execute(QStringLiteral("INSERT INTO 601 (tenant_no, name) VALUES (1, 'z')"));
             engineRun(d, "DROP TRIGGER temp.renumber");
         }},
        {"a statement of another table that failed", false,
         [&failing](Database &d) { EXPECT_NE(sqlite3_exec(d.handle(), failing, nullptr, nullptr, nullptr), SQLITE_OK); }},
        {"the table emptied whole, then a statement of another table that reported as many rows and failed, by "
         "the engine",
         false,
         [&failing](Database &d) {
             engineRun(d, "DELETE FROM \"724\"");
             EXPECT_NE(sqlite3_exec(d.handle(), failing, nullptr, nullptr, nullptr), SQLITE_OK);
         }},
        {"a statement of another table that failed through the layer, then the table emptied whole", false,
         [&failing](Database &d) {
             EXPECT_THROW(d.execute(QString::fromLatin1(failing)), DbError);
             engineRun(d, "DELETE FROM \"724\"");
         }},
        {"a write to a table without row ids", false,
         [](Database &d) { engineRun(d, "INSERT INTO plain VALUES (5, 'e')"); }},
        {"a commit of another connection to another table", false,
         [this](Database &) { engineRun(*Database::open(path), "UPDATE \"601\" SET name = 'x' WHERE name = 'a'"); }},
        {"another file attached", false,
         [this](Database &d) {
             engineRun(d, QStringLiteral("ATTACH '%1' AS aux").arg(dir.filePath(QStringLiteral("aux.qzd"))).toUtf8().constData());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db.reset();
        for (const QString &f : {path, dir.filePath(QStringLiteral("aux.qzd"))})
            QFile::remove(f);
        SetUp();
        engineRun(*db, "CREATE TABLE \"724\" (port_no INTEGER UNIQUE, name TEXT); "
                       "INSERT INTO \"724\" VALUES (0, '200'), (1, '201'), (2, '202'); "
                       "CREATE TABLE plain (k INTEGER PRIMARY KEY, v TEXT) WITHOUT ROWID");
        int made = 0;
        auto get = [&] {
            return db->kept<QString>(QStringLiteral("names"), {QStringLiteral("724")}, [&] {
                ++made;
                return std::make_shared<const QString>(namesNow(*db, QStringLiteral("\"724\"")));
            });
        };
        const auto first = get();
        ASSERT_EQ(get(), first);
        c.change(*db);
        const auto after = get();
        EXPECT_EQ(after == first, c.given);
        EXPECT_EQ(made, c.given ? 1 : 2);
        EXPECT_EQ(*after, namesNow(*db, QStringLiteral("\"724\"")));
    }
}

// A text holding a second statement is refused before any of it runs, by
// execute and by every other call that takes SQL text: the engine would run
// the first statement alone while the call reported success.  What may
// follow the one statement (blanks, comments, semicolons) runs it.
TEST_F(DbStatements, ATextHoldingASecondStatementIsRefusedBeforeAnyOfItRuns)
{
    const auto rows = [this] { return db->scalar(QStringLiteral("SELECT count(*) FROM 601")).toInt(); };
    const int before = rows();
    struct Case {
        const char *text;
        bool refused;
    };
    const Case cases[] = {
        {"DELETE FROM 601 WHERE name = 'a'; DELETE FROM 601", true},
        {"DELETE FROM 601 WHERE name = 'a';DROP TABLE 601", true},
        {"DELETE FROM 601 WHERE name = 'a'; -- a comment\n DELETE FROM 601", true},
        {"DELETE FROM 601 WHERE name = 'a'; /* a comment */ DELETE FROM 601 -- trailing", true},
        {"DELETE FROM 601 WHERE name = 'a'; no statement at all", true},
        // A semicolon or dash inside a text or a comment ends nothing.
        {"DELETE FROM 601 WHERE name = 'x;DELETE FROM 601'", false},
        {"DELETE FROM 601 WHERE name = 'x' -- ; DELETE FROM 601", false},
        {"DELETE FROM 601 WHERE name = 'x'; /* ; DELETE FROM 601 */", false},
        {"DELETE FROM 601 WHERE name = 'x';", false},
        {"DELETE FROM 601 WHERE name = 'x' ;; \n\t -- done\n", false},
        {"DELETE FROM 601 WHERE name = 'x'; /* unclosed", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        if (c.refused) {
            try {
                db->execute(text);
                ADD_FAILURE() << "the text ran";
            } catch (const DbError &e) {
                EXPECT_EQ(e.number(), kSecondStatementError);
                EXPECT_TRUE(e.text().startsWith(QStringLiteral("Characters found after end of SQL statement.")))
                    << e.text().toStdString();
            }
            EXPECT_EQ(rows(), before) << "the first statement ran";
        } else {
            EXPECT_NO_THROW(db->execute(text));
            EXPECT_EQ(rows(), before);
        }
    }
    // The other calls that take SQL text: a query, a scalar, a reader.
    EXPECT_THROW(db->openRecordset(QStringLiteral("SELECT * FROM 601; DELETE FROM 601")), DbError);
    EXPECT_THROW(db->scalar(QStringLiteral("SELECT count(*) FROM 601; DELETE FROM 601")), DbError);
    EXPECT_THROW(RowReader(*db, QStringLiteral("SELECT * FROM 601; DELETE FROM 601")), DbError);
    EXPECT_EQ(rows(), before);
    // The statement alone still runs.
    EXPECT_EQ(db->execute(QStringLiteral("DELETE FROM 601 WHERE name = 'a'; ")), 1);
    EXPECT_EQ(rows(), before - 1);
}
