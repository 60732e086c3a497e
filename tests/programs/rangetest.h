// The two properties every range of program sheets keeps, shared by the
// range tests: a fully populated site loaded and saved unchanged leaves every
// table's rows equal, and every program the tree offers opens laid out on a
// new site file and saves.
#pragma once

#include "golden.h"

#include "files/newfile.h"
#include "programs/dispatch.h"
#include "sheet/edit/celledit.h"
#include "sheet/edit/editcontext.h"
#include "sheet/kit/context.h"

#include "core/language.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace dravin::test {

// Programs that the tree offers on the site (kind and version of its
// layout) and that `inRange` takes.
inline std::vector<int16_t> TreePrograms(db::Database &layout, const std::function<bool(int)> &inRange)
{
    std::vector<int16_t> out;
    auto rs = layout.openRecordset(QStringLiteral("SELECT * FROM tree_text ORDER BY mmc_name"));
    for (; !rs->eof(); rs->moveNext()) {
        const int mmc = rs->value(1).toInt();
        if (inRange(mmc) && (rs->value(7).toInt() & 1) && sheet::kit::RowApplies(*rs))
            out.push_back(static_cast<int16_t>(mmc));
    }
    return out;
}

// Every table of the program database, as rows.
inline QMap<QString, QStringList> AllTables(SheetSite &site)
{
    QMap<QString, QStringList> out;
    // One read of the whole file: the lock is taken once, not per table.
    db::ReadTransaction whole(&site.program());
    auto rs = site.program().openRecordset(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
    for (; !rs->eof(); rs->moveNext()) {
        const QString t = rs->value(0).toString();
        out.insert(t, site.rowsOf(site.program(), t));
    }
    return out;
}

// Builds and saves every sheet of `programs` on the site's open file, under
// both tenants; each save must store.  `afterSave`, when given, runs after
// each save with the program and the tenant index.
inline void SaveEverySheet(SheetSite &site, const std::vector<int16_t> &programs,
                           const std::function<void(int16_t, int16_t)> &afterSave = {})
{
    for (const int16_t mmc : programs) {
        for (const int16_t tenant : {0, 1}) {
            SCOPED_TRACE(QStringLiteral("%1 tenant %2").arg(mmc).arg(tenant + 1).toStdString());
            site.dialogs->messages.clear();
            programs::SheetSelection sel{mmc, tenant, 0};
            programs::BuildSheet(site.env, sel);
            if (programs::HasSaver(mmc)) {
                EXPECT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
            }
            if (afterSave)
                afterSave(mmc, tenant);
        }
    }
}

// Loads and saves each program under both tenants and requires every table
// of the site unchanged after each save.
inline void ExpectSavedUnchanged(SheetSite &site, const std::vector<int16_t> &list)
{
    ASSERT_FALSE(list.empty());
    const auto before = AllTables(site);
    for (int16_t mmc : list) {
        for (int16_t tenant : {0, 1}) {
            SCOPED_TRACE(QStringLiteral("%1 tenant %2").arg(mmc).arg(tenant + 1).toStdString());
            programs::SheetSelection sel{mmc, tenant, 0};
            programs::BuildSheet(site.env, sel);
            ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
            const auto after = AllTables(site);
            for (auto it = before.begin(); it != before.end(); ++it)
                EXPECT_EQ(after.value(it.key()), it.value()) << "table " << it.key().toStdString();
        }
    }
}

// Opens each program on a new site file of the kind of `site`: laid out
// (no "no layout" message, columns), and saved without a refusal.
inline void ExpectOpensOnNewFile(SheetSite &site, const std::function<bool(int)> &inRange)
{
    const QString path = site.dir.filePath(QStringLiteral("new.qzd"));
    ScopedProgramFolder folder;
    ASSERT_TRUE(files::BuildNewFile(path, QStringLiteral("Korea"), QStringLiteral("1234")));
    site.st->ProgramDb = db::Database::open(path);
    const auto list = TreePrograms(site.layout(), inRange);
    ASSERT_FALSE(list.empty());
    for (int16_t mmc : list) {
        SCOPED_TRACE(mmc);
        site.dialogs->messages.clear();
        programs::SheetSelection sel{mmc, 0, 0};
        programs::BuildSheet(site.env, sel);
        EXPECT_FALSE(site.messages().contains(app::GetLangText(2340)));
        EXPECT_GT(site.grdForm.cols(), 0);
        EXPECT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    }
}

// Adds the rows of a .dbt text of "append" blocks to the site's tables.
inline void LoadSiteText(SheetSite &site, const char *dbt)
{
    const QString path = site.dir.filePath(QStringLiteral("case.dbt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dbt);
    f.close();
    LoadSiteRows(site.program(), path);
}

// Opens program `mmc` under tenant 1 on the site's sheet.
inline void OpenProgram(SheetSite &site, int16_t mmc)
{
    programs::SheetSelection sel{mmc, 0, 0};
    programs::BuildSheet(site.env, sel);
}

// Types `typed` into a cell of the open sheet of `mmc`, as the user would, with
// the messages of opening cleared first; the outcome of the edit.
inline sheet::CellTextResult TypeIntoCell(SheetSite &site, int16_t mmc, int row, int col, const QString &typed)
{
    sheet::EditContext edit;
    edit.env = &site.env;
    edit.mmc = mmc;
    site.dialogs->messages.clear();
    return sheet::ApplyCellText(edit, row, col, typed);
}

} // namespace dravin::test
