#include "exchange-sim/faults.h"

#include <QStringList>
#include <array>
#include <utility>

namespace dravin::sim {

namespace {

constexpr std::array<std::pair<FaultKind, const char *>, 16> kNames{{
    {FaultKind::Drop, "drop"},
    {FaultKind::Duplicate, "duplicate"},
    {FaultKind::Reorder, "reorder"},
    {FaultKind::WrongId, "wrong-id"},
    {FaultKind::WrongSeq, "wrong-seq"},
    {FaultKind::OverLength, "over-length"},
    {FaultKind::Split, "split"},
    {FaultKind::Garbage, "garbage"},
    {FaultKind::Silence, "silence"},
    {FaultKind::Close, "close"},
    {FaultKind::Refuse, "refuse"},
    {FaultKind::Busy, "busy"},
    {FaultKind::NoData, "no-data"},
    {FaultKind::Logout, "logout"},
    {FaultKind::Stray, "stray"},
    {FaultKind::OtherPc, "other-pc"},
}};

std::optional<int> number(const QString &text, int min, int max)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < min || v > max)
        return std::nullopt;
    return v;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

QString faultKindName(FaultKind kind)
{
    for (const auto &[k, name] : kNames)
        if (k == kind)
            return QString::fromLatin1(name);
    return {};
}

QStringList faultKindNames()
{
    QStringList names;
    for (const auto &[k, name] : kNames)
        names << QString::fromLatin1(name);
    return names;
}

std::optional<FaultKind> faultKindFromName(const QString &name)
{
    for (const auto &[k, n] : kNames)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return k;
    return std::nullopt;
}

std::optional<Fault> parseFault(const QString &text, QString *error)
{
    const QString t = text.trimmed();
    const qsizetype colon = t.indexOf(u':');
    const QString kindName = (colon < 0 ? t : t.left(colon)).trimmed();
    const auto kind = faultKindFromName(kindName);
    if (!kind) {
        setError(error, QStringLiteral("unknown fault \"%1\"").arg(kindName));
        return std::nullopt;
    }
    Fault f;
    f.kind = *kind;
    if (colon < 0)
        return f;
    const QStringList parts = t.mid(colon + 1).split(u',', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq < 0) {
            setError(error, QStringLiteral("\"%1\" is not key=value").arg(part.trimmed()));
            return std::nullopt;
        }
        const QString key = part.left(eq).trimmed().toLower();
        const QString val = part.mid(eq + 1).trimmed().toLower();
        std::optional<int> v;
        if (key == u"msg") {
            v = val == u"any" ? std::optional<int>(Fault::kAnyMessage) : number(val, 0, 511);
            if (v)
                f.msgId = *v;
        } else if (key == u"frame") {
            v = val == u"all" ? std::optional<int>(Fault::kAllFrames) : number(val, 1, 32767);
            if (v)
                f.frame = *v;
        } else if (key == u"times") {
            v = val == u"always" ? std::optional<int>(Fault::kAlways) : number(val, 1, 1000000);
            if (v)
                f.times = *v;
        } else if (key == u"value") {
            v = number(val, 0, 10000000);
            if (v)
                f.value = *v;
        } else {
            setError(error, QStringLiteral("unknown key \"%1\"").arg(key));
            return std::nullopt;
        }
        if (!v) {
            setError(error, QStringLiteral("bad value \"%1\" for %2").arg(val, key));
            return std::nullopt;
        }
    }
    return f;
}

std::optional<QList<Fault>> parseFaultScript(const QString &text, QString *error)
{
    QList<Fault> faults;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        const qsizetype hash = line.indexOf(u'#');
        if (hash >= 0)
            line.truncate(hash);
        if (line.trimmed().isEmpty())
            continue;
        QString why;
        const auto f = parseFault(line, &why);
        if (!f) {
            setError(error, QStringLiteral("line %1: %2").arg(i + 1).arg(why));
            return std::nullopt;
        }
        faults.append(*f);
    }
    return faults;
}

QString faultText(const Fault &f)
{
    QString s = faultKindName(f.kind);
    s += QStringLiteral(":msg=") + (f.msgId == Fault::kAnyMessage ? QStringLiteral("any") : QString::number(f.msgId));
    s += QStringLiteral(",frame=") + (f.frame == Fault::kAllFrames ? QStringLiteral("all") : QString::number(f.frame));
    s += QStringLiteral(",times=") + (f.times == Fault::kAlways ? QStringLiteral("always") : QString::number(f.times));
    if (f.value != Fault::kDefaultValue)
        s += QStringLiteral(",value=") + QString::number(f.value);
    return s;
}

} // namespace dravin::sim
