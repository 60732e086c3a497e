#include "widgets/previewwidget.h"

#include "platform/dialogs/dialogs.h"
#include "platform/preview/output.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPaintEvent>
#include <QPainter>

namespace dravin::preview {

namespace {
constexpr int kGap = 12;   // pixels around and between pages
}

// Paints the pages that lie in the exposed area.
class PreviewWidget::Canvas : public QWidget {
public:
    explicit Canvas(PreviewWidget *owner) : QWidget(owner), owner_(owner) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.fillRect(event->rect(), palette().color(QPalette::Dark));
        const QSize page = owner_->pageSizePixels();
        const PreviewDocument &doc = owner_->document();
        const int x = std::max(kGap, (width() - page.width()) / 2);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        for (int i = 0; i < doc.pageCount(); ++i) {
            const QRect r(x, kGap + i * (page.height() + kGap), page.width(), page.height());
            if (!r.intersects(event->rect()))
                continue;
            p.fillRect(r, Qt::white);
            p.setPen(Qt::black);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            doc.renderPage(p, i, QRectF(r));
        }
    }

private:
    PreviewWidget *owner_;
};

PreviewWidget::PreviewWidget(QWidget *parent) : QScrollArea(parent), canvas_(new Canvas(this))
{
    setWidget(canvas_);
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    refresh();
}

QSize PreviewWidget::pageSizePixels() const
{
    const QSizeF paper = doc_.pageSetup().paperSize();
    const double dpiX = logicalDpiX() > 0 ? logicalDpiX() : 96;
    const double dpiY = logicalDpiY() > 0 ? logicalDpiY() : 96;
    return QSize(qRound(paper.width() * dpiX / 72.0 * zoom_ / 100.0),
                 qRound(paper.height() * dpiY / 72.0 * zoom_ / 100.0));
}

void PreviewWidget::setZoom(int percent)
{
    zoom_ = std::clamp(percent, 10, 400);
    refresh();
}

void PreviewWidget::refresh()
{
    const QSize page = pageSizePixels();
    const int pages = doc_.pageCount();
    canvas_->resize(page.width() + 2 * kGap, kGap + pages * (page.height() + kGap));
    canvas_->update();
}

bool PreviewWidget::printDocument()
{
    if (doc_.pageCount() == 0)
        return false;
    return printService().print(doc_, window());
}

PreviewWidget::SaveResult PreviewWidget::saveAsPdf(QString *writtenPath, QString *why)
{
    if (doc_.pageCount() == 0)
        return SaveResult::NoPages;
    dialogs::FileRequest request;
    request.save = true;
    request.filter = QStringLiteral("PDF (*.pdf)");
    // The question before a file is replaced is asked here, once the name
    // has its extension: the dialog's own would ask about the name without
    // it and leave the file that is then written unasked for.
    request.confirmOverwrite = false;
    const auto path = dialogs::service().file(request, window());
    if (!path || path->isEmpty())
        return SaveResult::Cancelled;
    QString file = *path;
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        file += QLatin1String(".pdf");
    // The one check of a file the user names for writing (put in at
    // start-up): refused in words, or asked about before what stands under
    // the name is replaced.
    if (!dialogs::ConfirmWriteTarget(file, window()))
        return SaveResult::Cancelled;
    if (writtenPath)
        *writtenPath = file;
    return WritePdf(doc_, file, {}, why) ? SaveResult::Saved : SaveResult::Failed;
}

} // namespace dravin::preview
