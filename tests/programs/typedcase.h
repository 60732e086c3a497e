// Texts typed into a site's sheet that the sheet once took and Save then
// lost or changed: each is now refused at once with a message, leaving the
// sheet as it was, or kept as typed (or as cut to fit, shown at once)
// through Save and reopen.  Shared by the tables of typed cases.
#pragma once

#include "rangetest.h"

#include "dump/populated.h"
#include "programs/mmc500.h"
#include "sheet/edit/celledit.h"
#include "sheet/edit/checks.h"
#include "sheet/edit/edithooks.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace dravin::test {

// How a case's site differs from the populated one: a function that fills
// the site instead, or statements run on the populated program database
// (";"-separated) before the sheet opens.
struct SiteSetup {
    void (*fill)(SheetSite &site) = nullptr;
    const char *statements = nullptr;

    SiteSetup() = default;
    SiteSetup(std::nullptr_t) {}
    SiteSetup(void (*f)(SheetSite &site)) : fill(f) {}
    SiteSetup(const char *sql) : statements(sql) {}
};

struct TypedCase {
    const char *name;
    int16_t kind;
    int16_t mmc;
    int row;              // -1: the first data row
    int col;
    const char *typed;
    // Refused: the message ("range lo hi", "reserved n" or a text id; "" any
    // message; "-" none: the editor's key filter drops a key of the text).
    // Kept: null, and `shown` is what the cell shows at once and after
    // Save and reopen (null: the typed text).
    const char *refusal = nullptr;
    const char *shown = nullptr;
    // The site's rows; none: the populated site.
    SiteSetup site = {};
    // Or the site as .dbt blocks on an empty site.
    const char *siteText = nullptr;
    // Kept: the whole row as it stood after the edit (its rules' changes
    // included) is what shows after Save and reopen, instead of the typed
    // cell alone.
    bool wholeRow = false;
    // The site's database version.
    int16_t version = 375;
};

inline void PrintTo(const TypedCase &c, std::ostream *os) { *os << c.name; }

inline QString ExpectedMessage(const char *refusal)
{
    const QString m = QString::fromUtf8(refusal);
    if (m.startsWith(QLatin1String("range ")))
        return sheet::RangeMessage(m.split(u' ')[1].toInt(), m.split(u' ')[2].toInt());
    if (m.startsWith(QLatin1String("reserved ")))   // a number the field keeps as its unset mark
        return app::GetLangText(32026).arg(m.split(u' ')[1].toInt());
    if (m == QLatin1String("address"))   // the address rule's own wording of 0-255
        return app::GetLangText(2025) + QStringLiteral(" 0 ") + app::GetLangText(2026) + QStringLiteral(" 255 ") +
               app::GetLangText(2027);
    return app::GetLangText(static_cast<int16_t>(m.toInt()));
}

inline QStringList RowTexts(const grid::SheetGrid &g, int row)
{
    QStringList out;
    for (int c = 0; c < g.cols(); ++c)
        out << g.textMatrix(row, c).trimmed();
    return out;
}

// A Monday, so that a cell the save fills from the clock shows a known day.
inline QDateTime TypedCaseClock() { return QDateTime(QDate(2026, 12, 14), QTime(9, 30)); }
struct ScopedTypedCaseClock {
    ScopedTypedCaseClock() { programs::SetWallClock(TypedCaseClock); }
    ~ScopedTypedCaseClock() { programs::SetWallClock(nullptr); }
};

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
    SheetSite site{c.kind, c.version};
    sheet::ScopedEditHooks hooks;
    hooks->pickList = [](const QStringList &, QWidget *) { return QString(); };
    const ScopedTypedCaseClock clock;
    if (c.site.fill)
        c.site.fill(site);
    else if (c.siteText)
        LoadSiteText(site, c.siteText);
    else
        PopulateSite(site.program(), 40, 12);
    if (c.site.statements)
        for (const QString &sql : QString::fromUtf8(c.site.statements).split(u';', Qt::SkipEmptyParts))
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
        // A question to cut an overlong text may come before the refusal.
        QStringList messages = site.messages();
        if (messages.size() > 1 && messages.first().endsWith(app::GetLangText(2394)))
            messages.removeFirst();
        if (QLatin1String(c.refusal) == QLatin1String("-"))
            EXPECT_EQ(site.messages(), QStringList{});
        else if (*c.refusal)
            EXPECT_EQ(messages, QStringList{ExpectedMessage(c.refusal)});
        else
            EXPECT_FALSE(messages.isEmpty());
        EXPECT_EQ(GridTexts(g), before);
        return;
    }
    ASSERT_EQ(result, sheet::CellTextResult::Accepted) << site.messages().join(u'\n').toStdString();
    const QString shown = c.shown ? QString::fromUtf8(c.shown) : typed;
    if (!c.wholeRow) {
        EXPECT_EQ(g.textMatrix(row, c.col).trimmed(), shown);
    }
    const QStringList stood = RowTexts(g, row);
    programs::SheetSelection sel{c.mmc, 0, 0};
    ASSERT_TRUE(programs::SaveDataForEachMMC(site.env, sel)) << site.messages().join(u'\n').toStdString();
    OpenProgram(site, c.mmc);
    const int again = key.isEmpty() ? row : g.findRow(key, -1, 0);
    ASSERT_GE(again, 0);
    if (c.wholeRow)
        EXPECT_EQ(RowTexts(g, again), stood) << "after Save and reopen";
    else
        EXPECT_EQ(g.textMatrix(again, c.col).trimmed(), shown) << "after Save and reopen";
}

class TypedCases : public ::testing::TestWithParam<TypedCase> {};

// Cells the save does not write on the site are shown but cannot be edited,
// so no edit of them is lost; their neighbours stay editable.
struct EditableCase {
    const char *name;
    int16_t kind;
    int16_t mmc;
    int row;              // -1: the first data row
    int col;
    bool editable;
    const char *site = nullptr;   // .dbt blocks; none: the populated site
    const char *statements = nullptr;   // run on the site first (";"-separated)
    int16_t version = 375;        // the site's database version
};

inline void PrintTo(const EditableCase &c, std::ostream *os) { *os << c.name; }

inline void RunEditableCase(const EditableCase &c)
{
    SheetSite site{c.kind, c.version};
    if (c.site)
        LoadSiteText(site, c.site);
    else
        PopulateSite(site.program(), 40, 12);
    if (c.statements)
        for (const QString &sql : QString::fromUtf8(c.statements).split(u';', Qt::SkipEmptyParts))
            site.program().execute(sql);
    OpenProgram(site, c.mmc);
    grid::SheetGrid &g = site.grdForm;
    const int row = c.row < 0 ? g.fixedRows() : c.row;
    ASSERT_LT(row, g.rows());
    ASSERT_LT(c.col, g.cols());
    sheet::EditContext edit;
    edit.env = &site.env;
    edit.mmc = c.mmc;
    g.select(row, c.col);
    sheet::CellEnterEntry(edit);
    EXPECT_EQ(g.editable() != grid::Editable::None, c.editable);
}

class EditableCells : public ::testing::TestWithParam<EditableCase> {};

} // namespace dravin::test
