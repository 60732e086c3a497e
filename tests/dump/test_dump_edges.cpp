// Values at the edge of what a table can hold, in the site of a golden
// folder: a number shown counted from 1 whose stored value is the largest a
// 32-bit field holds.
#include "dumpsite.h"

using namespace dravin;
using namespace dravin::test;

namespace {

QString goldenDir() { return sourceDir() + QStringLiteral("/tests/dump/golden"); }

struct WideCase {
    const char *folder;
    int16_t program;
    const char *column;   // set to 2147483647 in every row
    const char *shown;    // what the block shows for it
};

// A site file from outside may hold any integer in a field the tool
// declares narrower: the table is made again without the declared ranges.
void StoreLargest(db::Database &program, int16_t table, const char *column)
{
    const QString name = QString::number(table);
    program.execute(QStringLiteral("CREATE TABLE wide AS SELECT * FROM [%1]").arg(name));
    program.execute(QStringLiteral("DROP TABLE [%1]").arg(name));
    program.execute(QStringLiteral("ALTER TABLE wide RENAME TO [%1]").arg(name));
    program.execute(QStringLiteral("UPDATE [%1] SET %2 = 2147483647").arg(name, QLatin1String(column)));
}

TEST(DumpEdges, ANumberCountedFromOneDoesNotWrapAtTheLargestStoredValue)
{
    const WideCase cases[] = {
        {"830", 831, "cabinet_no", "(Cab2147483648 - Slot"},
        {"830", 831, "slot_no", " - Slot2147483648)"},
        {"8311", 8311, "cabinet_no", "(Cab2147483648 - Slot"},
        {"730", 736, "slot_no", " - Slot2147483648 : "},
        {"300", 301, "n1", "(1) 2147483648"},
        {"300", 302, "n", ") 2147483648"},
    };
    for (const WideCase &c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + std::to_string(c.program) + " " + c.column);
        DumpSite site;
        const QString folder = goldenDir() + u'/' + QLatin1String(c.folder);
        site.programFile(QFile::exists(folder + QStringLiteral("/ports.dbt")) ? folder + QStringLiteral("/ports.dbt")
                                                                              : goldenDir() + QStringLiteral("/ports.dbt"));
        site.programFile(folder + QStringLiteral("/program.dbt"));
        site.layoutFile(goldenDir() + QStringLiteral("/lang.dbt"));
        site.layoutFile(folder + QStringLiteral("/layout.dbt"));
        StoreLargest(site.program(), c.program, c.column);
        const QString block = site.blocks({c.program});
        EXPECT_TRUE(block.contains(QLatin1String(c.shown))) << block.toStdString();
        EXPECT_FALSE(block.contains(QStringLiteral("-2147483648"))) << block.toStdString();
    }
}

} // namespace
