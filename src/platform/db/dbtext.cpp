#include "platform/db/dbtext.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <tuple>
#include <optional>

namespace dravin::db {

namespace {

// The tables whose texts applyTranslations writes in each language.
constexpr std::array<const char *, 5> kTranslatedTables = {"lang_table", "item_english", "default_english",
                                                           "mmc_text", "item_info"};

[[noreturn]] void syntax(const QString &file, int line, const QString &what)
{
    throw DbError(3000, QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(what));
}

std::optional<FieldDef> parseType(const QString &name, const QString &type)
{
    static const QRegularExpression textRe(QStringLiteral("^text\\((\\d+)\\)$"), QRegularExpression::CaseInsensitiveOption);
    FieldDef f;
    f.name = name;
    const QString t = type.toLower();
    if (auto m = textRe.match(t); m.hasMatch()) {
        f.type = FieldType::Text;
        f.size = m.captured(1).toInt();
    } else if (t == QLatin1String("boolean")) {
        f.type = FieldType::Boolean;
    } else if (t == QLatin1String("byte")) {
        f.type = FieldType::Byte;
    } else if (t == QLatin1String("integer")) {
        f.type = FieldType::Integer;
    } else if (t == QLatin1String("long")) {
        f.type = FieldType::Long;
    } else if (t == QLatin1String("single")) {
        f.type = FieldType::Single;
    } else if (t == QLatin1String("double")) {
        f.type = FieldType::Double;
    } else if (t == QLatin1String("currency")) {
        f.type = FieldType::Currency;
    } else if (t == QLatin1String("datetime")) {
        f.type = FieldType::DateTime;
    } else if (t == QLatin1String("memo")) {
        f.type = FieldType::Memo;
    } else {
        return std::nullopt;
    }
    return f;
}

// Splits a row line at unescaped bars and resolves the escapes.
QVariantList splitRow(const QString &line)
{
    QVariantList out;
    QString cur;
    bool escapedNull = false;
    bool sawAnything = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'\\' && i + 1 < line.size()) {
            const QChar e = line[++i];
            if (e == u'N' && cur.isEmpty() && (i + 1 == line.size() || line[i + 1] == u'|'))
                escapedNull = true;
            else if (e == u'n')
                cur += u'\n';
            else
                cur += e;
            sawAnything = true;
            continue;
        }
        if (c == u'|') {
            out << (escapedNull ? QVariant() : QVariant(cur));
            cur.clear();
            escapedNull = false;
            continue;
        }
        cur += c;
        sawAnything = true;
    }
    out << (escapedNull ? QVariant() : QVariant(cur));
    Q_UNUSED(sawAnything);
    return out;
}

} // namespace

QVector<TextTable> parseDbtFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw DbError(3024, QStringLiteral("Cannot read %1").arg(path));
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    QVector<TextTable> tables;
    TextTable *cur = nullptr;
    bool inRows = false;
    int lineNo = 0;
    const QString file = QFileInfo(path).fileName();
    while (!in.atEnd()) {
        const QString raw = in.readLine();
        ++lineNo;
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(u'#'))
            continue;
        if (inRows) {
            if (trimmed == QLatin1String("end")) {
                inRows = false;
                continue;
            }
            if (raw.isEmpty())
                continue;
            cur->rows << splitRow(raw);
            cur->rowLines << lineNo;
            continue;
        }
        if (trimmed.isEmpty())
            continue;
        // Declarations: strip a trailing comment.
        QString decl = trimmed;
        if (int hash = decl.indexOf(QLatin1String(" #")); hash >= 0)
            decl = decl.left(hash).trimmed();
        const QStringList w = decl.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        const QString verb = w.value(0).toLower();
        if (verb == QLatin1String("table") || verb == QLatin1String("append")) {
            if (w.size() != 2)
                syntax(file, lineNo, QStringLiteral("expected '%1 NAME'").arg(verb));
            tables.append(TextTable{});
            cur = &tables.last();
            cur->def.name = w[1];
            cur->append = verb == QLatin1String("append");
            cur->file = file;
        } else if (!cur) {
            syntax(file, lineNo, QStringLiteral("'%1' before any table").arg(w.value(0)));
        } else if (verb == QLatin1String("col")) {
            if (cur->append)
                syntax(file, lineNo, QStringLiteral("columns belong to the table's declaration"));
            if (w.size() < 3)
                syntax(file, lineNo, QStringLiteral("expected 'col NAME TYPE [default VALUE]'"));
            auto fd = parseType(w[1], w[2]);
            if (!fd)
                syntax(file, lineNo, QStringLiteral("unknown type '%1'").arg(w[2]));
            if (w.size() >= 4) {
                if (w[3].toLower() != QLatin1String("default") || w.size() < 5)
                    syntax(file, lineNo, QStringLiteral("expected 'default VALUE'"));
                // The default is the rest of the declaration, quotes optional.
                QString value = decl.section(QRegularExpression(QStringLiteral("\\s+default\\s+"),
                                                                QRegularExpression::CaseInsensitiveOption), 1);
                if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
                    value = value.mid(1, value.size() - 2);
                try {
                    fd->defaultValue = coerceForField(*fd, value);
                } catch (const DbError &e) {
                    syntax(file, lineNo, e.text());
                }
            }
            cur->def.fields << *fd;
        } else if (verb == QLatin1String("key")) {
            cur->def.primaryKey = w.mid(1);
        } else if (verb == QLatin1String("index")) {
            cur->def.indexes << w.mid(1);
        } else if (verb == QLatin1String("rows")) {
            inRows = true;
        } else {
            syntax(file, lineNo, QStringLiteral("unknown line '%1'").arg(trimmed));
        }
    }
    return tables;
}

QVector<TextTable> parseDbtFolder(const QString &folder)
{
    QVector<TextTable> all;
    const QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*.dbt")}, QDir::Files, QDir::Name);
    for (const QString &f : files)
        all += parseDbtFile(dir.filePath(f));
    return all;
}

void loadTextTables(Database &db, const QVector<TextTable> &tables, const QStringList &onlyTables)
{
    Transaction tx(db);
    QHash<QString, TableDef> declared;
    // Declarations first, then the rows that other files append to them, so
    // that the order of file names does not matter.
    QVector<const TextTable *> ordered;
    for (const TextTable &t : tables)
        if (!t.append)
            ordered << &t;
    for (const TextTable &t : tables)
        if (t.append)
            ordered << &t;
    for (const TextTable *tp : ordered) {
        const TextTable &t = *tp;
        if (!onlyTables.isEmpty() && !onlyTables.contains(t.def.name, Qt::CaseInsensitive))
            continue;
        const QString key = t.def.name.toLower();
        if (!t.append) {
            if (declared.contains(key))
                throw DbError(3010, QStringLiteral("%1: table '%2' is declared twice").arg(t.file, t.def.name));
            db.createTable(t.def);
            declared.insert(key, t.def);
        } else if (!declared.contains(key)) {
            throw DbError(3011, QStringLiteral("%1: rows for '%2', which no file declares").arg(t.file, t.def.name));
        }
        const TableDef &def = declared[key];
        QStringList cols, marks;
        for (const FieldDef &f : def.fields) {
            cols << Database::quoteName(f.name);
            marks << QStringLiteral("?");
        }
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(Database::quoteName(def.name), cols.join(u','), marks.join(u','));
        for (int r = 0; r < t.rows.size(); ++r) {
            const QVariantList &raw = t.rows[r];
            if (raw.size() > def.fields.size())
                throw DbError(3000, QStringLiteral("%1:%2: %3 fields, the table has %4")
                                        .arg(t.file).arg(t.rowLines[r]).arg(raw.size()).arg(def.fields.size()));
            QVariantList vals;
            for (int c = 0; c < def.fields.size(); ++c) {
                const FieldDef &f = def.fields[c];
                QVariant v = raw.value(c);
                const bool textual = f.type == FieldType::Text || f.type == FieldType::Memo;
                if (!textual && !v.isNull() && v.toString().isEmpty())
                    v = QVariant();
                try {
                    vals << coerceForField(f, v);
                } catch (const DbError &e) {
                    throw DbError(e.number(), QStringLiteral("%1:%2: %3").arg(t.file).arg(t.rowLines[r]).arg(e.text()));
                }
            }
            try {
                db.execute(sql, vals);
            } catch (const DbError &e) {
                throw DbError(e.number(), QStringLiteral("%1:%2: %3").arg(t.file).arg(t.rowLines[r]).arg(e.text()));
            }
        }
    }
    tx.commit();
}

const QVector<TranslatedLanguage> &translatedLanguages()
{
    static const QVector<TranslatedLanguage> list = {
        {"korean", "korean", "korea"},    {"danish", "danish", "danish"},   {"dutch", "dutch", "dutch"},
        {"italian", "italian", "italy"},  {"spanish", "spanish", "spanish"}, {"swedish", "swedish", "swedish"},
    };
    return list;
}

QHash<QString, QString> readTranslations(const QString &path)
{
    QHash<QString, QString> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw DbError(3044, QStringLiteral("Cannot read %1").arg(path));
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNo;
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#'))
            continue;
        const QVariantList parts = splitRow(line);
        if (parts.size() > 2 || parts[0].toString().isEmpty())
            throw DbError(3000, QStringLiteral("%1:%2: a translation line is \"English|translation\"").arg(path).arg(lineNo));
        // A line with the English text alone: the language writes it alike
        // (codes, abbreviations, names).
        out.insert(parts[0].toString(), parts.size() == 2 ? parts[1].toString() : parts[0].toString());
    }
    return out;
}

void applyTranslations(Database &db, const QString &folder)
{
    const QDir dir(folder);
    // A database holding no text of the languages (the site template: the
    // programs' tables and file_info) is left as it is: every site file is
    // made from it, and a site file holds the site's tables only.
    const bool holdsTexts = std::any_of(kTranslatedTables.begin(), kTranslatedTables.end(),
                                        [&db](const char *table) { return db.tableExists(QLatin1String(table)); });
    if (!holdsTexts)
        return;
    Transaction tx(db);
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS translation_status (language TEXT, missing INTEGER)"));
    // Texts that read alike in every language (names, codes, abbreviations).
    const QString neutralPath = dir.filePath(QStringLiteral("neutral.txt"));
    const QHash<QString, QString> neutral = QFile::exists(neutralPath) ? readTranslations(neutralPath) : QHash<QString, QString>();
    for (const TranslatedLanguage &lang : translatedLanguages()) {
        const QString path = dir.filePath(QString::fromLatin1(lang.file) + QStringLiteral(".txt"));
        QHash<QString, QString> words = neutral;
        if (QFile::exists(path))
            words.insert(readTranslations(path));
        QSet<QString> missing;
        // The language's text of an English text: its translation, the text
        // itself when it has no letter (numbers, signs), nothing when the
        // translation is missing.
        auto translate = [&](const QString &english) -> std::optional<QString> {
            if (english.trimmed().isEmpty())
                return english;
            const auto it = words.constFind(english);
            if (it != words.constEnd() && !it->isEmpty())
                return *it;
            static const QRegularExpression letter(QStringLiteral("\\p{L}"));
            if (!english.contains(letter))
                return english;
            missing.insert(english);
            return std::nullopt;
        };
        const QString column = QString::fromLatin1(lang.langColumn);
        if (db.tableExists(QStringLiteral("lang_table"))) {
            auto rs = db.openRecordset(QStringLiteral("SELECT lang_id, english, %1 FROM lang_table").arg(column));
            QVector<std::pair<QVariant, QString>> updates;
            for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
                const QString english = rs->value(1).toString();
                if (!rs->value(2).toString().isEmpty() || english.trimmed().isEmpty())
                    continue;
                if (const auto text = translate(english))
                    updates.append({rs->value(0), *text});
            }
            for (const auto &[id, text] : updates)
                db.execute(QStringLiteral("UPDATE lang_table SET %1 = ? WHERE lang_id = ?").arg(column), {text, id});
        }
        const QString suffix = QString::fromLatin1(lang.itemSuffix);
        for (const auto &[kind, textColumn] : {std::pair{QStringLiteral("item"), QStringLiteral("text")},
                                               std::pair{QStringLiteral("default"), QStringLiteral("default_text")}}) {
            const QString english = kind + QStringLiteral("_english"), own = kind + u'_' + suffix;
            if (!db.tableExists(english) || !db.tableExists(own))
                continue;
            if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(own)).toInt() > 0)
                continue;
            db.execute(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(own, english));
            auto rs = db.openRecordset(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL").arg(textColumn, own));
            QStringList texts;
            for (rs->moveFirst(); !rs->eof(); rs->moveNext())
                texts << rs->value(0).toString();
            for (const QString &text : texts) {
                const auto translated = translate(text);
                if (translated && *translated != text)
                    db.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(own, textColumn), {*translated, text});
            }
        }
        // The sheets' header texts and the names of item_info rows (which
        // some sheets show as row headers): the language's own text of each
        // row in a column named as the language's column of lang_table.
        // Every header text must have one; item_info also names features
        // that sheets match by their English names, and only those it has
        // are given.
        for (const auto &[table, textColumn, required] :
             {std::tuple{QStringLiteral("mmc_text"), QStringLiteral("text"), true},
              std::tuple{QStringLiteral("item_info"), QStringLiteral("name"), false}}) {
            if (!db.tableExists(table))
                continue;
            db.addField(table, FieldDef{column, FieldType::Text, 255, {}, false});
            auto rs = db.openRecordset(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL").arg(textColumn, table));
            QStringList texts;
            for (rs->moveFirst(); !rs->eof(); rs->moveNext())
                texts << rs->value(0).toString();
            const QSet<QString> missingBefore = missing;
            for (const QString &text : texts)
                if (const auto translated = translate(text))
                    db.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                                   .arg(table, Database::quoteName(column), textColumn),
                               {*translated, text});
            if (!required)
                missing = missingBefore;
        }
        db.execute(QStringLiteral("INSERT INTO translation_status (language, missing) VALUES (?, ?)"),
                   {column, static_cast<int>(missing.size())});
    }
    tx.commit();
}

void buildDatabase(const QString &outPath, const QString &folder)
{
    const QVector<TextTable> tables = parseDbtFolder(folder);
    const QString tmp = outPath + QStringLiteral(".building");
    QFile::remove(tmp);
    {
        auto db = Database::create(tmp);
        loadTextTables(*db, tables);
        const QString translations = QDir(folder).filePath(QStringLiteral("../translations"));
        if (QDir(translations).exists())
            applyTranslations(*db, translations);
        db->close();
    }
    // One rename over the database built before: it stays until the new
    // one takes its place.
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(outPath).constData()) != 0)
        throw DbError(3051, QStringLiteral("Cannot write %1").arg(outPath));
}

} // namespace dravin::db
