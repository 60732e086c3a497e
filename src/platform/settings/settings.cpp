// Settings in a QSettings INI file.  Every call opens the file afresh, so a
// value another process wrote is seen, and every write is synced at once.
//
// The registry matches key and value names without regard to case; an INI
// file does not, so names are looked up here by comparing case-insensitively
// against what the file holds, and written upper-case.  A hand-edited file
// with `IP_Addr` is therefore found by `IP_ADDR`, and a write replaces it
// rather than leaving two spellings of one value behind.
#include "platform/settings/settings.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace dravin::settings {

namespace {

QMutex pathMutex;
QString pathOverride;

// The section named by a key path: the text after the tool's key path, with
// any trailing separator dropped.  Empty when the key path lies elsewhere or
// names no section, so nothing is read or written for it.
QString sectionOf(const QString &keyPath)
{
    const QString root = QString::fromLatin1(kKeyPath);
    if (!keyPath.startsWith(root, Qt::CaseInsensitive))
        return {};
    QString section = keyPath.mid(root.size());
    while (section.endsWith(QLatin1Char('\\')))
        section.chop(1);
    return section;
}

// QSettings reads '/' and '\' inside a name as a group separator, which would
// silently put the value somewhere else; such names are refused.
bool usableName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\'));
}

// The spellings in the file of `name` among `names`, compared without case.
QStringList matching(const QStringList &names, const QString &name)
{
    QStringList found;
    for (const QString &candidate : names)
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            found << candidate;
    return found;
}

// The group the file holds for `section`: the upper-case spelling when it
// exists, else the first spelling found, else the upper-case one (new).
QString groupFor(QSettings &ini, const QString &section)
{
    const QString upper = section.toUpper();
    const QStringList found = matching(ini.childGroups(), section);
    if (found.isEmpty() || found.contains(upper))
        return upper;
    return found.first();
}

bool usable(const QString &section, const QString &valueName)
{
    return usableName(section) && usableName(valueName);
}

} // namespace

QString filePath()
{
    {
        QMutexLocker locker(&pathMutex);
        if (!pathOverride.isEmpty())
            return pathOverride;
    }
    const QString fromEnv = qEnvironmentVariable("DRAVIN_SETTINGS");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation)
        + QStringLiteral("/Dravin/dravin.ini");
}

void setFilePath(const QString &path)
{
    QMutexLocker locker(&pathMutex);
    pathOverride = path;
}

std::optional<QString> get(const QString &section, const QString &valueName)
{
    if (!usable(section, valueName))
        return std::nullopt;
    QSettings ini(filePath(), QSettings::IniFormat);
    ini.beginGroup(groupFor(ini, section));
    const QStringList keys = ini.childKeys();
    // The upper-case spelling is the one this tool writes; prefer it when a
    // hand-edited file holds more than one.
    QString key;
    if (keys.contains(valueName.toUpper())) {
        key = valueName.toUpper();
    } else {
        const QStringList found = matching(keys, valueName);
        if (found.isEmpty())
            return std::nullopt;
        key = found.first();
    }
    const QVariant value = ini.value(key);
    // Only a string is a string value: a list ("a,b"), a byte array or any
    // other @-encoded type stands for a value of another type.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    QString text = value.toString();
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

void set(const QString &section, const QString &valueName, const QString &text)
{
    if (!usable(section, valueName))
        return;
    QSettings ini(filePath(), QSettings::IniFormat);
    ini.beginGroup(groupFor(ini, section));
    const QString key = valueName.toUpper();
    for (const QString &other : matching(ini.childKeys(), valueName))
        if (other != key)
            ini.remove(other);
    ini.setValue(key, text);
    ini.endGroup();
    ini.sync();
}

void remove(const QString &section, const QString &valueName)
{
    if (!usable(section, valueName))
        return;
    QSettings ini(filePath(), QSettings::IniFormat);
    ini.beginGroup(groupFor(ini, section));
    for (const QString &key : matching(ini.childKeys(), valueName))
        ini.remove(key);
    ini.endGroup();
    ini.sync();
}

std::optional<QString> GetRegString(const QString &keyPath, const QString &valueName)
{
    return get(sectionOf(keyPath), valueName);
}

void SetRegString(const QString &keyPath, const QString &valueName, const QString &text)
{
    set(sectionOf(keyPath), valueName, text);
}

} // namespace dravin::settings
