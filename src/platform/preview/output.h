// Where a preview document goes: a PDF file, a printer, and the print service
// through which windows print.  The real service asks the user with the
// print dialog and is put in by the widget library (widgets/install.h);
// without it nothing is printed.  Tests install one that writes PDF files
// instead.
#pragma once

#include "platform/preview/document.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

#include <QPageLayout>

class QPagedPaintDevice;
class QPainter;
class QRectF;
class QWidget;

namespace dravin::preview {

// Writes every page of `doc` to a PDF file (replacing the file only when the
// whole document was written).  False when the document has no page or the
// file cannot be written; `why`, when given, then gets the system's reason
// (a full disk says so), or stays empty when there is none to tell.
bool WritePdf(const PreviewDocument &doc, const QString &path, const QString &title = {}, QString *why = nullptr);

// The name a print job of `doc` goes by: the left part of the first page's
// header made a valid file name (no character a file name may not hold, such
// as ':' or '/'), because the print dialog suggests it as the file to print
// to.  The dialog drops what follows the last '.' as a suffix, so a name with
// a '.' in it (a version such as V2.31) ends in ".pdf" and keeps it whole.
QString PrintJobName(const PreviewDocument &doc);

// The paper of the document's page setup, without margins.
QPageLayout PageLayoutOf(const PreviewDocument &doc);
// Renders pages [from, to] (0-based) on a device whose page is the paper.
bool RenderPages(const PreviewDocument &doc, QPagedPaintDevice &device, QPainter &painter, int from, int to,
                 const QRectF &paperRect);

class PrintService {
public:
    virtual ~PrintService() = default;
    // Prints the document; false when the user cancelled or printing failed.
    virtual bool print(const PreviewDocument &doc, QWidget *parent = nullptr) = 0;
};

// The service in force: the real one unless a test installed another.
PrintService &printService();
// Installs a service; returns the previous one.  nullptr restores the real one.
std::unique_ptr<PrintService> installPrintService(std::unique_ptr<PrintService> replacement);
// Makes `real` the real service (done once, by the widget library).
void setRealPrintService(std::unique_ptr<PrintService> real);

// A print service for tests and batch runs: every document printed is kept
// (its pages as laid out) and, when a folder is given, written as
// print-N.pdf into it.
class RecordingPrintService : public PrintService {
public:
    explicit RecordingPrintService(const QString &pdfFolder = {}) : folder_(pdfFolder) {}
    bool print(const PreviewDocument &doc, QWidget *parent) override;

    QVector<QVector<PageText>> printed;   // pages of each document printed
    QStringList pdfFiles;                 // the files written, in order

private:
    QString folder_;
};

// Installs a RecordingPrintService for the lifetime of the guard.
class ScopedRecordingPrintService {
public:
    explicit ScopedRecordingPrintService(const QString &pdfFolder = {});
    ~ScopedRecordingPrintService();
    RecordingPrintService &operator*() { return *service_; }
    RecordingPrintService *operator->() { return service_; }

private:
    RecordingPrintService *service_;
    std::unique_ptr<PrintService> previous_;
};

} // namespace dravin::preview
