// dravin-helpbuild DB_DIR HELP_DIR: writes HELP_DIR/Help_<language>/ for
// every language the language menu offers: index.html (the contents) and
// one page per program of the tree, read from the databases in DB_DIR.
#include "helppages.h"

#include "core/language.h"
#include "core/maincommands.h"
#include "core/programlist.h"
#include "core/state.h"
#include "core/toolkittexts.h"
#include "files/newfile.h"
#include "files/siteguard.h"
#include "platform/codepage/codepage.h"
#include "platform/dialogs/scripted.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

using namespace dravin;

namespace {

int fail(const QString &why)
{
    std::fprintf(stderr, "dravin-helpbuild: %s\n", qPrintable(why));
    return 1;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char **argv)
{
    // No display is needed, and nothing of the user's is read or written.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return fail(QStringLiteral("no temporary folder"));
    qputenv("DRAVIN_SETTINGS", QFile::encodeName(scratch.filePath(QStringLiteral("dravin.ini"))));
    qputenv("DRAVIN_HOME", QFile::encodeName(scratch.path()));
    QGuiApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("usage: dravin-helpbuild DB_DIR HELP_DIR"));
    const QDir dbDir(args[1]);
    const QDir helpDir(args[2]);

    app::ScopedState scoped;
    app::State &st = *scoped;
    dialogs::ScopedScriptedDialogs quiet;
    QElapsedTimer clock;
    clock.start();
    try {
        st.SheetInfoDb = db::Database::open(dbDir.filePath(QStringLiteral("SheetInfo.mdb")), db::Database::OpenMode::ReadOnly);
        st.LangDb = db::Database::open(dbDir.filePath(QStringLiteral("LangTable.mdb")), db::Database::OpenMode::ReadOnly);
        st.LangRecordset = st.LangDb->openRecordset(QStringLiteral("SELECT * FROM lang_table"));
        // The programs are laid out on a new site file of the tool's own
        // system kind at the current schema, made as New makes it (so the
        // sheets have their ports and stations).
        const QDir scratchDb(scratch.filePath(QStringLiteral("DB_12")));
        if (!QDir().mkpath(scratchDb.path())
            || !QFile::copy(dbDir.filePath(QStringLiteral("morvikplus.mdb")),
                            scratchDb.filePath(QStringLiteral("morvikplus.mdb"))))
            return fail(QStringLiteral("cannot copy the template"));
        st.UserMode = app::SUPER;
        st.SystemKind = 38;
        st.CountryCode = 1;
        st.DbVersion = 375;
        st.SourceVersion = 375;
        const QString site = scratch.filePath(QStringLiteral("site.qzd"));
        if (!files::BuildNewFile(site, QString(), QStringLiteral("0000")))
            return fail(QStringLiteral("cannot make a site file"));
        st.ProgramDb = files::OpenSiteFile(site);

        help::RangeCache ranges;
        int languages = 0;
        int pages = 0;
        for (int lang = 0; lang <= 10; ++lang) {
            if (!app::LanguageComplete(*st.LangDb, *st.SheetInfoDb, lang))
                continue;
            st.LangIndex = static_cast<uint8_t>(lang);
            st.ItemTable = app::ItemTableInForce(*st.SheetInfoDb, lang);
            st.DefaultTable = app::DefaultTableInForce(*st.SheetInfoDb, lang);
            codepage::SetLanguage(st.LangIndex);
            app::MakeMmcList(app::ListSheets, st.MmcList);

            const QDir out(helpDir.filePath(app::HelpFolderName(st.LangIndex)));
            if (!QDir().mkpath(out.path()))
                return fail(QStringLiteral("cannot make %1").arg(out.path()));
            QVector<help::ProgramHelp> programs;
            QList<int> done;
            const QVector<app::MmcListEntry> list = st.MmcList;
            for (const app::MmcListEntry &e : list) {
                if (e.mmc_no <= 0 || done.contains(e.mmc_no))
                    continue;
                done << e.mmc_no;
                programs.append(help::DescribeProgram(e.mmc_no, e.text, ranges));
                st.MmcList = list;   // a sheet's fill may have changed the list
                const help::ProgramHelp &p = programs.last();
                if (!writeFile(out.filePath(app::HelpPageFileName(p.number)), help::ProgramPage(p, app::LocaleNameOf(st.LangIndex))))
                    return fail(QStringLiteral("cannot write in %1").arg(out.path()));
                ++pages;
            }
            if (!writeFile(out.filePath(QStringLiteral("index.html")),
                           help::ContentsPage(programs, app::LocaleNameOf(st.LangIndex))))
                return fail(QStringLiteral("cannot write in %1").arg(out.path()));
            ++languages;
        }
        st.LangRecordset.reset();
        std::printf("dravin-helpbuild: %d pages in %d languages, %lld ms\n", pages, languages,
                    static_cast<long long>(clock.elapsed()));
    } catch (const db::DbError &e) {
        return fail(e.text());
    }
    return 0;
}
