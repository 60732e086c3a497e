#include "print/windows/frmReport.h"

#include "core/hooks.h"
#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"
#include "platform/system/paths.h"
#include "print/reports.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>

namespace dravin::print {

namespace {

constexpr int16_t kTextPrint = 25;
constexpr int16_t kTextCancel = 356;
constexpr int16_t kTextCaption = 360;
constexpr int16_t kTextPageSetup = 362;
constexpr int16_t kTextLogCaption = 400;
constexpr int16_t kTextLogTitle = 88;
constexpr int16_t kTextReportFailed = 32550;
constexpr int16_t kTextLogUnreadable = 32551;

QPointer<frmReport> &openReport()
{
    static QPointer<frmReport> window;
    return window;
}

// The shell's buttons as the report window and the viewers name them.
void TagButtons(preview::PreviewWindow &w)
{
    w.setTextSource([](int16_t id) { return app::GetLangText(id); });
    w.printButton()->setProperty("Tag", kTextPrint);
    w.pageSetupButton()->setProperty("Tag", kTextPageSetup);
    w.closeButton()->setProperty("Tag", kTextCancel);
    w.savePdfButton()->hide();
    app::SetFormCaptions(&w);
}

} // namespace

frmReport::frmReport(QWidget *parent) : preview::PreviewWindow(parent)
{
    setObjectName(QStringLiteral("frmReport"));
    setAttribute(Qt::WA_DeleteOnClose);
    TagButtons(*this);
    setWindowTitle(app::GetLangText(kTextCaption));
    connect(this, &preview::PreviewWindow::pageSetupChanged, this, [this] { compose(); });
    openReport() = this;
}

frmReport *frmReport::instance()
{
    return openReport().data();
}

void frmReport::ReportForEachMMC(int16_t program, uint8_t group, uint8_t report)
{
    program_ = program;
    group_ = group;
    report_ = report;
    compose();
}

void frmReport::compose()
{
    preview::PreviewDocument &doc = document();
    doc.applySetting(preview::PreviewSetting::Standard);
    doc.setPageSetup(pageSetup());
    QString error;
    try {
        error = print::ReportForEachMMC(doc, CurrentReportSources(), program_, group_, report_,
                                        reportDate_.isValid() ? reportDate_ : QDate::currentDate());
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    }
    showDocument();
    show();
    raise();
    if (!error.isEmpty())
        dialogs::MsgBox(app::GetLangText(kTextReportFailed) + u'\n' + error, dialogs::Icon::Warning,
                        dialogs::Buttons::Ok, {}, {}, this);
}

frmReport *ShowReport(int16_t program, uint8_t group, uint8_t report)
{
    frmReport *window = frmReport::instance();
    if (!window)
        window = new frmReport;
    window->ReportForEachMMC(program, group, report);
    window->activateWindow();
    return window;
}

void InstallReportWindows()
{
    app::mainHooks().ShowReport = [](int16_t program, uint8_t group, uint8_t report) {
        ShowReport(program, group, report);
    };
}

QString LogFilePath(LogFile log)
{
    return system::writablePath(log == LogFile::VersionUp ? QStringLiteral("conversion.log")
                                                          : QStringLiteral("ResultConv.log"));
}

frmLogView::frmLogView(LogFile log, QWidget *parent) : preview::PreviewWindow(parent), log_(log)
{
    setObjectName(log == LogFile::VersionUp ? QStringLiteral("frmLogPrint") : QStringLiteral("frmResult"));
    setAttribute(Qt::WA_DeleteOnClose);
    TagButtons(*this);
    pageSetupButton()->hide();
    setWindowTitle(app::GetLangText(kTextLogCaption));
}

frmLogView::~frmLogView()
{
    Form_Unload();
}

bool frmLogView::Form_Load()
{
    const QString path = LogFilePath(log_);
    QString text, error;
    if (!ReadLogFile(path, text, error)) {
        dialogs::MsgBox(app::GetLangText(kTextLogUnreadable) + u'\n' + path + u'\n' + error, dialogs::Icon::Warning,
                        dialogs::Buttons::Ok, {}, {}, parentWidget());
        return false;
    }
    preview::PreviewDocument &doc = document();
    doc.applySetting(preview::PreviewSetting::Standard);
    doc.setPageSetup(pageSetup());
    // Text 88 is also a menu caption: its accelerator mark is not printed.
    ComposeLogDocument(doc, app::GetLangText(kTextLogTitle).remove(u'&'), text,
                       logDate_.isValid() ? logDate_ : QDate::currentDate());
    showDocument();
    // The link's release closes the viewer registered in this slot.
    app::State &s = app::state();
    s.FormOpen[app::FormLogPrint] = true;
    s.FormTable[app::FormLogPrint] = this;
    loaded_ = true;
    return true;
}

void frmLogView::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    event->accept();
}

void frmLogView::Form_Unload()
{
    if (!loaded_)
        return;
    loaded_ = false;
    app::State &s = app::state();
    s.FormOpen[app::FormLogPrint] = false;
    if (s.FormTable[app::FormLogPrint] == this)
        s.FormTable[app::FormLogPrint] = nullptr;
}

frmLogView *OpenLogViewer(LogFile log, QWidget *parent)
{
    auto *w = new frmLogView(log, parent);
    if (!w->Form_Load()) {
        delete w;
        return nullptr;
    }
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    return w;
}

void ShowLogViewer(LogFile log, QWidget *parent)
{
    QPointer<frmLogView> w = OpenLogViewer(log, parent);
    if (!w)
        return;
    QEventLoop loop;
    QObject::connect(w.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace dravin::print
