#include "core/language.h"

#include "platform/db/dbtext.h"
#include "platform/db/fielderror.h"

#include "core/state.h"
#include "platform/settings/numeric.h"

#include <QHash>
#include <QObject>
#include <QVariant>

#include <iterator>
#include <vector>

namespace dravin::app {

QString GetLangText(int16_t id)
{
    State &s = state();
    if (!s.LangRecordset)
        return {};
    db::Recordset &rs = *s.LangRecordset;
    // Written into the text's own buffer: sheets look language texts up
    // at every fill.
    s.SqlText.resize(0);
    s.SqlText += QLatin1String("lang_id = ");
    AppendDecimal(s.SqlText, id);
    if (!rs.findFirst(QStringLiteral("lang_id = ?"), {id}))
        return {};
    const int column = s.LangIndex + 1;
    QVariant v = column < rs.fieldCount() ? rs.value(column) : QVariant();
    QString text = v.toString().trimmed();
    if (text.isEmpty() && column != 1 && rs.fieldCount() > 1)
        text = rs.value(1).toString().trimmed();
    return text;
}

QString DbErrorText(const db::DbError &e)
{
    // A value a table of the file cannot hold, as its column declares it:
    // named with the table, never taken for one of the engine's causes.
    if (const auto *field = dynamic_cast<const db::FieldValueError *>(&e); field && !field->table().isEmpty()) {
        QString text = GetLangText(32340);
        text = text.isEmpty() ? e.text() : text.arg(field->table());
        // A save that knows the row and field of the value names them.
        if (field->row() > 0 && !field->field().isEmpty()) {
            const QString place = GetLangText(32342);
            if (!place.isEmpty())
                text += u' ' + place.arg(field->row()).arg(field->field());
        }
        return text;
    }
    int16_t id = 0;
    switch (db::CauseOf(e)) {
    case db::ErrorCause::ReadOnly: id = 32277; break;
    case db::ErrorCause::DiskFull: id = 32278; break;
    case db::ErrorCause::InUse: id = 32279; break;
    case db::ErrorCause::Replaced: id = 32281; break;
    case db::ErrorCause::Other: break;
    }
    const QString text = id ? GetLangText(id) : QString();
    return text.isEmpty() ? e.text() : text;
}

bool LanguageComplete(db::Database &langDb, db::Database &layoutDb, int langIndex)
{
    if (langIndex == 0)
        return true;
    const char *column = nullptr;
    for (const auto &lang : db::translatedLanguages()) {
        const QString table = ItemTableFor(langIndex);
        if (table == QStringLiteral("item_") + QString::fromLatin1(lang.itemSuffix))
            column = lang.langColumn;
    }
    if (!column)
        return false;
    auto noneMissing = [column](db::Database &db) {
        try {
            if (!db.tableExists(QStringLiteral("translation_status")))
                return false;
            const QVariant missing = db.scalar(
                QStringLiteral("SELECT missing FROM translation_status WHERE language = ?"), {QString::fromLatin1(column)});
            return !missing.isNull() && missing.toInt() == 0;
        } catch (const db::DbError &) {
            return false;
        }
    };
    return noneMissing(langDb) && noneMissing(layoutDb);
}

bool LanguageOffered(int langIndex)
{
    State &s = state();
    if (langIndex == 0)
        return true;
    if (!s.LangDb || !s.SheetInfoDb)
        return false;
    return LanguageComplete(*s.LangDb, *s.SheetInfoDb, langIndex);
}

void SetFormCaptions(QObject *window)
{
    if (!window)
        return;
    auto idOf = [](const QObject *o) -> std::optional<int16_t> {
        const QString tag = o->property("Tag").toString().trimmed();
        if (tag.isEmpty())
            return std::nullopt;
        return static_cast<int16_t>(NumericValueRounded(tag, -32768, 32767));
    };
    for (QObject *o : window->findChildren<QObject *>()) {
        const auto id = idOf(o);
        if (!id)
            continue;
        // Through the controls' properties, by class name: the core does not
        // link the widget library.
        const QString text = GetLangText(*id);
        if (o->inherits("QAbstractButton") || o->inherits("QLabel") || o->inherits("QAction"))
            o->setProperty("text", text);
        else if (o->inherits("QGroupBox") || o->inherits("QMenu"))
            o->setProperty("title", text);
    }
}

bool IsValidForSystem(const QString &country, const QString &system, const QString &version)
{
    const State &s = state();
    const int cpos = s.CountryCode;       // 0-based index of position CountryCode + 1
    const int spos = s.SystemKind - 1;    // 0-based index of position SystemKind
    if (cpos < 0 || cpos >= country.size() || country[cpos] != u'1')
        return false;
    if (spos < 0 || spos >= system.size() || system[spos] != u'1')
        return false;
    // Layout tables repeat a handful of version masks over thousands of rows:
    // each is read as numbers once.
    struct Bounds {
        double lower;
        double upper;
    };
    thread_local QHash<QString, Bounds> parsed;
    auto it = parsed.constFind(version);
    if (it == parsed.constEnd()) {
        if (parsed.size() >= 4096)
            parsed.clear();
        it = parsed.insert(version, Bounds{NumericValue(version.mid(0, 5)), NumericValue(version.mid(5, 5))});
    }
    return it->lower <= s.DbVersion && s.DbVersion <= it->upper;
}

namespace {

// Positions of the three mask columns in a row set's columns.  Row sets of
// the same query share one list of column names, so the positions are
// found once per list; each list remembered is held, so that its address
// stays its own while it is remembered.
struct MaskColumns {
    QStringList names;
    int country = -1;
    int system = -1;
    int version = -1;
};

const MaskColumns &maskColumnsOf(const db::Recordset &rs)
{
    thread_local std::vector<MaskColumns> known;
    const QStringList &names = rs.fieldNames();
    for (const MaskColumns &m : known)
        if (m.names.constData() == names.constData() && m.names.size() == names.size())
            return m;
    if (known.size() >= 32)
        known.clear();
    known.push_back(MaskColumns{names, rs.fieldIndex(QStringLiteral("country")), rs.fieldIndex(QStringLiteral("System")),
                                rs.fieldIndex(QStringLiteral("Version"))});
    return known.back();
}

// The text of a mask without surrounding blanks; a stored text that has
// none is used as it is, without a copy.
QString maskText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString) {
        const QString &text = *static_cast<const QString *>(v.constData());
        if (text.isEmpty() || (!text.front().isSpace() && !text.back().isSpace()))
            return text;
        return text.trimmed();
    }
    return v.toString().trimmed();
}

} // namespace

bool RowAppliesToSite(const db::Recordset &rs)
{
    const MaskColumns &cols = maskColumnsOf(rs);
    // A missing column is refused as asking for it by name refuses it.
    const QVariant c = cols.country >= 0 ? rs.value(cols.country) : rs.value(QStringLiteral("country"));
    const QVariant y = cols.system >= 0 ? rs.value(cols.system) : rs.value(QStringLiteral("System"));
    const QVariant v = cols.version >= 0 ? rs.value(cols.version) : rs.value(QStringLiteral("Version"));
    if (c.isNull() || y.isNull() || v.isNull())
        return false;
    return IsValidForSystem(maskText(c), maskText(y), maskText(v));
}

namespace {

// Walks the rows matching `criteria` in the recordset's order and stops at
// the first one that applies to the site.  A row with a Null mask does not
// apply.
bool findApplicable(db::Recordset &rs, const QString &criteria, const QVariantList &params)
{
    if (rs.recordCount() == 0)
        return false;
    try {
        for (bool found = rs.findFirst(criteria, params); found; found = rs.findNext(criteria, params))
            if (RowAppliesToSite(rs))
                return true;
    } catch (const db::DbError &) {
        // A table without the expected columns gives the miss value.
    }
    return false;
}

// The look-up's criteria as text, for what reports the last query: written
// into the text's own buffer, since sheets look texts up by the thousand.
void noteTextIdQuery(int16_t textId)
{
    QString &sql = state().SqlText;
    sql.resize(0);
    sql += QLatin1String("text_id = ");
    AppendDecimal(sql, textId);
}

} // namespace

QString GetItemText(db::Recordset &items, int16_t textId)
{
    noteTextIdQuery(textId);
    if (!findApplicable(items, QStringLiteral("text_id = ?"), {textId}))
        return {};
    return items.value(2).toString().trimmed();
}

QString LanguageColumn(int langIndex)
{
    // lang_table's columns after lang_id and english, by language index.
    static const char *const columns[] = {"korean", "german", "portugal", "norsk", "danish",
                                          "dutch",  "italian", "spanish", "swedish", "russian"};
    if (langIndex < 1 || langIndex > static_cast<int>(std::size(columns)))
        return {};
    return QString::fromLatin1(columns[langIndex - 1]);
}

QString GetHeaderRowText(const db::Recordset &texts)
{
    const QString column = LanguageColumn(state().LangIndex);
    if (!column.isEmpty()) {
        const int at = texts.fieldIndex(column);
        if (at >= 0) {
            const QString own = texts.value(at).toString().trimmed();
            if (!own.isEmpty())
                return own;
        }
    }
    return texts.value(2).toString().trimmed();
}

QString GetHeaderLabel(db::Recordset &texts, int16_t textId)
{
    noteTextIdQuery(textId);
    if (!findApplicable(texts, QStringLiteral("text_id = ?"), {textId}))
        return {};
    return GetHeaderRowText(texts);
}

int16_t GetItemValue(db::Recordset &items, int16_t textId)
{
    noteTextIdQuery(textId);
    if (!findApplicable(items, QStringLiteral("text_id = ?"), {textId}) || items.fieldCount() < 4)
        return 32767;
    const QVariant v = items.value(3);
    return v.isNull() ? 32767 : static_cast<int16_t>(v.toInt());
}

int16_t GetItemId(db::Recordset &items, const QString &text)
{
    // The text is bound as a value, so an apostrophe in it is just a character.
    if (!findApplicable(items, QStringLiteral("text = ?"), {text}))
        return 0;
    return static_cast<int16_t>(items.value(1).toInt());
}

QString GetDefaultText(db::Recordset &defaults, int16_t fieldIndex, int16_t otherKey, int16_t option,
                       bool useOption)
{
    QString criteria = QStringLiteral("mmc_field_index = ? and mmc_field_other = ?");
    QVariantList params{fieldIndex, otherKey};
    if (useOption) {
        criteria += QStringLiteral(" and option = ?");
        params << option;
    }
    if (!findApplicable(defaults, criteria, params) || defaults.fieldCount() < 4)
        return {};
    return defaults.value(3).toString().trimmed();
}

QString ItemTableFor(int langIndex)
{
    switch (langIndex) {
    case 1: return QStringLiteral("item_korea");
    case 5: return QStringLiteral("item_danish");
    case 6: return QStringLiteral("item_dutch");
    case 7: return QStringLiteral("item_italy");
    case 8: return QStringLiteral("item_spanish");
    case 9: return QStringLiteral("item_swedish");
    case 10: return QStringLiteral("item_russian");
    default: return QStringLiteral("item_english");
    }
}

QString DefaultTableFor(int langIndex)
{
    QString t = ItemTableFor(langIndex);
    return t.replace(QLatin1String("item_"), QLatin1String("default_"));
}

namespace {

bool hasRows(db::Database &layout, const QString &table)
{
    try {
        if (!layout.tableExists(table))
            return false;
        return layout.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(db::Database::quoteName(table))).toInt() > 0;
    } catch (const db::DbError &) {
        return false;
    }
}

} // namespace

QString ItemTableInForce(db::Database &layout, int langIndex)
{
    const QString own = ItemTableFor(langIndex);
    return hasRows(layout, own) ? own : ItemTableFor(0);
}

QString DefaultTableInForce(db::Database &layout, int langIndex)
{
    const QString own = DefaultTableFor(langIndex);
    return hasRows(layout, own) ? own : DefaultTableFor(0);
}

} // namespace dravin::app
