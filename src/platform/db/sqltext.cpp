// Translation of the Jet SQL dialect into SQLite SQL.
#include "platform/db/database.h"

namespace dravin::db {
namespace {

bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

bool allDigits(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    return true;
}

} // namespace

QString translateSql(const QString &sql)
{
    // Walk the text token by token so that quoted literals and names are
    // never rewritten (apart from the wildcards of a like pattern).
    QString out;
    out.reserve(sql.size() + 16);
    QString prevWord;      // last keyword or name seen, upper-case
    QString prevPrevWord;
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'') {
            // A string literal; '' is an escaped apostrophe.
            int j = i + 1;
            QString lit;
            while (j < n) {
                if (sql[j] == u'\'') {
                    if (j + 1 < n && sql[j + 1] == u'\'') {
                        lit += u'\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                lit += sql[j];
                ++j;
            }
            if (prevWord == QLatin1String("LIKE")) {
                // Jet wildcards: * any run, ? one character.
                QString pat;
                for (QChar ch : lit) {
                    if (ch == u'*')
                        pat += u'%';
                    else if (ch == u'?')
                        pat += u'_';
                    else
                        pat += ch;
                }
                lit = pat;
            }
            out += u'\'';
            out += QString(lit).replace(u'\'', QLatin1String("''"));
            out += u'\'';
            i = qMin(j + 1, n);
            prevPrevWord = prevWord;
            prevWord = QStringLiteral("'");
            continue;
        }
        if (c == u'[' || c == u'"' || c == u'`') {
            const QChar close = c == u'[' ? u']' : c;
            int j = sql.indexOf(close, i + 1);
            if (j < 0)
                j = n - 1;
            out += sql.mid(i, j - i + 1);
            i = j + 1;
            prevPrevWord = prevWord;
            prevWord = QStringLiteral("NAME");
            continue;
        }
        if (isIdentChar(c)) {
            int j = i;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            const QString word = sql.mid(i, j - i);
            const QString upper = word.toUpper();
            const bool tableContext = prevWord == QLatin1String("FROM") || prevWord == QLatin1String("INTO")
                || prevWord == QLatin1String("UPDATE") || prevWord == QLatin1String("JOIN")
                || prevWord == QLatin1String("TABLE");
            if (tableContext && allDigits(word)) {
                // A table named by a program number: SQLite needs it quoted.
                out += u'"';
                out += word;
                out += u'"';
            } else if (upper == QLatin1String("TRUE")) {
                out += QLatin1String("-1");
            } else if (upper == QLatin1String("FALSE")) {
                out += QLatin1String("0");
            } else {
                out += word;
            }
            i = j;
            prevPrevWord = prevWord;
            prevWord = upper;
            continue;
        }
        if (c == u'*' && prevWord == QLatin1String("DELETE")) {
            // "DELETE * FROM t": drop the star and the blank before it.
            ++i;
            while (i < n && sql[i].isSpace())
                ++i;
            if (!out.endsWith(u' '))
                out += u' ';
            continue;
        }
        if (!c.isSpace()) {
            prevPrevWord = prevWord;
            prevWord = QString(c);
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace dravin::db
