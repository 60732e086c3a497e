#include "files/passcode.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include <optional>

namespace dravin::files {

namespace {

constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
const QLatin1String kScheme("pbkdf2");

QByteArray derive(const QString &code, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, code.toUtf8(), salt, iterations,
                                              kKeyBytes);
}

// Compares two byte strings in a time that depends on their lengths only.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

std::optional<Parsed> parse(const QString &stored)
{
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts[0] != kScheme)
        return std::nullopt;
    bool ok = false;
    Parsed p;
    p.iterations = parts[1].toInt(&ok);
    if (!ok || p.iterations < 1 || p.iterations > kPassCodeIterationsMax)
        return std::nullopt;
    p.salt = QByteArray::fromHex(parts[2].toLatin1());
    p.key = QByteArray::fromHex(parts[3].toLatin1());
    if (p.salt.isEmpty() || p.key.size() != kKeyBytes)
        return std::nullopt;
    return p;
}

bool looksLikeHash(const QString &stored) { return stored.startsWith(kScheme) && stored.mid(kScheme.size(), 1) == u"$"; }

} // namespace

QString MakePassCodeHash(const QString &code)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    const QByteArray key = derive(code, salt, kPassCodeIterations);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(kPassCodeIterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(key.toHex()));
}

bool IsPassCodeHash(const QString &stored) { return parse(stored.trimmed()).has_value(); }

bool PassCodeStoredFormSound(const QString &stored)
{
    const QString s = stored.trimmed();
    return !looksLikeHash(s) || parse(s).has_value();
}

bool PassCodeMatches(const QString &typed, const QString &stored)
{
    const QString s = stored.trimmed();
    const QString code = typed.trimmed();
    if (s.isEmpty() || code.isEmpty())
        return false;
    if (looksLikeHash(s)) {
        const auto p = parse(s);
        return p && sameBytes(derive(code, p->salt, p->iterations), p->key);
    }
    // A plain code of an older file.
    return sameBytes(code.toUtf8(), s.toUtf8());
}

} // namespace dravin::files
