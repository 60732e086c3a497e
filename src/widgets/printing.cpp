// The real print service: the print dialog, then the chosen pages on the
// chosen printer (never into a file: Save PDF writes those).
#include "widgets/install.h"

#include "platform/preview/output.h"

#include <QPainter>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>

namespace dravin::preview {

namespace {

class DialogPrintService : public PrintService {
public:
    bool print(const PreviewDocument &doc, QWidget *parent) override
    {
        if (doc.pageCount() == 0)
            return false;
        QPrinter printer(QPrinter::HighResolution);
        printer.setFullPage(true);
        printer.setPageLayout(PageLayoutOf(doc));
        printer.setDocName(PrintJobName(doc));
        QPrintDialog dialog(&printer, parent);
        dialog.setMinMax(1, doc.pageCount());
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        // The dialog offers printers only.  A file is written by the tool's
        // own writer alone, which checks the name it is given and writes
        // beside it (Save PDF): printed to a file, the toolkit would write
        // the file itself, under any name, into the open site file, through
        // a link or into a pipe.
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        const int answer = dialog.exec();
        // Whatever the dialog left in the printer, the pages never go into a
        // file: a printer that would write one prints nothing.
        if (!printer.outputFileName().isEmpty()) {
            printer.setOutputFileName(QString());
            return false;
        }
        if (answer != QDialog::Accepted)
            return false;
        int from = 0, to = 0;
        if (printer.printRange() == QPrinter::PageRange) {
            from = printer.fromPage();
            to = printer.toPage();
        }
        return PrintTo(doc, printer, from, to);
    }
};

} // namespace

bool PrintTo(const PreviewDocument &doc, QPrinter &printer, int fromPage, int toPage)
{
    const int count = doc.pageCount();
    if (count == 0)
        return false;
    int from = fromPage <= 0 ? 1 : fromPage;
    int to = toPage <= 0 ? count : std::min(toPage, count);
    if (from > to)
        return false;
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF paper = printer.pageLayout().fullRectPixels(printer.resolution());
    const bool ok = RenderPages(doc, printer, painter, from - 1, to - 1, QRectF(QPointF(0, 0), paper.size()));
    painter.end();
    return ok && printer.printerState() != QPrinter::Error;
}

void InstallRealPrintService()
{
    setRealPrintService(std::make_unique<DialogPrintService>());
}

} // namespace dravin::preview
