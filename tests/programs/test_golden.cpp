// Every program folder under tests/programs/<number>/ (see golden.h): the
// site is made from its rows, the sheet opened under each tenant and group it
// lists and compared cell by cell, the edits typed, the sheet saved, and the
// tables compared row by row.  Adding a program's test is adding a folder;
// every sheet of the program tree has one, or is listed in WithoutFolder with
// the reason it cannot.
#include "golden.h"

#include "programs/dispatch.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

// "tenant N [group TEXT]"
struct Choice {
    int16_t tenant = 1;
    QString group;
};

Choice choiceOf(const QString &header)
{
    Choice c;
    const int g = header.indexOf(QStringLiteral(" group "));
    c.tenant = static_cast<int16_t>((g < 0 ? header : header.left(g)).trimmed().toInt());
    if (c.tenant == 0)
        c.tenant = 1;
    if (g >= 0)
        c.group = header.mid(g + 7).trimmed();
    return c;
}

class Golden : public ::testing::TestWithParam<QString> {
protected:
    QString file(const QString &name) const
    {
        return sourceDir() + QStringLiteral("/tests/programs/") + GetParam() + u'/' + name;
    }
    int16_t mmc() const { return static_cast<int16_t>(GetParam().toInt()); }

    void SetUp() override
    {
        int16_t kind = 38, version = 375, country = 0;
        for (const QString &line : GoldenLines(file(QStringLiteral("site.txt")))) {
            const QStringList w = line.split(u' ', Qt::SkipEmptyParts);
            if (w.size() != 2)
                continue;
            if (w[0] == QLatin1String("kind")) kind = static_cast<int16_t>(w[1].toInt());
            if (w[0] == QLatin1String("version")) version = static_cast<int16_t>(w[1].toInt());
            if (w[0] == QLatin1String("country")) country = static_cast<int16_t>(w[1].toInt());
        }
        site = std::make_unique<SheetSite>(kind, version);
        site->st->CountryCode = country;
    }

    // Opens the sheet as the window does: built under the tenant, then the
    // group chosen in the selector and the sheet filled again.
    programs::SheetSelection open(const Choice &c)
    {
        programs::SheetSelection sel{mmc(), static_cast<int16_t>(c.tenant - 1), 0};
        programs::BuildSheet(site->env, sel);
        if (!c.group.isEmpty()) {
            const int index = static_cast<int>(site->env.cboGroup.entries().indexOf(c.group));
            EXPECT_GE(index, 0) << "no group " << c.group.toStdString();
            site->env.cboGroup.setListIndex(index);
            sel.group = static_cast<int16_t>(index);
            programs::SetDataForEachMMC(site->env, sel);
        }
        return sel;
    }

    std::unique_ptr<SheetSite> site;
};

TEST_P(Golden, SheetEditsAndSavedTables)
{
    ASSERT_TRUE(QFile::exists(file(QStringLiteral("sheet.txt")))) << "a golden folder needs sheet.txt";
    if (QFile::exists(file(QStringLiteral("site.dbt"))))
        LoadSiteRows(site->program(), file(QStringLiteral("site.dbt")));

    const auto sheets = GoldenBlocks(GoldenLines(file(QStringLiteral("sheet.txt"))), QStringLiteral("tenant"));
    for (auto it = sheets.begin(); it != sheets.end(); ++it) {
        open(choiceOf(it.key()));
        EXPECT_EQ(GridLines(site->grdForm), it.value()) << "tenant " << it.key().toStdString();
    }

    const QStringList edits = GoldenLines(file(QStringLiteral("edits.txt")));
    const auto saved = GoldenBlocks(GoldenLines(file(QStringLiteral("saved.txt"))), QStringLiteral("table"));
    if (edits.isEmpty() && saved.isEmpty())
        return;
    Choice choice;
    QStringList typed;
    for (const QString &line : edits) {
        if (line.startsWith(QStringLiteral("tenant ")))
            choice = choiceOf(line.mid(7));
        else
            typed << line;
    }
    auto sel = open(choice);
    for (const QString &line : typed) {
        const QStringList parts = line.split(u'|');
        ASSERT_GE(parts.size(), 3) << line.toStdString();
        site->grdForm.setTextMatrix(parts[0].toInt(), parts[1].toInt(), parts.mid(2).join(u'|'));
    }
    ASSERT_TRUE(programs::SaveDataForEachMMC(site->env, sel)) << site->messages().join(u'\n').toStdString();
    for (auto it = saved.begin(); it != saved.end(); ++it)
        EXPECT_EQ(site->rowsOf(site->program(), it.key()), it.value()) << "table " << it.key().toStdString();
}

// The sheets of the program tree (tree_text rows with the sheet flag) that
// have no golden folder, each with the reason; every other one has its folder.
const QMap<QString, QString> &WithoutFolder()
{
    static const QMap<QString, QString> programs{
        {QStringLiteral("845"), QStringLiteral("always shown as one of its sub-sheets 8450-8454, which have folders")},
        {QStringLiteral("9901"), QStringLiteral("its entry opens the memory and trace dump window, no sheet")},
    };
    return programs;
}

TEST(GoldenFolders, EverySheetOfTheTreeHasOneOrSaysWhyNot)
{
    SheetSite site;
    const QStringList folders = GoldenFolders();
    QStringList sheets;
    db::RowReader tree(site.layout(), QStringLiteral("SELECT mmc_name, flag FROM tree_text ORDER BY mmc_name"));
    while (tree.next())
        if (tree.toInt(1) & 1)
            sheets << tree.toString(0).trimmed();
    ASSERT_FALSE(sheets.isEmpty());
    for (const QString &mmc : sheets)
        EXPECT_TRUE(folders.contains(mmc) || WithoutFolder().contains(mmc))
            << "program " << mmc.toStdString() << " has no folder under tests/programs and no reason listed";
    for (auto it = WithoutFolder().begin(); it != WithoutFolder().end(); ++it) {
        EXPECT_TRUE(sheets.contains(it.key())) << it.key().toStdString() << " is no sheet of the tree";
        EXPECT_FALSE(folders.contains(it.key()))
            << it.key().toStdString() << " has a folder now; the reason listed (" << it.value().toStdString()
            << ") no longer holds";
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, Golden, ::testing::ValuesIn([] {
                             const QStringList f = GoldenFolders();
                             return std::vector<QString>(f.begin(), f.end());
                         }()),
                         [](const ::testing::TestParamInfo<QString> &info) { return info.param.toStdString(); });

} // namespace
