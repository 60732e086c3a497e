// The printer of programs 830-849 and their sub-programs: label and value
// lines, rows with titled columns, lists of several entries a line, and the
// addresses of four cells (one octet a cell).
#include "print/printkit.h"

#include "platform/settings/numeric.h"

namespace dravin::print {

namespace {

// The address held in columns c to c + 3: the octets joined by dots, or
// empty when one of them is empty.
QString address(const Row &r, int c)
{
    QStringList octets;
    for (int k = 0; k < 4; ++k) {
        const QString octet = r.cell(c + k);
        if (octet.isEmpty())
            return {};
        octets << octet;
    }
    return octets.join(u'.');
}

RowText labelled(int width, int valueCol = 1)
{
    return [width, valueCol](const Row &r) { return L(r.label(), width) + QStringLiteral(": ") + r.cell(valueCol); };
}

bool colShown(const PrintGrid &g, int c) { return g.colWidth(c) != 0; }

const std::vector<EntryList> &lists()
{
    static const std::vector<EntryList> table = {
        {{833}, 3, Rows::Visible, true, [](const Row &r) { return Label(r.label(), 2) + L(address(r, 1), 20); }},
        {{838}, 3, Rows::Visible, false,
         [](const Row &r) {
             const QString number = (NumericValue(r.label()) < 10 ? QStringLiteral("0") : QString()) + r.label();
             return L(number + QStringLiteral(": ") + r.cell(1), 25);
         }},
    };
    return table;
}

const std::vector<RowLines> &rowLines()
{
    static const std::vector<RowLines> table = {
        {{830}, Rows::Visible, [](const Row &r) { return L(r.label(), 12) + QStringLiteral(": ") + address(r, 1); }},
        {{8301}, Rows::Visible, labelled(18)},
        {{834}, Rows::Visible, labelled(16)},
        {{835, 8341}, Rows::Visible, labelled(23)},
        {{837, 8361, 8362}, Rows::Visible, labelled(30)},
        {{845}, Rows::Visible, labelled(23), true},
        {{8455}, Rows::Visible, labelled(30, 2), true},
        {{8391}, Rows::Keyed,
         [](const Row &r) {
             QString line = Label(r.label(), 4);
             ForColumns(r.g, 1, [&](int c) { line += L(r.title(c) + QStringLiteral(": ") + r.cell(c), 40); });
             return line;
         }},
    };
    return table;
}

void print836(PrintContext &ctx)
{
    const PrintGrid &g = ctx.grid;
    ctx.out.writeLine(QStringLiteral("( ") + g.cell(0, 0) + QStringLiteral(": ") + g.cell(0, 1) + Spaces(5) + g.cell(1, 0)
                      + QStringLiteral(": ") + g.cell(1, 1) + QStringLiteral(" )"));
    PrintByDescriptor(ctx, 836, {}, {{{836}, Rows::Visible, labelled(11)}}, {});
}

// From database version 206 the first two columns name the entry together.
void print841(PrintContext &ctx)
{
    if (ctx.dbVersion < 206) {
        PrintByDescriptor(ctx, 841, {}, {{{841}, Rows::Visible, labelled(26)}}, {});
        return;
    }
    PrintByDescriptor(ctx, 841, {},
                      {{{841}, Rows::Visible,
                        [](const Row &r) { return L(r.label() + u'_' + r.cell(1), 41) + QStringLiteral(": ") + r.cell(2); }}},
                      {});
}

// From database version 203 a first line of the group, the labels indented.
void print8351(PrintContext &ctx)
{
    if (ctx.dbVersion < 203) {
        PrintByDescriptor(ctx, 8351, {}, {{{8351}, Rows::Visible, labelled(23)}}, {});
        return;
    }
    ctx.out.writeLine(ctx.snap.group.caption + QStringLiteral(" : ") + ctx.snap.group.text);
    PrintByDescriptor(ctx, 8351, {},
                      {{{8351}, Rows::Visible,
                        [](const Row &r) { return L(Spaces(2) + r.label(), 23) + QStringLiteral(": ") + r.cell(1); }}},
                      {});
}

// Rows hidden by their flag are left out too, whatever their height.
void print8411(PrintContext &ctx)
{
    const PrintGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const Row row{g, r};
        if (row.visible() && !g.rowHidden(r))
            ctx.out.writeLine(L(row.label() + u'_' + row.cell(1), 47) + QStringLiteral(": ") + row.cell(2));
    }
}

// A block per shown row: the label, then the shown data columns k a line,
// further lines indented by six.
void titledBlocks(PrintContext &ctx, int perLine, int titleWidth, int valueWidth)
{
    const PrintGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const Row row{g, r};
        if (!row.visible())
            continue;
        ctx.out.begin(perLine, Spaces(6), Label(row.label(), 3));
        ForColumns(g, g.fixedCols(), [&](int c) {
            if (colShown(g, c))
                ctx.out.addEntry(L(row.title(c), titleWidth) + u':' + L(row.cell(c), valueWidth));
        });
        if (ctx.out.line().size() > 6)
            ctx.out.writePending();
    }
}

// A line per shown data column; the first carries the row's key.
void print840(PrintContext &ctx)
{
    const PrintGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const Row row{g, r};
        if (!row.visible())
            continue;
        bool first = true;
        ForColumns(g, g.fixedCols(), [&](int c) {
            if (!colShown(g, c))
                return;
            ctx.out.writeLine((first ? Label(row.cell(1), 4) : Spaces(7)) + L(row.title(c), 25) + QStringLiteral(": ")
                              + L(row.cell(c), 25));
            first = false;
        });
    }
}

void print8311(PrintContext &ctx)
{
    const PrintGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const Row row{g, r};
        if (!row.visible())
            continue;
        ctx.out.writeLine(u'(' + row.title(0) + QStringLiteral(": ") + row.label() + Spaces(5) + row.title(1)
                          + QStringLiteral(": ") + row.cell(1) + u')');
        ForColumns(g, 2, [&](int c) {
            if (colShown(g, c))
                ctx.out.writeLine(L(u' ' + row.title(c), 11) + QStringLiteral(": ") + row.cell(c));
        });
    }
}

// On the selector's second entry a list of column 3, four a line; on the
// others a line per row with every shown data column.  8480 heads the data
// with the group header line.
void print848(PrintContext &ctx, int16_t mmc_no)
{
    const PrintGrid &g = ctx.grid;
    if (mmc_no == 8480)
        ctx.writeGroupHeader();
    if (ctx.snap.group.listIndex == 1) {
        PrintEntryList(ctx, {{mmc_no}, 4, Rows::Visible, false,
                             [](const Row &r) { return Label(r.label(), 3) + L(r.cell(3), 16); }});
        return;
    }
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const Row row{g, r};
        if (!row.visible())
            continue;
        QString line = Label(row.label(), 3);
        ForColumns(g, g.fixedCols(), [&](int c) {
            if (colShown(g, c))
                line += row.title(c) + QStringLiteral(": ") + (c == g.fixedCols() ? L(row.cell(c), 8) : row.cell(c));
        });
        ctx.out.writeLine(line);
    }
}

// Titles from the program's texts: column c is named by texts 2c and 2c + 1.
void print831(PrintContext &ctx, int16_t mmc_no)
{
    MmcTexts text(ctx, mmc_no);
    auto title = [&](int c) { return text(2 * c) + u' ' + text(2 * c + 1); };
    const PrintGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const Row row{g, r};
        if (!row.visible())
            continue;
        ctx.out.writeLine(u'(' + title(0) + QStringLiteral(": ") + row.label() + Spaces(5) + title(1) + QStringLiteral(": ")
                          + row.cell(1) + u')');
        ctx.out.writeLine(u' ' + title(2) + QStringLiteral(" : ") + L(address(row, 2), 19) + title(6) + QStringLiteral(" : ")
                          + L(address(row, 6), 19) + text(20) + QStringLiteral(": ") + address(row, 10));
        ctx.out.begin(3, Spaces(1));
        ForColumns(g, 14, [&](int c) {
            if (!colShown(g, c))
                return;
            const int place = ctx.out.entryCount() % 3;
            ctx.out.addEntry(L(title(c), place == 2 ? 12 : 11) + QStringLiteral(": ")
                             + (place == 0 ? row.cell(c) : L(row.cell(c), 19)));
        });
        if (ctx.out.line().size() > 1)
            ctx.out.writePending();
    }
}

} // namespace

void PrintDataOfMmc_830(PrintContext &ctx, int16_t mmc_no)
{
    ctx.out.begin(1);
    if (PrintByDescriptor(ctx, mmc_no, lists(), rowLines(), {}))
        return;
    switch (mmc_no) {
    case 831: print831(ctx, mmc_no); break;
    case 832: titledBlocks(ctx, 3, 12, 15); break;
    case 8321:
        ctx.writeGroupHeader();
        titledBlocks(ctx, 2, 16, 12);
        break;
    case 836: print836(ctx); break;
    case 840:
    case 846: print840(ctx); break;
    case 841: print841(ctx); break;
    case 848:
    case 8480: print848(ctx, mmc_no); break;
    case 8311: print8311(ctx); break;
    case 8351: print8351(ctx); break;
    case 8411: print8411(ctx); break;
    // Sheets without a layout of their own (839, 844, 847, 849, ...).
    default: PrintDataOfMmc_100(ctx, mmc_no); break;
    }
}

} // namespace dravin::print
