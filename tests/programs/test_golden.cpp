// Every program folder under tests/programs/<number>/ (see golden.h): the
// site is made from its rows, the sheet opened under each tenant it lists and
// compared cell by cell, the edits typed, the sheet saved, and the tables
// compared row by row.  Adding a program's test is adding a folder.
#include "golden.h"

#include "programs/dispatch.h"

#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

class Golden : public ::testing::TestWithParam<QString> {
protected:
    QString file(const QString &name) const
    {
        return sourceDir() + QStringLiteral("/tests/programs/") + GetParam() + u'/' + name;
    }
    int16_t mmc() const { return static_cast<int16_t>(GetParam().toInt()); }

    programs::SheetSelection open(int16_t tenantShown)
    {
        programs::SheetSelection sel{mmc(), static_cast<int16_t>(tenantShown - 1), 0};
        programs::BuildSheet(site.env, sel);
        return sel;
    }

    SheetSite site{38};
};

TEST_P(Golden, SheetEditsAndSavedTables)
{
    ASSERT_TRUE(QFile::exists(file(QStringLiteral("sheet.txt")))) << "a golden folder needs sheet.txt";
    if (QFile::exists(file(QStringLiteral("site.dbt"))))
        LoadSiteRows(site.program(), file(QStringLiteral("site.dbt")));

    const auto sheets = GoldenBlocks(GoldenLines(file(QStringLiteral("sheet.txt"))), QStringLiteral("tenant"));
    for (auto it = sheets.begin(); it != sheets.end(); ++it) {
        const int16_t tenant = it.key().isEmpty() ? 1 : static_cast<int16_t>(it.key().toInt());
        open(tenant);
        EXPECT_EQ(GridLines(site.grdForm), it.value()) << "tenant " << tenant;
    }

    const QStringList edits = GoldenLines(file(QStringLiteral("edits.txt")));
    const auto saved = GoldenBlocks(GoldenLines(file(QStringLiteral("saved.txt"))), QStringLiteral("table"));
    if (edits.isEmpty() && saved.isEmpty())
        return;
    int16_t tenant = 1;
    QStringList typed;
    for (const QString &line : edits) {
        if (line.startsWith(QStringLiteral("tenant ")))
            tenant = static_cast<int16_t>(line.mid(7).trimmed().toInt());
        else
            typed << line;
    }
    auto sel = open(tenant);
    for (const QString &line : typed) {
        const QStringList parts = line.split(u'|');
        ASSERT_GE(parts.size(), 3) << line.toStdString();
        site.grdForm.setTextMatrix(parts[0].toInt(), parts[1].toInt(), parts.mid(2).join(u'|'));
    }
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    for (auto it = saved.begin(); it != saved.end(); ++it)
        EXPECT_EQ(site.rowsOf(site.program(), it.key()), it.value()) << "table " << it.key().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Programs, Golden, ::testing::ValuesIn([] {
                             const QStringList f = GoldenFolders();
                             return std::vector<QString>(f.begin(), f.end());
                         }()),
                         [](const ::testing::TestParamInfo<QString> &info) { return info.param.toStdString(); });

} // namespace
