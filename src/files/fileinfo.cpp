#include "files/fileinfo.h"

#include "files/passcode.h"
#include "core/language.h"
#include "platform/settings/numeric.h"

#include <QLocale>

namespace dravin::files {

namespace {

constexpr int kLastVersionPart = 99;
constexpr int16_t kTextVersionOutOfRange = 32258;
constexpr int16_t kTextPassCodeForm = 32260;

const QString kSelectAll = QStringLiteral("SELECT * FROM file_info");


QVariant valueByName(const db::Recordset &rs, const QString &name)
{
    const int i = rs.fieldIndex(name);
    return i < 0 ? QVariant() : rs.value(i);
}

int16_t versionOf(const db::Recordset &rs)
{
    const int major = rs.fieldIndex(QStringLiteral("version_major"));
    const int minor = rs.fieldIndex(QStringLiteral("version_minor"));
    return FileVersionFromFields(rs.value(major >= 0 ? major : 1), rs.value(minor >= 0 ? minor : 2));
}

} // namespace

int16_t FileVersionFromFields(const QVariant &majorField, const QVariant &minorField)
{
    const QString a = majorField.toString().trimmed();
    const QString b = minorField.toString().trimmed();
    // A blank field counts as 0, as the oldest files have it; any other text
    // must be a number of 0-99 in all.  Text that is no number ("abc") or a
    // part outside 0-99 would not give back the version the file claims (and
    // would wrap in 16 bits): the file is refused, naming what it holds.
    const auto part = [](const QString &text) -> std::optional<int> {
        if (text.isEmpty())
            return 0;
        bool ok = false;
        const double v = QLocale::c().toDouble(text, &ok);
        if (!ok || !(v >= 0 && v <= kLastVersionPart))
            return std::nullopt;
        return int(NumericValueRounded(text, 0, kLastVersionPart));
    };
    const std::optional<int> ma = part(a), mi = part(b);
    if (!ma || !mi)
        throw db::DbError(3343, app::GetLangText(kTextVersionOutOfRange).arg(a, b));
    return static_cast<int16_t>(*ma * 100 + *mi);
}

bool SystemKindPasses(const QVariant &kind)
{
    if (kind.isNull())
        return false;
    bool ok = false;
    const int k = kind.toInt(&ok);
    return ok && k != 255 && k == kOwnSystemKind;
}

bool FileInfoValueMissing(const QVariant &v) { return v.isNull() || v.toInt() == 255; }

bool FindRowInForce(db::Recordset &rs)
{
    if (rs.recordCount() == 0)
        return false;
    // Every form with a `use` column marks its row in force there, wherever
    // the releases put that row among the others (the twelve-column form of
    // 3.02-3.04 holds the template's rows, the site's after another one).
    // The oldest forms have no such column: their first row is the file's.
    if (rs.fieldIndex(QStringLiteral("use")) >= 0) {
        if (rs.findFirst(QStringLiteral("use <> 0")))
            return true;
        if (rs.fieldCount() == 10 || rs.fieldCount() == 11)
            return false;
    }
    rs.moveFirst();
    return true;
}

QVariant FileSystemKindOfRow(const db::Recordset &rs)
{
    return rs.fieldCount() == 10 ? rs.value(0) : valueByName(rs, QStringLiteral("System_id"));
}

QVariant FileSystemKindValue(db::Database &db)
{
    auto rs = db.openRecordset(kSelectAll);
    if (!FindRowInForce(*rs))
        return {};
    return FileSystemKindOfRow(*rs);
}

std::optional<int16_t> FileVersionOf(db::Database &db)
{
    try {
        auto rs = db.openRecordset(kSelectAll);
        return FindRowInForce(*rs) ? versionOf(*rs) : int16_t(0);
    } catch (const db::DbError &) {
        return std::nullopt;
    }
}

FileFacts ReadFileFacts(db::Database &db)
{
    FileFacts facts;
    auto rs = db.openRecordset(kSelectAll);
    if (!FindRowInForce(*rs))
        return facts;
    facts.storedPassCode = valueByName(*rs, QStringLiteral("passcode")).toString().trimmed();
    if (!PassCodeStoredFormSound(facts.storedPassCode))
        throw db::DbError(3343, app::GetLangText(kTextPassCodeForm));
    if (const QVariant c = valueByName(*rs, QStringLiteral("country_id")); !FileInfoValueMissing(c))
        facts.country = static_cast<uint8_t>(c.toInt());
    const QVariant k = FileSystemKindOfRow(*rs);
    if (!FileInfoValueMissing(k))
        facts.systemKind = static_cast<uint8_t>(k.toInt());
    facts.version = versionOf(*rs);
    return facts;
}

std::optional<int16_t> StampFileInfo(db::Database &db, int16_t systemKind, int16_t countryCode,
                                     const QString &countryName, const QString &passCode,
                                     std::optional<int16_t> stampVersion)
{
    auto rs = db.openRecordset(QStringLiteral("SELECT * FROM file_info WHERE system_id = ?"), {systemKind});
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        const QString mask = rs->text(QStringLiteral("country_mask"));
        if (countryCode < 0 || countryCode >= mask.size() || mask[countryCode] != u'1')
            continue;
        rs->edit();
        if (stampVersion) {
            rs->setValue(QStringLiteral("version_major"), QString::number(*stampVersion / 100));
            rs->setValue(QStringLiteral("version_minor"),
                         QStringLiteral("%1").arg(*stampVersion % 100, 2, 10, QLatin1Char('0')));
        }
        rs->setValue(QStringLiteral("country_id"), countryCode);
        rs->setValue(QStringLiteral("country_name"), countryName);
        rs->setValue(QStringLiteral("passcode"), MakePassCodeHash(passCode));
        rs->setValue(QStringLiteral("use"), true);
        rs->update();
        return versionOf(*rs);
    }
    return std::nullopt;
}

} // namespace dravin::files
