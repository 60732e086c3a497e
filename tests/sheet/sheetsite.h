// A site for the sheet core's tests: fresh shared state, copies of the
// built layout and language databases and of the template program database
// in a temporary folder, a sheet's grid models and SheetEnv, and scripted
// dialogs.  Rows are added to any table from "a|b|\N" lines.
#pragma once

#include "sheet/sheetenv.h"
#include "support/testsupport.h"

#include "core/state.h"
#include "platform/db/database.h"
#include "platform/dialogs/scripted.h"
#include "platform/grid/sheetgrid.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

// Readable texts in the failure messages of the tests.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << "{" << list.join(QStringLiteral(", ")).toStdString() << "}";
}

namespace dravin::test {

// Inserts one row per line ("|" between fields, "\N" for Null) into
// `table`; values are checked against the field types as any write is.
inline void AddRows(db::Database &db, const QString &table, const QString &lines)
{
    const auto def = db.tableDef(table);
    if (!def)
        throw db::DbError(3078, QStringLiteral("no table %1").arg(table));
    QStringList cols, marks;
    for (const db::FieldDef &f : def->fields) {
        cols << db::Database::quoteName(f.name);
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(db::Database::quoteName(table), cols.join(u','), marks.join(u','));
    for (const QString &line : lines.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList raw = line.split(u'|');
        QVariantList vals;
        for (int c = 0; c < def->fields.size(); ++c) {
            const db::FieldDef &f = def->fields[c];
            QVariant v = c < raw.size() && raw[c] != QLatin1String("\\N") ? QVariant(raw[c]) : QVariant();
            const bool textual = f.type == db::FieldType::Text || f.type == db::FieldType::Memo;
            if (!textual && !v.isNull() && v.toString().isEmpty())
                v = QVariant();
            vals << db::coerceForField(f, v);
        }
        db.execute(sql, vals);
    }
}

// Masks that apply everywhere, and a system mask of one kind only.
inline const QString kAll50 = QString(50, u'1');
inline const QString kAll40 = QString(40, u'1');
inline const QString kAllVersions = QStringLiteral("0000099999");
inline QString Applies() { return kAll50 + u'|' + kAll40 + u'|' + kAllVersions; }
inline QString OnlyKind(int kind)
{
    QString s(40, u'0');
    s[kind - 1] = u'1';
    return kAll50 + u'|' + s + u'|' + kAllVersions;
}

class SheetSite {
public:
    explicit SheetSite(int16_t systemKind = 38, int16_t dbVersion = 375)
    {
        st->SystemKind = systemKind;
        st->DbVersion = dbVersion;
        st->CountryCode = 0;
        const QDir built(builtDbDir());
        for (const QString &name : {QStringLiteral("SheetInfo.mdb"), QStringLiteral("LangTable.mdb"),
                                    QStringLiteral("morvikplus.mdb")})
            QFile::copy(built.filePath(name), dir.filePath(name));
        st->SheetInfoDb = db::Database::open(dir.filePath(QStringLiteral("SheetInfo.mdb")));
        st->LangDb = db::Database::open(dir.filePath(QStringLiteral("LangTable.mdb")));
        st->LangRecordset = st->LangDb->openRecordset(QStringLiteral("SELECT * FROM lang_table"));
        st->ProgramDb = db::Database::open(dir.filePath(QStringLiteral("morvikplus.mdb")));
        env.grdForm = &grdForm;
        env.grdToll = &grdToll;
    }
    ~SheetSite() { st->LangRecordset.reset(); }

    db::Database &layout() { return *st->SheetInfoDb; }
    db::Database &program() { return *st->ProgramDb; }

    // Empties layout tables so that a test gives its own rows.
    void clearLayout(const QStringList &tables)
    {
        for (const QString &t : tables)
            layout().execute(QStringLiteral("DELETE FROM %1").arg(db::Database::quoteName(t)));
    }
    // Declares program tables of the test's own shape (".dbt" text); a table
    // the template already has is replaced by the test's declaration.
    void declare(const QString &dbt)
    {
        for (const QString &line : dbt.split(u'\n')) {
            const QString t = line.trimmed();
            if (t.startsWith(QStringLiteral("table ")) && program().tableExists(t.mid(6).trimmed()))
                program().dropTable(t.mid(6).trimmed());
        }
        LoadDbtText(program(), dbt);
    }

    // The rows of a table as "a|b|\N" lines, in key (or table) order.
    QStringList rowsOf(db::Database &db, const QString &table, const QString &order = QStringLiteral("rowid"))
    {
        QStringList out;
        auto rs = db.openRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(db::Database::quoteName(table), order));
        for (; !rs->eof(); rs->moveNext()) {
            QStringList f;
            for (int i = 0; i < rs->fieldCount(); ++i)
                f << (rs->value(i).isNull() ? QStringLiteral("\\N") : rs->value(i).toString());
            out << f.join(u'|');
        }
        return out;
    }

    // A LineType row: the device kinds of a key (up to 20, the rest Null).
    void lineType(int16_t key, const QList<int> &kinds)
    {
        QStringList k;
        for (int v : kinds)
            k << QString::number(v);
        while (k.size() < 20)
            k << QStringLiteral("\\N");
        AddRows(layout(), QStringLiteral("LineType"),
                QStringLiteral("%1|%2|%3|%4").arg(key).arg(kinds.size()).arg(k.join(u'|'), Applies()));
    }

    // Texts of the messages shown, in order.
    QStringList messages()
    {
        QStringList out;
        for (const auto &m : dialogs->messages)
            out << m.text;
        return out;
    }

    // Column `col` of the data rows of a grid.
    static QStringList column(const grid::SheetGrid &g, int col)
    {
        QStringList out;
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            out << g.textMatrix(r, col);
        return out;
    }

    QTemporaryDir dir;
    app::ScopedState st;
    dialogs::ScopedScriptedDialogs dialogs;
    grid::SheetGrid grdForm;
    grid::SheetGrid grdToll;
    sheet::SheetEnv env;
};

} // namespace dravin::test
