// A site for the dump's tests: fresh shared state, and a program database
// and a layout database (item texts, labels, item_info and the language
// texts) made from .dbt fixtures in a temporary folder.
#pragma once

#include "support/testsupport.h"

#include "core/state.h"
#include "dump/dumpfile.h"
#include "platform/db/dbtext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    for (const QString &line : list)
        *os << "\n  |" << line.toStdString() << "|";
}

namespace dravin::test {

class DumpSite {
public:
    DumpSite(int16_t systemKind = 38, int16_t country = 0)
    {
        st->SystemKind = systemKind;
        st->CountryCode = country;
        st->DbVersion = 375;
        st->ProgramDb = db::Database::create(dir.filePath(QStringLiteral("site.mdb")));
        st->SheetInfoDb = db::Database::create(dir.filePath(QStringLiteral("layout.mdb")));
    }

    // Tables of a .dbt file (or text) into the program or layout database.
    void programFile(const QString &path) { db::loadTextTables(program(), db::parseDbtFile(path)); }
    void layoutFile(const QString &path) { db::loadTextTables(layout(), db::parseDbtFile(path)); openLang(); }
    void programText(const QString &dbt) { LoadDbtText(program(), dbt); }
    void layoutText(const QString &dbt) { LoadDbtText(layout(), dbt); openLang(); }

    db::Database &program() { return *st->ProgramDb; }
    db::Database &layout() { return *st->SheetInfoDb; }

    // The blocks of the programs, as one text with LF line ends.
    QString blocks(const QVector<int16_t> &programs)
    {
        dump::DumpContext ctx(program(), layout());
        QString text;
        for (int16_t mmc : programs)
            text += dump::ProgramBlock(ctx, mmc, QStringLiteral("MMC %1").arg(mmc));
        return text;
    }

    QTemporaryDir dir;
    app::ScopedState st;

private:
    void openLang()
    {
        if (layout().tableExists(QStringLiteral("lang_table")))
            st->LangRecordset = layout().openRecordset(QStringLiteral("SELECT * FROM lang_table"));
    }
};

// The declaration of file_info, to be followed by "rows" and its rows.
inline const char *kFileInfoTable = R"(
table file_info
col version_head text(10)
col version_major text(5)
col version_minor text(2)
col version_tail text(10)
col country_id byte
col country_name text(50)
col country_mask text(64)
col system_name text(50)
col System_id byte
col passcode text(128)
col use boolean
)";

// The declaration of file_info in another form, `columns` in their order,
// to be followed by "rows" and its rows.  A column named alone is declared
// as kFileInfoTable declares it; one given as "<name> <type>" is declared
// so (an older form's width, or a column the current form lacks).
inline QString FileInfoTable(const QStringList &columns)
{
    const QStringList current = QString::fromUtf8(kFileInfoTable).split(u'\n');
    QString text = QStringLiteral("\ntable file_info\n");
    for (const QString &column : columns) {
        QString declared = QStringLiteral("col ") + column;
        if (!column.contains(u' '))
            for (const QString &line : current)
                if (line.startsWith(declared + u' '))
                    declared = line;
        text += declared + u'\n';
    }
    return text;
}

// A port map of one port, 0, with the station 201.
inline const char *kOnePortMap = R"(
table 724
col port_no integer
col device byte
col tenant1_no text(4)
col tenant2_no text(4)
rows
0|1|201|
end
)";

// A site of `kind` in `dir` for a whole-file dump: copies of the built
// layout and language databases and of the template as its program
// database, opened in `st` with `SUPER` mode, version 375 and country 0.
inline void OpenBuiltSite(const QTemporaryDir &dir, app::ScopedState &st, int16_t kind = 38)
{
    st->SystemKind = kind;
    st->DbVersion = 375;
    st->CountryCode = 0;
    st->UserMode = app::SUPER;
    const QDir built(builtDbDir());
    for (const char *name : {"SheetInfo.mdb", "LangTable.mdb", "morvikplus.mdb"})
        ASSERT_TRUE(QFile::copy(built.filePath(QLatin1String(name)), dir.filePath(QLatin1String(name))));
    st->SheetInfoDb = db::Database::open(dir.filePath(QStringLiteral("SheetInfo.mdb")), db::Database::OpenMode::ReadOnly);
    st->LangDb = db::Database::open(dir.filePath(QStringLiteral("LangTable.mdb")), db::Database::OpenMode::ReadOnly);
    st->LangRecordset = st->LangDb->openRecordset(QStringLiteral("SELECT * FROM lang_table"));
    st->ProgramDb = db::Database::open(dir.filePath(QStringLiteral("morvikplus.mdb")));
}

// CR LF line ends into LF, for comparing with golden files kept with LF.
inline QString Unix(const QString &text)
{
    QString t = text;
    return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace dravin::test
