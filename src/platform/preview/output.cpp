#include "platform/preview/output.h"

#include "platform/system/replacefile.h"

#include <QDir>
#include <QPainter>
#include <QPdfWriter>

namespace dravin::preview {

QPageLayout PageLayoutOf(const PreviewDocument &doc)
{
    const PageSetup &s = doc.pageSetup();
    return QPageLayout(s.pageSize, s.orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

bool RenderPages(const PreviewDocument &doc, QPagedPaintDevice &device, QPainter &painter, int from, int to,
                 const QRectF &paperRect)
{
    for (int i = from; i <= to; ++i) {
        if (i > from && !device.newPage())
            return false;
        doc.renderPage(painter, i, paperRect);
    }
    return true;
}

namespace {

// Without the widget library there is no printer to ask for: nothing is
// printed.
class NoPrinter : public PrintService {
public:
    bool print(const PreviewDocument &, QWidget *) override { return false; }
};

std::unique_ptr<PrintService> &realService()
{
    static std::unique_ptr<PrintService> real = std::make_unique<NoPrinter>();
    return real;
}

std::unique_ptr<PrintService> &installed()
{
    static std::unique_ptr<PrintService> service;
    return service;
}

} // namespace

QString PrintJobName(const PreviewDocument &doc)
{
    QString name = SplitBand(doc.header(), 1).left;
    for (QChar &ch : name)
        if (ch.unicode() < 32 || QStringView(u"\\/:*?\"<>|").contains(ch))
            ch = u' ';
    name = name.simplified();
    while (name.endsWith(u'.'))
        name.chop(1);
    if (name.contains(u'.'))
        name += QLatin1String(".pdf");
    return name;
}

bool WritePdf(const PreviewDocument &doc, const QString &path, const QString &title, QString *why)
{
    const int count = doc.pageCount();
    if (count == 0 || path.isEmpty())
        return false;
    // Beside the name and renamed onto it when whole: a link under that
    // name is replaced, never written through (QSaveFile would write the
    // file it leads to).
    system::ReplacingFile file(path);
    const auto failed = [&file, why] {
        if (why)
            *why = file.errorString();
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    {
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setPageLayout(PageLayoutOf(doc));
        writer.setTitle(title.isEmpty() ? SplitBand(doc.header(), 1).left.trimmed() : title);
        writer.setCreator(QStringLiteral("Dravin"));
        QPainter painter;
        if (!painter.begin(&writer))
            return failed();
        const QRectF paper(0, 0, writer.width(), writer.height());
        const bool ok = RenderPages(doc, writer, painter, 0, count - 1, paper);
        painter.end();
        if (!ok)
            return failed();
    }
    if (!file.commit()) {
        if (why)
            *why = file.errorString();
        return false;
    }
    return true;
}

PrintService &printService()
{
    if (auto &s = installed())
        return *s;
    return *realService();
}

void setRealPrintService(std::unique_ptr<PrintService> real)
{
    if (real)
        realService() = std::move(real);
}

std::unique_ptr<PrintService> installPrintService(std::unique_ptr<PrintService> replacement)
{
    auto previous = std::move(installed());
    installed() = std::move(replacement);
    return previous;
}

bool RecordingPrintService::print(const PreviewDocument &doc, QWidget *)
{
    if (doc.pageCount() == 0)
        return false;
    printed.append(doc.pages());
    if (folder_.isEmpty())
        return true;
    const QString path = QDir(folder_).filePath(QStringLiteral("print-%1.pdf").arg(printed.size()));
    if (!WritePdf(doc, path))
        return false;
    pdfFiles << path;
    return true;
}

ScopedRecordingPrintService::ScopedRecordingPrintService(const QString &pdfFolder)
{
    auto service = std::make_unique<RecordingPrintService>(pdfFolder);
    service_ = service.get();
    previous_ = installPrintService(std::move(service));
}

ScopedRecordingPrintService::~ScopedRecordingPrintService()
{
    installPrintService(std::move(previous_));
}

} // namespace dravin::preview
