// The printer of programs 700-719 and their sub-programs 7091, 7092, 7131
// and 7141.
#include "print/printkit.h"

#include "platform/settings/numeric.h"

#include <climits>

namespace dravin::print {

namespace {

// Each column c from 1 to the last: title c & ": " & cell c, padded as one
// field to `first` for column 1 and `others` for the rest.
QString titledColumns(const Row &row, int first, int others)
{
    QString line = Label(row.label(), 4);
    ForColumns(row.g, 1, [&](int c) { line += L(row.title(c) + QStringLiteral(": ") + row.cell(c), c == 1 ? first : others); });
    return line;
}

const std::vector<EntryList> &lists()
{
    static const std::vector<EntryList> table = {
        {{701}, 4, Rows::Visible, true,
         [](const Row &r) { return L(L(r.cell(1), 11) + QStringLiteral(": ") + r.cell(2), 23); }},
        {{708}, 4, Rows::Visible, false, [](const Row &r) { return Label(r.label(), 4) + L(r.cell(1), 15); }},
        {{715, 719}, 3, Rows::Visible, false, [](const Row &r) { return Label(r.label(), 2) + L(r.cell(1), 24); }},
        {{718}, 2, Rows::Visible, false,
         [](const Row &r) {
             return Label(r.label(), 4) + r.title(1) + QStringLiteral(": ") + L(r.cell(1), 9) + r.title(2)
                    + QStringLiteral(": ") + L(r.cell(2), 12);
         }},
    };
    return table;
}

const std::vector<RowLines> &rowLines()
{
    static const std::vector<RowLines> table = {
        {{702, 703}, Rows::Keyed,
         [](const Row &r) {
             QString line = QLatin1Char('(') + R(r.label(), 4) + QStringLiteral(": ") + L(r.cell(1), 13) + QStringLiteral(") ");
             for (int c = 2; c <= 7; ++c)
                 line += L(r.title1(c) + QStringLiteral(": ") + r.cell(c), 10);
             return line;
         }},
        {{705}, Rows::Visible,
         [](const Row &r) {
             const QString a = r.cell(2), b = r.cell(3);
             const QString number = !a.isEmpty() && !b.isEmpty() ? a + u'-' + b : a.isEmpty() ? b : a;
             return Label(r.label(), 4) + r.title(1) + QStringLiteral(": ") + L(r.cell(1), 15) + r.title(3)
                    + QStringLiteral(": ") + number;
         }},
        {{707, 709, 7091, 7092}, Rows::Keyed, [](const Row &r) { return titledColumns(r, 30, 30); }},
        {{710}, Rows::Keyed, [](const Row &r) { return titledColumns(r, 30, 18); }},
    };
    return table;
}

const std::vector<SheetLine> &sheetLines()
{
    static const std::vector<SheetLine> table = {
        {{717},
         [](const PrintGrid &g) {
             return g.cell(1, 0) + QStringLiteral(": ") + g.cell(1, 1) + Spaces(7) + g.cell(2, 0) + QStringLiteral(": ")
                    + g.cell(2, 1) + Spaces(7);
         }},
    };
    return table;
}

// Column by column: the column's title, then "key: value" of every data
// row, six a line, further lines indented by 4.  The entries after the last
// multiple of six are written too, so a sheet of another row count loses none.
void print704(PrintContext &ctx)
{
    const PrintGrid &g = ctx.grid;
    for (int c = g.fixedCols(); c < g.cols(); ++c) {
        ctx.out.begin(6, Spaces(4), QLatin1Char('(') + g.cell(0, c) + QStringLiteral(") "));
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            ctx.out.addEntry(L(g.cell(r, 0) + QStringLiteral(": ") + g.cell(r, c), 10));
        ctx.out.writeRest();
    }
}

// A time part: the cell's leading number, two digits at least.
QString timePart(const QString &cell)
{
    const auto value = NumericValueRounded(cell, INT_MIN, INT_MAX);
    return (value < 10 ? QStringLiteral("0") : QString()) + QString::number(value);
}

// Every data row, hidden or not: the label and four time groups, two a line.
void print711(PrintContext &ctx)
{
    const PrintGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const Row row{g, r};
        ctx.out.begin(2, Spaces(6), QLatin1Char('(') + row.label() + QStringLiteral(") "));
        for (int c : {1, 4, 7, 10}) {
            const QString hours = row.cell(c), minutes = row.cell(c + 1);
            const QString time = hours.isEmpty() || minutes.isEmpty()
                                     ? QString()
                                     : timePart(hours) + u':' + timePart(minutes);
            ctx.out.addEntry(row.title(c) + QStringLiteral(": ") + L(time, 8)
                             + L(row.title1(c + 2) + QStringLiteral(": ") + row.cell(c + 2), 15));
        }
    }
}

// Numbered column pairs, one line each; a pair whose first column is hidden
// takes neither a line nor a number.
void print712(PrintContext &ctx)
{
    ctx.writeGroupHeader();
    const PrintGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const Row row{g, r};
        if (!row.visible())
            continue;
        ctx.out.begin(1, Spaces(5), Label(row.label(), 2));
        for (int c = 1; c <= 15; c += 2) {
            if (g.colWidth(c) == 0)
                continue;
            ctx.out.addEntry(QString::number(ctx.out.entryCount()) + u'(' + row.title2(c) + QStringLiteral(": ")
                             + L(row.cell(c), 6) + row.title2(c + 1) + QStringLiteral(": ") + L(row.cell(c + 1), 3)
                             + u')' + Spaces(6));
        }
    }
}

void print713(PrintContext &ctx)
{
    const PrintGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const Row row{g, r};
        if (!row.visible())
            continue;
        ctx.out.writeLine(Label(row.label(), 4) + row.title(1) + QStringLiteral(": ") + row.cell(1));
        ForColumns(g, 2, [&](int c) { ctx.out.writeLine(Spaces(7) + row.title(c) + QStringLiteral(": ") + row.cell(c)); });
    }
}

// A first line with column 1 and the `side` column, then the other shown
// columns `perLine` a line under an indent of 7.
void print714(PrintContext &ctx, int side, int titleWidth, int perLine)
{
    const PrintGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const Row row{g, r};
        if (!Prints(row, Rows::Keyed))
            continue;
        ctx.out.writeLine(Label(row.label(), 4) + row.title(1) + QStringLiteral(": ") + L(row.cell(1), 21)
                          + row.title(side) + QStringLiteral(": ") + row.cell(side));
        ctx.out.begin(perLine, Spaces(7));
        ForColumns(g, 2, [&](int c) {
            if (c != side && g.colWidth(c) != 0)
                ctx.out.addEntry(L(row.title(c), titleWidth) + QStringLiteral(": ") + L(row.cell(c), 8));
        });
        ctx.out.writeRest();
    }
}

// Four layouts chosen by the group selector.
void print716(PrintContext &ctx)
{
    ctx.writeGroupHeader();
    const PrintGrid &g = ctx.grid;
    switch (ctx.snap.group.listIndex) {
    case 1:
        PrintEntryList(ctx, {{}, 4, Rows::Visible, false, [&g](const Row &r) {
                                 QString entry = Label(r.label(), 2);
                                 ForColumns(g, g.fixedCols(), [&](int c) {
                                     if (g.colWidth(c) != 0)
                                         entry += r.title(c) + QStringLiteral(": ") + L(r.cell(c), 10);
                                 });
                                 return entry;
                             }});
        break;
    case 2:
        PrintEntryList(ctx, {{}, 4, Rows::Visible, false,
                             [](const Row &r) { return Label(r.label(), 2) + L(r.cell(1), 16); }});
        break;
    case 3:
        PrintEntryList(ctx, {{}, 7, Rows::Visible, false,
                             [](const Row &r) { return Label(r.cell(1), 4) + L(r.cell(2), 6); }});
        break;
    default:
        ctx.out.writeLine(g.cell(1, 0) + QStringLiteral(" : ") + g.cell(1, 1));
        break;
    }
}

} // namespace

void PrintDataOfMmc_700(PrintContext &ctx, int16_t mmc_no)
{
    ctx.out.begin(1);
    if (PrintByDescriptor(ctx, mmc_no, lists(), rowLines(), sheetLines()))
        return;
    switch (mmc_no) {
    case 704: print704(ctx); break;
    case 711: print711(ctx); break;
    case 712: print712(ctx); break;
    case 713: case 7131: print713(ctx); break;
    case 714: print714(ctx, 14, 19, 2); break;
    case 7141: print714(ctx, 4, 9, 4); break;
    case 716: print716(ctx); break;
    default: break;   // 700 and 706 have no sheet to print
    }
}

} // namespace dravin::print
