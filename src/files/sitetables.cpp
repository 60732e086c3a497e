#include "files/sitetables.h"

#include "core/sitetemplate.h"
#include "files/sitefiles.h"
#include "platform/db/columncheck.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <mutex>
#include <optional>

namespace dravin::files {

namespace {

const QString kFileInfo = QStringLiteral("file_info");
const QString kUse = QStringLiteral("use");
const QString kSystemId = QStringLiteral("system_id");
// The text column of the older forms of file_info with the system's name.
const QString kSystemName = QStringLiteral("system");

// The engine's type affinity of a declared type, by its rules in their
// order.  An integer affinity stores and compares every value as a numeric
// one does (the two differ only in a CAST, which the tool does not apply to
// a column): both are the one "numeric".
QLatin1String affinityOf(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return QLatin1String("numeric");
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

// The template's tables as the check compares them, made from the one
// reading of the template they came from.
struct TemplateShapes {
    std::shared_ptr<const app::TemplateSchema> from;
    SchemaTables tables;
};

std::mutex &templateMutex()
{
    static std::mutex m;
    return m;
}

TemplateShapes &lastTemplate()
{
    static TemplateShapes read;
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
        // Every column the table holds, generated and hidden ones too (the
        // engine's plain list leaves them out): each is a column the
        // readers and writers of the table meet.
        db::RowReader r(db, QStringLiteral("SELECT name, type, hidden FROM pragma_table_xinfo(?, ?)"), {table, schema});
        while (r.next())
            columns.append({r.toString(0).toLower(), ColumnTypeOf(r.toString(1))
                                                         + (r.value(2).toInt() != 0 ? QStringLiteral(" generated")
                                                                                    : QString())});
    }
    return out;
}

std::optional<SchemaTables> TemplateTables(const QString &templatePath)
{
    const std::shared_ptr<const app::TemplateSchema> templ = app::SiteTemplateSchema(templatePath);
    if (!templ)
        return std::nullopt;
    std::lock_guard guard(templateMutex());
    TemplateShapes &last = lastTemplate();
    if (last.from == templ)
        return last.tables;
    SchemaTables tables;
    for (auto it = templ->tables.cbegin(); it != templ->tables.cend(); ++it) {
        tables.statements.insert(it.key(), it->statement);
        ColumnShapes &columns = tables.columns[it.key()];
        columns.reserve(it->columns.size());
        for (const app::TemplateColumn &c : it->columns)
            columns.append({c.name.toLower(), ColumnTypeOf(c.type) + (c.hidden ? QStringLiteral(" generated") : QString())});
    }
    last = TemplateShapes{templ, std::move(tables)};
    return last.tables;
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

// A token of SQL text as the engine reads it; blanks and comments are not
// tokens.  A name, quoted or not, is held unquoted in lower case (the
// engine matches names without regard to case); a text literal as written.
struct Token {
    enum Kind { Word, QuotedName, Literal, Other } kind;
    QString text;
    bool is(QLatin1String word) const { return kind == Word && text == word; }
};

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() > 127; }

// The tokens of `sql` by the engine's rules for blanks, comments ("--" to
// the end of the line, "/* */" or to the end of the text), texts ('' for a
// quote inside) and quoted names ("", `` or []).
QVector<Token> tokensOf(const QString &sql)
{
    QVector<Token> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            i = end < 0 ? n : end + 1;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            QString body;
            qsizetype j = i + 1;
            for (; j < n; ++j) {
                if (sql[j] == close) {
                    if (close != u']' && j + 1 < n && sql[j + 1] == close) {
                        body += close;
                        ++j;
                        continue;
                    }
                    break;
                }
                body += sql[j];
            }
            if (c == u'\'')
                out.append({Token::Literal, sql.mid(i, j + 1 - i)});
            else
                out.append({Token::QuotedName, body.toLower()});
            i = j + 1;
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(sql[j]))
                ++j;
            out.append({Token::Word, sql.mid(i, j - i).toLower()});
            i = j;
        } else {
            out.append({Token::Other, QString(c)});
            ++i;
        }
    }
    return out;
}

// Tokens [from, to) in one spelling: names unquoted in lower case, one
// blank between tokens.
QString spelled(const QVector<Token> &tokens, qsizetype from, qsizetype to)
{
    QStringList words;
    for (qsizetype i = from; i < to && i < tokens.size(); ++i)
        words << tokens[i].text;
    return words.join(u' ');
}

// The index just past the bracket that closes the one at `open`.
qsizetype pastClose(const QVector<Token> &tokens, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < tokens.size(); ++i) {
        if (tokens[i].kind != Token::Other)
            continue;
        if (tokens[i].text == QLatin1String("("))
            ++depth;
        else if (tokens[i].text == QLatin1String(")") && --depth == 0)
            return i + 1;
    }
    return tokens.size();
}

// The rules of one column.
struct ColumnRules {
    bool notNull = false;
    QVariant dflt;            // the default's text, null for none
    QString collate;          // lower case
    QStringList checks;       // each CHECK clause, in one spelling
    bool autoIncrement = false;
};

// The rules of one table, each read from what the engine reports of it
// (its columns, key, indexes, references, collations), except the CHECKs
// and conflict clauses, which the engine keeps only in the statement's
// text and which are read from its tokens.  `unreadable` says why the
// table holds a rule the check cannot read with certainty (a virtual
// table, a generated or hidden column, an index on an expression or on
// some rows only): such a table is refused, not guessed at.
struct TableRules {
    QStringList key;                    // the key's columns, in order, lower case
    bool rowNumberKey = false;          // the key is the row number (INTEGER PRIMARY KEY)
    QSet<QString> uniques;              // each UNIQUE constraint or index: its columns
    QHash<QString, QString> uniqueNames; // the index of each of them, by its columns
    QHash<QString, ColumnRules> columns;
    QStringList order;                  // the columns' names in their order, lower case
    QHash<QString, QString> types;      // declared types, by column
    QStringList tableRules;             // table CHECKs, conflict clauses, references: one spelling
    bool withoutRowid = false;
    bool strict = false;
    QString unreadable;
    RuleDifference unreadableKind = RuleDifference::Other;
    QString unreadableWhat;             // the column or index in question
};

// The columns of the index `index` as "<column> <collation> <order>", or
// nullopt for an index with an expression among them.
std::optional<QStringList> indexColumns(db::Database &db, const QString &schema, const QString &index)
{
    QStringList columns;
    db::RowReader c(db, QStringLiteral("SELECT cid, name, coll, \"desc\" FROM pragma_index_xinfo(?, ?) "
                                       "WHERE key = 1 ORDER BY seqno"),
                    {index, schema});
    while (c.next()) {
        if (c.value(0).toInt() < 0)
            return std::nullopt;   // -2: an expression; -1: the row number, only in expressions' indexes
        columns << c.toString(1).toLower() + u' ' + c.toString(2).toLower()
                       + (c.value(3).toInt() ? QStringLiteral(" desc") : QString());
    }
    return columns;
}

// Why an index of a table cannot stand where the template lacks it, or
// empty: a plain index (of whole columns, over every row) changes nothing
// that is stored or refused; a UNIQUE one refuses rows (compared with the
// template's by its columns), and one over an expression or over some
// rows only evaluates what the check cannot read with certainty on every
// write.
QString indexProblem(db::Database &db, const QString &schema, const QString &index, bool unique, bool partial,
                     const QSet<QString> &wantedUniques)
{
    const std::optional<QStringList> columns = indexColumns(db, schema, index);
    if (!columns)
        return QStringLiteral("an index on an expression");
    if (partial)
        return QStringLiteral("an index on some rows");
    if (unique && !wantedUniques.contains(columns->join(u',')))
        return QStringLiteral("a UNIQUE index");
    return {};
}

TableRules rulesOf(db::Database &db, const QString &schema, const QString &table, const QString &statement)
{
    TableRules rules;
    const QVector<Token> tokens = tokensOf(statement);
    if (tokens.size() > 1 && tokens[1].is(QLatin1String("virtual"))) {
        rules.unreadable = QStringLiteral("a virtual table");
        return rules;
    }
    {
        db::RowReader r(db, QStringLiteral("SELECT wr, strict FROM pragma_table_list(?) WHERE schema = ?"), {table, schema});
        if (r.next()) {
            rules.withoutRowid = r.value(0).toInt() != 0;
            rules.strict = r.value(1).toInt() != 0;
        }
    }
    QVector<std::pair<int, QString>> key;
    const QByteArray schemaUtf8 = schema.toUtf8(), tableUtf8 = table.toUtf8();
    {
        db::RowReader r(db, QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk, hidden "
                                           "FROM pragma_table_xinfo(?, ?)"),
                        {table, schema});
        while (r.next()) {
            const QString name = r.toString(0).toLower();
            if (r.value(5).toInt() != 0) {
                // 1: a virtual table's hidden column; 2, 3: a generated one,
                // which every write of the row fills from an expression.
                rules.unreadable = r.value(5).toInt() == 1 ? QStringLiteral("a hidden column")
                                                           : QStringLiteral("a generated column");
                rules.unreadableKind = RuleDifference::Column;
                rules.unreadableWhat = r.toString(0);
                return rules;
            }
            ColumnRules &c = rules.columns[name];
            rules.order << name;
            rules.types.insert(name, r.toString(1));
            c.notNull = r.value(2).toInt() != 0;
            c.dflt = r.value(3).isNull() ? QVariant() : QVariant(r.toString(3));
            if (r.value(4).toInt() > 0)
                key.append({r.value(4).toInt(), name});
            // The collation and AUTOINCREMENT, as the engine holds them.
            const char *collation = nullptr;
            int autoInc = 0;
            if (sqlite3_table_column_metadata(db.handle(), schemaUtf8.constData(), tableUtf8.constData(),
                                              r.toString(0).toUtf8().constData(), nullptr, &collation, nullptr,
                                              nullptr, &autoInc)
                == SQLITE_OK) {
                c.collate = QString::fromUtf8(collation ? collation : "binary").toLower();
                c.autoIncrement = autoInc != 0;
            } else {
                rules.unreadable = QStringLiteral("a column whose collation cannot be read");
                return rules;
            }
        }
    }
    std::sort(key.begin(), key.end());
    for (const auto &k : key)
        rules.key << k.second;
    {
        struct Index {
            QString name;
            bool unique, partial;
            QString origin;
        };
        QVector<Index> indexes;
        db::RowReader r(db, QStringLiteral("SELECT name, \"unique\", partial, origin FROM pragma_index_list(?, ?)"),
                        {table, schema});
        while (r.next())
            indexes.append({r.toString(0), r.value(1).toInt() != 0, r.value(2).toInt() != 0, r.toString(3)});
        bool keyIndex = false;
        for (const Index &index : indexes) {
            if (index.origin == QLatin1String("pk")) {
                keyIndex = true;
                continue;
            }
            const std::optional<QStringList> columns = indexColumns(db, schema, index.name);
            if (!columns || index.partial) {
                rules.unreadable =
                    !columns ? QStringLiteral("an index on an expression") : QStringLiteral("an index on some rows");
                rules.unreadableKind = RuleDifference::Index;
                rules.unreadableWhat = index.name;
                return rules;
            }
            if (index.unique) {
                rules.uniques.insert(columns->join(u','));
                rules.uniqueNames.insert(columns->join(u','), index.name);
            }
        }
        // A key of one column with no index of its own is the row number.
        rules.rowNumberKey = !rules.withoutRowid && rules.key.size() == 1 && !keyIndex;
    }
    {
        db::RowReader r(db, QStringLiteral("SELECT id, seq, \"table\", \"from\", \"to\", on_update, on_delete, \"match\" "
                                           "FROM pragma_foreign_key_list(?, ?) ORDER BY id, seq"),
                        {table, schema});
        while (r.next()) {
            QStringList parts;
            for (int i = 0; i < 8; ++i)
                parts << r.toString(i).toLower();
            rules.tableRules << QStringLiteral("references ") + parts.join(u' ');
        }
    }
    // The CHECKs and conflict clauses, from the statement's tokens: its
    // parts between the outer brackets, split at the commas outside inner
    // ones.
    qsizetype open = 0;
    while (open < tokens.size() && !(tokens[open].kind == Token::Other && tokens[open].text == QLatin1String("(")))
        ++open;
    const qsizetype close = pastClose(tokens, open) - 1;
    qsizetype from = open + 1;
    for (qsizetype i = open + 1; i <= close && i < tokens.size(); ++i) {
        if (tokens[i].kind == Token::Other && tokens[i].text == QLatin1String("(")) {
            i = pastClose(tokens, i) - 1;
            continue;
        }
        if (!(i == close || (tokens[i].kind == Token::Other && tokens[i].text == QLatin1String(","))))
            continue;
        const qsizetype to = i;
        qsizetype at = from;
        from = i + 1;
        if (at >= to)
            continue;
        const Token &head = tokens[at];
        const bool constraint = head.is(QLatin1String("constraint")) || head.is(QLatin1String("primary"))
            || head.is(QLatin1String("unique")) || head.is(QLatin1String("check")) || head.is(QLatin1String("foreign"));
        ColumnRules *column = nullptr;
        QString owner;
        if (!constraint) {
            owner = head.text;
            column = rules.columns.contains(owner) ? &rules.columns[owner] : nullptr;
            ++at;
        }
        while (at < to) {
            if (tokens[at].kind == Token::Other && tokens[at].text == QLatin1String("(")) {
                at = pastClose(tokens, at);
                continue;
            }
            if (tokens[at].is(QLatin1String("check")) && at + 1 < to && tokens[at + 1].text == QLatin1String("(")) {
                const qsizetype end = pastClose(tokens, at + 1);
                const QString check = spelled(tokens, at, end);
                if (column)
                    column->checks << check;
                else
                    rules.tableRules << check;
                at = end;
                continue;
            }
            if (tokens[at].is(QLatin1String("on")) && at + 2 < to && tokens[at + 1].is(QLatin1String("conflict"))) {
                rules.tableRules << owner + QStringLiteral(" on conflict ") + tokens[at + 2].text;
                at += 3;
                continue;
            }
            ++at;
        }
    }
    return rules;
}

// A column's default as the value it stores: a text literal or a signed
// whole number, taken as the engine takes it into a column of the declared
// type's affinity (a numeric one keeps a text that is a whole number as
// that number, a text one keeps a number as its text), so that
// DEFAULT '-32768' and DEFAULT -32768 of a 16-bit column are one default.
// Any other default stays as it is written.
QString storedDefault(const QString &dflt, const QString &declared)
{
    static const QRegularExpression whole(QStringLiteral("^\\s*([+-]?)0*(\\d{1,18})\\s*$"));
    const QString text = dflt.trimmed();
    const QLatin1String affinity = affinityOf(declared);
    const bool numeric = affinity == QLatin1String("numeric");
    const bool literal = text.size() >= 2 && text.startsWith(u'\'') && text.endsWith(u'\'');
    const QString value = literal ? text.mid(1, text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")) : text;
    const QRegularExpressionMatch m = whole.match(value);
    if (m.hasMatch() && (numeric || (!literal && affinity == QLatin1String("text")))) {
        const qint64 n = m.captured(2).toLongLong() * (m.captured(1) == QLatin1String("-") ? -1 : 1);
        return (numeric ? QStringLiteral("number ") : QStringLiteral("text ")) + QString::number(n);
    }
    return literal ? QStringLiteral("text ") + value : QStringLiteral("as written ") + text;
}

// A rule of a table of the file that the template's table lacks: what
// kind, and the CHECK in question (empty for another rule).
struct RuleMismatch {
    RuleDifference kind = RuleDifference::None;
    QString what;
};

// Whether the rules of a table of the file (`have`) may stand where the
// template declares `wanted`: RuleDifference::None when they may, else the
// first that may not.
RuleMismatch rulesFit(const TableRules &have, const TableRules &wanted)
{
    const RuleMismatch other{RuleDifference::Other, {}};
    if ((have.withoutRowid && !wanted.withoutRowid) || (have.strict && !wanted.strict)
        || have.rowNumberKey != wanted.rowNumberKey)
        return other;
    // The key: the template's, or, where the table lacks one of the
    // template's key columns (an older form), a key of its key columns.
    const bool wholeKey = std::all_of(wanted.key.begin(), wanted.key.end(),
                                      [&](const QString &k) { return have.columns.contains(k); });
    // A table without one of the template's key columns and without a key
    // of its own key columns lacks a column the rows are told apart by.
    if (!wholeKey && have.key.isEmpty())
        return {RuleDifference::Columns, {}};
    if (wholeKey ? have.key != wanted.key
                 : !std::all_of(have.key.begin(), have.key.end(),
                                [&](const QString &k) { return wanted.key.contains(k); }))
        return other;
    for (const QString &u : have.uniques)
        if (!wanted.uniques.contains(u))
            return {RuleDifference::Index, have.uniqueNames.value(u, u)};
    for (const QString &rule : have.tableRules)
        if (!wanted.tableRules.contains(rule))
            return rule.startsWith(QLatin1String("check ")) ? RuleMismatch{RuleDifference::Check, rule} : other;
    for (auto it = have.columns.cbegin(); it != have.columns.cend(); ++it) {
        const auto w = wanted.columns.constFind(it.key());
        if (w == wanted.columns.cend())
            continue;   // a column the template lacks: the check of the columns names it
        const ColumnRules &c = *it;
        // NOT NULL or a default of its own would refuse or fill in values
        // the tool does not; a column without the template's default (as
        // older forms and other declarations of a column have it) takes
        // what the tool writes.
        const bool ownDefault = c.dflt.isValid()
            && (!w->dflt.isValid()
                || storedDefault(c.dflt.toString(), have.types.value(it.key()))
                       != storedDefault(w->dflt.toString(), wanted.types.value(it.key())));
        if ((c.notNull && !w->notNull) || ownDefault || (c.autoIncrement && !w->autoIncrement))
            return other;
        if (c.collate != QLatin1String("binary") && c.collate != w->collate)
            return other;
        // The CHECK this layer declares for the column's own type (a width
        // of an older form), or one the template declares on it.
        const std::optional<db::FieldDef> own = db::FieldDef::fromDeclared(it.key(), have.types.value(it.key()));
        const QString ownCheck = own ? [&] {
            const QVector<Token> t = tokensOf(db::columnCheckSql(*own));
            return spelled(t, 0, t.size());
        }()
                                     : QString();
        for (const QString &check : c.checks)
            if (check != ownCheck && !w->checks.contains(check))
                return {RuleDifference::Check, it.key() + u' ' + check};
    }
    return {};
}

// The rules of the template's tables, each read when a file's table is
// first unlike it, for the one reading of the template they came from.
struct TemplateRules {
    std::shared_ptr<const app::TemplateSchema> from;
    QHash<QString, TableRules> rules;   // by table (lower case)
};

std::mutex &templateRulesMutex()
{
    static std::mutex m;
    return m;
}

TemplateRules &templateRules()
{
    static TemplateRules read;
    return read;
}

// The statements of the tables (keyed by their names in lower case, with
// their names as spelled in `names`) and indexes of `schema` on `db`.
void readStatements(db::Database &db, const QString &schema, QHash<QString, QString> &tables,
                    QHash<QString, QSet<QString>> &indexes, QHash<QString, QString> *names,
                    QHash<QString, QVector<std::pair<QString, QString>>> *indexNames)
{
    db::RowReader r(db, QStringLiteral("SELECT type, name, tbl_name, sql FROM %1.sqlite_master "
                                       "WHERE type IN ('table', 'index') AND sql IS NOT NULL")
                            .arg(db::Database::quoteName(schema)));
    while (r.next()) {
        const QString table = r.toString(2).toLower();
        if (table.startsWith(QLatin1String("sqlite_")))
            continue;
        if (r.toString(0) == QLatin1String("table")) {
            tables.insert(table, r.toString(3));
            if (names)
                names->insert(table, r.toString(2));
        } else {
            indexes[table].insert(r.toString(3));
            if (indexNames)
                (*indexNames)[table].append({r.toString(1), r.toString(3)});
        }
    }
}

} // namespace

QString TableRulesUnlikeTemplate(db::Database &file, const QString &schema)
{
    return TableRuleDifferenceOf(file, schema).table;
}

TableRuleDifference TableRuleDifferenceOf(db::Database &file, const QString &schema)
{
    const std::shared_ptr<const app::TemplateSchema> schemaOfTemplate = app::ReadSiteTemplate();
    if (!schemaOfTemplate)
        return {};
    const app::TemplateSchema &templ = *schemaOfTemplate;
    // The rules of a table are read from the template when a file's table
    // is first unlike it, and kept with the reading of the template.
    std::lock_guard guard(templateRulesMutex());
    TemplateRules &kept = templateRules();
    if (kept.from != schemaOfTemplate)
        kept = TemplateRules{schemaOfTemplate, {}};
    std::unique_ptr<db::Database> templDb;
    const auto wantedRules = [&](const QString &table) -> const TableRules & {
        auto it = kept.rules.find(table);
        if (it == kept.rules.end()) {
            if (!templDb)
                templDb = db::Database::open(app::SiteTemplatePath(), db::Database::OpenMode::ReadOnly);
            it = kept.rules.insert(table, rulesOf(*templDb, QStringLiteral("main"), table,
                                                  templ.tables.value(table).statement));
        }
        return *it;
    };
    QHash<QString, QString> haveTables, names;   // the file's tables, and as it spells them
    QHash<QString, QSet<QString>> haveIndexes;
    QHash<QString, QVector<std::pair<QString, QString>>> indexNames;
    readStatements(file, schema, haveTables, haveIndexes, &names, &indexNames);
    QStringList tables = haveTables.keys();
    std::sort(tables.begin(), tables.end());
    for (const QString &table : tables) {
        const auto w = templ.tables.constFind(table);
        if (w == templ.tables.cend())
            continue;
        if (haveTables.value(table) != w->statement) {
            const TableRules have = rulesOf(file, schema, names.value(table), haveTables.value(table));
            // Columns of names the template's table lacks, or out of its
            // order, are what differs first: the rules that name them
            // differ with them.  A column whose values the engine fills in
            // is named as such.
            const auto columnsUnlike = [&] {
                const QStringList &order = wantedRules(table).order;
                qsizetype last = -1;
                for (const QString &name : have.order) {
                    const qsizetype at = order.indexOf(name);
                    if (at <= last)
                        return true;
                    last = at;
                }
                return false;
            };
            if (!have.unreadable.isEmpty())
                return have.unreadableKind != RuleDifference::Column && columnsUnlike()
                    ? TableRuleDifference{table, RuleDifference::Columns, {}}
                    : TableRuleDifference{table, have.unreadableKind, have.unreadableWhat};
            if (const RuleMismatch m = rulesFit(have, wantedRules(table)); m.kind != RuleDifference::None)
                return columnsUnlike() ? TableRuleDifference{table, RuleDifference::Columns, {}}
                                       : TableRuleDifference{table, m.kind, m.what};
        }
        // An index of the tool's own, or a plain one, changes nothing that
        // is stored or refused; any other is read from the engine.
        for (const auto &[index, sql] : indexNames.value(table)) {
            if (templ.indexes.value(table).contains(sql))
                continue;
            db::RowReader r(file, QStringLiteral("SELECT \"unique\", partial FROM pragma_index_list(?, ?) WHERE name = ?"),
                            {names.value(table), schema, index});
            if (!r.next()
                || !indexProblem(file, schema, index, r.value(0).toInt() != 0, r.value(1).toInt() != 0,
                                 wantedRules(table).uniques)
                        .isEmpty())
                return {table, RuleDifference::Index, index};
        }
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
