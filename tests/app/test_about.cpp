// About box and version history: the notes of a version, their numbering and
// splitting, the printed pages, and the two windows.
#include "core/language.h"
#include "core/state.h"
#include "app/frmAbout.h"
#include "app/frmDetails.h"
#include "app/versionhistory.h"
#include "platform/preview/output.h"
#include "widgets/previewwidget.h"
#include "support/testsupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::app;

namespace {

QString Heading(int section) { return GetLangText(static_cast<int16_t>(9167 + section)); }

int PdfPageCount(const QString &path)
{
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    return static_cast<int>(QString::fromLatin1(test::FileBytes(path)).count(page));
}

// Language texts from the built language database; the version notes from a
// small fixture of our own, unless a test uses the built ones.
class VersionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        builtLang = db::Database::open(QDir(test::builtDbDir()).filePath(QStringLiteral("LangTable.mdb")),
                                       db::Database::OpenMode::ReadOnly);
        st->LangRecordset = builtLang->openRecordset(QStringLiteral("SELECT * FROM lang_table"));
        fixture = db::Database::create(dir.filePath(QStringLiteral("lang.mdb")));
        const QString n100(100, u'a');
        const QString k65(65, QChar(0xD55C));
        test::LoadDbtText(*fixture, QStringLiteral(
            "table ver_details\n"
            "col nindex integer\ncol bindex integer\ncol detail_english memo\ncol detail_korean memo\n"
            "rows\n"
            "2|3|  third section first  |\n"
            "2|1|first a|\xed\x95\x9c a\n"
            "2|1|first b|\n"
            "5|1|%1|%2\n"
            "5|1|%1b|%2\xed\x95\x9c\n"
            "7|2|n01\n7|2|n02\n7|2|n03\n7|2|n04\n7|2|n05\n7|2|n06\n7|2|n07\n7|2|n08\n7|2|n09\n7|2|n10\n7|2|n11\n"
            "end\n").arg(n100, k65));
    }
    void TearDown() override
    {
        st->LangRecordset.reset();
        st->LangDb.reset();
    }

    QTemporaryDir dir;
    ScopedState st;
    std::unique_ptr<db::Database> builtLang;
    std::unique_ptr<db::Database> fixture;
};

} // namespace

TEST(VersionHistory, ListsTheTenVersionsInOrder)
{
    const QStringList labels = VersionLabels();
    ASSERT_EQ(labels.size(), 10);
    EXPECT_EQ(labels.first(), QStringLiteral("V2.0  2004-08-04"));
    EXPECT_EQ(labels[2], QStringLiteral("V2.11  2004-11-24"));
    EXPECT_EQ(labels[4], QStringLiteral("V2.13  2005-06-17"));
    EXPECT_EQ(labels[5], QStringLiteral("V2.13  2005-09-21"));
    EXPECT_EQ(labels.last(), QStringLiteral("V2.17  2007-09-10"));
}

TEST(VersionHistory, NotesAreNumberedAndCutOnce)
{
    struct Case { int number; QString note; int width; QStringList lines; };
    const QString a100(100, u'a');
    const QString k66(66, QChar(0xD55C));
    const Case cases[] = {
        {1, QStringLiteral("  short  "), kNoteWidth, {QStringLiteral("01: short")}},
        {9, QStringLiteral("x"), kNoteWidth, {QStringLiteral("09: x")}},
        {10, QStringLiteral("x"), kNoteWidth, {QStringLiteral("10: x")}},
        {123, QString(), kNoteWidth, {QStringLiteral("123: ")}},
        {1, a100, kNoteWidth, {QStringLiteral("01: ") + a100}},
        {2, a100 + u'b', kNoteWidth, {QStringLiteral("02: ") + a100, QStringLiteral("       b")}},
        // The rest is not cut again, however long.
        {3, a100 + a100 + a100, kNoteWidth, {QStringLiteral("03: ") + a100, QString(7, u' ') + a100 + a100}},
        {1, k66.left(65), kNoteWidthKorean, {QStringLiteral("01: ") + k66.left(65)}},
        {1, k66, kNoteWidthKorean, {QStringLiteral("01: ") + k66.left(65), QString(7, u' ') + k66.right(1)}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatVersionNote(c.number, c.note, c.width), c.lines) << c.note.size();
}

TEST_F(VersionTest, SectionsWithNotesGetAnEmptyLineAndAHeading)
{
    ASSERT_FALSE(Heading(1).isEmpty());
    struct Case { int16_t nindex; bool korean; QStringList lines; };
    const QString a100(100, u'a');
    const QString k65(65, QChar(0xD55C));
    const Case cases[] = {
        // Sections in order 1, 2, 3 whatever the rows' order; a section
        // without rows adds nothing.
        {2, false, {QString(), Heading(1), QStringLiteral("01: first a"), QStringLiteral("02: first b"),
                    QString(), Heading(3), QStringLiteral("01: third section first")}},
        // Korean shows the Korean note, and the English one where a row has none.
        {2, true, {QString(), Heading(1), QStringLiteral("01: \xed\x95\x9c a"), QStringLiteral("02: first b"),
                   QString(), Heading(3), QStringLiteral("01: third section first")}},
        // 100 characters stay on one line in English; Korean cuts after 65.
        {5, false, {QString(), Heading(1), QStringLiteral("01: ") + a100, QStringLiteral("02: ") + a100,
                    QStringLiteral("       b")}},
        {5, true, {QString(), Heading(1), QStringLiteral("01: ") + k65, QStringLiteral("02: ") + k65,
                   QStringLiteral("       \xed\x95\x9c")}},
        // A version without rows shows nothing.
        {0, false, {}},
        {9, true, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VersionDetailLines(*fixture, c.nindex, c.korean), c.lines) << c.nindex << c.korean;

    const QStringList eleven = VersionDetailLines(*fixture, 7, false);
    EXPECT_EQ(st->SqlText, QStringLiteral("SELECT * FROM ver_details WHERE nindex = 7 and bindex = 3"));
    ASSERT_EQ(eleven.size(), 13);
    EXPECT_EQ(eleven[1], Heading(2));
    EXPECT_EQ(eleven[11], QStringLiteral("10: n10"));
    EXPECT_EQ(eleven[12], QStringLiteral("11: n11"));

    // A language database without the table gives an empty list.
    auto bare = db::Database::create(dir.filePath(QStringLiteral("bare.mdb")));
    EXPECT_TRUE(VersionDetailLines(*bare, 2, false).isEmpty());
}

TEST_F(VersionTest, PrintedPagesCarryTheHeaderAndPageNumbers)
{
    preview::PreviewDocument doc;
    const QStringList lines = VersionDetailLines(*fixture, 2, false);
    ComposeVersionPrint(doc, QStringLiteral(" V2.11  2004-11-24 "), lines, QDate(2024, 3, 5));
    ASSERT_EQ(doc.pageCount(), 1);
    const preview::PageText &page = doc.pages()[0];
    EXPECT_EQ(page.header.left, QStringLiteral("Dravin ") + GetLangText(132) + QStringLiteral(" : V2.11  2004-11-24"));
    EXPECT_EQ(page.header.right, QString());
    EXPECT_EQ(page.footer.left, QStringLiteral("05-Mar-24"));
    EXPECT_EQ(page.footer.right, QStringLiteral(" Page 1"));
    // A heading (it begins with "[") is followed by an empty line.
    ASSERT_TRUE(Heading(1).startsWith(u'['));
    EXPECT_EQ(page.lines, (QStringList{QString(), Heading(1), QString(), QStringLiteral("01: first a"),
                                       QStringLiteral("02: first b"), QString(), Heading(3), QString(),
                                       QStringLiteral("01: third section first")}));

    // A long history runs over pages, each numbered.
    QStringList many;
    for (int i = 1; i <= doc.linesPerPage() + 5; ++i)
        many += FormatVersionNote(i, QStringLiteral("note"), kNoteWidth);
    ComposeVersionPrint(doc, QStringLiteral("V2.0  2004-08-04"), many, QDate(2024, 3, 5));
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(doc.pages()[1].footer.right, QStringLiteral(" Page 2"));
    EXPECT_EQ(doc.pages()[1].header, doc.pages()[0].header);
    EXPECT_EQ(doc.pages()[1].lines.size(), 5);

    // Nothing to print: no page.
    ComposeVersionPrint(doc, QStringLiteral("V2.0  2004-08-04"), {}, QDate(2024, 3, 5));
    EXPECT_EQ(doc.pageCount(), 0);
}

TEST_F(VersionTest, TheWindowOpensAtTheLastVersionAndPrintsToPdf)
{
    st->LangDb = db::Database::open(QDir(test::builtDbDir()).filePath(QStringLiteral("LangTable.mdb")),
                                    db::Database::OpenMode::ReadOnly);
    QTemporaryDir out;
    preview::ScopedRecordingPrintService printer(out.path());

    frmDetails w;
    w.setPrintDate(QDate(2024, 3, 5));
    EXPECT_TRUE(st->FormOpen[FormDetails]);
    EXPECT_EQ(w.windowTitle(), GetLangText(251));
    EXPECT_EQ(w.cboList()->count(), 10);
    EXPECT_EQ(w.cboList()->currentIndex(), 9);
    EXPECT_FALSE(w.vpPrint()->isVisibleTo(&w));
    const QStringList expected = VersionDetailLines(*st->LangDb, 9, false);
    ASSERT_FALSE(expected.isEmpty());
    QStringList shown;
    for (int i = 0; i < w.lstDetail()->count(); ++i)
        shown << w.lstDetail()->item(i)->text();
    EXPECT_EQ(shown, expected);

    w.Command1_Click(0);
    ASSERT_EQ(printer->printed.size(), 1);
    const auto &pages = printer->printed[0];
    ASSERT_EQ(pages.size(), w.vpPrint()->document().pageCount());
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_EQ(pages[0].header.left, QStringLiteral("Dravin ") + GetLangText(132) + QStringLiteral(" : V2.17  2007-09-10"));
    EXPECT_EQ(pages[0].footer, (preview::BandText{QStringLiteral("05-Mar-24"), QStringLiteral(" Page 1")}));
    ASSERT_EQ(printer->pdfFiles.size(), 1);
    EXPECT_TRUE(test::FileBytes(printer->pdfFiles[0]).startsWith("%PDF"));
    EXPECT_EQ(PdfPageCount(printer->pdfFiles[0]), pages.size());

    // Choosing another version shows its notes.
    w.cboList()->setCurrentIndex(0);
    EXPECT_EQ(w.lstDetail()->count(), VersionDetailLines(*st->LangDb, 0, false).size());

    w.Command1_Click(1);
    EXPECT_FALSE(st->FormOpen[FormDetails]);
    EXPECT_EQ(st->FormTable[FormDetails], nullptr);
}

TEST_F(VersionTest, AnEmptyVersionPrintsNothing)
{
    st->LangDb = std::move(fixture);
    preview::ScopedRecordingPrintService printer;
    frmDetails w;
    EXPECT_EQ(w.lstDetail()->count(), 0);            // version 9 has no rows here
    w.Command1_Click(0);
    EXPECT_EQ(w.vpPrint()->document().pageCount(), 0);
    EXPECT_TRUE(printer->printed.isEmpty());
    w.cboList()->setCurrentIndex(2);
    EXPECT_EQ(w.lstDetail()->count(), 7);
    w.Command1_Click(0);
    EXPECT_EQ(printer->printed.size(), 1);
}

TEST_F(VersionTest, AboutBoxShowsItsTextsAndClosesOnEscOnly)
{
    frmAbout box;
    box.show();
    EXPECT_TRUE(st->FormOpen[FormAbout]);
    EXPECT_EQ(st->FormTable[FormAbout], &box);
    EXPECT_EQ(box.windowTitle(), GetLangText(130));
    EXPECT_EQ(box.lblDisclaimer()->text(), GetLangText(131));
    EXPECT_EQ(box.label1()->text(), GetLangText(132));
    EXPECT_EQ(box.lblMajor()->text(), QStringLiteral("T3.75b  2009.01.23"));

    for (int key : {int(Qt::Key_Return), int(Qt::Key_Space), int(Qt::Key_A), int(Qt::Key_F4)}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&box, &press);
        EXPECT_TRUE(box.isVisible()) << key;
    }
    box.Form_KeyDown(13, Qt::NoModifier);
    EXPECT_TRUE(box.isVisible());
    EXPECT_TRUE(st->FormOpen[FormAbout]);

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &esc);
    EXPECT_FALSE(box.isVisible());
    EXPECT_FALSE(st->FormOpen[FormAbout]);
    EXPECT_EQ(st->FormTable[FormAbout], nullptr);
}
