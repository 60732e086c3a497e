// The printer of programs 800-829 and the sub-programs 8051, 8071, 8201 and
// 8202.  Row by row except 807/8071, which print a block per column; 805 and
// 8051 take their shape from the system kind.
#include "print/printkit.h"

namespace dravin::print {

namespace {

// "title c: cell c" over every column from 0, each cell in its width.
QString titledColumns(const Row &r, const QString &sep, const std::function<int(int)> &width)
{
    QString line;
    ForColumns(r.g, 0, [&](int c) { line += r.title(c) + sep + L(r.cell(c), width(c)); });
    return line;
}

const std::vector<EntryList> &lists()
{
    static const std::vector<EntryList> table = {
        {{802}, 6, Rows::Visible, true, [](const Row &r) { return Label(r.label(), 4) + L(r.cell(1), 6); }},
        {{820}, 3, Rows::Visible, false,
         [](const Row &r) { return u'(' + L(r.label(), 6) + QStringLiteral(") ") + L(r.cell(1), 17); }},
    };
    return table;
}

const std::vector<RowLines> &rowLines()
{
    static const std::vector<RowLines> table = {
        {{803}, Rows::Visible, [](const Row &r) { return titledColumns(r, QStringLiteral(": "), [](int) { return 18; }); },
         true},
        {{808, 821}, Rows::Visible,
         [](const Row &r) { return titledColumns(r, QStringLiteral(": "), [](int c) { return c <= 1 ? 6 : 12; }); }},
        {{823}, Rows::Visible, [](const Row &r) { return L(r.cell(1), 34) + QStringLiteral(": ") + r.cell(2); }, true},
        {{824}, Rows::Visible,
         [](const Row &r) {
             QString line = Label(r.label(), 3);
             ForColumns(r.g, 1, [&](int c) { line += r.title(c) + u':' + L(r.cell(c), c == 2 ? 11 : 8); });
             return line;
         }},
        // Rows 1, 2 and 5 are named by their label alone.
        {{825}, Rows::Visible,
         [](const Row &r) {
             const QString name = (r.r == 1 || r.r == 2 || r.r == 5)
                                      ? r.label()
                                      : r.label() + QStringLiteral(" ( ") + r.cell(1) + QStringLiteral(" )");
             return L(name, 40) + QStringLiteral(": ") + r.cell(2);
         }},
        {{826}, Rows::Visible, [](const Row &r) { return titledColumns(r, QStringLiteral(" : "), [](int) { return 6; }); }},
        {{829}, Rows::Visible, [](const Row &r) { return L(r.label(), 28) + QStringLiteral(": ") + r.cell(1); }, true},
    };
    return table;
}

const std::vector<SheetLine> &sheetLines()
{
    static const std::vector<SheetLine> table = {
        {{809, 812}, [](const PrintGrid &g) { return g.cell(0, 0) + QStringLiteral(" : ") + g.cell(1, 0); }},
    };
    return table;
}

// Column titles of the program's own texts: a heading line per row, then a
// line per data column, the last column's label wider.
void print804(PrintContext &ctx, int16_t mmc_no)
{
    MmcTexts text(ctx, mmc_no);
    const PrintGrid &g = ctx.grid;
    const QString heading = QStringLiteral("( ") + text(0) + u' ' + text(9) + QStringLiteral(" : ");
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const Row row{g, r};
        if (!row.visible())
            continue;
        ctx.out.writeLine(heading + row.label() + QStringLiteral(" )"));
        const int last = g.cols() - 1;
        ForColumns(g, g.fixedCols(), [&](int c) {
            ctx.out.writeLine(L(text(c) + u' ' + text(c + 9), c == last ? 29 : 12) + QStringLiteral(": ") + row.cell(c));
        });
    }
}

// The line of rows 65 to 72 (or from `first`): the first row's label, then
// the eight values numbered 0 to 7.
QString numberedLine(const PrintGrid &g, int first)
{
    QString line = u'(' + g.cell(first, 0) + QStringLiteral(") ");
    for (int k = 0; k <= 7; ++k)
        line += QString::number(k) + QStringLiteral(": ") + g.cell(first + k, 2) + Spaces(3);
    return line;
}

// Systems 17 and 18 list rows 1-64 one a line; the others take them in
// blocks of eight, five a line.  Rows past the grid read as hidden or
// empty, so a grid of another shape still completes.
void print805(PrintContext &ctx)
{
    const PrintGrid &g = ctx.grid;
    if (ctx.systemKind == 17 || ctx.systemKind == 18) {
        for (int r = g.fixedRows(); r <= 64; ++r) {
            const Row row{g, r};
            if (row.visible())
                ctx.out.writeLine(Label(row.label(), 4) + L(row.cell(1), 5) + QStringLiteral(": ") + row.cell(2));
        }
        ctx.out.writeLine(numberedLine(g, 65));
    } else {
        for (int r = g.fixedRows(); r < g.rows(); r += 8) {
            if (g.rowHeight(r) == 0)
                continue;
            if (r < 65) {
                ctx.out.begin(5, Spaces(7), Label(g.cell(r, 0), 4));
                for (int k = 0; k <= 7; ++k)
                    if (g.rowHeight(r + k) != 0)
                        ctx.out.addEntry(L(g.cell(r + k, 1), 4) + QStringLiteral(": ") + g.cell(r + k, 2) + Spaces(3));
                if (ctx.out.line().size() > 7)
                    ctx.out.writePending();
            } else if (r <= 72) {
                ctx.out.writeLine(numberedLine(g, r));
            }
        }
    }
    for (int r = 73; r < g.rows(); ++r) {
        const Row row{g, r};
        if (row.visible())
            ctx.out.writeLine(L(row.label() + u' ' + row.cell(1), 17) + QStringLiteral(": ") + row.cell(2));
    }
}

// A block per shown column: its heading (the selector's text on the second
// table, else the column's row-1 title), then every data row three a line.
void print807(PrintContext &ctx)
{
    const PrintGrid &g = ctx.grid;
    const QString caption = QStringLiteral("( ") + ctx.snap.group.caption.trimmed() + QStringLiteral(" : ");
    for (int c = g.fixedCols(); c < g.cols(); ++c) {
        if (g.colWidth(c) == 0)
            continue;
        const QString which = ctx.snap.group.listIndex == 1 ? ctx.snap.group.text.trimmed() : g.cell(1, c);
        ctx.out.writeLine(caption + which + QStringLiteral(" )"));
        ctx.out.begin(3, Spaces(2));
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            ctx.out.addEntry(L(g.cell(r, 0), 15) + QStringLiteral(": ") + L(g.cell(r, c), 10));
        if (ctx.out.line().size() > 2)
            ctx.out.writePending();
    }
}

void print810(PrintContext &ctx)
{
    const PrintGrid &g = ctx.grid;
    if (g.cols() < 3 && g.rows() <= 1) {
        ctx.out.writeLine(g.cell(0, 0) + QStringLiteral(" : ") + g.cell(0, 1));
        return;
    }
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const Row row{g, r};
        if (!row.visible())
            continue;
        if (g.cols() >= 3)
            ctx.out.writeLine(titledColumns(row, QStringLiteral(": "), [](int c) { return c <= 1 ? 6 : 15; }));
        else
            ctx.out.writeLine(row.title(0) + QStringLiteral(": ") + L(row.label(), 6) + row.title(1) + QStringLiteral(": ")
                              + row.cell(1));
    }
}

// Its own header line (label and selector as shown, no parentheses), then
// every column of a row with five blanks after each value.
void print816(PrintContext &ctx)
{
    const PrintGrid &g = ctx.grid;
    ctx.out.writeLine(ctx.snap.group.caption + QStringLiteral(" : ") + ctx.snap.group.text);
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const Row row{g, r};
        if (!row.visible())
            continue;
        QString line;
        ForColumns(g, 0, [&](int c) { line += row.title(c) + QStringLiteral(": ") + row.cell(c) + Spaces(5); });
        ctx.out.writeLine(line);
    }
}

// Six a line; a last line that is not full is followed by an empty line.
void print822(PrintContext &ctx)
{
    const PrintGrid &g = ctx.grid;
    ctx.out.begin(6);
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const Row row{g, r};
        if (row.visible())
            ctx.out.addEntry(Label(row.cell(2), 4) + L(row.cell(3), 8));
    }
    if (!ctx.out.line().trimmed().isEmpty())
        ctx.out.writeLine(ctx.out.line() + QStringLiteral("\r\n"));
    ctx.out.setLine(QString());
}

// A block per shown row: the label, then the data columns two a line under
// an indent of nine.
void print8201(PrintContext &ctx)
{
    const PrintGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const Row row{g, r};
        if (!row.visible())
            continue;
        ctx.out.begin(2, Spaces(9), u'(' + L(row.label(), 8) + QStringLiteral(") "));
        ForColumns(g, g.fixedCols(), [&](int c) {
            ctx.out.addEntry(L(row.title(c), 11) + QStringLiteral(": ") + L(row.cell(c), 23));
        });
        if (ctx.out.line().size() > 9)
            ctx.out.writePending();
    }
}

} // namespace

void PrintDataOfMmc_800(PrintContext &ctx, int16_t mmc_no)
{
    ctx.out.begin(1);
    if (PrintByDescriptor(ctx, mmc_no, lists(), rowLines(), sheetLines()))
        return;
    switch (mmc_no) {
    case 804: print804(ctx, mmc_no); break;
    case 805:
    case 8051: print805(ctx); break;
    case 807:
    case 8071: print807(ctx); break;
    case 810: print810(ctx); break;
    case 816: print816(ctx); break;
    case 822: print822(ctx); break;
    case 8201:
    case 8202: print8201(ctx); break;
    // Sheets without a layout of their own (801, 811, ...).
    default: PrintDataOfMmc_100(ctx, mmc_no); break;
    }
}

} // namespace dravin::print
