// Renumbering of port fields by conv_db: the port map, ports without a place
// in the target, and the moved ports 176-191.
#include "support/testsupport.h"

#include "convert/convrun.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::convert;

namespace {

// A row of the fixture table 7001: key port_no, a text, a member port.
struct Row {
    QVariant port;
    QVariant member;
    bool operator==(const Row &o) const { return port == o.port && member == o.member; }
};
using Rows = QVector<Row>;

std::ostream &operator<<(std::ostream &os, const Rows &rows)
{
    for (const Row &r : rows)
        os << "(" << (r.port.isNull() ? "N" : r.port.toString().toStdString()) << ","
           << (r.member.isNull() ? "N" : r.member.toString().toStdString()) << ") ";
    return os;
}

const QVariant N;

struct Case {
    const char *what;
    QString convRow;                        // conv_db row of 7001, or empty
    std::vector<ConvPortMapEntry> map;
    int base;
    bool move;
    Rows in;
    Rows out;                               // in port order
    QStringList notes;                      // texts the check list holds
};

class Renumber : public ::testing::Test {
protected:
    QTemporaryDir dir;

    Rows runCase(const Case &c, QString *log)
    {
        static int n = 0;
        ++n;
        auto layout = db::Database::create(QDir(dir.path()).filePath(QStringLiteral("l%1.db").arg(n)));
        test::LoadDbtText(*layout, QStringLiteral("table conv_db\ncol mmc_no integer\ncol first byte\ncol last byte\n"
                                                  "col flags text(255)\nrows\n%1\nend\n")
                                       .arg(c.convRow));
        auto target = db::Database::create(QDir(dir.path()).filePath(QStringLiteral("t%1.db").arg(n)));
        test::LoadDbtText(*target, QStringLiteral("table 7001\ncol port_no integer\ncol name text(8)\n"
                                                  "col member integer\nkey port_no\nrows\nend\n"));
        for (const Row &r : c.in)
            target->execute(QStringLiteral("INSERT INTO [7001] VALUES (?, 'x', ?)"), {r.port, r.member});
        ConvRun run;
        run.SheetInfoDb = layout.get();
        run.ConvTargetDb = std::move(target);
        run.ConvPortMap = c.map;
        RenumberPortFields(run, ConvMmcEntry{7001, 0}, int16_t(c.base), c.move);
        *log = run.ConvLog;
        Rows out;
        db::RowReader rows(*run.ConvTargetDb, QStringLiteral("SELECT port_no, member FROM [7001] ORDER BY port_no"));
        while (rows.next())
            out << Row{rows.value(0), rows.value(1)};
        return out;
    }
};

TEST_F(Renumber, Cases)
{
    const QString both = QStringLiteral("7001|0|2|101");
    const std::vector<ConvPortMapEntry> wide = {{978, 49, 1592, 29, 0}};
    const std::vector<ConvPortMapEntry> plain = {{100, 9, 300, -1, 0}, {50, 0, 900, -1, 0}};
    const Case cases[] = {
        {"no conv_db row: nothing changes", QStringLiteral("7002|0|2|111"), plain, 0, false,
         {{100, 105}}, {{100, 105}}, {}},
        {"no flagged field: nothing changes, even with the move", QStringLiteral("7001|0|2|000"), plain, 400, true,
         {{100, 180}}, {{100, 180}}, {}},
        {"first index past the last: nothing examined", QStringLiteral("7001|2|0|111"), plain, 0, false,
         {{100, 105}}, {{100, 105}}, {}},
        {"short flag text: only the flagged fields", QStringLiteral("7001|0|2|1"), plain, 0, false,
         {{100, 105}}, {{300, 105}}, {}},
        {"range ends renumbered, one past not, SourceLast 0 skipped", both, plain, 0, false,
         {{100, 109}, {109, 110}, {50, 50}}, {{50, 50}, {300, 309}, {309, 110}}, {}},
        {"every occurrence of a member renumbered; Null stays", both, plain, 0, false,
         {{1, 105}, {2, 105}, {3, N}}, {{1, 305}, {2, 305}, {3, N}}, {}},
        {"past the target range: member cleared, key row deleted, both noted", both, wide, 0, false,
         {{978 + 29, 1010}, {1010, 978}}, {{1592 + 29, kNoPort}},
         {QStringLiteral("- Port 1010 in field [member] has no place on the target system."),
          QStringLiteral("- Port 1010 has no place on the target system. So its row is deleted.")}},
        {"overlapping shift of keys does not clash", QStringLiteral("7001|0|0|1"),
         {{0, 9, 5, -1, 0}}, 0, false,
         {{0, N}, {3, N}, {5, N}, {9, N}}, {{5, N}, {8, N}, {10, N}, {14, N}}, {}},
        {"moved ports: keys and every member go to the base", both, {}, 400, true,
         {{176, 180}, {191, 180}, {20, 180}}, {{20, 404}, {400, 404}, {415, 404}}, {}},
        {"moved ports without a place: key rows deleted, members cleared", both, {}, kNoPort, true,
         {{176, 1}, {191, 2}, {20, 180}, {21, 180}}, {{20, kNoPort}, {21, kNoPort}},
         {QStringLiteral("- Port 176 has no place"), QStringLiteral("- Port 180 in field [member]")}},
        {"a member that names no port stays so, without a note", both, plain, kNoPort, true,
         {{100, kNoPort}}, {{300, kNoPort}}, {}},
        {"without the move flag 176-191 are plain values", both, plain, kNoPort, false,
         {{176, 180}}, {{176, 180}}, {}},
    };
    for (const Case &c : cases) {
        QString log;
        const Rows got = runCase(c, &log);
        EXPECT_EQ(got, c.out) << c.what << "\n got " << got;
        for (const QString &note : c.notes)
            EXPECT_TRUE(log.contains(note)) << c.what << ": " << log.toStdString();
        if (c.notes.isEmpty())
            EXPECT_TRUE(log.isEmpty()) << c.what << ": " << log.toStdString();
        else
            EXPECT_TRUE(log.startsWith(QStringLiteral("7001\r\n      - "))) << c.what;
    }
}

// A keyless list of entries (the shape of 303, 407 and 745): an entry that
// names a port of the slot-8 card loses its place with the card, in any of
// its port fields; with a place it follows the card.
TEST_F(Renumber, KeylessEntriesOfAMovedPortWithoutAPlaceAreDeleted)
{
    struct KeylessCase {
        const char *what;
        int base;
        std::vector<ConvPortMapEntry> map;
        QList<QList<int>> out;
        QStringList notes;
    };
    const std::vector<ConvPortMapEntry> narrow = {{20, 9, 30, 0, 0}};   // 21-29 have no place
    const KeylessCase cases[] = {
        {"no place: every entry naming 176-191 goes", kNoPort, {},
         {{21, 1, 2, 3, 4}, {22, 1, 2, 3, 4}},
         {QStringLiteral("- Port 190 has no place on the target system. So its row is deleted."),
          QStringLiteral("- Port 180 has no place on the target system. So its row is deleted.")}},
        {"a place: the entries follow the card", 400, {},
         {{20, 404, 2, 3, 4}, {21, 1, 2, 3, 4}, {22, 1, 2, 3, 4}, {414, 1, 2, 3, 4}}, {}},
        {"a port the model's map has no place for keeps its entry, cleared", 0, narrow,
         {{kNoPort, 1, 2, 3, 4}, {kNoPort, 1, 2, 3, 4}, {30, 180, 2, 3, 4}, {190, 1, 2, 3, 4}},
         {QStringLiteral("- Port 21 in field [port_no] has no place")}},
    };
    for (const KeylessCase &c : cases) {
        SCOPED_TRACE(c.what);
        static int n = 0;
        ++n;
        auto layout = db::Database::create(QDir(dir.path()).filePath(QStringLiteral("kl%1.db").arg(n)));
        test::LoadDbtText(*layout, QStringLiteral("table conv_db\ncol mmc_no integer\ncol first byte\ncol last byte\n"
                                                  "col flags text(255)\nrows\n7003|0|4|11111\nend\n"));
        auto target = db::Database::create(QDir(dir.path()).filePath(QStringLiteral("kt%1.db").arg(n)));
        test::LoadDbtText(*target, QStringLiteral("table 7003\ncol port_no integer\ncol port1 integer\n"
                                                  "col port2 integer\ncol port3 integer\ncol port4 integer\nrows\n"
                                                  "190|1|2|3|4\n20|180|2|3|4\n21|1|2|3|4\n22|1|2|3|4\nend\n"));
        ConvRun run;
        run.SheetInfoDb = layout.get();
        run.ConvTargetDb = std::move(target);
        run.ConvPortMap = c.map;
        RenumberPortFields(run, ConvMmcEntry{7003, 0}, int16_t(c.base), c.base != 0);
        QList<QList<int>> got;
        db::RowReader rows(*run.ConvTargetDb, QStringLiteral("SELECT * FROM [7003] ORDER BY port_no, port1"));
        while (rows.next()) {
            QList<int> row;
            for (int i = 0; i < 5; ++i)
                row << rows.value(i).toInt();
            got << row;
        }
        EXPECT_EQ(got, c.out);
        for (const QString &note : c.notes)
            EXPECT_TRUE(run.ConvLog.contains(note)) << run.ConvLog.toStdString();
    }
}

TEST_F(Renumber, FixedRangesOfTheMemberTables)
{
    // 601 examines fields 6-54 whatever its flag text says; a table with
    // fewer fields stops at its last one.
    auto layout = db::Database::create(QDir(dir.path()).filePath(QStringLiteral("l.db")));
    test::LoadDbtText(*layout, QStringLiteral("table conv_db\ncol mmc_no integer\ncol first byte\ncol last byte\n"
                                              "col flags text(255)\nrows\n601|0|0|0\nend\n"));
    auto target = db::Database::create(QDir(dir.path()).filePath(QStringLiteral("t.db")));
    test::LoadDbtText(*target, QStringLiteral("table 601\ncol tenant_no byte\ncol grp_no integer\ncol a integer\n"
                                              "col b integer\ncol c integer\ncol d integer\ncol m1 integer\n"
                                              "col m2 integer\nkey tenant_no grp_no\nrows\n1|100|100|100|100|100|100|101\n"
                                              "end\n"));
    ConvRun run;
    run.SheetInfoDb = layout.get();
    run.ConvTargetDb = std::move(target);
    run.ConvPortMap = {{100, 5, 200, -1, 0}};
    RenumberPortFields(run, ConvMmcEntry{601, 0}, 0, false);
    db::RowReader r(*run.ConvTargetDb, QStringLiteral("SELECT * FROM [601]"));
    ASSERT_TRUE(r.next());
    QList<int> got;
    for (int i = 0; i < r.fieldCount(); ++i)
        got << r.value(i).toInt();
    EXPECT_EQ(got, (QList<int>{1, 100, 100, 100, 100, 100, 200, 201}));
}

} // namespace
