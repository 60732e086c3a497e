// Texts typed into populated sheets that the sheet once took and Save then
// lost or changed, as a table of cases: each is refused at once with a
// message, leaving the sheet as it was, or kept as typed (or as cut to fit,
// shown at once) through Save and reopen.  Each test file runs its own table
// through RunTypedCase.
#pragma once

#include "rangetest.h"

#include "dump/populated.h"
#include "sheet/core/edit/celledit.h"
#include "sheet/core/edit/checks.h"
#include "sheet/core/edit/edithooks.h"

#include <gtest/gtest.h>

namespace dravin::test {

struct TypedCase {
    const char *name;
    int16_t kind;
    int16_t mmc;
    int row;              // -1: the first data row
    int col;
    const char *typed;
    // Refused: the message ("range lo hi" or a text id; "" any message; "-"
    // none: the editor's key filter drops a key of the text).
    // Kept: null, and `shown` is what the cell shows at once and after
    // Save and reopen (null: the typed text).
    const char *refusal;
    const char *shown = nullptr;
    // Statements run on the populated program database before the sheet
    // opens (";"-separated; null: none), to give the sheet the rows a case
    // needs.
    const char *setup = nullptr;
};

inline QString ExpectedMessage(const char *refusal)
{
    const QString m = QString::fromUtf8(refusal);
    if (m.startsWith(QLatin1String("range ")))
        return sheet::RangeMessage(m.split(u' ')[1].toInt(), m.split(u' ')[2].toInt());
    return app::GetLangText(static_cast<int16_t>(m.toInt()));
}

inline QStringList GridTexts(const grid::SheetGrid &g)
{
    QStringList out;
    for (int r = 0; r < g.rows(); ++r)
        for (int c = 0; c < g.cols(); ++c)
            out << g.textMatrix(r, c);
    return out;
}

inline void RunTypedCase(const TypedCase &c)
{
    SCOPED_TRACE(c.name);
    SheetSite site{c.kind};
    sheet::ScopedEditHooks hooks;
    hooks->pickList = [](const QStringList &, QWidget *) { return QString(); };
    PopulateSite(site.program(), 40, 12);
    if (c.setup)
        for (const QString &sql : QString::fromUtf8(c.setup).split(u';', Qt::SkipEmptyParts))
            site.program().execute(sql);
    OpenProgram(site, c.mmc);
    grid::SheetGrid &g = site.grdForm;
    const int row = c.row < 0 ? g.fixedRows() : c.row;
    ASSERT_LT(row, g.rows());
    ASSERT_LT(c.col, g.cols());
    const QString key = g.textMatrix(row, 0);
    const QStringList before = GridTexts(g);
    const QString typed = QString::fromUtf8(c.typed);
    const auto result = TypeIntoCell(site, c.mmc, row, c.col, typed);
    if (c.refusal) {
        EXPECT_EQ(result, sheet::CellTextResult::Refused) << "the cell shows " << g.textMatrix(row, c.col).toStdString();
        if (QLatin1String(c.refusal) == QLatin1String("-"))
            EXPECT_EQ(site.messages(), QStringList{});
        else if (*c.refusal)
            EXPECT_EQ(site.messages(), QStringList{ExpectedMessage(c.refusal)});
        else
            EXPECT_FALSE(site.messages().isEmpty());
        EXPECT_EQ(GridTexts(g), before);
        return;
    }
    ASSERT_EQ(result, sheet::CellTextResult::Accepted) << site.messages().join(u'\n').toStdString();
    const QString shown = c.shown ? QString::fromUtf8(c.shown) : typed;
    EXPECT_EQ(g.textMatrix(row, c.col).trimmed(), shown);
    programs::SheetSelection sel{c.mmc, 0, 0};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    OpenProgram(site, c.mmc);
    const int again = key.isEmpty() ? row : g.findRow(key, -1, 0);
    ASSERT_GE(again, 0);
    EXPECT_EQ(g.textMatrix(again, c.col).trimmed(), shown) << "after Save and reopen";
}

} // namespace dravin::test
