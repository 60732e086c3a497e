#include "exchange-sim/programstore.h"

#include "exchange-sim/frames.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace dravin::sim {

QList<QByteArray> ProgramStore::records(int msgId) const
{
    const auto it = map_.find(msgId);
    return it == map_.end() ? QList<QByteArray>{} : it->second;
}

QList<int> ProgramStore::ids() const
{
    QList<int> ids;
    for (const auto &entry : map_)
        ids.append(entry.first);
    return ids;
}

int ProgramStore::recordSize(int msgId) const
{
    const QList<QByteArray> recs = records(msgId);
    if (recs.isEmpty())
        return 0;
    const qsizetype size = recs.first().size();
    for (const QByteArray &r : recs)
        if (r.size() != size)
            return 0;
    return int(size);
}

std::optional<Fixture> parseFixture(const QString &text, QString *error)
{
    const auto fail = [error](int line, const QString &why) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(line).arg(why);
        return std::nullopt;
    };

    Fixture fx;
    std::map<int, QList<QByteArray>> records;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        QString line = lines[i];
        const qsizetype hash = line.indexOf(u'#');
        if (hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;

        const qsizetype blank = line.indexOf(QRegularExpression(QStringLiteral("\\s")));
        const QString head = blank < 0 ? line : line.left(blank);
        const QString rest = blank < 0 ? QString() : line.mid(blank + 1);
        QByteArray bytes;
        if (!parseHexBytes(rest, &bytes))
            return fail(lineNo, QStringLiteral("\"%1\" is not hex bytes").arg(rest.trimmed()));

        if (head == u"sysinfo") {
            if (bytes.isEmpty() || bytes.size() > kMaxData)
                return fail(lineNo, QStringLiteral("the system record must hold 1 to 72 bytes"));
            fx.systemRecord = bytes;
            continue;
        }
        bool ok = false;
        const int id = head.toInt(&ok);
        if (!ok || id < 0 || id > 511)
            return fail(lineNo, QStringLiteral("\"%1\" is not a message id 0-511").arg(head));
        if (id == kSystemMsgId || id == kKeepAliveMsgId)
            return fail(lineNo, QStringLiteral("message %1 belongs to the link").arg(id));
        if (bytes.size() > 255)
            return fail(lineNo, QStringLiteral("a record holds at most 255 bytes"));
        QList<QByteArray> &list = records[id];
        if (!bytes.isEmpty())
            list.append(bytes);
    }
    for (const auto &[id, recs] : records)
        fx.store.set(id, recs);
    return fx;
}

std::optional<Fixture> loadFixtureFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QString why;
    auto fx = parseFixture(QString::fromUtf8(file.readAll()), &why);
    if (!fx && error)
        *error = QStringLiteral("%1: %2").arg(path, why);
    return fx;
}

} // namespace dravin::sim
