// The generic printer: programs 100-699 and their sub-programs, and every
// sheet whose range has no printer of its own.  One block per printed record:
// the record's key in parentheses, then "title: cell" for each shown field,
// packed to the line width, further lines of the block indented under the
// first field.  Row-wise sheets print one block per shown data row; the
// column-wise sheets (a record per column) one block per shown data column.
// The layout is described in docs/printing.md.
#include "print/printjob.h"
#include "print/printkit.h"

#include <algorithm>

namespace dravin::print {

namespace {

bool rowShown(const PrintGrid &g, int r)
{
    return g.rowHeight(r) != 0 && !g.rowHidden(r);
}

bool colShown(const PrintGrid &g, int c)
{
    return g.colWidth(c) != 0 && !g.colHidden(c);
}

// The label of a data row: its last fixed column (the station or number the
// sheet's Find searches), or column 0 when that is blank or there is none.
QString rowKey(const PrintGrid &g, int r)
{
    const int keyCol = std::max(0, g.fixedCols() - 1);
    const QString key = g.cell(r, keyCol);
    return key.isEmpty() ? g.cell(r, 0) : key;
}

QString field(const QString &title, const QString &value)
{
    return title.isEmpty() ? value : title + QStringLiteral(": ") + value;
}

// Writes one block: "(" + key right-aligned in 4 + ") ", then the fields two
// blanks apart; a field that would pass the line width starts a new line
// under the first field.  A field wider than a line stands whole on its own.
void writeBlock(PrintContext &ctx, const QString &key, const QStringList &fields)
{
    if (fields.isEmpty()) {
        ctx.out.writeLine(bracketed(key, 4));
        return;
    }
    const QString start = Label(key, 4);
    const QString indent = Spaces(kGenericIndent);
    QString line = start;
    bool lineHasField = false;
    for (const QString &f : fields) {
        const QString sep = lineHasField ? QStringLiteral("  ") : QString();
        if (lineHasField && line.size() + sep.size() + f.size() > kGenericLineWidth) {
            ctx.out.writeLine(line);
            line = indent + f;
        } else {
            line += sep + f;
        }
        lineHasField = true;
    }
    ctx.out.writeLine(line);
}

} // namespace

QString ColumnTitle(const PrintGrid &g, int c)
{
    QStringList parts;
    for (int r = 0; r < g.fixedRows(); ++r) {
        const QString t = g.cell(r, c);
        if (!t.isEmpty() && (parts.isEmpty() || parts.last() != t))
            parts << t;
    }
    return parts.join(u' ');
}

bool PrintsByColumns(int16_t mmc_no)
{
    switch (mmc_no) {
    case 601: case 603: case 604: case 605: case 615: return true;
    default: return false;
    }
}

void PrintDataOfMmc_100(PrintContext &ctx, int16_t mmc_no)
{
    const PrintGrid &g = ctx.grid;
    if (ctx.snap.group.visible)
        ctx.writeGroupHeader();
    if (PrintsByColumns(mmc_no)) {
        for (int c = g.fixedCols(); c < g.cols(); ++c) {
            if (!colShown(g, c))
                continue;
            QStringList fields;
            for (int r = g.fixedRows(); r < g.rows(); ++r)
                if (rowShown(g, r))
                    fields << field(rowKey(g, r), g.cell(r, c));
            writeBlock(ctx, ColumnTitle(g, c), fields);
        }
        return;
    }
    QVector<int> cols;
    for (int c = g.fixedCols(); c < g.cols(); ++c)
        if (colShown(g, c))
            cols << c;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        if (!rowShown(g, r))
            continue;
        QStringList fields;
        for (int c : cols)
            fields << field(ColumnTitle(g, c), g.cell(r, c));
        writeBlock(ctx, rowKey(g, r), fields);
    }
}

} // namespace dravin::print
