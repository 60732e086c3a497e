// Where a preview document goes: a PDF file, a printer, and the print service
// through which windows print.  The real service asks the user with the
// print dialog; tests install one that writes PDF files instead.
#pragma once

#include "platform/preview/document.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

class QPrinter;
class QWidget;

namespace dravin::preview {

// Writes every page of `doc` to a PDF file (replacing the file only when the
// whole document was written).  False when the document has no page or the
// file cannot be written.
bool WritePdf(const PreviewDocument &doc, const QString &path, const QString &title = {});

// Prints pages `fromPage` to `toPage` (from 1; 0 and 0 for all) of `doc` on
// a printer that is set up already.  False when there was nothing to print
// or the printer refused.
bool PrintTo(const PreviewDocument &doc, QPrinter &printer, int fromPage = 0, int toPage = 0);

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
