#include "print/printjob.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/preview/document.h"

#include <algorithm>

namespace dravin::print {

namespace {

bool oneOf(int16_t n, std::initializer_list<int> list)
{
    return std::find(list.begin(), list.end(), n) != list.end();
}

} // namespace

Printer PrinterFor(int16_t mmc_no)
{
    const int n = mmc_no;
    // Sub-programs carry their program's number and one more digit.
    if ((n >= 100 && n <= 699) || (n >= 1000 && n <= 6999))
        return Printer::Mmc100to699;
    if ((n >= 700 && n <= 719) || oneOf(mmc_no, {7091, 7092, 7131, 7141}))
        return Printer::Mmc700;
    if ((n >= 720 && n <= 739) || n == 7261)
        return Printer::Mmc720;
    if (n >= 740 && n <= 799)
        return Printer::Mmc740;
    if ((n >= 800 && n <= 829) || oneOf(mmc_no, {8051, 8071, 8201, 8202}))
        return Printer::Mmc800;
    if ((n >= 830 && n <= 849)
        || oneOf(mmc_no, {8301, 8311, 8321, 8341, 8351, 8361, 8362, 8391, 8411, 8455, 8480}))
        return Printer::Mmc830;
    return Printer::Mmc850;
}

PrintContext::PrintContext(const PrintSnapshot &snapshot, preview::PreviewDocument &document)
    : snap(snapshot), grid(snapshot.grid), doc(document),
      out([&document](const QString &line) { document.paragraph(line); })
{
    const app::State &s = app::state();
    sheetInfo = s.SheetInfoDb.get();
    programDb = s.ProgramDb.get();
    dbVersion = s.DbVersion;
    systemKind = s.SystemKind;
    langText = [](int16_t id) { return app::GetLangText(id); };
}

void PrintContext::writeGroupHeader()
{
    out.writeGroupHeader(snap.group.caption, snap.group.text);
}

QString PageHeaderFor(const PrintSnapshot &snapshot)
{
    QString header = snapshot.caption;
    const SelectorSnapshot &tenant = snapshot.tenant;
    if (tenant.enabled && tenant.visible)
        header += QStringLiteral("|| ") + tenant.caption.trimmed() + u' ' + tenant.text.trimmed();
    return header;
}

void PrintForEachMMC(preview::PreviewDocument &doc, const PrintSnapshot &snapshot, const QDate &today,
                     const std::function<void(PrintContext &)> &setUp)
{
    // The caller's page set-up stands; the fitting below only turns this
    // document's page or makes its font smaller.
    doc.setHeader(PageHeaderFor(snapshot));
    doc.setFooter(preview::StandardFooter(today));
    doc.startDoc();

    PrintContext ctx(snapshot, doc);
    if (setUp)
        setUp(ctx);
    const int16_t mmc_no = snapshot.mmc_no;
    switch (PrinterFor(mmc_no)) {
    case Printer::Mmc700: PrintDataOfMmc_700(ctx, mmc_no); break;
    case Printer::Mmc720: PrintDataOfMmc_720(ctx, mmc_no); break;
    case Printer::Mmc740: PrintDataOfMmc_740(ctx, mmc_no); break;
    case Printer::Mmc800: PrintDataOfMmc_800(ctx, mmc_no); break;
    case Printer::Mmc830: PrintDataOfMmc_830(ctx, mmc_no); break;
    case Printer::Mmc850: PrintDataOfMmc_850(ctx, mmc_no); break;
    case Printer::Mmc100to699: PrintDataOfMmc_100(ctx, mmc_no); break;
    }
    doc.fitWidestLine();
    doc.endDoc();
}

bool RangeByColumns(int16_t mmc_no)
{
    return oneOf(mmc_no, {601, 603, 604, 605, 615, 807, 8071});
}

void ApplyRange(PrintGrid &grid, int16_t mmc_no, const QVector<int> &chosen)
{
    if (RangeByColumns(mmc_no)) {
        for (int c = grid.fixedCols(); c < grid.cols(); ++c)
            grid.setColWidth(c, 0);
        for (int c : chosen)
            if (c >= grid.fixedCols())
                grid.setColWidth(c, kChosenColWidth);
    } else {
        for (int r = grid.fixedRows(); r < grid.rows(); ++r)
            grid.setRowHeight(r, 0);
        for (int r : chosen)
            if (r >= grid.fixedRows())
                grid.setRowHeight(r, kChosenRowHeight);
    }
}

} // namespace dravin::print
