// The ways another program may declare anew a column of the template, for
// the tests of files so made.
#pragma once

#include <QString>

#include <vector>

namespace dravin::test {

struct Redeclaration {
    const char *way;
    QString declared;
};

// The ways another program may declare a column the template declares as
// `declared`: another name of the same type, another width, no width.
inline std::vector<Redeclaration> RedeclarationsOf(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.startsWith(QLatin1String("TEXT("))) {
        const int width = t.mid(5, t.size() - 6).toInt();
        std::vector<Redeclaration> out{{"another name", QStringLiteral("VARCHAR(%1)").arg(width)},
                                       {"another name", QStringLiteral("char (%1)").arg(width)},
                                       {"wider", QStringLiteral("TEXT(%1)").arg(width + 1)},
                                       {"no width", QStringLiteral("TEXT")}};
        if (width > 1)
            out.push_back({"narrower", QStringLiteral("TEXT(1)")});
        return out;
    }
    if (t == QLatin1String("BYTE"))
        return {{"wider", QStringLiteral("SHORT")}, {"wider", QStringLiteral("LONG")}, {"no width", QStringLiteral("INTEGER")}};
    if (t == QLatin1String("SHORT"))
        return {{"another name", QStringLiteral("SMALLINT")}, {"narrower", QStringLiteral("BYTE")},
                {"wider", QStringLiteral("LONG")}, {"no width", QStringLiteral("INTEGER")}};
    if (t == QLatin1String("BIT"))
        return {{"another name", QStringLiteral("BOOLEAN")}, {"another name", QStringLiteral("YESNO")}};
    if (t == QLatin1String("LONGTEXT"))
        return {{"another name", QStringLiteral("TEXT")}, {"another name", QStringLiteral("MEMO")}};
    return {{"no width", QString()}};
}

} // namespace dravin::test
