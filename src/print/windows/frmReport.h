// The report window of the Report menu and the two log viewers (the
// conversion check list and the version-up log), on the preview-window
// shell.  The report window is one window reused by every report: a new
// report replaces the document.  The viewers are modal and show one log file
// whole.
#pragma once

#include "widgets/previewwindow.h"

#include <QDate>
#include <cstdint>

namespace dravin::print {

class frmReport : public preview::PreviewWindow {
    Q_OBJECT
public:
    explicit frmReport(QWidget *parent = nullptr);

    // Composes the report of `program` into the window and shows it.  A
    // database failure leaves what was composed on screen and says why.
    void ReportForEachMMC(int16_t program, uint8_t group, uint8_t report);

    // The date the footer shows (today unless a test sets another).
    void setReportDate(const QDate &date) { reportDate_ = date; }

    // The open report window, if any.
    static frmReport *instance();

private:
    void compose();

    int16_t program_ = 0;
    uint8_t group_ = 0;
    uint8_t report_ = 0;
    QDate reportDate_;
};

// The Report menu's entry point: composes into the open report window, or
// into a new one.
frmReport *ShowReport(int16_t program, uint8_t group, uint8_t report);

// Puts the report window behind the main window's Report menu.
void InstallReportWindows();

// The log a viewer shows.
enum class LogFile {
    VersionUp,      // conversion.log, written by the version-up of database files
    ConversionCheck // ResultConv.log, the conversion's check list
};
QString LogFilePath(LogFile log);

class frmLogView : public preview::PreviewWindow {
    Q_OBJECT
public:
    frmLogView(LogFile log, QWidget *parent = nullptr);
    ~frmLogView() override;

    // Reads the log and shows it whole; false (after a message) when the
    // file cannot be read, and the window is not to be shown then.
    bool Form_Load();

    void setLogDate(const QDate &date) { logDate_ = date; }
    LogFile log() const { return log_; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Unload();

    LogFile log_;
    QDate logDate_;
    bool loaded_ = false;
};

// Shows a log viewer modally (frmLogPrint for the version-up log, frmResult
// for the check list) and returns when the user closed it.  The writer of
// the log closes or flushes it before.
void ShowLogViewer(LogFile log, QWidget *parent = nullptr);

// The viewer without waiting for it (tests): loaded and shown, or nullptr
// when the file could not be read.
frmLogView *OpenLogViewer(LogFile log, QWidget *parent = nullptr);

} // namespace dravin::print
