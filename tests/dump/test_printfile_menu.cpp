// File > Print of the main window opens the print-for-file window modally
// over the open site file, listing the site's dump programs.
#include "app/windows.h"
#include "app/mdiDravin.h"
#include "core/hooks.h"
#include "core/mainmode.h"
#include "core/startup.h"
#include "core/state.h"
#include "dump/windows/frmPrintFile.h"
#include "platform/dialogs/scripted.h"
#include "platform/settings/settings.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace dravin;

namespace {

TEST(PrintFileMenu, FilePrintShowsTheWindowOverTheOpenFile)
{
    test::ScopedSettingsFile settingsFile;
    test::ScopedProgramFolder folder;
    app::ScopedState st;
    dialogs::ScopedScriptedDialogs script;
    app::ScopedMainHooks hooks;
    app::InstallCommandWindows();
    settings::set(QStringLiteral("FORMDEF"), QStringLiteral("APPRUN"), QStringLiteral("1"));
    app::ReadStartupSettings();
    app::RunOkStep(app::SUPER);
    app::mdiDravin w;
    const QString site = folder.dbDir() + QStringLiteral("/site.qzd");
    ASSERT_TRUE(QFile::copy(folder.dbDir() + QStringLiteral("/morvikplus.mdb"), site));
    QFile(site).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    st->SystemKind = 38;
    w.SetMainMode(app::ModeFileOpen);
    st->ProgramDb = db::Database::open(site);

    int programs = -1;
    bool slotOpen = false;
    std::function<void()> look = [&] {
        auto *d = qobject_cast<dump::frmPrintFile *>(QApplication::activeModalWidget());
        if (!d) {
            QTimer::singleShot(10, look);
            return;
        }
        programs = static_cast<int>(d->PrintMmcList.size());
        slotOpen = st->FormOpen[app::FormPrintFile];
        d->cmdCancel->click();
    };
    QTimer::singleShot(10, look);
    ASSERT_TRUE(st->ProgramDb);
    w.File_Menu_Click(5);
    EXPECT_GT(programs, 100);
    EXPECT_TRUE(slotOpen);
    EXPECT_FALSE(st->FormOpen[app::FormPrintFile]);
}

} // namespace
