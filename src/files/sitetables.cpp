#include "files/sitetables.h"

#include "files/sitefiles.h"
#include "platform/db/columncheck.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <mutex>

namespace dravin::files {

namespace {

const QString kFileInfo = QStringLiteral("file_info");
const QString kUse = QStringLiteral("use");
const QString kSystemId = QStringLiteral("system_id");
// The text column of the older forms of file_info with the system's name.
const QString kSystemName = QStringLiteral("system");

// The engine's type affinity of a declared type, by its rules in their
// order.
QLatin1String affinityOf(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return QLatin1String("integer");
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return QLatin1String("text");
    if (t.contains(QLatin1String("BLOB")) || t.trimmed().isEmpty())
        return QLatin1String("blob");
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return QLatin1String("real");
    return QLatin1String("numeric");
}

// The kind of value the database layer reads and writes for a declared
// type, with what bounds it: the range of a whole number (a byte, 16 or 32
// bits), the width of a text (the sheets show a text cut to the width its
// column declares, and refuse a longer one), a text of no width; a type it
// does not know it takes as a text of no width.
QString valueKindOf(const QString &declared)
{
    const std::optional<db::FieldDef> f = db::FieldDef::fromDeclared(QString(), declared);
    switch (f ? f->type : db::FieldType::Memo) {
    case db::FieldType::Boolean: return QStringLiteral("yes/no");
    case db::FieldType::Byte: return QStringLiteral("whole 0..255");
    case db::FieldType::Integer: return QStringLiteral("whole 16 bits");
    case db::FieldType::Long: return QStringLiteral("whole 32 bits");
    case db::FieldType::Single: return QStringLiteral("single");
    case db::FieldType::Double: return QStringLiteral("double");
    case db::FieldType::Currency: return QStringLiteral("currency");
    case db::FieldType::DateTime: return QStringLiteral("date");
    case db::FieldType::Text: return QStringLiteral("text of %1").arg(f->size);
    case db::FieldType::Memo: return QStringLiteral("text of no width");
    }
    return QStringLiteral("text of no width");
}

// The template's tables as last read, and the file they were read from.
struct TemplateRead {
    QString path;
    qint64 size = -1;
    QDateTime modified;
    SchemaTables tables;
};

std::mutex &templateMutex()
{
    static std::mutex m;
    return m;
}

TemplateRead &lastTemplate()
{
    static TemplateRead read;
    return read;
}

} // namespace

SchemaTables ReadSchemaTables(db::Database &db, const QString &schema, const SchemaTables *like)
{
    SchemaTables out;
    QStringList unknown;
    {
        db::RowReader r(db, QStringLiteral("SELECT name, sql FROM %1.sqlite_master WHERE type = 'table'")
                                .arg(db::Database::quoteName(schema)));
        while (r.next()) {
            const QString table = r.toString(0).toLower();
            if (table.startsWith(QLatin1String("sqlite_")))
                continue;
            const QString statement = r.toString(1);
            out.statements.insert(table, statement);
            if (like && like->statements.value(table) == statement && like->columns.contains(table))
                out.columns.insert(table, like->columns.value(table));
            else
                unknown << r.toString(0);
        }
    }
    for (const QString &table : unknown) {
        ColumnShapes &columns = out.columns[table.toLower()];
        db::RowReader r(db, QStringLiteral("SELECT name, type FROM pragma_table_info(?, ?)"), {table, schema});
        while (r.next())
            columns.append({r.toString(0).toLower(), ColumnTypeOf(r.toString(1))});
    }
    return out;
}

std::optional<SchemaTables> TemplateTables(const QString &templatePath)
{
    const QString path = templatePath.isEmpty() ? TemplatePath() : templatePath;
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    std::lock_guard guard(templateMutex());
    TemplateRead &last = lastTemplate();
    if (last.path == info.absoluteFilePath() && last.size == info.size() && last.modified == info.lastModified())
        return last.tables;
    try {
        auto db = db::Database::open(path, db::Database::OpenMode::ReadOnly);
        TemplateRead read{info.absoluteFilePath(), info.size(), info.lastModified(), ReadSchemaTables(*db)};
        last = std::move(read);
        return last.tables;
    } catch (const db::DbError &) {
        return std::nullopt;
    }
}

QString ColumnTypeOf(const QString &declared)
{
    return affinityOf(declared) + u' ' + valueKindOf(declared);
}

QString FileInfoFormProblem(const TableColumns &file, const TableColumns &wanted)
{
    const auto it = file.constFind(kFileInfo);
    if (it == file.constEnd())
        return kFileInfo;
    QStringList names, current;
    for (const ColumnShape &c : *it)
        names << c.name;
    for (const ColumnShape &c : wanted.value(kFileInfo))
        current << c.name;
    // The readers tell the forms apart by the number of columns and take
    // the values they read as numbers or texts, whatever their columns'
    // types.  The current form is the template's, column for column.  The
    // form of ten columns has the system kind in its first column and the
    // version in the next two, and finds country, pass code and row in force
    // by name.  Any other number of columns gives the system kind by name.
    // Every other column of a form is one of the current form's, or the
    // system's name of the older forms: a column of another name, or the
    // current form with one of its columns left out, is none of them.
    const auto known = [&](const QString &name) { return current.contains(name) || name == kSystemName; };
    bool form = false;
    if (names.size() == 11) {
        form = names == current;
    } else if (names.size() == 10) {
        // Its first column holds the system kind, under a name the current
        // form gives no other column.
        form = (names[0] == kSystemId || !current.contains(names[0])) && names[1] == QLatin1String("version_major")
            && names[2] == QLatin1String("version_minor") && std::all_of(names.begin() + 1, names.end(), known)
            && names.contains(QLatin1String("country_id")) && names.contains(QLatin1String("passcode"))
            && names.contains(kUse);
    } else {
        form = std::all_of(names.begin(), names.end(), known) && names.contains(kSystemId);
    }
    return form ? QString() : kFileInfo;
}

QString TableUnlikeTemplate(const TableColumns &file, const TableColumns &wanted)
{
    if (const QString problem = FileInfoFormProblem(file, wanted); !problem.isEmpty())
        return problem;
    QStringList tables = wanted.keys();
    std::sort(tables.begin(), tables.end());
    for (const QString &table : tables) {
        if (table == kFileInfo)
            continue;
        const auto it = file.constFind(table);
        if (it == file.constEnd() || *it != wanted.value(table))
            return table;
    }
    return {};
}

namespace {

// A CREATE statement's text with what stands in quotes (names, texts)
// masked, so that a keyword inside a name or a text is not taken for one;
// each character keeps its place.
QString masked(const QString &sql)
{
    QString out = sql;
    QChar quote;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out[i] = u'x';
        } else if (c == u'"' || c == u'\'' || c == u'[' || c == u'`') {
            quote = c == u'[' ? QChar(u']') : c;
        }
    }
    return out;
}

// The parts of a CREATE TABLE statement between its outer brackets (its
// columns and table constraints), as [start, end) spans, split where a
// comma stands outside brackets and quotes; and the text after them.
QVector<std::pair<qsizetype, qsizetype>> partsOf(const QString &bare, qsizetype *closeAt)
{
    QVector<std::pair<qsizetype, qsizetype>> parts;
    const qsizetype open = bare.indexOf(u'(');
    *closeAt = bare.size();
    if (open < 0)
        return parts;
    int depth = 0;
    qsizetype start = open + 1;
    for (qsizetype i = open + 1; i < bare.size(); ++i) {
        const QChar c = bare[i];
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (depth == 0) {
                parts.append({start, i});
                *closeAt = i + 1;
                break;
            }
            --depth;
        } else if (c == u',' && depth == 0) {
            parts.append({start, i});
            start = i + 1;
        }
    }
    return parts;
}

// A name as written, without its quotes, in lower case.
QString unquoted(QString name)
{
    if (name.size() > 1 && QStringLiteral("\"'[`").contains(name.front()))
        name = name.mid(1, name.size() - 2);
    return name.toLower();
}

// The rules of one column as a statement declares them.
struct ColumnRules {
    bool notNull = false;
    QVariant dflt;            // the default's text, null for none
    QString collate;          // lower case; empty for none
    QStringList checks;       // each CHECK clause, in one spacing, lower case
    bool references = false;  // a reference to another table
};

// The rules of one table.
struct TableRules {
    QStringList key;                    // the key's columns, in order, lower case
    QSet<QString> uniques;              // each UNIQUE constraint or index: its columns
    QHash<QString, ColumnRules> columns;
    QHash<QString, QString> types;      // declared types, by column
    QStringList tableRules;             // table CHECK and FOREIGN KEY clauses, one spacing, lower case
    bool withoutRowid = false;
};

QString oneSpacing(const QString &text) { return text.simplified().toLower(); }

// Each "CHECK (...)" of a part: its text, brackets balanced.
QStringList checksIn(const QString &text, const QString &bare)
{
    QStringList out;
    static const QRegularExpression check(QStringLiteral("\\bCHECK\\s*\\("),
                                          QRegularExpression::CaseInsensitiveOption);
    for (auto it = check.globalMatch(bare); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        int depth = 0;
        qsizetype end = m.capturedEnd() - 1;
        for (; end < bare.size(); ++end) {
            if (bare[end] == u'(')
                ++depth;
            else if (bare[end] == u')' && --depth == 0)
                break;
        }
        out << oneSpacing(text.mid(m.capturedStart(), end + 1 - m.capturedStart()));
    }
    return out;
}

TableRules rulesOf(db::Database &db, const QString &schema, const QString &table, const QString &statement)
{
    TableRules rules;
    QVector<std::pair<int, QString>> key;
    {
        db::RowReader r(db, QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?, ?)"),
                        {table, schema});
        while (r.next()) {
            const QString name = r.toString(0).toLower();
            ColumnRules &c = rules.columns[name];
            rules.types.insert(name, r.toString(1));
            c.notNull = r.value(2).toInt() != 0;
            c.dflt = r.value(3).isNull() ? QVariant() : QVariant(r.toString(3));
            if (r.value(4).toInt() > 0)
                key.append({r.value(4).toInt(), name});
        }
    }
    std::sort(key.begin(), key.end());
    for (const auto &k : key)
        rules.key << k.second;
    {
        QVector<std::pair<QString, bool>> unique;   // index, partial
        db::RowReader r(db, QStringLiteral("SELECT name, partial FROM pragma_index_list(?, ?) "
                                           "WHERE \"unique\" = 1 AND origin <> 'pk'"),
                        {table, schema});
        while (r.next())
            unique.append({r.toString(0), r.value(1).toInt() != 0});
        for (const auto &[index, partial] : unique) {
            QStringList columns;
            db::RowReader c(db, QStringLiteral("SELECT coalesce(i.name, '(expression)'), x.coll FROM "
                                               "pragma_index_xinfo(?, ?) x LEFT JOIN pragma_index_info(?, ?) i "
                                               "ON i.seqno = x.seqno WHERE x.key = 1 ORDER BY x.seqno"),
                            {index, schema, index, schema});
            while (c.next())
                columns << c.toString(0).toLower() + u' ' + c.toString(1).toLower();
            rules.uniques.insert(columns.join(u',') + (partial ? QStringLiteral(" where") : QString()));
        }
    }
    const QString bare = masked(statement);
    qsizetype closeAt = 0;
    for (const auto &[from, to] : partsOf(bare, &closeAt)) {
        const QString text = statement.mid(from, to - from).trimmed();
        const QString partBare = bare.mid(from, to - from).trimmed();
        QString head = partBare.section(u' ', 0, 0, QString::SectionSkipEmpty).toUpper();
        if (head == QLatin1String("CONSTRAINT"))
            head = partBare.section(u' ', 2, 2, QString::SectionSkipEmpty).toUpper();
        if (head.startsWith(QLatin1String("PRIMARY")) || head.startsWith(QLatin1String("UNIQUE")))
            continue;   // read from the engine above
        if (head.startsWith(QLatin1String("CHECK")) || head.startsWith(QLatin1String("FOREIGN"))) {
            rules.tableRules << oneSpacing(text);
            continue;
        }
        const QString name = unquoted(text.section(QRegularExpression(QStringLiteral("\\s")), 0, 0,
                                                   QString::SectionSkipEmpty));
        if (!rules.columns.contains(name))
            continue;
        ColumnRules &c = rules.columns[name];
        static const QRegularExpression collate(QStringLiteral("\\bCOLLATE\\s+(\\S+)"),
                                                QRegularExpression::CaseInsensitiveOption);
        if (const QRegularExpressionMatch m = collate.match(partBare); m.hasMatch())
            c.collate = unquoted(text.mid(m.capturedStart(1), m.capturedLength(1)));
        c.checks = checksIn(text, partBare);
        static const QRegularExpression references(QStringLiteral("\\bREFERENCES\\b"),
                                                   QRegularExpression::CaseInsensitiveOption);
        c.references = references.match(partBare).hasMatch();
    }
    static const QRegularExpression withoutRowid(QStringLiteral("\\bWITHOUT\\s+ROWID\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
    rules.withoutRowid = withoutRowid.match(bare.mid(closeAt)).hasMatch();
    return rules;
}

// Whether the rules of a table of the file (`have`) may stand where the
// template declares `wanted`.
bool rulesFit(const TableRules &have, const TableRules &wanted)
{
    if (have.withoutRowid && !wanted.withoutRowid)
        return false;
    // The key: the template's, or, where the table lacks one of the
    // template's key columns (an older form), a key of its key columns.
    const bool wholeKey = std::all_of(wanted.key.begin(), wanted.key.end(),
                                      [&](const QString &k) { return have.columns.contains(k); });
    if (wholeKey ? have.key != wanted.key
                 : have.key.isEmpty()
                       || !std::all_of(have.key.begin(), have.key.end(),
                                       [&](const QString &k) { return wanted.key.contains(k); }))
        return false;
    for (const QString &u : have.uniques)
        if (!wanted.uniques.contains(u))
            return false;
    for (const QString &rule : have.tableRules)
        if (!wanted.tableRules.contains(rule))
            return false;
    for (auto it = have.columns.cbegin(); it != have.columns.cend(); ++it) {
        const auto w = wanted.columns.constFind(it.key());
        if (w == wanted.columns.cend())
            continue;   // a column the template lacks: the check of the columns names it
        const ColumnRules &c = *it;
        // NOT NULL or a default of its own would refuse or fill in values
        // the tool does not; a column without the template's default (as
        // older forms and other declarations of a column have it) takes
        // what the tool writes.
        if ((c.notNull && !w->notNull) || (c.dflt.isValid() && c.dflt != w->dflt) || c.references)
            return false;
        if (!c.collate.isEmpty() && c.collate != QLatin1String("binary") && c.collate != w->collate)
            return false;
        // The CHECK this layer declares for the column's own type (a width
        // of an older form), or one the template declares on it.
        const std::optional<db::FieldDef> own = db::FieldDef::fromDeclared(it.key(), have.types.value(it.key()));
        const QString ownCheck = own ? oneSpacing(db::columnCheckSql(*own)) : QString();
        for (const QString &check : c.checks)
            if (check != ownCheck && !w->checks.contains(check))
                return false;
    }
    return true;
}

// The names of the tables the template declares and their statements,
// and of its own indexes, by table.
struct TemplateSql {
    QHash<QString, QString> tables;
    QHash<QString, QSet<QString>> indexes;
};

} // namespace

QString TableRulesUnlikeTemplate(db::Database &file, const QString &schema)
{
    const QString templPath = TemplatePath();
    if (!QFileInfo(templPath).isFile())
        return {};
    auto templ = db::Database::open(templPath, db::Database::OpenMode::ReadOnly);
    const auto sqlOf = [](db::Database &db, const QString &in, TemplateSql &out, QHash<QString, QString> *names) {
        db::RowReader r(db, QStringLiteral("SELECT type, name, tbl_name, sql FROM %1.sqlite_master "
                                           "WHERE type IN ('table', 'index') AND sql IS NOT NULL")
                                .arg(db::Database::quoteName(in)));
        while (r.next()) {
            const QString table = r.toString(2).toLower();
            if (table.startsWith(QLatin1String("sqlite_")))
                continue;
            if (r.toString(0) == QLatin1String("table")) {
                out.tables.insert(table, r.toString(3));
                if (names)
                    names->insert(table, r.toString(2));
            } else {
                out.indexes[table].insert(r.toString(3));
            }
        }
    };
    TemplateSql wanted, have;
    QHash<QString, QString> names;   // the file's tables as it spells them
    sqlOf(*templ, QStringLiteral("main"), wanted, nullptr);
    sqlOf(file, schema, have, &names);
    QStringList tables = have.tables.keys();
    std::sort(tables.begin(), tables.end());
    for (const QString &table : tables) {
        const auto w = wanted.tables.constFind(table);
        if (w == wanted.tables.cend())
            continue;
        // An index of the tool's own, or a plain one, changes nothing that
        // is stored or refused; a UNIQUE one refuses rows the tool stores.
        for (const QString &index : have.indexes.value(table))
            if (!wanted.indexes.value(table).contains(index)
                && masked(index).simplified().toUpper().startsWith(QLatin1String("CREATE UNIQUE")))
                return table;
        if (have.tables.value(table) == *w)
            continue;
        if (!rulesFit(rulesOf(file, schema, names.value(table), have.tables.value(table)),
                      rulesOf(*templ, QStringLiteral("main"), table, *w)))
            return table;
    }
    return {};
}

QString SqlOfItsOwn(db::Database &file)
{
    QStringList tables;
    {
        db::RowReader r(file, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        while (r.next())
            tables << r.toString(0);
    }
    db::RowReader r(file, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                         "WHERE type IN ('trigger', 'view') ORDER BY type DESC, tbl_name, name"));
    if (!r.next())
        return {};
    if (r.toString(0) == QLatin1String("trigger"))
        return r.toString(2) + QStringLiteral(": ") + r.toString(1);
    // The first table of the file the view's statement reads from.
    static const QRegularExpression from(QStringLiteral("\\b(?:FROM|JOIN)\\s+[\"\\[`]?([A-Za-z0-9_]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (auto it = from.globalMatch(r.toString(3)); it.hasNext();) {
        const QString w = it.next().captured(1);
        for (const QString &t : tables)
            if (t.compare(w, Qt::CaseInsensitive) == 0)
                return t + QStringLiteral(": ") + r.toString(1);
    }
    return r.toString(1);
}

} // namespace dravin::files
