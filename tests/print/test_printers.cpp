// The sheet printers: small grid fixtures in, the document's
// lines out.  The cases are text files under golden/, one per printer range,
// so a layout's expected lines read as they print.
//
// Case format (one file holds several):
//   case NAME            starts a case
//   program N            the program number of the sheet
//   fixed R C            fixed rows and columns (default 1 1)
//   group CAPTION|TEXT|INDEX   the group selector
//   kind N               the system kind (program 724's port ranges, 805, 999)
//   version N            the program database's version
//   port ROW             a row of table 9991 (port_no|device_id|cabinet|slot|port)
//   device ID|NAME       a row of device_define (the case then reads a
//                        layout database of these rows alone)
//   mmctext ID|TEXT      a text row of the program (the case then reads a
//                        layout database of these rows alone)
//   grid ... end         the rows, cells separated by "|"
//   fillrows N           the grid is made N rows long; an added row r reads
//                        "r" in column 0 and "r.c" in column c
//   hide R...            rows (grid row numbers, or ranges A-B) whose height is 0
//   hidecols C...        columns whose width is 0
//   rowhidden R...       rows whose hidden flag is set (height kept)
//   expect ... end       the lines; each ends in "|" so trailing blanks show
#include "platform/db/database.h"
#include "platform/preview/document.h"
#include "print/printjob.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::print;

namespace {

struct GoldenCase {
    QString name;
    QString file;
    int line = 0;
    PrintSnapshot snap;
    int systemKind = 38;
    int dbVersion = 375;
    QStringList mmcTexts;   // "id|text" rows of the program's mmc_text
    QStringList ports;      // rows of 9991
    QStringList devices;    // "id|name" rows of device_define
    QStringList expected;
};

QVector<GoldenCase> readCases(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    QVector<GoldenCase> cases;
    GoldenCase c;
    int fixedRows = 1, fixedCols = 1;
    QVector<QStringList> rows;
    QVector<int> hide, hideCols, rowHidden;
    int fillRows = 0;
    int lineNo = 0;
    auto finish = [&] {
        if (c.name.isEmpty())
            return;
        int cols = 0;
        for (const QStringList &r : rows)
            cols = std::max(cols, static_cast<int>(r.size()));
        for (int r = rows.size(); r < fillRows; ++r) {
            QStringList cells{QString::number(r)};
            for (int col = 1; col < cols; ++col)
                cells << QStringLiteral("%1.%2").arg(r).arg(col);
            rows << cells;
        }
        c.snap.grid = PrintGrid(rows.size(), cols, fixedRows, fixedCols);
        for (int r = 0; r < rows.size(); ++r)
            for (int col = 0; col < rows[r].size(); ++col)
                c.snap.grid.setTextMatrix(r, col, rows[r][col]);
        for (int r : hide)
            c.snap.grid.setRowHeight(r, 0);
        for (int col : hideCols)
            c.snap.grid.setColWidth(col, 0);
        for (int r : rowHidden)
            c.snap.grid.setRowHidden(r, true);
        cases << c;
        c = GoldenCase();
        fixedRows = fixedCols = 1;
        rows.clear();
        hide.clear();
        hideCols.clear();
        rowHidden.clear();
        fillRows = 0;
    };
    enum { Top, Grid, Expect } mode = Top;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNo;
        if (mode == Grid) {
            if (line == QLatin1String("end"))
                mode = Top;
            else
                rows << line.split(u'|');
            continue;
        }
        if (mode == Expect) {
            if (line == QLatin1String("end"))
                mode = Top;
            else
                c.expected << (line.endsWith(u'|') ? line.chopped(1) : line);
            continue;
        }
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#'))
            continue;
        const QString word = line.section(u' ', 0, 0);
        const QString rest = line.section(u' ', 1);
        if (word == QLatin1String("case")) {
            finish();
            c.name = rest;
            c.file = QFileInfo(path).fileName();
            c.line = lineNo;
        } else if (word == QLatin1String("program")) {
            c.snap.mmc_no = static_cast<int16_t>(rest.toInt());
        } else if (word == QLatin1String("fixed")) {
            fixedRows = rest.section(u' ', 0, 0).toInt();
            fixedCols = rest.section(u' ', 1, 1).toInt();
        } else if (word == QLatin1String("group")) {
            const QStringList parts = rest.split(u'|');
            c.snap.group.caption = parts.value(0);
            c.snap.group.text = parts.value(1);
            c.snap.group.listIndex = parts.value(2).toInt();
            c.snap.group.enabled = c.snap.group.visible = true;
        } else if (word == QLatin1String("mmctext")) {
            c.mmcTexts << rest;
        } else if (word == QLatin1String("kind")) {
            c.systemKind = rest.toInt();
        } else if (word == QLatin1String("version")) {
            c.dbVersion = rest.toInt();
        } else if (word == QLatin1String("port")) {
            c.ports << rest;
        } else if (word == QLatin1String("device")) {
            c.devices << rest;
        } else if (word == QLatin1String("rowhidden")) {
            for (const QString &n : rest.split(u' ', Qt::SkipEmptyParts))
                rowHidden << n.toInt();
        } else if (word == QLatin1String("grid")) {
            mode = Grid;
        } else if (word == QLatin1String("fillrows")) {
            fillRows = rest.toInt();
        } else if (word == QLatin1String("hide")) {
            for (const QString &n : rest.split(u' ', Qt::SkipEmptyParts))
                for (int r = n.section(u'-', 0, 0).toInt(), last = n.section(u'-', -1).toInt(); r <= last; ++r)
                    hide << r;
        } else if (word == QLatin1String("hidecols")) {
            for (const QString &n : rest.split(u' ', Qt::SkipEmptyParts))
                hideCols << n.toInt();
        } else if (word == QLatin1String("expect")) {
            mode = Expect;
        } else {
            ADD_FAILURE() << path.toStdString() << ":" << lineNo << ": unknown line " << line.toStdString();
        }
    }
    finish();
    return cases;
}

QStringList printLines(const GoldenCase &c, db::Database *layout, db::Database *program)
{
    preview::PreviewDocument doc;
    PrintForEachMMC(doc, c.snap, QDate(2026, 3, 5), [&](PrintContext &ctx) {
        ctx.sheetInfo = layout;
        ctx.programDb = program;
        ctx.systemKind = static_cast<int16_t>(c.systemKind);
        ctx.dbVersion = static_cast<int16_t>(c.dbVersion);
        // Language text 9227 as the layout would give it.
        ctx.langText = [](int16_t id) { return id == 9227 ? QStringLiteral("Items") : QString(); };
    });
    return doc.lines();
}

// The layout database with the rows the 720 printer reads.
std::unique_ptr<db::Database> layoutDb()
{
    auto db = db::Database::open(QDir(test::builtDbDir()).filePath(QStringLiteral("SheetInfo.mdb")),
                                 db::Database::OpenMode::ReadOnly);
    return db;
}

class PrinterGolden : public ::testing::TestWithParam<QString> {};

TEST_P(PrinterGolden, EachCasePrintsItsLines)
{
    const QString path = QDir(test::sourceDir()).filePath(QStringLiteral("tests/print/golden/") + GetParam());
    const QVector<GoldenCase> cases = readCases(path);
    ASSERT_FALSE(cases.isEmpty()) << path.toStdString();
    auto layout = layoutDb();
    const bool dump = qEnvironmentVariableIsSet("DRAVIN_PRINT_GOLDEN_DUMP");
    for (const GoldenCase &c : cases) {
        QTemporaryDir dir;
        std::unique_ptr<db::Database> own;
        if (!c.devices.isEmpty()) {
            own = db::Database::create(dir.filePath(QStringLiteral("layout.db")));
            QString dbt = QStringLiteral("table device_define\ncol device_id byte\ncol name text(30)\nrows\n");
            for (const QString &row : c.devices)
                dbt += row + u'\n';
            test::LoadDbtText(*own, dbt);
        }
        std::unique_ptr<db::Database> program = db::Database::create(dir.filePath(QStringLiteral("program.db")));
        {
            QString dbt = QStringLiteral("table 9991\ncol port_no integer\ncol device_id byte\ncol cabinet byte\n"
                                         "col slot byte\ncol port byte\nrows\n");
            for (const QString &row : c.ports)
                dbt += row + u'\n';
            test::LoadDbtText(*program, dbt);
        }
        if (!c.mmcTexts.isEmpty()) {
            own = db::Database::create(dir.filePath(QStringLiteral("layout.db")));
            QString dbt = QStringLiteral("table mmc_text\ncol mmc_no integer\ncol text_id integer\ncol text text(255)\n"
                                         "col lang_id integer\ncol country text(64)\ncol System text(64)\n"
                                         "col Version text(10)\nrows\n");
            for (const QString &row : c.mmcTexts)
                dbt += QString::number(c.snap.mmc_no) + u'|' + row + QStringLiteral("|\\N|") + QString(50, u'1')
                       + u'|' + QString(40, u'1') + QStringLiteral("|0000099999\n");
            test::LoadDbtText(*own, dbt);
        }
        const QStringList lines = printLines(c, own ? own.get() : layout.get(), program.get());
        if (dump) {
            std::printf("case %s\nexpect\n", qPrintable(c.name));
            for (const QString &l : lines)
                std::printf("%s|\n", qPrintable(l));
            std::printf("end\n");
        }
        EXPECT_EQ(lines, c.expected) << c.file.toStdString() << ":" << c.line << " case " << c.name.toStdString()
                                     << "\n got:\n" << lines.join(QStringLiteral("|\n")).toStdString() << "|";
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, PrinterGolden,
                         ::testing::Values(QStringLiteral("print100.txt"), QStringLiteral("print700.txt"), QStringLiteral("print720.txt"),
                                           QStringLiteral("print740.txt"), QStringLiteral("print800.txt"),
                                           QStringLiteral("print830.txt"), QStringLiteral("print850.txt")),
                         [](const auto &info) { return info.param.section(u'.', 0, 0).toStdString(); });

} // namespace
