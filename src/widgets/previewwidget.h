// The print preview control of the preview windows: holds a document, shows
// its pages one under the other at a zoom, prints it through the print
// service and saves it as a PDF file.
#pragma once

#include "platform/preview/document.h"

#include <QScrollArea>

namespace dravin::preview {

class PreviewWidget : public QScrollArea {
    Q_OBJECT
public:
    explicit PreviewWidget(QWidget *parent = nullptr);

    PreviewDocument &document() { return doc_; }
    const PreviewDocument &document() const { return doc_; }

    // The pages shown, as a percentage of their printed size.
    void setZoom(int percent);
    int zoom() const { return zoom_; }

    // Shows the document as it is now (after endDoc or any change).
    void refresh();

    // Prints the document when it has pages; false otherwise, or when the
    // print was cancelled or failed.
    bool printDocument();
    // Asks for a file name (".pdf" is added when it has no such ending) and
    // writes the document there as PDF.  The caller tells the user about a
    // failure in its own words; `why` gets the system's reason for it.
    enum class SaveResult { Saved, NoPages, Cancelled, Failed };
    SaveResult saveAsPdf(QString *writtenPath = nullptr, QString *why = nullptr);

    // Size in pixels of one page at the current zoom.
    QSize pageSizePixels() const;

private:
    class Canvas;
    PreviewDocument doc_;
    Canvas *canvas_;
    int zoom_ = 100;
};

} // namespace dravin::preview
