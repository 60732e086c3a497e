// Every program folder under tests/programs/<number>/ (see golden.h): the
// site is made from its rows, the sheet opened under each tenant and group it
// lists and compared cell by cell, the edits typed, the sheet saved, and the
// tables compared row by row.  Adding a program's test is adding a folder.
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

INSTANTIATE_TEST_SUITE_P(Programs, Golden, ::testing::ValuesIn([] {
                             const QStringList f = GoldenFolders();
                             return std::vector<QString>(f.begin(), f.end());
                         }()),
                         [](const ::testing::TestParamInfo<QString> &info) { return info.param.toStdString(); });

} // namespace
