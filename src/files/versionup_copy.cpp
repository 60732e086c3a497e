// The working context of the version-up, the two table copies, the log
// header and the stamp of file_info.
#include "files/versionup_internal.h"

#include "core/language.h"
#include "platform/settings/numeric.h"

#include <sqlite3.h>

#include <algorithm>

namespace dravin::files::versionup {

namespace {

QString q(const QString &name) { return db::Database::quoteName(name); }

// Finalizes a statement however the scope is left.
struct Statement {
    sqlite3_stmt *st;
    ~Statement() { sqlite3_finalize(st); }
};

QVariant columnValue(sqlite3_stmt *st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return QVariant(static_cast<qlonglong>(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, i));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                                          sqlite3_column_bytes(st, i)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
    default: return QVariant();
    }
}

int fieldIndex(const db::TableDef &def, const QString &name)
{
    for (int i = 0; i < def.fields.size(); ++i)
        if (def.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Creates `name` in the file with the template's definition (its indexes
// come after the rows) and fills it with the template's rows.  Returns the
// template's definition.
db::TableDef createFromTemplate(Context &ctx, const QString &name)
{
    const db::TableDef *def = ctx.templateDef(name);
    if (!def)
        throw db::DbError(kErrorTemplateLacks, QStringLiteral("The template has no table '%1'.").arg(name));
    db::TableDef made = *def;
    made.indexes.clear();
    ctx.file.createTable(made);
    // The two tables are alike column for column, so SQLite copies the
    // template's records as they are, in their order, without checking each
    // value again.
    ctx.exec(QStringLiteral("INSERT INTO main.%1 SELECT * FROM %2.%1").arg(q(name), QLatin1String(TemplateSchema)));
    ctx.changed = true;
    return *def;
}

void createIndexes(Context &ctx, const db::TableDef &def)
{
    int n = 0;
    for (const QStringList &index : def.indexes) {
        QStringList parts;
        for (const QString &k : index)
            parts << q(k);
        ctx.exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                     .arg(q(QStringLiteral("%1_ix%2").arg(def.name).arg(++n)), q(def.name),
                          parts.join(QLatin1String(", "))));
    }
}

// Adds to `to` one row for each row of `fromSql` (a quoted table), in its
// order: the new table's columns first to last (by position) each take the
// old table's column of the same name, so that no value moves into another
// field; a column the old table lacks keeps its default.  Where the new
// table has a key and a row with the same key is there already (one of the
// template's rows), the copied columns replace that row's values instead of
// adding a second row with the key; two rows of the old table with one key
// are refused (SQLITE_CONSTRAINT), not merged.
void appendRowsByName(Context &ctx, const QString &fromSql, const db::TableDef &fromDef, const QString &to,
                      const db::TableDef &toDef, int first, int last)
{
    const int end = std::min(last, int(toDef.fields.size()) - 1);
    QStringList src, dst, sets;
    for (int i = first; i <= end; ++i) {
        const int from = fieldIndex(fromDef, toDef.fields[i].name);
        if (from < 0)
            continue;
        src << q(fromDef.fields[from].name);
        dst << q(toDef.fields[i].name);
        if (!toDef.primaryKey.contains(toDef.fields[i].name, Qt::CaseInsensitive))
            sets << QStringLiteral("%1 = excluded.%1").arg(q(toDef.fields[i].name));
    }
    if (src.isEmpty())
        return;
    // Two rows of the old table with one key of the new one would be
    // merged into one, the values of the first lost: such a table is
    // refused (its name is the error's, as a table of another form).
    if (!toDef.primaryKey.isEmpty()) {
        QStringList keys;
        for (const QString &k : toDef.primaryKey) {
            const int from = fieldIndex(fromDef, k);
            if (from < 0) {
                keys.clear();
                break;
            }
            keys << q(fromDef.fields[from].name);
        }
        QStringList filled;
        for (const QString &k : keys)
            filled << k + QStringLiteral(" IS NOT NULL");
        if (!keys.isEmpty()
            && ctx.any(QStringLiteral("SELECT 1 FROM %1 WHERE %2 GROUP BY %3 HAVING count(*) > 1 LIMIT 1")
                           .arg(fromSql, filled.join(QLatin1String(" AND ")), keys.join(QLatin1String(", ")))))
            throw db::DbError(SQLITE_CONSTRAINT_PRIMARYKEY, QStringLiteral("Two rows of one key in %1.").arg(to));
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 WHERE true ORDER BY rowid")
                      .arg(q(to), dst.join(QLatin1String(", ")), src.join(QLatin1String(", ")), fromSql);
    if (!toDef.primaryKey.isEmpty()) {
        QStringList keys;
        for (const QString &k : toDef.primaryKey)
            keys << q(k);
        sql += QStringLiteral(" ON CONFLICT (%1) DO %2")
                   .arg(keys.join(QLatin1String(", ")),
                        sets.isEmpty() ? QStringLiteral("NOTHING")
                                       : QStringLiteral("UPDATE SET ") + sets.join(QLatin1String(", ")));
    }
    ctx.exec(sql);
}

QString padLabel(const QString &label)
{
    // Labels up to 16 characters are padded so that the brackets line up; a
    // longer one is kept whole and followed directly by the bracket.
    return label.leftJustified(16, u' ');
}

} // namespace

// --- Context -----------------------------------------------------------------

void Context::heading(const QString &text)
{
    lines << QString() << text;
}

void Context::entry(const QString &text)
{
    lines << QStringLiteral("  ") + text << QString();
}

void Context::entryWithNote(const QString &text, const QString &note)
{
    lines << QStringLiteral("  ") + text << QStringLiteral("       ") + note << QString();
}

void Context::entryWithClosingNote(const QString &text, const QString &note)
{
    lines << QStringLiteral("  ") + text << QStringLiteral("       ") + note;
}

int Context::exec(const QString &sql, const QVariantList &params)
{
    Statement s{file.prepare(sql)};
    file.bind(s.st, params);
    int rc;
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        file.raise(rc, sql);
    return sqlite3_changes(file.handle());
}

QVector<QVariantList> Context::rows(const QString &sql, const QVariantList &params)
{
    Statement s{file.prepare(sql)};
    file.bind(s.st, params);
    QVector<QVariantList> out;
    int rc;
    const int n = sqlite3_column_count(s.st);
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << columnValue(s.st, i);
        out << row;
    }
    if (rc != SQLITE_DONE)
        file.raise(rc, sql);
    return out;
}

bool Context::any(const QString &sql, const QVariantList &params)
{
    return !rows(sql, params).isEmpty();
}

const db::TableDef *Context::templateDef(const QString &table)
{
    auto it = templateDefs.find(table);
    if (it == templateDefs.end())
        it = templateDefs.insert(table, file.tableDef(table, QLatin1String(TemplateSchema)));
    return *it ? &**it : nullptr;
}

QStringList Context::columns(const QString &table)
{
    const db::TableDef *def = file.cachedDef(table);
    if (!def)
        throw db::DbError(kErrorNoTable, QStringLiteral("The file has no table '%1'.").arg(table));
    QStringList names;
    for (const db::FieldDef &f : def->fields)
        names << f.name;
    return names;
}

void Context::insertByPosition(const QString &table, const QVariantList &values)
{
    QVector<std::pair<int, QVariant>> at;
    for (int i = 0; i < values.size(); ++i)
        at.append({i, values[i]});
    insertAt(table, at);
}

void Context::insertAt(const QString &table, const QVector<std::pair<int, QVariant>> &values)
{
    const QStringList names = columns(table);
    QStringList cols, marks;
    QVariantList params;
    for (const auto &[pos, value] : values) {
        if (pos >= names.size())
            throw db::DbError(kErrorNoColumn, QStringLiteral("Table '%1' has no column %2.").arg(table).arg(pos));
        cols << q(names[pos]);
        marks << QStringLiteral("?");
        params << value;
    }
    exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
             .arg(q(table), cols.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
         params);
    changed = true;
}

bool FromTableForm(const db::DbError &e)
{
    const int number = e.number();
    if (number == kErrorNoColumn || number == kErrorNoTable)
        return true;
    if (number <= 0 || number >= 3000)
        return false;
    switch (number & 0xff) {
    case SQLITE_ERROR:        // no such column or table
    case SQLITE_CONSTRAINT:   // a value its column refuses
    case SQLITE_MISMATCH: return true;
    default: return false;
    }
}

// --- Table copies ---------------------------------------------------------------

namespace {

int watchWrites(void *data, int action, const char *a1, const char *a2, const char *database, const char *)
{
    auto *ctx = static_cast<Context *>(data);
    const char *table = nullptr;
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_DROP_TABLE:
        table = a1;
        break;
    case SQLITE_ALTER_TABLE:
        table = a2;
        break;
    default:
        return SQLITE_OK;
    }
    if (table && (!database || qstrcmp(database, "main") == 0) && !ctx->rebuilt.isEmpty())
        ctx->rebuilt.remove(QString::fromUtf8(table));
    return SQLITE_OK;
}

// Whether rebuilding `name` again with columns first to last gives the rows
// it holds: it was rebuilt in this run from its first column on, nothing
// wrote to it since, this rebuild carries at least the columns that one did
// (the others hold their defaults) and its template rows meet their own
// copies by key instead of being added twice.
bool rebuildWouldRepeat(const Context &ctx, const QString &name, int first, int last)
{
    if (!ctx.watching)
        return false;
    const auto it = ctx.rebuilt.constFind(name);
    return it != ctx.rebuilt.constEnd() && it->repeatable && it->first == 0 && first == 0 && last >= it->last;
}

// Whether the template's rows of `def` meet their copies by key: a key that
// every one of them fills, or no rows at all.
bool templateRowsMeetByKey(Context &ctx, const db::TableDef &def)
{
    const QString table = QLatin1String(TemplateSchema) + u'.' + q(def.name);
    if (def.primaryKey.isEmpty())
        return !ctx.any(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(table));
    QStringList nulls;
    for (const QString &k : def.primaryKey)
        nulls << QStringLiteral("%1 IS NULL").arg(q(k));
    return !ctx.any(QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(table, nulls.join(QLatin1String(" OR "))));
}

} // namespace

WriteWatch::WriteWatch(Context &ctx) : ctx_(ctx)
{
    ctx_.rebuilt.clear();
    ctx_.watching = true;
    sqlite3_set_authorizer(ctx_.file.handle(), &watchWrites, &ctx_);
}

WriteWatch::~WriteWatch()
{
    if (ctx_.file.isOpen())
        sqlite3_set_authorizer(ctx_.file.handle(), nullptr, nullptr);
    ctx_.watching = false;
    ctx_.rebuilt.clear();
}

void CopyTableDefinition(Context &ctx, int16_t table, uint8_t first, uint8_t last)
{
    const QString name = QString::number(table);
    ctx.tableAtWork = name;
    ctx.copies.append({name, int(last)});
    // The table holds the template's columns already, with every value the
    // file held: a rebuild to fewer columns would lose some.
    if (ctx.formsBroughtUp && ctx.file.tableExists(name))
        return;
    if (!ctx.reshaped.contains(name)) {
        if (const auto def = ctx.file.tableDef(name); def && def->fields.size() > int(last) + 1)
            throw db::DbError(kErrorWrongShape, QStringLiteral("Table '%1' has %2 columns; its version has at most %3.")
                                                    .arg(name)
                                                    .arg(def->fields.size())
                                                    .arg(int(last) + 1));
    }
    ctx.reshaped.insert(name);
    // Every rebuild makes the template's (final) definition: a table rebuilt
    // before in this run is rebuilt only where that would change its rows.
    if (rebuildWouldRepeat(ctx, name, first, last)) {
        ctx.rebuilt[name].last = last;
        return;
    }
    // The old rows wait in a temporary table while the file's table is made
    // anew: this avoids renaming tables in the file, which makes SQLite
    // rewrite its whole schema each time.
    const auto old = ctx.file.tableDef(name);
    const QString held = QStringLiteral("temp.verup_old");
    // An empty table has no rows to hold aside and carry over.
    const bool rows = old && ctx.any(QStringLiteral("SELECT 1 FROM main.%1 LIMIT 1").arg(q(name)));
    if (rows)
        ctx.exec(QStringLiteral("CREATE TEMP TABLE verup_old AS SELECT * FROM main.%1 ORDER BY rowid").arg(q(name)));
    if (old)
        ctx.file.dropTable(name);
    const db::TableDef def = createFromTemplate(ctx, name);
    ctx.file.forgetDef(name);
    if (rows) {
        appendRowsByName(ctx, held, *old, name, def, first, last);
        ctx.exec(QStringLiteral("DROP TABLE %1").arg(held));
    }
    createIndexes(ctx, def);
    if (ctx.watching)
        ctx.rebuilt.insert(name, Context::Rebuilt{first, last, templateRowsMeetByKey(ctx, def)});
}

void CopyTableDefinitionAs(Context &ctx, const QString &source, const QString &target, uint8_t first,
                           uint8_t last)
{
    ctx.copies.append({target, int(last)});
    if (ctx.file.tableExists(target))
        return;
    ctx.tableAtWork = target;
    db::TableDef def = createFromTemplate(ctx, target);
    ctx.file.forgetDef(target);
    createIndexes(ctx, def);
    // A file without the source table has no rows to carry over.
    ctx.tableAtWork = source;
    if (const auto from = ctx.file.tableDef(source))
        appendRowsByName(ctx, QStringLiteral("main.") + q(source), *from, target, def, first, last);
}

// --- Log header -----------------------------------------------------------------

namespace {

// The file_info row in force: the first whose use is true (not 0) where the
// table has a use column (the first row when none is set), else the first
// row.  The values come by name, so every form of the table gives the same
// header.
struct FileInfoRow {
    db::TableDef def;
    qint64 rowid = 0;
    QVariantList values;   // in column order
    QString text(const QString &name) const
    {
        const int i = fieldIndex(def, name);
        return i < 0 ? QString() : values.value(i).toString();
    }
};

std::optional<FileInfoRow> fileInfoRow(db::Database &file)
{
    auto def = file.tableDef(QStringLiteral("file_info"));
    if (!def)
        return std::nullopt;
    Context reader(file, 0, 0);
    QVector<QVariantList> rows;
    if (fieldIndex(*def, QStringLiteral("use")) >= 0)
        rows = reader.rows(QStringLiteral("SELECT rowid, * FROM file_info WHERE \"use\" <> 0 ORDER BY rowid LIMIT 1"));
    if (rows.isEmpty())
        rows = reader.rows(QStringLiteral("SELECT rowid, * FROM file_info ORDER BY rowid LIMIT 1"));
    if (rows.isEmpty())
        return std::nullopt;
    FileInfoRow row;
    row.def = *def;
    row.rowid = rows[0].takeFirst().toLongLong();
    row.values = rows[0];
    return row;
}

} // namespace

QStringList ConversionLogHeader(db::Database &file, const QDateTime &now)
{
    const auto row = fileInfoRow(file);
    auto text = [&](const char *name) { return row ? row->text(QLatin1String(name)) : QString(); };
    const QString rule(89, u'-');
    QStringList lines;
    lines << rule;
    lines << QStringLiteral("1, ") + padLabel(app::GetLangText(221)) + u'[' + text("system_name") + u']';
    lines << QStringLiteral("2, ") + padLabel(app::GetLangText(8164)) + u'[' + text("country_name") + u']';
    lines << QStringLiteral("3, ") + padLabel(app::GetLangText(9204)) + u'[' + text("version_head") +
                 text("version_major") + u'.' + text("version_minor") + QStringLiteral("   ") + text("version_tail") +
                 u']';
    lines << QStringLiteral("4, Conversion Date [") + now.toString(QStringLiteral("yyyy-MM-dd")) +
                 QStringLiteral("    ") + now.toString(QStringLiteral("HH-mm-ss")) + u']';
    lines << rule << QString();
    return lines;
}

// --- file_info stamp ------------------------------------------------------------

FileInfoStamp UpdateFileInfo(Context &ctx)
{
    ctx.tableAtWork = QStringLiteral("file_info");
    const auto row = fileInfoRow(ctx.file);
    if (!row)
        throw db::DbError(3021, QStringLiteral("The file's file_info has no row."));
    FileInfoStamp stamp;
    int16_t kind = ctx.SystemKind;
    const bool currentForm = row->def.fields.size() == 11;
    const int kindAt = fieldIndex(row->def, QStringLiteral("System_id"));
    if (!currentForm && kindAt >= 0 && row->values.value(kindAt).toLongLong() == 2) {
        kind = 5;
        stamp.systemKind = kind;
    }

    // The template's row of the site: its system kind, the first whose
    // country mask covers the country.  Without one, the template's first row
    // still gives the version; the system's name is then left alone.
    const auto tplRows =
        ctx.rows(QStringLiteral("SELECT version_head, version_major, version_minor, version_tail, system_name, "
                                "country_mask, System_id FROM %1.file_info ORDER BY rowid")
                     .arg(QLatin1String(TemplateSchema)));
    const QVariantList *match = nullptr;
    for (const QVariantList &r : tplRows) {
        const QString mask = r[5].toString();
        if (r[6].toLongLong() == kind && ctx.CountryCode >= 0 && ctx.CountryCode < mask.size() &&
            mask[ctx.CountryCode] == u'1') {
            match = &r;
            break;
        }
    }
    const bool siteRow = match != nullptr;
    if (!match && !tplRows.isEmpty())
        match = &tplRows.first();
    if (!match)
        throw db::DbError(3021, QStringLiteral("The template's file_info has no row."));

    QVector<std::pair<QString, QString>> writes = {
        {QStringLiteral("version_head"), (*match)[0].toString().trimmed()},
        {QStringLiteral("version_major"), (*match)[1].toString().trimmed()},
        {QStringLiteral("version_minor"), (*match)[2].toString().trimmed()},
        {QStringLiteral("version_tail"), (*match)[3].toString().trimmed()},
    };
    if (!currentForm && siteRow)
        writes.append({QStringLiteral("System"), (*match)[4].toString().trimmed().left(16)});

    QStringList sets;
    QVariantList params;
    for (const auto &[name, value] : writes) {
        const int i = fieldIndex(row->def, name);
        if (i < 0)
            continue;
        if (row->values.value(i).isNull() || row->values.value(i).toString() != value) {
            sets << QStringLiteral("%1 = ?").arg(q(row->def.fields[i].name));
            params << value;
        }
    }
    if (!sets.isEmpty()) {
        params << row->rowid;
        ctx.exec(QStringLiteral("UPDATE file_info SET %1 WHERE rowid = ?").arg(sets.join(QLatin1String(", "))),
                 params);
        ctx.changed = true;
    }
    stamp.sourceVersion = int16_t(NumericValueRounded((*match)[1].toString(), -32768, 32767) * 100 +
                                  NumericValueRounded((*match)[2].toString(), -32768, 32767));
    return stamp;
}

} // namespace dravin::files::versionup
