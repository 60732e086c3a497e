// Values at and past the edge of what a field's declaration allows, in the
// site of a golden folder: a number shown counted from 1 whose stored value
// is the largest a 32-bit field holds, one more, or the largest a file can
// store at all.
#include "dumpsite.h"

#include <limits>

using namespace dravin;
using namespace dravin::test;

namespace {

QString goldenDir() { return sourceDir() + QStringLiteral("/tests/dump/golden"); }

struct WideCase {
    const char *folder;
    int16_t program;
    const char *column;   // set to `value` in every row
    qint64 value;
    const char *shown;    // what the block shows for it
};

// A site file from outside may hold any integer in a field the tool
// declares narrower: the table is made again without the declared ranges.
void StoreValue(db::Database &program, int16_t table, const char *column, qint64 value)
{
    const QString name = QString::number(table);
    program.execute(QStringLiteral("CREATE TABLE wide AS SELECT * FROM [%1]").arg(name));
    program.execute(QStringLiteral("DROP TABLE [%1]").arg(name));
    program.execute(QStringLiteral("ALTER TABLE wide RENAME TO [%1]").arg(name));
    program.execute(QStringLiteral("UPDATE [%1] SET %2 = ?").arg(name, QLatin1String(column)), {value});
}

TEST(DumpEdges, ANumberCountedFromOneDoesNotWrapAtTheLargestStoredValue)
{
    constexpr qint64 kInt32Max = 2147483647;
    constexpr qint64 kInt64Max = std::numeric_limits<qint64>::max();
    const WideCase cases[] = {
        {"830", 831, "cabinet_no", kInt32Max, "(Cab2147483648 - Slot"},
        {"830", 831, "slot_no", kInt32Max, " - Slot2147483648)"},
        {"8311", 8311, "cabinet_no", kInt32Max, "(Cab2147483648 - Slot"},
        {"730", 736, "slot_no", kInt32Max, " - Slot2147483648 : "},
        {"300", 301, "n1", kInt32Max, "(1) 2147483648"},
        {"300", 302, "n", kInt32Max, ") 2147483648"},
        {"830", 831, "cabinet_no", kInt32Max + 1, "(Cab2147483649 - Slot"},
        {"300", 301, "n1", kInt32Max + 1, "(1) 2147483649"},
        {"830", 831, "slot_no", kInt64Max, " - Slot9223372036854775808)"},
        {"300", 302, "n", kInt64Max, ") 9223372036854775808"},
    };
    for (const WideCase &c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + std::to_string(c.program) + " " + c.column + " "
                     + std::to_string(c.value));
        DumpSite site;
        const QString folder = goldenDir() + u'/' + QLatin1String(c.folder);
        site.programFile(QFile::exists(folder + QStringLiteral("/ports.dbt")) ? folder + QStringLiteral("/ports.dbt")
                                                                              : goldenDir() + QStringLiteral("/ports.dbt"));
        site.programFile(folder + QStringLiteral("/program.dbt"));
        site.layoutFile(goldenDir() + QStringLiteral("/lang.dbt"));
        site.layoutFile(folder + QStringLiteral("/layout.dbt"));
        StoreValue(site.program(), c.program, c.column, c.value);
        const QString block = site.blocks({c.program});
        EXPECT_TRUE(block.contains(QLatin1String(c.shown))) << block.toStdString();
        EXPECT_FALSE(block.contains(QStringLiteral("-2147483648"))) << block.toStdString();
        EXPECT_FALSE(block.contains(QStringLiteral("-9223372036854775808"))) << block.toStdString();
    }
}

} // namespace
