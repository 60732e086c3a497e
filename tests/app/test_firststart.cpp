// A first start with a fresh settings file makes a site file through
// File > New, with the real new-file window scripted, in English and in a
// language that has no item texts of its own; the status bar then names the
// file's country and system.
#include "core/language.h"
#include "core/startup.h"
#include "core/state.h"
#include "app/frmNewPW.h"
#include "app/mdiDravin.h"
#include "platform/dialogs/scripted.h"
#include "platform/settings/settings.h"
#include "support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::app;
namespace set = dravin::settings;

namespace {

struct FirstStartCase {
    const char *name;
    int language;   // USE_LANG
};
void PrintTo(const FirstStartCase &c, std::ostream *os) { *os << c.name; }

class FirstStart : public ::testing::TestWithParam<FirstStartCase> {
protected:
    void TearDown() override
    {
        w.reset();
        CloseSharedDatabases();
    }

    test::ScopedSettingsFile settingsFile;
    test::ScopedProgramFolder folder;
    ScopedState st;
    dialogs::ScopedScriptedDialogs script;
    QTemporaryDir sites;
    std::unique_ptr<mdiDravin> w;
};

TEST_P(FirstStart, FileNewMakesASiteFile)
{
    set::set(QStringLiteral("FORMDEF"), QStringLiteral("USE_LANG"), QString::number(GetParam().language));
    ReadStartupSettings();
    RunOkStep(SUPER);
    w = std::make_unique<mdiDravin>();
    w->show();

    const QString path = sites.filePath(QStringLiteral("first.qzd"));
    script->files.push_back(path);
    QString country, system;
    QTimer::singleShot(0, [&] {
        auto *nw = qobject_cast<files::frmNewPW *>(QApplication::activeModalWidget());
        if (!nw)
            return;
        country = nw->cboCountry()->currentText();
        system = nw->cboSystem()->currentText();
        nw->txtPassword()->setText(QStringLiteral("ab12"));
        nw->txtConfirm()->setText(QStringLiteral("ab12"));
        nw->cmdOk()->click();
    });
    w->entry(mdiDravin::Menu::File, 0)->trigger();

    EXPECT_FALSE(country.isEmpty());
    EXPECT_FALSE(system.isEmpty());
    for (const auto &m : script->messages)
        ADD_FAILURE() << "message: " << m.text.toStdString();
    ASSERT_TRUE(st->ProgramDb);
    EXPECT_EQ(QFileInfo(st->ProgramDb->path()), QFileInfo(path));
    EXPECT_EQ(w->statusPanel(3)->text(), country);
    EXPECT_EQ(w->statusPanel(4)->text(), system);
}

INSTANTIATE_TEST_SUITE_P(App, FirstStart,
                         ::testing::Values(FirstStartCase{"English", 0}, FirstStartCase{"Danish", 5}),
                         [](const ::testing::TestParamInfo<FirstStartCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
