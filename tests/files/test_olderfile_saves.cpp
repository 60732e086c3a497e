// Every older site file, once File > Open has brought it up to the current
// version, keeps its rows when every sheet of the tree is saved with no
// edit under both tenants: a save may add the rows its tables lack, but a
// stored row changes only where the exchange's rules make the save or the
// sheet's set-up write it, each such change allowed for its program, its
// table and its column alone.
#include "programs/rangetest.h"

#include "files/oldersitefile.h"
#include "files/siteguard.h"
#include "files/sitefiles.h"
#include "files/versionup.h"
#include "platform/system/paths.h"

#include <QHash>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace dravin;
using namespace dravin::test;

namespace {

// A stored row that an unedited save may change by design: on the save of
// one of `mmcs`, a row of `table` may become a row equal to it but in
// column `column`, when `allowed` holds of the two values (texts as rowsOf
// gives them) on the file as the save left it.
struct ChangeByDesign {
    std::vector<int16_t> mmcs;
    const char *table;
    int column;
    const char *why;
    std::function<bool(const QString &was, const QString &now, SheetSite &site, const QStringList &row)> allowed;
};

const ChangeByDesign kChangesByDesign[] = {
    {{830, 8301}, "830", 16, "position 16 is the answer to the save's restart question: 0 off line",
     [](const QString &, const QString &now, SheetSite &, const QStringList &) { return now == QLatin1String("0"); }},
    {{830, 8301}, "8301", 16, "position 16 is the answer to the save's restart question: 0 off line",
     [](const QString &, const QString &now, SheetSite &, const QStringList &) { return now == QLatin1String("0"); }},
    {{999}, "724", 1,
     "the card map's builder gives a port without a device (Null or 255) the device of the port's card map row",
     [](const QString &was, const QString &now, SheetSite &site, const QStringList &row) {
         if (was != QLatin1String("\\N") && was != QLatin1String("255"))
             return false;
         const QVariant device = site.program().scalar(
             QStringLiteral("SELECT device_id FROM [9991] WHERE port_no = ?"), {row.value(0).toInt()});
         return !device.isNull() && device.toString() == now;
     }},
};

// Whether the stored row `was` of `table` may have become `now` on the
// save of `mmc`.
bool changedByDesign(int16_t mmc, const QString &table, const QString &was, const QString &now, SheetSite &site)
{
    const QStringList a = was.split(u'|'), b = now.split(u'|');
    if (a.size() != b.size())
        return false;
    for (const ChangeByDesign &c : kChangesByDesign) {
        if (table != QLatin1String(c.table) || std::find(c.mmcs.begin(), c.mmcs.end(), mmc) == c.mmcs.end() ||
            c.column >= a.size())
            continue;
        bool sameElsewhere = true;
        for (qsizetype i = 0; i < a.size() && sameElsewhere; ++i)
            sameElsewhere = i == c.column || a[i] == b[i];
        if (sameElsewhere && c.allowed(a[c.column], b[c.column], site, b))
            return true;
    }
    return false;
}

// The rows of `before` that `after` no longer holds, each as many times as
// it went; and the rows of `after` that are new, likewise.
std::pair<QStringList, QStringList> rowsGoneAndNew(const QStringList &before, const QStringList &after)
{
    QHash<QString, int> count;
    for (const QString &r : after)
        ++count[r];
    QStringList gone;
    for (const QString &r : before)
        if (count.value(r) > 0)
            --count[r];
        else
            gone << r;
    QHash<QString, int> had;
    for (const QString &r : before)
        ++had[r];
    QStringList added;
    for (const QString &r : after)
        if (had.value(r) > 0)
            --had[r];
        else
            added << r;
    return {gone, added};
}

class OlderFileSaves : public ::testing::TestWithParam<int> {};

TEST_P(OlderFileSaves, EverySheetSavedWithoutAnEditKeepsEveryStoredRow)
{
    const int version = GetParam();
    SheetSite site{38};
    ScopedProgramFolder folder;
    const std::vector<int16_t> sheets = TreePrograms(site.layout(), [](int) { return true; });
    ASSERT_GT(sheets.size(), 100u);

    // File > Open of an older file: the version-up, then the file opened
    // at the current version.
    const QString path = MakeOlderSiteFile(site.dir.path(), files::TemplatePath(), version);
    ASSERT_FALSE(path.isEmpty());
    site.st->ProgramDb.reset();
    site.st->DbFilePath = path;
    site.st->DbVersion = int16_t(version);
    site.st->SourceVersion = int16_t(version);
    ASSERT_TRUE(files::VersionUpDatabase(int16_t(version), true)) << site.messages().join(u'\n').toStdString();
    site.st->ProgramDb = files::OpenSiteFile(path);
    ASSERT_TRUE(site.st->ProgramDb);
    site.st->DbVersion = 375;

    // The tables are read again only after a save that wrote a row: the
    // count of rows the open file's connection has written, and the file's
    // data version for a write of another connection, tell.
    const auto written = [&site] {
        return std::pair{site.program().scalar(QStringLiteral("SELECT total_changes()")).toLongLong(),
                         site.program().dataVersion()};
    };
    QMap<QString, QStringList> rows = AllTables(site);
    auto writtenBefore = written();
    int changedByRule = 0;
    SaveEverySheet(site, sheets, [&](int16_t mmc, int16_t) {
        if (written() == writtenBefore)
            return;
        writtenBefore = written();
        const QMap<QString, QStringList> now = AllTables(site);
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
            const QStringList after = now.value(it.key());
            if (after == it.value())
                continue;
            auto [gone, added] = rowsGoneAndNew(it.value(), after);
            for (const QString &was : gone) {
                const auto match = std::find_if(added.begin(), added.end(), [&](const QString &row) {
                    return changedByDesign(mmc, it.key(), was, row, site);
                });
                if (match != added.end()) {
                    added.erase(match);
                    ++changedByRule;
                    continue;
                }
                ADD_FAILURE() << "table " << it.key().toStdString() << ": the stored row " << was.toStdString()
                              << " is changed or gone; new rows of the table: "
                              << added.mid(0, 4).join(QStringLiteral(", ")).toStdString();
            }
        }
        rows = now;
    });
    std::printf("[ version %d ] %zu sheets saved under both tenants, %d stored rows changed as the rules of "
                "their programs make them\n",
                version, sheets.size(), changedByRule);
}

INSTANTIATE_TEST_SUITE_P(Versions, OlderFileSaves, ::testing::ValuesIn(kOlderVersions));

} // namespace
