#include "app/windows.h"

#include "core/hooks.h"
#include "core/maincommands.h"
#include "core/language.h"
#include "core/state.h"
#include "dump/windows/frmPrintFile.h"
#include "import/windows/frmImport.h"
#include "print/windows/frmReport.h"

#include "core/language.h"
#include "app/frmConvDb.h"
#include "app/frmDispMsg.h"
#include "app/frmHelp.h"
#include "app/frmNewPW.h"
#include "app/frmPW.h"
#include "app/frmSelectItem.h"
#include "files/newfile.h"
#include "files/sitefiles.h"
#include "files/writetarget.h"
#include "link/online.h"
#include "platform/dialogs/dialogs.h"
#include "sheetwindow/opener.h"
#include "widgets/install.h"

namespace dravin::app {

void InstallWindows()
{
    widgets::InstallRealServices();
    InstallDispMsgWindow();
    sheet::InstallEditWindows();
    // Help pages show in the tool's own help window.
    SetHelpOpener([](const QUrl &page) { return ShowHelpPage(page); });

    // Save PDF, below the site files' layer, asks their check before it
    // writes a file the user named.
    files::InstallWriteTargetCheck();

    files::FileWindowHooks &file = files::fileWindowHooks();
    file.showNewFileWindow = [](QWidget *parent) {
        files::frmNewPW window(parent);
        window.exec();
    };
    file.showPassCodeWindow = [](QWidget *parent) {
        files::frmPW window(parent);
        if (window.loaded())
            window.exec();
        else
            dialogs::MsgBox(window.refusal().isEmpty() ? GetLangText(9337) : window.refusal(),
                            dialogs::Icon::Critical, dialogs::Buttons::Ok, QString(), std::nullopt, parent);
    };

    // The bulk transfer windows after the pass code or the new file.
    link::onLineServices().showCompareWindow = [] { ShowCompareWindow(); };
    link::onLineServices().showSelectItemWindow = [] { ShowSelectItemWindow(); };
    files::newFileOnLineHooks().showSelectItem = [] { ShowSelectItemWindow(); };
}

void InstallCommandWindows()
{
    // The windows behind the main window's text dump, import and
    // conversion-log commands.
    MainHooks &commands = mainHooks();
    commands.ShowTextDump = [](QWidget *parent) { dump::OpenPrintFileWindow(parent); };
    commands.ShowFileImport = [](QWidget *parent) {
        if (state().ProgramDb)
            import::OpenImportWindow(parent);
        else
            dialogs::MsgBox(GetLangText(32409), dialogs::Icon::Information, dialogs::Buttons::Ok, {}, {}, parent);
    };
    commands.ShowConversionLog = [](QWidget *parent) { print::ShowLogViewer(print::LogFile::VersionUp, parent); };
    InstallConvDbWindow();
}

} // namespace dravin::app
