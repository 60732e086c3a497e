#include "print/windows/frmPrint.h"

#include "core/language.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"
#include "print/export.h"
#include "print/printjob.h"
#include "print/windows/frmKeyPrint.h"
#include "print/windows/frmSelect.h"
#include "sheetwindow/sheetdoc.h"
#include "sheetwindow/sheethooks.h"
#include "widgets/previewwidget.h"

#include <QCloseEvent>
#include <QPointer>
#include <QPushButton>

namespace dravin::print {

namespace {

constexpr int16_t kTextCaption = 360;
constexpr int16_t kTextRange = 32155;

QPointer<frmPrint> &openWindow()
{
    static QPointer<frmPrint> window;
    return window;
}

} // namespace

frmPrint::frmPrint(QWidget *parent) : preview::PreviewWindow(parent)
{
    setObjectName(QStringLiteral("frmPrint"));
    setAttribute(Qt::WA_DeleteOnClose);
    setTextSource([](int16_t id) { return app::GetLangText(id); });
    addButton(QStringLiteral("cmdRange"), kTextRange, [this] { cmdRange_Click(); });
    connect(this, &preview::PreviewWindow::pageSetupChanged, this, [this] { PrintForEachMMC(); });
    setWindowTitle(app::GetLangText(kTextCaption));
    app::SetFormCaptions(this);
}

frmPrint::~frmPrint()
{
    Form_Unload();
}

frmPrint *frmPrint::instance()
{
    return openWindow().data();
}

void frmPrint::Form_Load(sheet::SheetDoc &sheet)
{
    snapshot_ = TakePrintSnapshot(sheet.program(), sheet.caption, sheet.grdForm, sheet.env.grdToll, sheet.env.cboTenant,
                                  sheet.env.cboGroup);
    app::State &s = app::state();
    s.FormOpen[app::FormPrint] = true;
    s.FormTable[app::FormPrint] = this;
    openWindow() = this;
    loaded_ = true;
    PrintForEachMMC();
}

void frmPrint::PrintForEachMMC()
{
    preview::PreviewDocument &doc = document();
    doc.applySetting(preview::PreviewSetting::Standard);
    doc.setPageSetup(pageSetup());
    print::PrintForEachMMC(doc, snapshot_, printDate_.isValid() ? printDate_ : QDate::currentDate());
    showDocument();
}

void frmPrint::cmdRange_Click()
{
    frmSelect select(*this, this);
    select.exec();
}

void frmPrint::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    event->accept();
}

void frmPrint::Form_Unload()
{
    if (!loaded_)
        return;
    loaded_ = false;
    app::State &s = app::state();
    s.FormOpen[app::FormPrint] = false;
    if (s.FormTable[app::FormPrint] == this)
        s.FormTable[app::FormPrint] = nullptr;
}

frmPrint *ShowPrintWindow(sheet::SheetDoc &sheet)
{
    frmPrint *window = frmPrint::instance();
    if (!window)
        window = new frmPrint;
    window->Form_Load(sheet);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void InstallPrintWindows()
{
    sheet::SheetHooks &h = sheet::sheetHooks();
    h.ShowPrintPreview = [](sheet::SheetDoc &sheet) { ShowPrintWindow(sheet); };
    h.ShowKeyPrint = [](sheet::SheetDoc &sheet) { ShowKeyPrintWindow(sheet); };
    // The export writes the grid on screen: the snapshot of the main grid,
    // with the group selector telling program 1081's two views apart.
    h.ExportSheetToExcel = [](sheet::SheetDoc &sheet, int16_t program) {
        ExportSheetToExcel(TakePrintSnapshot(program, sheet.caption, sheet.grdForm, nullptr, sheet.env.cboTenant,
                                             sheet.env.cboGroup),
                           sheet.dialogParent);
    };
}

} // namespace dravin::print
