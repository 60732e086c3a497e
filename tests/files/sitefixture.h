// The ground of the tests of site files: settings and a program folder of
// their own, fresh shared state started in SUPER mode for country 1 and the
// tool's system kind, scripted dialogs, and a folder for the site files.
#pragma once

#include "core/language.h"
#include "core/startup.h"
#include "core/state.h"
#include "platform/dialogs/scripted.h"
#include "support/testsupport.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace dravin::test {

class SiteFolderTest : public ::testing::Test {
protected:
    ScopedSettingsFile settingsFile;
    ScopedProgramFolder folder;
    app::ScopedState st;
    dialogs::ScopedScriptedDialogs dialogs;
    QTemporaryDir sites;

    void SetUp() override
    {
        app::RunOkStep(app::SUPER);
        st->CountryCode = 1;
        st->SystemKind = 38;
    }
    void TearDown() override { app::CloseSharedDatabases(); }

    QString sitePath(const QString &name) const { return sites.filePath(name); }

    // The texts of the messages shown so far, in order.
    QStringList messageTexts()
    {
        QStringList texts;
        for (const auto &m : dialogs->messages)
            texts << m.text;
        return texts;
    }
    static QString text(int id) { return app::GetLangText(static_cast<int16_t>(id)); }
};

} // namespace dravin::test
