#include "widgets/menukeys.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>

namespace dravin::widgets {

namespace {

// Where the key mark of a caption stands: its first '&' that is not half of
// an "&&" (an ampersand shown) and has a printable character after it; -1
// when it has none.
qsizetype keyMarkAt(const QString &caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != u'&')
            continue;
        const QChar next = caption.at(i + 1);
        if (next == u'&')
            ++i;
        else if (next.isPrint())
            return i;
    }
    return -1;
}

// Characters typed through an input method, which a key press in an open
// menu does not give.
bool typedThroughInputMethod(QChar c)
{
    switch (c.script()) {
    case QChar::Script_Hangul:
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo:
        return true;
    default:
        return false;
    }
}

bool keyCandidate(QChar c) { return c.isLetterOrNumber() && !typedThroughInputMethod(c); }

QString withKey(const QString &caption, QSet<QChar> &taken)
{
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        if (c == u'&') {
            ++i;   // "&&": an ampersand shown
            continue;
        }
        if (keyCandidate(c) && !taken.contains(c.toUpper())) {
            taken.insert(c.toUpper());
            return caption.left(i) + u'&' + caption.mid(i);
        }
    }
    static const QString kLatin = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    for (const QChar c : kLatin) {
        if (taken.contains(c))
            continue;
        taken.insert(c);
        // Before the blanks and the dots that end the caption.
        qsizetype end = caption.size();
        while (end > 0 && (caption.at(end - 1) == u'.' || caption.at(end - 1) == u'\u2026' || caption.at(end - 1).isSpace()))
            --end;
        return caption.left(end) + QStringLiteral("(&") + c + u')' + caption.mid(end);
    }
    return caption;
}

// The caption with its key mark taken away: the "(&X)" a Korean text ends
// with as a whole, else the '&'.
QString withoutKey(const QString &caption)
{
    static const QRegularExpression kParenthesised(QStringLiteral("\\(&[^&]\\)"));
    QString out = caption;
    if (const QRegularExpressionMatch m = kParenthesised.match(out); m.hasMatch())
        return out.remove(m.capturedStart(), m.capturedLength());
    if (const qsizetype at = keyMarkAt(out); at >= 0)
        out.remove(at, 1);
    return out;
}

} // namespace

QChar AccessKeyOf(const QString &caption)
{
    const qsizetype at = keyMarkAt(caption);
    return at < 0 ? QChar() : caption.at(at + 1).toUpper();
}

QStringList WithAccessKeys(const QStringList &captions, SharedKeys shared)
{
    QStringList in = captions;
    if (shared == SharedKeys::Replaced) {
        QSet<QChar> seen;
        for (QString &caption : in) {
            const QChar key = AccessKeyOf(caption);
            if (key.isNull())
                continue;
            if (seen.contains(key))
                caption = withoutKey(caption);
            else
                seen.insert(key);
        }
    }
    QSet<QChar> taken;
    for (const QString &caption : in)
        if (const QChar key = AccessKeyOf(caption); !key.isNull())
            taken.insert(key);
    QStringList out;
    out.reserve(in.size());
    for (const QString &caption : in)
        out << (AccessKeyOf(caption).isNull() && !caption.trimmed().isEmpty() ? withKey(caption, taken) : caption);
    return out;
}

void GiveAccessKeys(QWidget *menu, SharedKeys shared)
{
    if (!menu)
        return;
    QList<QAction *> entries;
    QStringList captions;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        entries << a;
        captions << a->text();
    }
    const QStringList keyed = WithAccessKeys(captions, shared);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (keyed[i] != captions[i])
            entries[i]->setText(keyed[i]);
        if (QMenu *sub = entries[i]->menu())
            GiveAccessKeys(sub, shared);
    }
}

} // namespace dravin::widgets
