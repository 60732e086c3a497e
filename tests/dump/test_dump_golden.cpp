// Every folder under tests/dump/golden/: a site made from program.dbt and
// layout.dbt (with the port map of golden/ports.dbt and the texts of
// golden/lang.dbt), the programs named in case.txt dumped in that order, and the
// blocks compared with expected.txt.  case.txt holds "kind N", "country N"
// and one "program N" line per block.  Adding a case is adding a folder.
#include "dumpsite.h"

#include <QDirIterator>
#include <QTextStream>

using namespace dravin;
using namespace dravin::test;

namespace {

QString goldenDir() { return sourceDir() + QStringLiteral("/tests/dump/golden"); }

QStringList Folders()
{
    QStringList names = QDir(goldenDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    return names;
}

QString ReadText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

class DumpGolden : public ::testing::TestWithParam<QString> {
protected:
    QString file(const QString &name) const { return goldenDir() + u'/' + GetParam() + u'/' + name; }
};

TEST_P(DumpGolden, BlocksMatchExpectedText)
{
    int16_t kind = 38, country = 0;
    QVector<int16_t> programs;
    for (const QString &line : ReadText(file(QStringLiteral("case.txt"))).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList w = line.split(u' ', Qt::SkipEmptyParts);
        if (w.size() != 2 || line.startsWith(u'#'))
            continue;
        const auto n = static_cast<int16_t>(w[1].toInt());
        if (w[0] == QLatin1String("kind")) kind = n;
        else if (w[0] == QLatin1String("country")) country = n;
        else if (w[0] == QLatin1String("program")) programs << n;
    }
    ASSERT_FALSE(programs.isEmpty()) << "case.txt names no program";
    DumpSite site(kind, country);
    site.programFile(goldenDir() + QStringLiteral("/ports.dbt"));
    site.programFile(file(QStringLiteral("program.dbt")));
    site.layoutFile(goldenDir() + QStringLiteral("/lang.dbt"));
    site.layoutFile(file(QStringLiteral("layout.dbt")));
    const QString raw = site.blocks(programs);
    // Every line ends in CR LF.
    EXPECT_EQ(raw.count(u'\n'), raw.count(QStringLiteral("\r\n")));
    const QString got = Unix(raw);
    const QString expected = ReadText(file(QStringLiteral("expected.txt")));
    if (got != expected) {
        QFile out(QDir::temp().filePath(QStringLiteral("dump-golden-%1.txt").arg(GetParam())));
        if (out.open(QIODevice::WriteOnly))
            out.write(got.toUtf8());
    }
    EXPECT_EQ(got.split(u'\n'), expected.split(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(Writers, DumpGolden, ::testing::ValuesIn(Folders()),
                         [](const ::testing::TestParamInfo<QString> &info) {
                             return QString(info.param).replace(u'-', u'_').toStdString();
                         });

} // namespace
