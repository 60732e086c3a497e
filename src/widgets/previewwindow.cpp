#include "widgets/previewwindow.h"

#include "platform/dialogs/dialogs.h"
#include "platform/preview/pagesettings.h"
#include "widgets/previewwidget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtPrintSupport/QPageSetupDialog>
#include <QtPrintSupport/QPrinter>

namespace dravin::preview {

namespace {

// Texts of the shell's buttons and messages.
constexpr int16_t kTextPrint = 171;
constexpr int16_t kTextClose = 250;
constexpr int16_t kTextPageSetup = 32153;
constexpr int16_t kTextSavePdf = 32154;
constexpr int16_t kTextPdfFailed = 32157;
constexpr int16_t kTextPdfWritten = 32158;
constexpr int kZoom = 98;

bool dialogPageSetup(PageSetup &setup, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(QPageLayout(setup.pageSize, setup.orientation, setup.margins, QPageLayout::Point));
    QPageSetupDialog dialog(&printer, parent);
    // The hourglass stays while the dialog is open, as in every preview window.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    QApplication::restoreOverrideCursor();
    if (!accepted)
        return false;
    const QPageLayout layout = printer.pageLayout();
    setup.pageSize = layout.pageSize();
    setup.orientation = layout.orientation();
    setup.margins = layout.margins(QPageLayout::Point);
    return true;
}

} // namespace

PageSetupEditor &pageSetupEditor()
{
    static PageSetupEditor editor = dialogPageSetup;
    return editor;
}

PreviewWindow::PreviewWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), vpPrint_(new PreviewWidget(this)), buttons_(new QHBoxLayout),
      pageSetup_(LoadPageSetup())
{
    vpPrint_->setObjectName(QStringLiteral("vpPrint"));
    vpPrint_->setZoom(kZoom);
    auto make = [this](const QString &name, int16_t tag, const char *text) {
        auto *b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(name);
        b->setProperty("Tag", tag);
        b->setAutoDefault(false);
        return b;
    };
    print_ = make(QStringLiteral("cmdPrint"), kTextPrint, "Print");
    setup_ = make(QStringLiteral("cmdPageSetup"), kTextPageSetup, "Page Setup");
    pdf_ = make(QStringLiteral("cmdSavePdf"), kTextSavePdf, "Save PDF");
    close_ = make(QStringLiteral("cmdClose"), kTextClose, "Close");
    for (QPushButton *b : {print_, setup_, pdf_})
        buttons_->addWidget(b);
    buttons_->addStretch();
    buttons_->addWidget(close_);
    connect(print_, &QPushButton::clicked, this, [this] { printDocument(); });
    connect(setup_, &QPushButton::clicked, this, [this] { editPageSetup(); });
    connect(pdf_, &QPushButton::clicked, this, [this] { savePdf(); });
    connect(close_, &QPushButton::clicked, this, &QWidget::close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons_);
    layout->addWidget(vpPrint_, 1);
    resize(900, 700);
}

PreviewDocument &PreviewWindow::document()
{
    return vpPrint_->document();
}

QPushButton *PreviewWindow::addButton(const QString &objectName, int16_t textId, const std::function<void()> &onClick)
{
    auto *b = new QPushButton(this);
    b->setObjectName(objectName);
    b->setProperty("Tag", textId);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [onClick] { onClick(); });
    // Before the stretch that keeps Close apart.
    buttons_->insertWidget(buttons_->count() - 2, b);
    return b;
}

QString PreviewWindow::text(int16_t id, const char *fallback) const
{
    const QString t = textSource_ ? textSource_(id) : QString();
    return t.isEmpty() ? QString::fromLatin1(fallback) : t;
}

void PreviewWindow::showDocument()
{
    vpPrint_->refresh();
}

bool PreviewWindow::printDocument()
{
    if (document().pageCount() <= 0)
        return false;
    return vpPrint_->printDocument();
}

bool PreviewWindow::editPageSetup()
{
    PageSetup edited = pageSetup_;
    if (!pageSetupEditor() || !pageSetupEditor()(edited, this))
        return false;
    pageSetup_.pageSize = edited.pageSize;
    pageSetup_.orientation = edited.orientation;
    pageSetup_.margins = edited.margins;
    SavePageSetup(pageSetup_);
    emit pageSetupChanged();
    return true;
}

bool PreviewWindow::savePdf()
{
    QString path, why;
    switch (vpPrint_->saveAsPdf(&path, &why)) {
    case PreviewWidget::SaveResult::Saved:
        // Where it went: the dialog may have added the extension.
        dialogs::MsgBox(text(kTextPdfWritten, "The PDF file was written:") + u'\n' + path, dialogs::Icon::Information,
                        dialogs::Buttons::Ok, {}, {}, this);
        return true;
    case PreviewWidget::SaveResult::Failed:
        // The cause follows the name, where the system gave one.
        dialogs::MsgBox(text(kTextPdfFailed, "The PDF file could not be written.") + u'\n' + path
                            + (why.isEmpty() ? QString() : QStringLiteral("\n") + why),
                        dialogs::Icon::Warning, dialogs::Buttons::Ok, {}, {}, this);
        return false;
    default: return false;
    }
}

} // namespace dravin::preview
