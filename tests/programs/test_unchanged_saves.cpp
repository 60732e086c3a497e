// Sheets opened on randomly populated sites and saved without an edit, under
// each tenant and each entry of the group selector, on several system kinds
// and at two database versions.  A sheet whose save writes only what the
// user changed leaves every table as it was.  A sheet whose save rewrites
// its records by rule (whole flag records, unset markers for unset values,
// one record per sheet row, packed entry lists, the devices a port type
// stands for) changes at most its first save: the sheet reopens as it was
// shown (packed lists aside, whose entries close up), and a second save
// changes nothing.
#include "randomsite.h"
#include "rangetest.h"

#include "core/language.h"

#include <gtest/gtest.h>

#include <set>

using namespace dravin;
using namespace dravin::test;

namespace {

enum class Expect {
    Unchanged,   // no table changes
    Settles,     // the first save may rewrite, the sheet reopens as shown, a second save changes nothing
    Packs,       // as Settles, but entries may close up on the sheet
};

struct UnchangedCase {
    int16_t mmc;
    Expect expect;
    QStringList tables;   // the tables given random rows (724 always)
    // Statements run after the random rows: values the sheet shows as no
    // station or not at all, planted where it reads them.
    QStringList planted = {};
    // The entries of the group selector tried: -1 a few of them (below),
    // else the first n.
    int groups = -1;
};

// The rows of `after` that differ from `before`, a few of them, for the
// failure message.
QString Changes(const QStringList &before, const QStringList &after)
{
    QStringList out;
    for (const QString &row : before)
        if (!after.contains(row))
            out << QStringLiteral("- ") + row;
    for (const QString &row : after)
        if (!before.contains(row))
            out << QStringLiteral("+ ") + row;
    const qsizetype n = out.size();
    if (n > 12)
        out = out.mid(0, 12) << QStringLiteral("... %1 lines").arg(n);
    return out.join(u'\n');
}

void ExpectSameTables(const QMap<QString, QStringList> &before, const QMap<QString, QStringList> &after)
{
    for (auto it = before.begin(); it != before.end(); ++it)
        if (after.value(it.key()) != it.value())
            ADD_FAILURE() << "table " << it.key().toStdString() << " changed:\n"
                          << Changes(it.value(), after.value(it.key())).toStdString();
}

// Opens `mmc` under `tenant` with group entry `group` chosen.
programs::SheetSelection Open(SheetSite &site, int16_t mmc, int16_t tenant, int group)
{
    programs::SheetSelection sel{mmc, tenant, 0};
    programs::BuildSheet(site.env, sel);
    if (group > 0) {
        site.env.cboGroup.setListIndex(group);
        sel.group = static_cast<int16_t>(group);
        programs::SetDataForEachMMC(site.env, sel);
    }
    return sel;
}

// Both tenants and a few entries of the group selector (the first ones, one
// in the middle and the last), the all-entries entry aside: its save writes
// the sheet into every entry by design.
void ExpectOnEveryGroup(SheetSite &site, const UnchangedCase &c)
{
    Open(site, c.mmc, 0, 0);
    QStringList entries = site.env.cboGroup.entries();
    const QString all = app::GetLangText(8612).trimmed();
    if (!entries.isEmpty() && !all.isEmpty() && entries.last().trimmed() == all)
        entries.removeLast();
    const int n = static_cast<int>(entries.size());
    std::set<int> groups{0, qMin(1, qMax(0, n - 1)), qMax(0, n / 2), qMax(0, n - 1)};
    if (c.groups > 0)
        std::erase_if(groups, [&c](int g) { return g >= c.groups; });
    for (int16_t tenant : {0, 1}) {
        for (int g : groups) {
            SCOPED_TRACE(QStringLiteral("tenant %1 group %2").arg(tenant + 1).arg(g).toStdString());
            const auto before = AllTables(site);
            programs::SheetSelection sel = Open(site, c.mmc, tenant, g);
            const QStringList shown = GridLines(site.grdForm);
            ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
            if (c.expect == Expect::Unchanged) {
                ExpectSameTables(before, AllTables(site));
            } else {
                const auto once = AllTables(site);
                sel = Open(site, c.mmc, tenant, g);
                if (c.expect == Expect::Settles) {
                    EXPECT_EQ(GridLines(site.grdForm), shown) << "the sheet reopened shows other values";
                }
                ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
                ExpectSameTables(once, AllTables(site));
            }
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

class UnchangedSaveOnRandomSite : public ::testing::TestWithParam<UnchangedCase> {};

TEST_P(UnchangedSaveOnRandomSite, ChangesNothingOrSettles)
{
    const UnchangedCase &c = GetParam();
    QStringList tables = c.tables;
    tables << QStringLiteral("724");
    struct Site {
        int16_t kind;
        int16_t version;
    };
    for (const Site s : {Site{38, 375}, Site{1, 375}, Site{5, 375}, Site{30, 375}, Site{38, 300}}) {
        for (quint32 seed : {1u, 2u}) {
            SCOPED_TRACE(QStringLiteral("kind %1 version %2 seed %3").arg(s.kind).arg(s.version).arg(seed).toStdString());
            SheetSite site{s.kind, s.version};
            RandomSite(seed * 7919u + quint32(c.mmc)).populate(site.program(), tables);
            for (const QString &statement : c.planted)
                site.program().execute(statement);
            ExpectOnEveryGroup(site, c);
            if (HasFailure())
                return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, UnchangedSaveOnRandomSite,
    ::testing::Values(UnchangedCase{722, Expect::Unchanged, {"722"}}, UnchangedCase{8411, Expect::Unchanged, {"8411"}},
                      UnchangedCase{3041, Expect::Settles, {"3041"}}, UnchangedCase{3141, Expect::Settles, {"3141"}},
                      UnchangedCase{4331, Expect::Settles, {"4331"}}, UnchangedCase{724, Expect::Settles, {}},
                      UnchangedCase{723, Expect::Settles, {"723", "722"}}, UnchangedCase{729, Expect::Settles, {"729"}},
                      UnchangedCase{902, Expect::Settles, {"902"}}, UnchangedCase{997, Expect::Settles, {"997"}},
                      UnchangedCase{750, Expect::Settles, {"750"}}, UnchangedCase{822, Expect::Settles, {"822", "9991"}},
                      UnchangedCase{709, Expect::Packs, {"709"}}, UnchangedCase{7091, Expect::Packs, {"7091"}},
                      UnchangedCase{7092, Expect::Packs, {"7092"}}, UnchangedCase{512, Expect::Packs, {"512"}},
                      UnchangedCase{515, Expect::Packs, {"515"}},
                      // Further ports of an entry that the map does not hold
                      // (32767) show no station: written back as stored.
                      UnchangedCase{303,
                                    Expect::Unchanged,
                                    {},
                                    {QStringLiteral("DELETE FROM [303]"),
                                     QStringLiteral("INSERT INTO [303] SELECT port_no, 32767, 32767, 32767, -32768 "
                                                    "FROM [724] WHERE trim(tenant1_no) <> '' ORDER BY port_no LIMIT 1"),
                                     QStringLiteral("INSERT INTO [303] SELECT port_no, 32767, -32768, -32768, 32767 "
                                                    "FROM [724] WHERE trim(tenant1_no) <> '' ORDER BY port_no DESC "
                                                    "LIMIT 1")}},
                      // The system page shows the table's first row, stored
                      // with cabinet and slot 254: written back as stored.
                      // (The table holds one page's rows: the other pages'
                      // saves replace them by rule.)
                      UnchangedCase{810,
                                    Expect::Unchanged,
                                    {},
                                    {QStringLiteral("DELETE FROM [810]"),
                                     QStringLiteral("INSERT INTO [810] VALUES (1, 254, 254)")},
                                    1}),
    [](const ::testing::TestParamInfo<UnchangedCase> &info) { return std::to_string(info.param.mmc); });

// 822 on sites whose listed ports 66-95 all have a type and a card map row.
TEST(UnchangedSaveOnRandomSite, PortTypesOfListedPortsSettle)
{
    for (int16_t kind : {38, 1}) {
        SCOPED_TRACE(kind);
        SheetSite site{kind};
        RandomSite random(7);
        random.populate(site.program(), {QStringLiteral("724"), QStringLiteral("822"), QStringLiteral("9991")});
        db::Database &db = site.program();
        const db::TableDef t822 = *db.tableDef(QStringLiteral("822"));
        const db::TableDef t9991 = *db.tableDef(QStringLiteral("9991"));
        for (int port = 66; port <= 95; ++port) {
            db.execute(QStringLiteral("DELETE FROM [822] WHERE port_no = ?"), {port});
            db.execute(QStringLiteral("INSERT INTO [822] VALUES (?, ?)"), {port, random.value(t822.fields[1], false)});
            db.execute(QStringLiteral("DELETE FROM [9991] WHERE port_no = ?"), {port});
            QVariantList row{port};
            for (int i = 1; i < t9991.fields.size(); ++i)
                row << random.value(t9991.fields[i], false);
            db.execute(QStringLiteral("INSERT INTO [9991] VALUES (?, ?, ?, ?, ?)"), row);
        }
        ExpectOnEveryGroup(site, {822, Expect::Settles, {}});
    }
}

// A one-record sheet whose record holds no value at all (every field Null):
// an unchanged save writes none of them.
TEST(UnchangedSaveOnRandomSite, RecordOfNullsStaysNull)
{
    for (int16_t version : {375, 300}) {
        for (int16_t kind : {38, 1, 5, 30}) {
            SCOPED_TRACE(QStringLiteral("version %1 kind %2").arg(version).arg(kind).toStdString());
            SheetSite site{kind, version};
            site.program().execute(QStringLiteral("DELETE FROM [8411]"));
            site.program().execute(QStringLiteral("INSERT INTO [8411] DEFAULT VALUES"));
            ExpectOnEveryGroup(site, {8411, Expect::Unchanged, {}});
        }
    }
}

} // namespace
