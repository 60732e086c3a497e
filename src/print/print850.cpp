// The printer of programs 850-999 and of every sub-program no other printer
// takes.  All layouts read the grid alone except the card map (999), which
// lists under each slot the devices of its ports from the program database.
#include "print/printkit.h"

#include "core/storednumber.h"
#include "platform/db/database.h"

#include <QHash>

namespace dravin::print {

namespace {

bool colShown(const PrintGrid &g, int c) { return g.colWidth(c) != 0; }

bool isNumeric(const QString &text)
{
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

const std::vector<EntryList> &lists()
{
    static const std::vector<EntryList> table = {
        {{850}, 2, Rows::Visible, false,
         [](const Row &r) { return L(r.label() + u' ' + r.cell(1), 17) + QStringLiteral(": ") + L(r.cell(2), 20); }},
        {{853}, 6, Rows::Visible, true, [](const Row &r) { return Label(r.cell(1), 4) + L(r.cell(2), 8); }},
    };
    return table;
}

const std::vector<RowLines> &rowLines()
{
    static const std::vector<RowLines> table = {
        // A time of hours and minutes, when both are given.
        {{854}, Rows::Visible,
         [](const Row &r) {
             QString line = QStringLiteral("( ") + r.label() + QStringLiteral(" ) ");
             if (!r.cell(1).isEmpty() && !r.cell(2).isEmpty())
                 line += TwoDigits(r.cell(1)) + u':' + TwoDigits(r.cell(2));
             return line;
         }},
        // Rows 1, 11 and 16 open a section without label; the first two rows
        // of each section carry no column-2 value.
        {{859}, Rows::Visible,
         [](const Row &r) {
             const int n = r.r;
             const QString opening = (n == 1 || n == 11 || n == 16) ? QStringLiteral("(")
                                                                     : u'(' + r.title(0) + r.label() + u' ';
             QString line = L(opening + r.cell(1), 22) + QStringLiteral(") ");
             if (n == 1 || n == 2 || n == 6 || n == 7 || n == 11 || n == 12 || n == 16 || n == 17)
                 line += r.cell(3);
             else
                 line += L(r.cell(2), 5) + QStringLiteral(" : ") + r.cell(3);
             return line;
         }},
        {{863}, Rows::Keyed,
         [](const Row &r) {
             QString line = Label(r.label(), 4);
             ForColumns(r.g, 1, [&](int c) {
                 if (!colShown(r.g, c))
                     return;
                 const int width = (c == 1 || c == 2 || c == 10) ? 40 : c == 6 ? 47 : 0;
                 line += r.title(c) + QStringLiteral(": ") + L(r.cell(c), width);
             });
             return line;
         }},
        {{902}, Rows::Visible,
         [](const Row &r) { return L(r.label(), 21) + QStringLiteral(": ") + L(r.cell(1), 4) + QStringLiteral(" (sec)"); }},
        {{990}, Rows::Visible,
         [](const Row &r) {
             QString line = Label(r.label(), 8);
             ForColumns(r.g, r.g.fixedCols(), [&](int c) { line += r.cell(c); });
             return line;
         }},
    };
    return table;
}

void print851(PrintContext &ctx)
{
    const PrintGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const Row row{g, r};
        if (!row.visible())
            continue;
        ctx.out.writeLine(Label(row.label(), 3) + L(row.title(1), 4) + QStringLiteral(": ") + L(row.cell(1), 14)
                          + row.title(4) + QStringLiteral(": ") + row.cell(4));
        QString line = Spaces(6);
        ForColumns(g, 2, [&](int c) {
            if (c != 4)
                line += L(row.title(c), c <= 3 ? 6 : 0) + QStringLiteral(": ") + L(row.cell(c), 14);
        });
        ctx.out.writeLine(line);
    }
}

// Two entries a line; each row starts a line, and the counter runs on over
// the rows (with the sheet's four data columns each row gives two lines).
void print852(PrintContext &ctx)
{
    const PrintGrid &g = ctx.grid;
    int count = 1;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const Row row{g, r};
        if (!row.visible())
            continue;
        ctx.out.setLine(Label(row.label(), 3));
        ForColumns(g, g.fixedCols(), [&](int c) {
            ctx.out.append(L(row.title(c), 22) + QStringLiteral(": "));
            ctx.out.append(count % 2 == 1 ? L(row.cell(c), 15) : row.cell(c));
            if (count % 2 == 0) {
                ctx.out.writePending();
                ctx.out.setLine(Spaces(6));
            }
            ++count;
        });
        if (ctx.out.line().size() > 6)
            ctx.out.writePending();
        ctx.out.setLine(QString());
    }
}

// A date and time of four cells from column c: month-day hour:minute, "??"
// for an empty part; a first cell that is not a number stands as it is.
QString dateTime(const Row &r, int c)
{
    const QString first = r.cell(c);
    if (!isNumeric(first))
        return first;
    auto part = [&](int k, const QString &unset, const QString &after) {
        const QString v = r.cell(c + k);
        return v.isEmpty() ? unset : TwoDigits(v) + after;
    };
    return L(TwoDigits(first) + u'-' + part(1, QStringLiteral("??"), QString()) + u' '
                 + part(2, QStringLiteral("??:"), QStringLiteral(":")) + part(3, QStringLiteral("??"), QString()),
             20);
}

void print856(PrintContext &ctx)
{
    const PrintGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const Row row{g, r};
        if (!row.visible())
            continue;
        ctx.out.writeLine(Label(row.label(), 3) + L(row.title(1), 20) + QStringLiteral(": ") + row.cell(1));
        ctx.out.writeLine(Spaces(6) + L(row.title(2), 20) + QStringLiteral(": ") + dateTime(row, 2) + L(row.title(6), 20)
                          + QStringLiteral(": ") + dateTime(row, 6));
    }
}

// A line per shown column of each shown row, an empty line after the row.
void print867(PrintContext &ctx)
{
    const PrintGrid &g = ctx.grid;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const Row row{g, r};
        if (!row.visible())
            continue;
        ForColumns(g, 1, [&](int c) {
            if (colShown(g, c))
                ctx.out.writeLine(L(row.title(c), 12) + QStringLiteral(": ") + row.cell(c));
        });
        ctx.out.writeLine(QString());
    }
}

// The row's heading line, then its blocks of two columns from column 6 on.
// A missing last column of a pair reads as empty.
void print997(PrintContext &ctx)
{
    const PrintGrid &g = ctx.grid;
    ctx.writeGroupHeader();
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const Row row{g, r};
        if (!row.visible())
            continue;
        ctx.out.writeLine(Label(row.label(), 3) + row.title(2) + QStringLiteral(": ") + row.cell(2) + Spaces(2)
                          + row.cell(3) + Spaces(5) + row.title(4) + QStringLiteral(": ") + L(row.cell(4), 30)
                          + row.title(5) + QStringLiteral(": ") + row.cell(5));
        for (int c = 6; c < g.cols(); c += 2) {
            const QString start = c == 6 ? Spaces(4) + row.title(6) + QStringLiteral(": ") : Spaces(24);
            ctx.out.writeLine(start + row.cell(c) + u' ' + row.cell(c + 1));
        }
    }
}

// Device names by id: the first row of each id, whatever its applicability.
QHash<int, QString> deviceNames(PrintContext &ctx)
{
    QHash<int, QString> names;
    if (!ctx.sheetInfo)
        return names;
    try {
        auto rs = ctx.sheetInfo->openRecordset(QStringLiteral("SELECT * FROM device_define"));
        for (; !rs->eof(); rs->moveNext()) {
            const QVariant id = rs->value(0);
            if (!id.isNull() && !names.contains(id.toInt()))
                names.insert(id.toInt(), rs->value(1).toString().trimmed());
        }
    } catch (const db::DbError &) {
    }
    return names;
}

// The card map: a line per shown slot, then the devices of its ports three
// a line.  The slot is counted from the first data row, hidden rows
// included.  A device without a name prints an empty name.
void print999(PrintContext &ctx)
{
    const PrintGrid &g = ctx.grid;
    const int cabinet = std::max(ctx.snap.group.listIndex, 0);
    const bool byPortNumber = ctx.systemKind == 17 || ctx.systemKind == 18;
    const QHash<int, QString> names = deviceNames(ctx);
    ctx.writeGroupHeader();
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const int slot = r - g.fixedRows();
        const Row row{g, r};
        if (!row.visible())
            continue;
        ctx.out.writeLine(row.title(0) + QStringLiteral(" : ") + L(row.label(), 14) + row.title(1) + QStringLiteral(" : ")
                          + row.cell(1));
        if (row.cell(1).isEmpty() || !ctx.programDb)
            continue;
        std::unique_ptr<db::Recordset> ports;
        try {
            ports = byPortNumber
                        ? ctx.programDb->openRecordset(
                              QStringLiteral("SELECT * FROM [9991] WHERE port_no >= ? AND port_no <= ? ORDER BY port_no"),
                              {slot * 4, slot * 4 + 3})
                        : ctx.programDb->openRecordset(
                              QStringLiteral("SELECT * FROM [9991] WHERE cabinet = ? AND slot = ? ORDER BY port"),
                              {cabinet, slot});
        } catch (const db::DbError &) {
            continue;
        }
        ctx.out.begin(3, Spaces(1));
        for (; !ports->eof(); ports->moveNext()) {
            const QVariant device = ports->value(1);
            if (device.isNull() || StoredNumber(device) == 255)
                continue;
            const QString port = ports->value(byPortNumber ? 0 : 4).toString();
            // A device id no name can have (beyond 32 bits) prints an empty name.
            const std::optional<int> id = StoredNumber(device).to<int>();
            ctx.out.addEntry(u'(' + L(port, 2) + QStringLiteral(") ") + L(id ? names.value(*id) : QString(), 18));
        }
        if (ctx.out.line().size() > 1)
            ctx.out.writePending();
        ctx.out.setLine(QString());
    }
}

} // namespace

void PrintDataOfMmc_850(PrintContext &ctx, int16_t mmc_no)
{
    ctx.out.begin(1);
    if (PrintByDescriptor(ctx, mmc_no, lists(), rowLines(), {}))
        return;
    switch (mmc_no) {
    case 851: print851(ctx); break;
    case 852: print852(ctx); break;
    case 856: print856(ctx); break;
    case 867: print867(ctx); break;
    case 997: print997(ctx); break;
    case 999: print999(ctx); break;
    // Sheets without a layout of their own (864, 890, 8511, ...).
    default: PrintDataOfMmc_100(ctx, mmc_no); break;
    }
}

} // namespace dravin::print
