// The ground of the tests of site files: settings and a program folder of
// their own, fresh shared state started in SUPER mode for country 1 and the
// tool's system kind, scripted dialogs, a folder for the site files, and
// the ways a caller takes a site file.
#pragma once

#include "core/language.h"
#include "core/startup.h"
#include "core/state.h"
#include "files/siteguard.h"
#include "files/sitefiles.h"
#include "files/versionup.h"
#include "platform/db/safety.h"
#include "platform/dialogs/scripted.h"
#include "support/testsupport.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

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

    // The ways a caller takes a site file of the current version, each named
    // and giving what the user was told when it refuses the file at its
    // path (empty when it takes it): File > Open; the check before the pass
    // code; the step into use, which the transfer's file and the
    // conversion's source go through after their pass code; and the
    // conversion's private copy of its source.
    std::vector<std::pair<const char *, std::function<QString(const QString &)>>> currentFileWaysIn()
    {
        const auto fileOpenMenu = [this](const QString &path) -> QString {
            dialogs->messages.clear();
            dialogs->files.push_back(path);
            files::SelectDbFile(files::FileItemOpen);
            return dialogs->messages.isEmpty() ? QString() : dialogs->messages.last().text;
        };
        const auto fileOpenCheck = [](const QString &path) -> QString {
            QString why;
            return files::FileIsOwnSystem(path, &why) ? QString() : why;
        };
        const auto intoUse = [this](const QString &path) -> QString {
            st->OnLine = false;
            st->DbFilePath = path;
            st->DbVersion = files::kCurrentSchemaVersion;
            st->SourceVersion = files::kCurrentSchemaVersion;
            st->TransferMode = 0;
            dialogs->messages.clear();
            const bool ok = files::BringUpOpenFile(files::kCurrentSchemaVersion);
            st->ProgramDb.reset();
            return ok                             ? QString()
                   : dialogs->messages.isEmpty() ? QStringLiteral("(no word)")
                                                 : dialogs->messages.last().text;
        };
        const auto conversionSource = [](const QString &path) -> QString {
            QTemporaryDir copies;
            files::SiteFileProblem problem = files::SiteFileProblem::None;
            QString detail;
            auto file = files::OpenSiteFileCopy(path, copies.filePath(QStringLiteral("source.qzd")), &problem,
                                                db::kStatementTimeLimitMs, &detail);
            return file ? QString() : files::SiteFileProblemText(problem, detail);
        };
        return {
            {"File > Open", fileOpenMenu},
            {"the check before the pass code", fileOpenCheck},
            {"the step into use (the transfer's file, the conversion's source)", intoUse},
            {"the conversion's copy of its source", conversionSource},
        };
    }
};

} // namespace dravin::test
