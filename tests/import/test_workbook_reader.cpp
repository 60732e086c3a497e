// The workbook reader process: hostile workbooks, a reader that crashes,
// hangs or writes garbage, and rectangles far larger than the worksheet.
// Whatever the file, the tool (this test process) goes on and the user gets
// a message.
#include "import/importengine.h"
#include "import/windows/frmImport.h"
#include "platform/spreadsheet/workbook.h"

#include "sheet/sheetsite.h"
#include "support/testsupport.h"

#include "core/language.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dravin;
using spreadsheet::ReadFailure;
using spreadsheet::Workbook;

namespace {

QString Fixture(const QString &name)
{
    return test::sourceDir() + QStringLiteral("/tests/import/fixtures/") + name;
}

const char *Name(ReadFailure f)
{
    switch (f) {
    case ReadFailure::None: return "None";
    case ReadFailure::Unreadable: return "Unreadable";
    case ReadFailure::NoSheet: return "NoSheet";
    case ReadFailure::BadAddress: return "BadAddress";
    case ReadFailure::TooManyRows: return "TooManyRows";
    }
    return "?";
}

// What reading a whole workbook gives: the failure of the open, or of the
// first worksheet's read of A1:ZZZ9999999 that failed (None: all read).
ReadFailure ReadWhole(const QString &path, QString *error)
{
    ReadFailure failure = ReadFailure::None;
    auto book = Workbook::open(path, error, &failure);
    if (!book)
        return failure;
    for (const QString &sheet : book->sheetNames()) {
        if (!book->readRange(sheet, QStringLiteral("A1"), QStringLiteral("ZZZ9999999"), error, &failure))
            return failure;
    }
    return ReadFailure::None;
}

// Puts another reader in place of the real one for as long as it lives.
class ScopedReader {
public:
    ScopedReader(const QString &program, int timeoutMs)
    {
        Workbook::setReaderProgram(program);
        Workbook::setReaderTimeout(timeoutMs);
    }
    ~ScopedReader()
    {
        Workbook::setReaderProgram(QString());
        Workbook::setReaderTimeout(0);
    }
};

// Writes a reader script into `dir`: `names` is what it does when asked for
// the worksheet names ($NAMES is a well-formed answer of one worksheet,
// "Sheet"), `cells` when asked for the cells.
QString FakeReader(const QTemporaryDir &dir, const char *names, const char *cells)
{
    const QString answer = dir.filePath(QStringLiteral("names.bin"));
    QFile a(answer);
    if (a.open(QIODevice::WriteOnly | QIODevice::Truncate))
        a.write(QByteArray("S\x05\0\0\0Sheet", 10) + QByteArray("Z\0\0\0\0", 5));
    const QString script = dir.filePath(QStringLiteral("reader.sh"));
    QFile f(script);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(QByteArray("#!/bin/sh\nNAMES='") + QFile::encodeName(answer) + "'\nif [ \"$1\" = names ]; then\n" + names
                + "\nelse\n" + cells + "\nfi\n");
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return script;
}

} // namespace

TEST(WorkbookReader, IsFoundBesideTheRunningProgram)
{
    const QFileInfo reader(Workbook::readerProgram());
    EXPECT_TRUE(reader.isExecutable()) << reader.filePath().toStdString();
    EXPECT_EQ(reader.absolutePath(), QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
}

// Every hostile workbook is refused, or read, in this process's stead; none
// ends or exhausts it.  The three reproducers of faults of the workbook
// library (a heap overflow on its failure path, a 5.7 GB allocation, a read
// past a stack buffer) are refused, and so are the cut and corrupted files
// the library refuses or fails on; the others it reads in part or whole.
TEST(WorkbookReader, EveryHostileWorkbookIsRefusedOrRead)
{
    struct Case {
        const char *file;
        bool refused;   // else refused or read, as the library sees it
    };
    const Case cases[] = {
        {"destroy-overflow.xls", true},       {"oom-many-sheets.xls", true},
        {"dirname-size-1600.xls", true},      {"empty.xls", true},
        {"truncated-header.xls", true},       {"truncated-stream.xls", true},
        {"truncated-directory.xls", true},    {"sector-shift-30.xls", true},
        {"dirname-length-huge.xls", true},    {"sst-count-huge.xls", true},
        {"sst-index-past-end.xls", true},     {"dimension-huge.xls", true},
        {"fat-sectors-huge.xls", false},      {"stream-size-huge.xls", false},
        {"sheetname-length-255.xls", false},  {"record-length-huge.xls", false},
    };
    const QStringList files = QDir(Fixture(QStringLiteral("hostile"))).entryList({QStringLiteral("*.xls")}, QDir::Files);
    EXPECT_EQ(files.size(), int(std::size(cases))) << "every hostile file has a case";
    for (const Case &c : cases) {
        const QString path = Fixture(QStringLiteral("hostile/") + QString::fromLatin1(c.file));
        ASSERT_TRUE(QFileInfo::exists(path)) << c.file;
        QString error;
        const ReadFailure got = ReadWhole(path, &error);
        if (c.refused) {
            EXPECT_EQ(got, ReadFailure::Unreadable) << c.file << ": " << Name(got);
        } else {
            EXPECT_TRUE(got == ReadFailure::None || got == ReadFailure::Unreadable || got == ReadFailure::TooManyRows)
                << c.file << ": " << Name(got);
        }
        if (got != ReadFailure::None) {
            EXPECT_FALSE(error.isEmpty()) << c.file;
        }
    }
}

// Through the window: choosing each hostile file and reading its whole
// first worksheet ends with a message of the window, never with the tool.
TEST(WorkbookReader, TheWindowReportsAnUnreadableWorkbook)
{
    test::SheetSite site;
    test::ScopedSettingsFile settingsFile;
    const QString unreadable = app::GetLangText(32407);
    for (const char *file : {"destroy-overflow.xls", "oom-many-sheets.xls", "dirname-size-1600.xls", "truncated-stream.xls"}) {
        import::frmImport window;
        const int before = site.messages().size();
        window.chooseFile(Fixture(QStringLiteral("hostile/") + QString::fromLatin1(file)));
        ASSERT_EQ(site.messages().size(), before + 1) << file;
        EXPECT_TRUE(site.messages().last().startsWith(unreadable)) << file;
        EXPECT_FALSE(window.cmdButton[0]->isEnabled()) << file;
    }

    // A workbook whose worksheets list but whose cells end the reader: the
    // Import button says so and the grid stays as it was.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScopedReader reader(FakeReader(dir, "cat \"$NAMES\"", "kill -SEGV $$"), 0);
    import::frmImport window;
    window.chooseFile(Fixture(QStringLiteral("stations.xls")));
    ASSERT_TRUE(window.cmdButton[0]->isEnabled());
    const int rowsBefore = window.grdFile->model()->rowCount();
    window.txtCell[0]->setText(QStringLiteral("A1"));
    window.txtCell[1]->setText(QStringLiteral("B2"));
    window.readCells();
    EXPECT_TRUE(site.messages().last().startsWith(unreadable)) << site.messages().last().toStdString();
    EXPECT_EQ(window.grdFile->model()->rowCount(), rowsBefore);
    EXPECT_FALSE(window.cmdButton[1]->isEnabled());
}

// A reader that crashes, hangs, writes garbage or ends early: the read is
// refused as unreadable, within the time limit, and the reader is ended.
TEST(WorkbookReader, AFailingReaderBecomesARefusal)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char *name;
        const char *names;   // what the reader does when asked for the names
        const char *cells;   // ... and for the cells
        bool openFails;
        const char *why;     // what the refusal says
    };
    const Case cases[] = {
        {"crashes", "kill -SEGV $$", "exit 9", true, "signal 11"},
        {"hangs", "exec sleep 30", "exit 9", true, "took too long"},
        {"writes garbage", "echo not records at all", "exit 9", true, "a record of"},
        {"writes without end", "exec yes", "exit 9", true, "a record of"},
        {"ends without its end record", "exit 0", "exit 9", true, "ends early"},
        {"fails after a whole answer", "cat \"$NAMES\"; exit 3", "exit 9", true, "status 3"},
        {"writes past its end", "cat \"$NAMES\" \"$NAMES\"", "exit 9", true, "past its end"},
        {"crashes reading cells", "cat \"$NAMES\"", "kill -SEGV $$", false, "signal 11"},
        {"hangs reading cells", "cat \"$NAMES\"", "exec sleep 30", false, "took too long"},
        {"sends an unknown cell", "cat \"$NAMES\"", "printf 'D\\010\\0\\0\\0\\1\\0\\0\\0\\1\\0\\0\\0Q\\0\\0\\0\\0Z\\0\\0\\0\\0'", false, "should not"},
        {"sends too few cells", "cat \"$NAMES\"", "printf 'D\\010\\0\\0\\0\\2\\0\\0\\0\\2\\0\\0\\0\\060\\0\\0\\0\\0Z\\0\\0\\0\\0'", false, "should not"},
        {"repeats a text it never sent", "cat \"$NAMES\"", "printf 'D\\010\\0\\0\\0\\1\\0\\0\\0\\1\\0\\0\\0U\\004\\0\\0\\0\\0\\0\\0\\0Z\\0\\0\\0\\0'", false, "should not"},
        {"sends empty cells past the rectangle", "cat \"$NAMES\"", "printf 'D\\010\\0\\0\\0\\2\\0\\0\\0\\2\\0\\0\\0E\\004\\0\\0\\0\\005\\0\\0\\0Z\\0\\0\\0\\0'", false, "should not"},
    };
    for (const Case &c : cases) {
        const QString script = FakeReader(dir, c.names, c.cells);
        ScopedReader reader(script, 1500);
        QString error;
        ReadFailure failure = ReadFailure::None;
        auto book = Workbook::open(Fixture(QStringLiteral("stations.xls")), &error, &failure);
        if (c.openFails) {
            EXPECT_FALSE(book) << c.name;
            EXPECT_EQ(failure, ReadFailure::Unreadable) << c.name << ": " << Name(failure);
            EXPECT_TRUE(error.contains(QLatin1String(c.why))) << c.name << ": " << error.toStdString();
            continue;
        }
        ASSERT_TRUE(book) << c.name << ": " << error.toStdString();
        EXPECT_EQ(book->sheetNames(), QStringList{QStringLiteral("Sheet")}) << c.name;
        EXPECT_FALSE(book->readRange(QStringLiteral("Sheet"), QStringLiteral("A1"), QStringLiteral("B2"), &error, &failure))
            << c.name;
        EXPECT_EQ(failure, ReadFailure::Unreadable) << c.name << ": " << Name(failure);
        EXPECT_TRUE(error.contains(QLatin1String(c.why))) << c.name << ": " << error.toStdString();
    }

    // No reader at all.
    ScopedReader missing(dir.filePath(QStringLiteral("no-such-reader")), 0);
    QString error;
    ReadFailure failure = ReadFailure::None;
    EXPECT_FALSE(Workbook::open(Fixture(QStringLiteral("stations.xls")), &error, &failure));
    EXPECT_EQ(failure, ReadFailure::Unreadable);
    EXPECT_TRUE(error.contains(QLatin1String("missing"))) << error.toStdString();
}

// A rectangle far beyond the worksheet is cut back to the used area; one
// that still has 32,767 rows or more is refused before any cell is read,
// and the window's grid stays as it was.
TEST(WorkbookReader, HugeRectanglesAreClippedAndTallOnesRefused)
{
    auto book = Workbook::open(Fixture(QStringLiteral("stations.xls")));
    ASSERT_TRUE(book);
    const auto whole = book->readRange(QStringLiteral("Stations"), QStringLiteral("A1"), QStringLiteral("ZZZ9999999"));
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->rows(), 6);
    EXPECT_EQ(whole->row(0), (QStringList{QStringLiteral("Station"), QStringLiteral("Name"), QStringLiteral("Extra")}));
    // From the start corner on, whichever corner comes first.
    const auto tail = book->readRange(QStringLiteral("Stations"), QStringLiteral("ZZZ9999999"), QStringLiteral("B5"));
    ASSERT_TRUE(tail);
    EXPECT_EQ(test::RowsOf(*tail), (QVector<QStringList>{{QStringLiteral("Bad station"), QString()},
                                           {QStringLiteral("A name that is too long"), QStringLiteral("-7")}}));
    // A start past the used area still reads its one cell.
    const auto past = book->readRange(QStringLiteral("Stations"), QStringLiteral("K100"), QStringLiteral("ZZZ9999999"));
    ASSERT_TRUE(past);
    EXPECT_EQ(test::RowsOf(*past), QVector<QStringList>{QStringList{QString()}});

    auto tall = Workbook::open(Fixture(QStringLiteral("tall.xls")));
    ASSERT_TRUE(tall);
    ReadFailure failure = ReadFailure::None;
    EXPECT_FALSE(tall->readRange(QStringLiteral("Stations"), QStringLiteral("A1"), QStringLiteral("ZZZ9999999"), nullptr, &failure));
    EXPECT_EQ(failure, ReadFailure::TooManyRows);
    // 32,766 rows are read; one more is refused.
    const auto most = tall->readRange(QStringLiteral("Stations"), QStringLiteral("A1"), QStringLiteral("A32766"), nullptr, &failure);
    ASSERT_TRUE(most);
    EXPECT_EQ(most->rows(), 32766);
    EXPECT_EQ(most->text(1, 0), QStringLiteral("201"));
    EXPECT_FALSE(tall->readRange(QStringLiteral("Stations"), QStringLiteral("A1"), QStringLiteral("A32767"), nullptr, &failure));
    EXPECT_EQ(failure, ReadFailure::TooManyRows);

    test::SheetSite site;
    test::ScopedSettingsFile settingsFile;
    import::frmImport window;
    window.chooseFile(Fixture(QStringLiteral("tall.xls")));
    window.txtCell[0]->setText(QStringLiteral("A2"));
    window.txtCell[1]->setText(QStringLiteral("B3"));
    window.readCells();
    ASSERT_EQ(window.grdFile->model()->rowCount(), 2);
    window.txtCell[1]->setText(QStringLiteral("ZZZ9999999"));
    window.readCells();
    ASSERT_FALSE(site.messages().isEmpty());
    EXPECT_EQ(site.messages().last(), app::GetLangText(32408));
    EXPECT_EQ(window.grdFile->model()->rowCount(), 2);
    EXPECT_EQ(window.grdFile->model()->index(0, 0).data().toString(), QStringLiteral("201"));
}

// A name that leads to no workbook file (a pipe named *.xls, a folder, a
// name whose bytes are not UTF-8) is refused at once, saying what it leads
// to: nothing waits on a pipe, and the window stays as it was.
TEST(WorkbookReader, NamesThatAreNotFilesAreRefusedAtOnce)
{
    test::SheetSite site;
    test::ScopedSettingsFile settingsFile;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pipe = dir.filePath(QStringLiteral("pipe.xls"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder.xls"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray rawName = QFile::encodeName(dir.path()) + "/stations-\xe9.xls";
    {
        const QByteArray book = test::FileBytes(Fixture(QStringLiteral("stations.xls")));
        const int fd = ::open(rawName.constData(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, book.constData(), size_t(book.size())), book.size());
        ::close(fd);
    }
    const QString badName = QFile::decodeName(rawName);
    // A reader that waited on the pipe would take the whole 60 s: each name
    // must be refused well before that.
    Workbook::setReaderTimeout(60000);
    const struct {
        QString path;
        int text;
    } cases[] = {{pipe, 32263}, {folder, 32262}, {badName, 32266}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QElapsedTimer timer;
        timer.start();
        QString error;
        ReadFailure failure = ReadFailure::None;
        EXPECT_FALSE(Workbook::open(c.path, &error, &failure));
        EXPECT_EQ(failure, ReadFailure::Unreadable);
        EXPECT_FALSE(spreadsheet::ReadWorkbookRange(c.path, QStringLiteral("Stations"), QStringLiteral("A1"),
                                                    QStringLiteral("B2"), &error, &failure));
        EXPECT_EQ(failure, ReadFailure::Unreadable);

        import::frmImport window;
        window.chooseFile(Fixture(QStringLiteral("stations.xls")));
        window.chooseFile(c.path);
        ASSERT_FALSE(site.messages().isEmpty());
        EXPECT_EQ(site.messages().last(), c.path + u'\n' + app::GetLangText(int16_t(c.text)));
        EXPECT_EQ(window.filePath(), Fixture(QStringLiteral("stations.xls")));
        EXPECT_LT(timer.elapsed(), 30000);
    }
    Workbook::setReaderTimeout(0);
    // The folder's removal reaches the file by its name as decoded, which is
    // not its name.
    ::unlink(rawName.constData());
}

// A workbook of a few kilobytes whose used area claims 32,766 rows of 256
// columns, the most a read takes: the read holds what the cells hold, not
// 8.4 million empty cells, measured as the growth of the peak memory of a
// process that does nothing but the read.  The window shows the whole
// rectangle, and the import takes the mapped columns only.
TEST(WorkbookReader, AHugeClaimOfASmallFileIsReadInLittleMemory)
{
    const QString path = Fixture(QStringLiteral("huge-claim.xls"));
    ASSERT_LT(QFileInfo(path).size(), 16 * 1024);
    QProcess child;
    child.start(QStringLiteral(DRAVIN_READ_CHILD),
                {Workbook::readerProgram(), path, QStringLiteral("Stations"), QStringLiteral("A1"),
                 QStringLiteral("IV32766")});
    ASSERT_TRUE(child.waitForFinished(120000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    const QStringList said = QString::fromLatin1(child.readAllStandardOutput()).split(u' ');
    ASSERT_EQ(said.size(), 3);
    EXPECT_EQ(said[1].toInt(), 32766);
    EXPECT_EQ(said[2].trimmed().toInt(), 256);
    std::printf("[ measure  ] peak memory grown by the read of 32,766 x 256 cells: %d KiB\n", said[0].toInt());
    EXPECT_LT(said[0].toInt(), 32 * 1024);

    const auto cells = spreadsheet::ReadWorkbookRange(path, QStringLiteral("Stations"), QStringLiteral("A1"),
                                                      QStringLiteral("IV32766"));
    ASSERT_TRUE(cells);
    EXPECT_LT(cells->heldBytes(), 1024 * 1024);
    EXPECT_EQ(cells->row(1).mid(0, 3), (QStringList{QStringLiteral("201"), QStringLiteral("Front Desk"),
                                                    QStringLiteral("1.5")}));

    import::ImportRequest request;
    request.columns = {1, -1, 0, 1};
    import::TakeMappedCells(request, *cells);
    EXPECT_EQ(request.columns, (QVector<int>{0, -1, 1, 0}));
    ASSERT_EQ(request.rows.size(), 32766);
    EXPECT_EQ(request.rows[1], (QStringList{QStringLiteral("Front Desk"), QStringLiteral("201")}));
    EXPECT_EQ(request.rows[32765], (QStringList{QString(), QString()}));

    test::SheetSite site;
    test::ScopedSettingsFile settingsFile;
    import::frmImport window;
    window.chooseFile(path);
    window.txtCell[0]->setText(QStringLiteral("A1"));
    window.txtCell[1]->setText(QStringLiteral("IV32766"));
    window.readCells();
    EXPECT_EQ(window.grdFile->model()->rowCount(), 32766);
    EXPECT_EQ(window.grdFile->model()->columnCount(), 256);
    EXPECT_EQ(window.grdFile->model()->index(1, 1).data().toString(), QStringLiteral("Front Desk"));
    EXPECT_EQ(window.grdFile->model()->headerData(255, Qt::Horizontal).toString(), QStringLiteral("256"));
}

// A text the workbook shares between cells comes from the reader once and is
// held once, however many cells show it.
TEST(WorkbookReader, ASharedTextIsHeldOnce)
{
    const auto cells = spreadsheet::ReadWorkbookRange(Fixture(QStringLiteral("shared-texts.xls")),
                                                      QStringLiteral("Stations"), QStringLiteral("A1"),
                                                      QStringLiteral("C6"));
    ASSERT_TRUE(cells);
    const QString s = QStringLiteral("Station");
    EXPECT_EQ(test::RowsOf(*cells),
              (QVector<QStringList>{{s, s, s},
                                    {QStringLiteral("201"), s, QStringLiteral("1.5")},
                                    {QStringLiteral("202"), s, QStringLiteral("12345678901")},
                                    {s, s, QString()},
                                    {s, s, QString()},
                                    {QStringLiteral("204"), s, QStringLiteral("-7")}}));
    // "Station" once, and the numbers' texts.
    EXPECT_EQ(cells->textBytes(), qint64(QByteArray("Station2011.520212345678901204-7").size()));
}
