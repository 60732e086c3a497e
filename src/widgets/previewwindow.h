// The shell every preview window shares (the sheet print window, the report
// window, the log viewers): a top-level window with the preview control and
// a row of buttons (Print, Page Setup, Save PDF, the window's own buttons,
// Close).  The window fills the document; the shell shows it at zoom 98,
// prints it (only when it has pages), keeps the page set-up in the settings,
// and saves it as PDF.
#pragma once

#include "platform/preview/document.h"

#include <QWidget>
#include <functional>

class QHBoxLayout;
class QPushButton;

namespace dravin::preview {

class PreviewWidget;

// Asks the user for paper, orientation and margins; false when cancelled.
// The real one is the toolkit's page set-up dialog; tests put in their own.
using PageSetupEditor = std::function<bool(PageSetup &setup, QWidget *parent)>;
PageSetupEditor &pageSetupEditor();

class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    explicit PreviewWindow(QWidget *parent = nullptr);

    PreviewWidget *vpPrint() const { return vpPrint_; }
    PreviewDocument &document();

    // The page set-up the user chose (read from the settings at creation).
    const PageSetup &pageSetup() const { return pageSetup_; }

    // A button of the window's own, put before Close; its caption is text
    // `textId` (set again by SetFormCaptions through its Tag).
    QPushButton *addButton(const QString &objectName, int16_t textId, const std::function<void()> &onClick);
    QPushButton *printButton() const { return print_; }
    QPushButton *pageSetupButton() const { return setup_; }
    QPushButton *savePdfButton() const { return pdf_; }
    QPushButton *closeButton() const { return close_; }

    // Where the shell's own texts come from (the language service of the
    // window that uses it); English texts when none is set or a text is empty.
    void setTextSource(const std::function<QString(int16_t)> &source) { textSource_ = source; }
    QString text(int16_t id, const char *fallback) const;

    // Shows the document as it now is.
    void showDocument();

    // The buttons' actions.
    bool printDocument();
    bool editPageSetup();
    bool savePdf();

signals:
    // The page set-up changed: the window lays its document out again.
    void pageSetupChanged();

private:
    PreviewWidget *vpPrint_;
    QHBoxLayout *buttons_;
    QPushButton *print_;
    QPushButton *setup_;
    QPushButton *pdf_;
    QPushButton *close_;
    PageSetup pageSetup_;
    std::function<QString(int16_t)> textSource_;
};

} // namespace dravin::preview
