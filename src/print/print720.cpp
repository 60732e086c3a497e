// The printer of programs 720-739 and the sub-program 7261: the key tables,
// the port and device map, the other sheets of the port and key range.
#include "print/printkit.h"

#include "core/language.h"
#include "core/portinfo.h"
#include "platform/db/database.h"

#include <optional>

namespace dravin::print {

namespace {

const std::vector<EntryList> &lists()
{
    static const std::vector<EntryList> table = {
        {{722, 723}, 4, Rows::Visible, true,
         [](const Row &r) { return Label(r.label(), 3) + L(r.cell(1) + u' ' + r.cell(2), 16); }},
        {{726, 7261}, 2, Rows::Visible, false,
         [](const Row &r) { return L(r.cell(1), 23) + QStringLiteral(": ") + L(r.cell(2), 10); }},
        {{730}, 2, Rows::Keyed, false,
         [](const Row &r) {
             return Label(r.label(), 4) + r.title(1) + QStringLiteral(": ") + L(r.cell(1), 13) + r.title(2)
                    + QStringLiteral(": ") + L(r.cell(2), 7);
         }},
        {{732}, 2, Rows::Keyed, true,
         [](const Row &r) {
             return Label(r.label(), 4) + r.title(1) + QStringLiteral(": ") + L(r.cell(1), 9) + r.title(3)
                    + QStringLiteral(": ") + L(r.cell(3), 7);
         }},
        {{735}, 8, Rows::Visible, false,
         [](const Row &r) { return bracketed(r.cell(1), 4) + L(r.cell(2), 4); }},
    };
    return table;
}

const std::vector<RowLines> &rowLines()
{
    static const std::vector<RowLines> table = {
        {{727}, Rows::Visible,
         [](const Row &r) {
             QString line;
             const int last = r.g.cols() - 1;
             ForColumns(r.g, r.g.fixedCols() + 2, [&](int c) {
                 line += r.title(c) + QStringLiteral(": ") + L(r.cell(c), c == last ? 9 : 18);
             });
             return line;
         }},
        {{728}, Rows::KeyedBy1or2,
         [](const Row &r) {
             QString line = Label(r.label(), 4);
             ForColumns(r.g, r.g.fixedCols(), [&](int c) { line += r.title(c) + QStringLiteral(": ") + L(r.cell(c), 25); });
             return line;
         }},
        {{736, 737}, Rows::Visible,
         [](const Row &r) {
             QString line;
             ForColumns(r.g, 0, [&](int c) { line += r.title(c) + QStringLiteral(": ") + L(r.cell(c), 8); });
             return line;
         }},
    };
    return table;
}

// The port kind of the range the 724 sheet shows: field 3 of the first
// port_info row of the site's family (cabinet 200 or more) whose name is the
// group selector's text.  The name is compared here, not put into SQL.
std::optional<int> portKindOf(PrintContext &ctx, const QString &rangeName)
{
    const std::optional<int> family = app::PortInfoKindMap(ctx.systemKind);
    if (!family || !ctx.sheetInfo)
        return std::nullopt;
    try {
        auto rs = ctx.sheetInfo->openRecordset(QStringLiteral("SELECT * FROM port_info WHERE syskind = ? AND cabinet >= 200"),
                                               {*family});
        for (; !rs->eof(); rs->moveNext())
            if (rs->value(QStringLiteral("system")).toString() == rangeName)
                return rs->value(3).toInt();
    } catch (const db::DbError &) {
    }
    return std::nullopt;
}

// One line per visible port; its fields by the port kind of the range.  A
// range whose kind is not found prints the fields of the ordinary kinds.
void print724(PrintContext &ctx)
{
    ctx.writeGroupHeader();
    const int kind = portKindOf(ctx, ctx.snap.group.text.trimmed()).value_or(0);
    const PrintGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const Row row{g, r};
        if (!row.visible())
            continue;
        QString line = Label(row.label(), 4);
        ForColumns(g, 1, [&](int c) {
            if (g.colWidth(c) == 0)
                return;
            const QString title = row.title(c) + u':';
            const QString cell = row.cell(c);
            if (kind >= 200) {
                line += title + L(cell, c == 2 || c == 3 ? 3 : c == 4 ? 14 : 10);
            } else if (c == 4) {
                line += kind == 104 ? QStringLiteral("Feature: ") + L(cell, 13) : title + L(cell, 15);
            } else {
                line += title + L(cell, 7);
            }
        });
        ctx.out.writeLine(line);
    }
}

// Row 12 first, whatever its height; then the other visible rows two a line.
void print725(PrintContext &ctx)
{
    const PrintGrid &g = ctx.grid;
    ctx.out.writeLine(L(g.cell(12, 0), 30) + QStringLiteral(": ") + g.cell(12, 1));
    ctx.out.begin(2);
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const Row row{g, r};
        if (r != 12 && row.visible())
            ctx.out.addEntry(L(row.label(), 30) + QStringLiteral(": ") + L(row.cell(1), 9));
    }
    ctx.out.writeRest();
}

// A block per row: the row's heading, then a line for each pair of columns
// (a last odd column alone).
void print729(PrintContext &ctx)
{
    const PrintGrid &g = ctx.grid;
    const int last = g.cols() - 1;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const Row row{g, r};
        if (!row.visible())
            continue;
        ctx.out.writeLine(QStringLiteral("( ") + g.cell(0, 0) + QStringLiteral(" : ") + row.label() + QStringLiteral(" ) "));
        for (int c = g.fixedCols(); c <= last; c += 2) {
            QString line = L(row.title(c), 17) + QStringLiteral(": ");
            if (c == last)
                line += row.cell(c);
            else
                line += row.title1(c) + QStringLiteral(": ") + L(row.cell(c), 10) + row.title1(c + 1) + QStringLiteral(": ")
                        + row.cell(c + 1);
            ctx.out.writeLine(line);
        }
    }
}

// A block per row: heading, six numbered items of columns 2 to 7, then the
// shown columns from 8 on, three a line under an indent of one blank.
void print733(PrintContext &ctx, int16_t mmc_no)
{
    MmcTexts text(ctx, mmc_no);
    const QString heading1 = text(1), heading27 = text(27);
    const QString itemsTitle = ctx.langText ? ctx.langText(9227) : QString();
    const PrintGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const Row row{g, r};
        if (!row.visible())
            continue;
        ctx.out.writeLine(u'(' + g.cell(0, 0) + QStringLiteral(": ") + L(row.label(), 5) + heading1 + u' ' + heading27
                          + QStringLiteral(": ") + row.cell(1) + u')');
        QString items = L(u' ' + itemsTitle, 18) + QStringLiteral(": ");
        for (int k = 1; k <= 6; ++k)
            items += QString::number(k) + u'(' + R(row.cell(k + 1), 2) + u')' + Spaces(5);
        ctx.out.writeLine(items);
        ctx.out.begin(3, Spaces(1));
        ForColumns(g, 8, [&](int c) {
            if (g.colWidth(c) != 0)
                ctx.out.addEntry(L(text(c) + u' ' + text(c + 26), 17) + QStringLiteral(": ") + L(row.cell(c), 10));
        });
        ctx.out.writeRest();
    }
}

// Two rows a line, two blanks after the first.
void print734(PrintContext &ctx)
{
    const PrintGrid &g = ctx.grid;
    ctx.out.begin(2);
    ctx.out.setSeparator(Spaces(2));
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const Row row{g, r};
        if (!row.visible())
            continue;
        QString entry = Label(row.label(), 3);
        ForColumns(g, g.fixedCols(), [&](int c) { entry += row.title1(c) + QStringLiteral(": ") + L(row.cell(c), 4); });
        ctx.out.addEntry(entry);
    }
    ctx.out.writeRest();
    ctx.out.setSeparator(QString());
}

} // namespace

void PrintDataOfMmc_720(PrintContext &ctx, int16_t mmc_no)
{
    ctx.out.begin(1);
    if (PrintByDescriptor(ctx, mmc_no, lists(), rowLines(), {}))
        return;
    switch (mmc_no) {
    case 724: print724(ctx); break;
    case 725: print725(ctx); break;
    case 729: print729(ctx); break;
    case 733: print733(ctx, mmc_no); break;
    case 734: print734(ctx); break;
    // 720, 721, 738 and 739 have no sheet; 731 has no layout of its own yet.
    default: break;
    }
}

} // namespace dravin::print
