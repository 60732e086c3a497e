// The printer of programs 740-799.  It reads the grid alone; no column is
// ever skipped.
#include "print/printkit.h"

#include "platform/settings/numeric.h"

namespace dravin::print {

namespace {

// Columns: "title: value" of each data column (title from row `titleRow`).
QString columnsFrom(const Row &r, int from, int titleRow, int width)
{
    QString line;
    ForColumns(r.g, from, [&](int c) { line += r.g.cell(titleRow, c) + QStringLiteral(": ") + L(r.cell(c), width); });
    return line;
}

const std::vector<EntryList> &lists()
{
    static const std::vector<EntryList> table = {
        {{741, 748}, 6, Rows::Visible, false, [](const Row &r) { return Label(r.cell(1), 4) + L(r.cell(2), 6); }},
        {{749}, 5, Rows::Visible, false, [](const Row &r) { return Label(r.cell(1), 4) + L(r.cell(2), 9); }},
        {{757}, 5, Rows::Visible, false,
         [](const Row &r) {
             const QString number = r.label();
             return (NumericValue(number) < 10 ? QStringLiteral("0") : QString()) + number + QStringLiteral(": ")
                    + L(r.cell(1), 10);
         }},
        {{764}, 3, Rows::Visible, false, [](const Row &r) { return Label(r.label(), 4) + L(r.cell(1), 20); }},
    };
    return table;
}

const std::vector<RowLines> &rowLines()
{
    static const std::vector<RowLines> table = {
        {{743}, Rows::Visible, [](const Row &r) { return Label(r.cell(1), 4) + columnsFrom(r, r.g.fixedCols(), 0, 8); }},
        {{761}, Rows::Visible,
         [](const Row &r) { return u'(' + r.label() + QStringLiteral(") ") + columnsFrom(r, r.g.fixedCols(), 0, 15); }},
        {{762}, Rows::Visible, [](const Row &r) { return r.cell(1) + QStringLiteral(" : ") + r.cell(2); }},
        {{763}, Rows::Keyed,
         [](const Row &r) {
             QString line = Label(r.label(), 4);
             ForColumns(r.g, 1, [&](int c) { line += L(r.title(c) + QStringLiteral(": ") + r.cell(c), c <= 2 ? 30 : 20); });
             return line;
         }},
        {{765}, Rows::Keyed,
         [](const Row &r) { return Label(r.label(), 3) + r.title(1) + QStringLiteral(" : ") + r.cell(1); }},
    };
    return table;
}

const std::vector<SheetLine> &sheetLines()
{
    static const std::vector<SheetLine> table = {
        {{744},
         [](const PrintGrid &g) {
             QString line;
             ForColumns(g, g.fixedCols(), [&](int c) { line += g.cell(1, c) + QStringLiteral(": ") + L(g.cell(2, c), 10); });
             return line;
         }},
        {{745, 747, 756}, [](const PrintGrid &g) { return g.cell(0, 0) + QStringLiteral(" : ") + g.cell(1, 0); }},
        {{750},
         [](const PrintGrid &g) {
             return g.cell(1, 0) + QStringLiteral(": ") + L(g.cell(1, 1), 10) + g.cell(2, 0) + QStringLiteral(": ")
                    + g.cell(2, 1);
         }},
    };
    return table;
}

// Two lines per shown row: its label under the title of column 0, then the
// data columns under their row-1 titles.
void print755(PrintContext &ctx)
{
    const PrintGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const Row row{g, r};
        if (!row.visible())
            continue;
        ctx.out.writeLine(QStringLiteral("( ") + g.cell(0, 0) + QStringLiteral(" : ") + row.label() + QStringLiteral(" )"));
        ctx.out.writeLine(Spaces(2) + columnsFrom(row, g.fixedCols(), 1, 7));
    }
}

// The even columns up to 12 are left out; the first line ends after
// column 3 and the further columns follow on a second line.
void print759(PrintContext &ctx)
{
    const PrintGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const Row row{g, r};
        if (!Prints(row, Rows::Keyed))
            continue;
        ctx.out.setLine(Label(row.label(), 4));
        ForColumns(g, g.fixedCols(), [&](int c) {
            if (c <= 12 && c % 2 == 0)
                return;
            ctx.out.append(row.title(c) + QStringLiteral(": ") + L(row.cell(c), c == 1 ? 25 : 10));
            if (c == 3)
                ctx.out.writePending();
        });
        if (!ctx.out.line().isEmpty())
            ctx.out.writePending();
    }
}

void print760(PrintContext &ctx)
{
    const PrintGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const Row row{g, r};
        if (!row.visible())
            continue;
        ctx.out.writeLine(u'(' + g.cell(0, 0) + QStringLiteral(" : ") + L(row.label(), 8) + g.cell(0, 1) + QStringLiteral(" : ")
                          + L(row.cell(1), 12) + u')');
        ctx.out.writeLine(u' ' + g.cell(0, 2) + QStringLiteral("  : ") + columnsFrom(row, 2, 1, 5));
    }
}

} // namespace

void PrintDataOfMmc_740(PrintContext &ctx, int16_t mmc_no)
{
    ctx.out.begin(1);
    if (PrintByDescriptor(ctx, mmc_no, lists(), rowLines(), sheetLines()))
        return;
    switch (mmc_no) {
    case 755: print755(ctx); break;
    case 759: print759(ctx); break;
    case 760: print760(ctx); break;
    // The other numbers of the range have no layout of their own yet.
    default: break;
    }
}

} // namespace dravin::print
