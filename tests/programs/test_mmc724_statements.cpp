// What one fill of the port and device map costs the database layer: each
// distinct statement is prepared once, and a fill run again prepares none.
#include "programs/dispatch.h"
#include "sheet/selectors.h"
#include "sheet/sheetsite.h"

#include <gtest/gtest.h>

using namespace dravin;
using dravin::test::AddRows;
using dravin::test::SheetSite;

namespace {

struct Counts {
    db::StatementStats program, layout, texts;
};

Counts countsOf(SheetSite &site)
{
    app::State &st = app::state();
    return {site.program().statementStats(), site.layout().statementStats(), st.LangDb->statementStats()};
}

TEST(Map724Statements, AFillPreparesEachStatementOnce)
{
    SheetSite site{38};
    QString rows;
    for (int p = 0; p <= 40; ++p)
        rows += QStringLiteral("%1|19|%2|%3\n").arg(p).arg(200 + p).arg(500 + p);
    AddRows(site.program(), QStringLiteral("724"), rows);

    sheet::SheetSelection sel{724, 0, 0};
    programs::BuildSheet(site.env, sel);
    const int groups = site.env.cboGroup.listCount();
    ASSERT_GT(groups, 1);
    auto fillAll = [&] {
        sheet::SetGroupCombo(site.env, sel);
        for (int16_t g = 0; g < groups; ++g) {
            sel.group = g;
            programs::SetDataForEachMMC(site.env, sel);
        }
    };

    const Counts before = countsOf(site);
    fillAll();
    const Counts first = countsOf(site);
    fillAll();
    const Counts second = countsOf(site);

    auto check = [](const char *name, const db::StatementStats &b, const db::StatementStats &f,
                    const db::StatementStats &s) {
        SCOPED_TRACE(name);
        // The first run prepares only texts the cache did not hold, and
        // keeps every one of them.
        EXPECT_LE(f.prepared - b.prepared, f.cached - b.cached);
        // The second prepares nothing: every statement comes from the cache.
        EXPECT_EQ(s.prepared, f.prepared);
        EXPECT_EQ(s.cached, f.cached);
    };
    check("program", before.program, first.program, second.program);
    check("layout", before.layout, first.layout, second.layout);
    check("texts", before.texts, first.texts, second.texts);
    // And the fills did run their statements.
    EXPECT_GT(second.program.reused, first.program.reused);
    EXPECT_GT(second.layout.reused, first.layout.reused);
}

} // namespace
