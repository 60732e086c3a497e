// The spreadsheet export of 108, 1081 (both views) and 409, read back from the
// .xlsx file with a small reader, and the key-label window of 722/723: which
// grids open it, the labels it lays out, its margins in the settings and the
// PDF it writes.
#include "sheet/sheetwindow_site.h"

#include "platform/preview/output.h"
#include "platform/settings/settings.h"
#include "platform/spreadsheet/xlsxfile.h"
#include "platform/system/paths.h"
#include "platform/system/replacefile.h"
#include "print/export.h"
#include "print/keylabels.h"
#include "print/printjob.h"
#include "print/windows/frmKeyPrint.h"
#include "print/windows/frmPrint.h"
#include "sheetwindow/frmChild.h"
#include "sheetwindow/sheetdoc.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <zip.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dravin;
using namespace dravin::test;
using print::frmKeyPrint;
using print::frmPrint;

namespace {

// ---- a small .xlsx reader: the shared strings and the first worksheet ----

QByteArray zipEntry(zip_t *archive, const char *name)
{
    zip_file_t *f = zip_fopen(archive, name, 0);
    if (!f)
        return {};
    QByteArray data;
    char buffer[8192];
    zip_int64_t n;
    while ((n = zip_fread(f, buffer, sizeof buffer)) > 0)
        data.append(buffer, static_cast<int>(n));
    zip_fclose(f);
    return data;
}

int columnOf(const QString &ref)
{
    int col = 0;
    for (QChar ch : ref) {
        if (!ch.isLetter())
            break;
        col = col * 26 + (ch.toUpper().unicode() - 'A' + 1);
    }
    return col - 1;
}

// The cells of the first worksheet as text, row by row; std::nullopt when the
// file is not a workbook.
std::optional<QVector<QStringList>> ReadXlsx(const QString &path)
{
    int err = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!archive)
        return std::nullopt;
    const QByteArray shared = zipEntry(archive, "xl/sharedStrings.xml");
    const QByteArray sheet = zipEntry(archive, "xl/worksheets/sheet1.xml");
    zip_close(archive);
    if (sheet.isEmpty())
        return std::nullopt;

    QStringList strings;
    QXmlStreamReader s(shared);
    while (!s.atEnd()) {
        s.readNext();
        if (s.isStartElement() && s.name() == QLatin1String("si"))
            strings << QString();
        else if (s.isStartElement() && s.name() == QLatin1String("t") && !strings.isEmpty())
            strings.last() += s.readElementText();
    }

    QVector<QStringList> rows;
    QXmlStreamReader x(sheet);
    int row = -1, col = -1;
    QString type;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("row")) {
            row = x.attributes().value(QLatin1String("r")).toInt() - 1;
            while (rows.size() <= row)
                rows << QStringList();
        } else if (x.name() == QLatin1String("c")) {
            col = columnOf(x.attributes().value(QLatin1String("r")).toString());
            type = x.attributes().value(QLatin1String("t")).toString();
        } else if ((x.name() == QLatin1String("v") || x.name() == QLatin1String("t")) && row >= 0 && col >= 0) {
            const QString v = x.readElementText();
            QStringList &cells = rows[row];
            while (cells.size() <= col)
                cells << QString();
            cells[col] = type == QLatin1String("s") ? strings.value(v.toInt()) : v;
        }
    }
    return rows;
}

// ---- the export ----

QString Nulls(int count)
{
    QStringList f;
    for (int i = 0; i < count; ++i)
        f << QStringLiteral("\\N");
    return f.join(u'|');
}

class SpreadsheetExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        print::InstallPrintWindows();
        // Three ports with stations, one with a leading zero.
        AddRows(site.program(), QStringLiteral("724"),
                QStringLiteral("0|59|0201|\\N\n1|59|2002|\\N\n2|19|2003|\\N\n"));
        for (const auto &[table, fields] : {std::pair{QStringLiteral("108"), 34}, {QStringLiteral("1081"), 37},
                                            {QStringLiteral("409"), 40}})
            for (int port = 0; port < 3; ++port)
                AddRows(site.program(), table, QString::number(port) + u'|' + Nulls(fields - 1) + u'\n');
    }
    void TearDown() override { SheetWindowSite::settle(); }

    // Opens the sheet, chooses the group entry, runs Print with `path` as the
    // save dialog's answer; returns the sheet's window.
    sheet::frmChild *exportSheet(int16_t program, int groupIndex, const QString &path)
    {
        site.open(program);
        sheet::frmChild *w = site.windowOf(program);
        if (!w)
            return nullptr;
        if (groupIndex > 0)
            w->doc().env.cboGroup.setListIndex(groupIndex);
        site.dialogs->files.push_back(path);
        w->doc().runFunction(sheet::FnPrint);
        return w;
    }

    ScopedSettingsFile settings;
    SheetWindowSite site;
    QTemporaryDir dir;
};

TEST_F(SpreadsheetExport, EachSheetWritesItsHeadingsAndEveryDataRowAsText)
{
    struct Case {
        int16_t program;
        int groupIndex;
        const char *fileName;
        int fixedRows;
    };
    for (const Case &c : {Case{409, 0, "MMC409.xlsx", 2}, Case{108, 0, "MMC108.xlsx", 2},
                          Case{1081, 0, "MMC1081.xlsx", 2}, Case{1081, 1, "MMC1082.xlsx", 1}}) {
        SCOPED_TRACE(c.fileName);
        const QString path = dir.filePath(QString::fromLatin1(c.fileName));
        const int asked = site.dialogs->fileRequests.size();
        // Program 108 is in the tree of the older databases only.
        site.st->DbVersion = c.program == 108 ? 299 : 375;
        app::MakeMmcList(app::ListSheets, site.st->MmcList);
        sheet::frmChild *w = exportSheet(c.program, c.groupIndex, path);
        ASSERT_NE(w, nullptr);
        // The save dialog offers the file's name in the writable folder.
        ASSERT_EQ(site.dialogs->fileRequests.size(), asked + 1);
        const dialogs::FileRequest &request = site.dialogs->fileRequests.last();
        EXPECT_EQ(request.fileName, QString::fromLatin1(c.fileName));
        EXPECT_EQ(request.folder, system::writableFolder());
        EXPECT_TRUE(request.save);
        EXPECT_EQ(frmPrint::instance(), nullptr);   // exported, not previewed
        ASSERT_FALSE(site.messages().isEmpty());
        EXPECT_TRUE(site.messages().last().contains(path)) << site.messages().last().toStdString();

        const grid::SheetGrid &g = w->doc().grdForm;
        ASSERT_EQ(g.fixedRows(), c.fixedRows);
        ASSERT_EQ(g.rows() - g.fixedRows(), 3);
        const auto rows = ReadXlsx(path);
        ASSERT_TRUE(rows.has_value());
        ASSERT_EQ(rows->size(), 1 + 3);
        const print::PrintGrid copy = print::PrintGrid::copyOf(g);
        const QStringList fixed = print::TrunkSummaryHeadings();
        for (int col = 0; col < g.cols(); ++col) {
            const QString heading = c.program == 409 ? fixed.value(col) : print::ColumnTitle(copy, col);
            EXPECT_EQ((*rows)[0].value(col), heading) << "column " << col;
        }
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < g.cols(); ++col)
                EXPECT_EQ((*rows)[1 + r].value(col), g.textMatrix(g.fixedRows() + r, col).trimmed())
                    << "row " << r << " column " << col;
        // Station numbers stay text: the leading zero is kept.
        EXPECT_EQ((*rows)[1].value(0), QStringLiteral("0201"));
        w->close();
        SheetWindowSite::settle();
    }
    // 409's fixed headings, spot-checked.
    const QStringList h = print::TrunkSummaryHeadings();
    EXPECT_EQ(h.value(0), QStringLiteral("Trunk"));
    EXPECT_EQ(h.value(13), QStringLiteral("Toll Type 6"));
    EXPECT_EQ(h.value(23), QStringLiteral("MOH Port"));
    EXPECT_EQ(h.value(79), QStringLiteral("Trk GRP 49"));
    EXPECT_EQ(h.size(), 82);
    EXPECT_TRUE(h.value(80).isEmpty() && h.value(81).isEmpty());
}

TEST_F(SpreadsheetExport, ASecondExportToTheSameNameAsksBeforeReplacingIt)
{
    const QString path = dir.filePath(QStringLiteral("MMC409.xlsx"));
    sheet::frmChild *w = exportSheet(409, 0, path);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QFile::exists(path));
    QFile::remove(path);
    QFile marker(path);
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write("kept");
    marker.close();

    // No: the file stays as it was.
    site.dialogs->messages.clear();
    site.dialogs->answers.push_back(dialogs::Answer::No);
    site.dialogs->files.push_back(path);
    w->doc().runFunction(sheet::FnPrint);
    ASSERT_EQ(site.messages(), QStringList{app::GetLangText(2110) + u'\n' + path});
    EXPECT_EQ(FileBytes(path), QByteArray("kept"));

    // Yes: the file is replaced by the workbook.
    site.dialogs->answers.push_back(dialogs::Answer::Yes);
    site.dialogs->files.push_back(path);
    w->doc().runFunction(sheet::FnPrint);
    const auto rows = ReadXlsx(path);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->size(), 4);
}

// An exported file gets the permissions any new file of the user gets (as
// the PDFs and the text dump do); a file it replaces keeps its own.
TEST_F(SpreadsheetExport, TheFileGetsTheModeOfANewFileAndAReplacedOneKeepsItsOwn)
{
    // Owner, group and others; the "user" bits only repeat the owner's.
    const auto mode = [](const QString &file) { return int(QFile::permissions(file)) & 0x7077; };
    QFile fresh(dir.filePath(QStringLiteral("fresh.txt")));
    ASSERT_TRUE(fresh.open(QIODevice::WriteOnly));
    fresh.close();
    const QString path = dir.filePath(QStringLiteral("MMC409.xlsx"));
    sheet::frmChild *w = exportSheet(409, 0, path);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(ReadXlsx(path).has_value());
    EXPECT_EQ(mode(path), mode(fresh.fileName()));

    const QFile::Permissions own = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path, own));
    site.dialogs->answers.push_back(dialogs::Answer::Yes);
    site.dialogs->files.push_back(path);
    w->doc().runFunction(sheet::FnPrint);
    ASSERT_TRUE(ReadXlsx(path).has_value());
    EXPECT_EQ(mode(path), int(own));
    // No temporary file is left beside it.
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("MMC409.xlsx"), QStringLiteral("fresh.txt")}));
}

TEST_F(SpreadsheetExport, AFileThatCannotBeWrittenGivesAMessageAndLeavesNoPartialFile)
{
    // A folder that does not exist (the workbook cannot be written), and a
    // target that is a folder (refused before anything is written).
    QDir(dir.path()).mkdir(QStringLiteral("MMC1081.xlsx"));
    struct Case {
        int16_t program;
        QString path;
        QString folder;
    };
    for (const Case &c : {Case{409, dir.filePath(QStringLiteral("missing/MMC409.xlsx")), dir.path()},
                          Case{1081, dir.filePath(QStringLiteral("MMC1081.xlsx")), dir.path()}}) {
        SCOPED_TRACE(c.path.toStdString());
        site.dialogs->messages.clear();
        site.dialogs->answers.push_back(dialogs::Answer::Yes);   // replace the "file"
        sheet::frmChild *w = exportSheet(c.program, 0, c.path);
        ASSERT_NE(w, nullptr);
        const QStringList shown = site.messages();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_TRUE(shown.last().startsWith(app::GetLangText(32501))) << shown.last().toStdString();
        EXPECT_TRUE(shown.last().contains(c.path));
        // Nothing but the folder made above is left.
        EXPECT_EQ(QDir(c.folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                  QStringList{QStringLiteral("MMC1081.xlsx")});
        EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("MMC1081.xlsx"))).isDir());
        w->close();
        SheetWindowSite::settle();
    }
}

// The workbook is written beside the name and renamed onto it: a name as
// long as a name may be (255 bytes) is written, and a link under the name
// gives way to the workbook while the file it led to stays as it was.
// Nothing else is left in either folder.
TEST_F(SpreadsheetExport, ALongNameIsWrittenAndALinkAtTheNameIsReplacedNotItsFile)
{
    QTemporaryDir others;
    const QString other = others.filePath(QStringLiteral("other.qzd"));
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("another site file");
    }
    struct Case {
        const char *what;
        QString name;
        bool link;
    };
    const Case cases[] = {
        {"a name of 255 bytes", QString(250, u'n') + QStringLiteral(".xlsx"), false},
        {"a link to another file", QStringLiteral("linked.xlsx"), true},
    };
    site.open(409);
    sheet::frmChild *w = site.windowOf(409);
    ASSERT_NE(w, nullptr);
    QStringList written;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(c.name);
        ASSERT_LE(QFile::encodeName(c.name).size(), 255);
        if (c.link) {
            ASSERT_TRUE(QFile::link(other, path));
            site.dialogs->answers.push_back(dialogs::Answer::Yes);   // the link is replaced
        }
        site.dialogs->messages.clear();
        site.dialogs->files.push_back(path);
        w->doc().runFunction(sheet::FnPrint);
        const QStringList shown = site.messages();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_TRUE(shown.last().startsWith(app::GetLangText(32500))) << shown.last().toStdString();
        const auto rows = ReadXlsx(path);
        ASSERT_TRUE(rows.has_value());
        EXPECT_EQ(rows->size(), 4);
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        written << c.name;
        written.sort();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), written);
    }
    EXPECT_EQ(FileBytes(other), QByteArray("another site file"));
    EXPECT_EQ(QDir(others.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("other.qzd")});
}

// An export killed while it writes leaves, beside the name, only the part
// of a writer whose process has ended, which the clean-up of the folder
// removes; the name keeps what it held.
TEST_F(SpreadsheetExport, WhatAKilledExportLeavesIsRemovedByTheCleanUp)
{
    const QString path = dir.filePath(QStringLiteral("big.xlsx"));
    const QVector<QStringList> rows(60000, QStringList{QStringLiteral("0201"), QStringLiteral("Station name"),
                                                       QStringLiteral("12345678"), QStringLiteral("text")});
    const auto entries = [&] {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        spreadsheet::WriteXlsx(path, rows);
        ::_exit(0);
    }
    QElapsedTimer waited;
    waited.start();
    while (entries().isEmpty() && waited.elapsed() < 30000)
        ::usleep(200);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const QStringList left = entries();
    ASSERT_TRUE(WIFSIGNALED(status)) << "the export ended before it was killed: " << left.join(u'|').toStdString();
    ASSERT_FALSE(left.isEmpty());
    EXPECT_FALSE(left.contains(QStringLiteral("big.xlsx")));
    system::RemoveStaleParts(dir.path());
    EXPECT_EQ(entries(), QStringList{}) << left.join(u'|').toStdString();
}

TEST_F(SpreadsheetExport, CancellingTheSaveDialogWritesNothingAndSaysNothing)
{
    site.open(409);
    sheet::frmChild *w = site.windowOf(409);
    ASSERT_NE(w, nullptr);
    site.dialogs->messages.clear();
    site.dialogs->files.push_back(std::nullopt);
    w->doc().runFunction(sheet::FnPrint);
    EXPECT_TRUE(site.messages().isEmpty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// ---- key labels ----

TEST(KeyLabelLayout, LabelsAreFramedStripsOfTwentyTwoSideBySide)
{
    const QVector<print::KeyLabel> three{{QStringLiteral("1"), QStringLiteral("Line"), QStringLiteral("2001")},
                                         {QStringLiteral("2"), QStringLiteral("A feature name too long"),
                                          QStringLiteral("value too long")},
                                         {QStringLiteral("3"), QString(), QString()}};
    EXPECT_EQ(print::KeyLabelLines(three), (QStringList{
                                               QStringLiteral("+------------------------+"),
                                               QStringLiteral("|  1 Line        2001    |"),
                                               QStringLiteral("+------------------------+"),
                                               QStringLiteral("|  2 A feature n value t |"),
                                               QStringLiteral("+------------------------+"),
                                               QStringLiteral("|  3                     |"),
                                               QStringLiteral("+------------------------+"),
                                           }));

    // 30 labels: a strip of 22 and one of 8, whose place below its last
    // frame stays blank.
    QVector<print::KeyLabel> thirty;
    for (int k = 1; k <= 30; ++k)
        thirty << print::KeyLabel{QString::number(k), QStringLiteral("F"), QStringLiteral("V")};
    const QStringList lines = print::KeyLabelLines(thirty);
    ASSERT_EQ(lines.size(), 2 * 22 + 1);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("|  1 F")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("    | 23 F")));
    EXPECT_TRUE(lines[2 * 8].endsWith(QStringLiteral("+    +------------------------+")));
    EXPECT_EQ(lines[2 * 8 + 1], QStringLiteral("|  9 F           V       |"));
    EXPECT_TRUE(print::KeyLabelLines({}).isEmpty());
}

TEST(KeyLabelLayout, MarginsAreMillimetresInRange)
{
    struct Case {
        const char *text;
        std::optional<double> mm;
    };
    for (const Case &c : {Case{"0", 0.0}, Case{" 12.5 ", 12.5}, Case{"7,5", 7.5}, Case{"50", 50.0},
                          Case{"50.1", std::nullopt}, Case{"-1", std::nullopt}, Case{"abc", std::nullopt},
                          Case{"", std::nullopt}, Case{"nan", std::nullopt}}) {
        EXPECT_EQ(print::ParseKeyLabelMargin(QString::fromLatin1(c.text)), c.mm) << c.text;
    }
    const preview::PageSetup base = preview::PageSetup::standard();
    const preview::PageSetup set =
        print::KeyLabelPageSetup(base, {QStringLiteral("25.4"), QStringLiteral("wrong")});
    EXPECT_DOUBLE_EQ(set.margins.top(), 72.0);
    EXPECT_DOUBLE_EQ(set.margins.left(), base.margins.left());
    EXPECT_DOUBLE_EQ(set.margins.bottom(), base.margins.bottom());
}

class KeyLabelWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        print::InstallPrintWindows();
        // Keysets for the key sheets' station selector.
        AddRows(site.program(), QStringLiteral("724"), QStringLiteral("0|59|2001|\\N\n1|59|2002|3002\n"));
    }
    void TearDown() override
    {
        if (frmKeyPrint *w = frmKeyPrint::instance())
            w->close();
        if (frmPrint *w = frmPrint::instance())
            w->close();
        SheetWindowSite::settle();
    }

    // Opens a key sheet, gives its grid `rows` rows (key r: "F<r>", "V<r>")
    // and runs its Print.
    sheet::frmChild *printKeys(int16_t program, int rows)
    {
        site.open(program);
        sheet::frmChild *w = site.windowOf(program);
        if (!w)
            return nullptr;
        grid::SheetGrid &g = w->doc().grdForm;
        g.setRows(rows);
        for (int r = g.fixedRows(); r < rows; ++r) {
            g.setTextMatrix(r, 0, QString::number(r));
            g.setTextMatrix(r, 1, QStringLiteral("F%1").arg(r));
            g.setTextMatrix(r, 2, QStringLiteral("V%1").arg(r));
        }
        EXPECT_TRUE(w->doc().buttonEnabled(sheet::FnPrint));
        w->doc().runFunction(sheet::FnPrint);
        return w;
    }

    static int labelCount(const QStringList &lines)
    {
        static const QRegularExpression label(QStringLiteral("\\| +\\d+ F"));
        int n = 0;
        for (const QString &l : lines)
            n += static_cast<int>(l.count(label));
        return n;
    }

    ScopedSettingsFile settings;
    SheetWindowSite site;
};

TEST_F(KeyLabelWindow, KeysetGridsOpenTheLabelsAndOtherGridsThePreview)
{
    struct Case {
        int16_t program;
        int rows;
        int labels;   // -1: the ordinary preview
    };
    for (const Case &c : {Case{722, 9, 8}, Case{722, 45, 44}, Case{722, 46, -1}, Case{723, 9, 8}}) {
        SCOPED_TRACE(testing::Message() << c.program << " with " << c.rows << " rows");
        sheet::frmChild *w = printKeys(c.program, c.rows);
        ASSERT_NE(w, nullptr);
        if (c.labels < 0) {
            EXPECT_EQ(frmKeyPrint::instance(), nullptr);
            ASSERT_NE(frmPrint::instance(), nullptr);
            frmPrint::instance()->close();
        } else {
            frmKeyPrint *labels = frmKeyPrint::instance();
            ASSERT_NE(labels, nullptr);
            EXPECT_EQ(frmPrint::instance(), nullptr);
            EXPECT_FALSE(labels->isModal());
            EXPECT_TRUE(site.st->FormOpen[app::FormKeyPrint]);
            const preview::PreviewDocument &doc = labels->document();
            EXPECT_EQ(labelCount(doc.lines()), c.labels);
            EXPECT_EQ(doc.pageCount(), 1);
            EXPECT_TRUE(doc.lines().join(u'\n').contains(QStringLiteral("| %1 F%2").arg(c.labels, 2).arg(c.labels)));
            labels->close();
            SheetWindowSite::settle();
            EXPECT_FALSE(site.st->FormOpen[app::FormKeyPrint]);
        }
        w->close();
        SheetWindowSite::settle();
    }
}

TEST_F(KeyLabelWindow, MarginsAreReadFromAndWrittenToTheSettingsAsTyped)
{
    const QString option = QString::fromLatin1(settings::kKeyPath) + QStringLiteral("OPTION");
    settings::SetRegString(option, QStringLiteral("TOPMARGIN"), QStringLiteral("20"));
    settings::SetRegString(option, QStringLiteral("LEFTMARGIN"), QStringLiteral("7,5"));
    ASSERT_NE(printKeys(722, 9), nullptr);
    frmKeyPrint *w = frmKeyPrint::instance();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->txtTopMargin()->text(), QStringLiteral("20"));
    EXPECT_EQ(w->txtLeftMargin()->text(), QStringLiteral("7,5"));
    EXPECT_NEAR(w->document().pageSetup().margins.top(), 20 * 72 / 25.4, 1e-9);
    EXPECT_NEAR(w->document().pageSetup().margins.left(), 7.5 * 72 / 25.4, 1e-9);

    // A margin in range is stored as typed and applied.
    w->txtTopMargin()->setText(QStringLiteral(" 30 "));
    EXPECT_TRUE(w->applyMargins());
    EXPECT_EQ(settings::GetRegString(option, QStringLiteral("TOPMARGIN")), QStringLiteral(" 30 "));
    EXPECT_NEAR(w->document().pageSetup().margins.top(), 30 * 72 / 25.4, 1e-9);

    // Out of range: a message, the typed text stays in its box, nothing stored.
    site.dialogs->messages.clear();
    w->txtLeftMargin()->setText(QStringLiteral("80"));
    EXPECT_FALSE(w->applyMargins());
    EXPECT_EQ(site.messages(), QStringList{app::GetLangText(32507)});
    EXPECT_EQ(w->txtLeftMargin()->text(), QStringLiteral("80"));
    EXPECT_EQ(settings::GetRegString(option, QStringLiteral("LEFTMARGIN")), QStringLiteral("7,5"));
    EXPECT_NEAR(w->document().pageSetup().margins.left(), 7.5 * 72 / 25.4, 1e-9);
}

TEST_F(KeyLabelWindow, SavePdfWritesTheLabelPage)
{
    ASSERT_NE(printKeys(722, 9), nullptr);
    frmKeyPrint *w = frmKeyPrint::instance();
    ASSERT_NE(w, nullptr);
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("labels"));
    site.dialogs->files.push_back(path);
    EXPECT_TRUE(w->savePdf());
    const QString pdf = path + QStringLiteral(".pdf");
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(FileBytes(pdf).startsWith("%PDF"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (Debian package poppler-utils) is missing: the PDF is not read back";
    QProcess text;
    text.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString body = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(body.contains(QStringLiteral("F8"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("V1"))) << body.toStdString();
}

} // namespace
