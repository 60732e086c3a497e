// The print-for-file window: hundreds by user mode, ticks kept across
// hundreds, select all, the run's counter, the runs that write nothing, and
// the question before the file it proposes is replaced.
#include "dumpsite.h"

#include "dump/windows/frmPrintFile.h"
#include "core/language.h"
#include "platform/dialogs/scripted.h"
#include "platform/system/paths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>

using namespace dravin;
using namespace dravin::test;

namespace {

const char *kPrograms = R"(
rows
V|3|75||0|Land|1|Zentra|38|\N|-1
end

table 104
col port_no integer
col name text(20)
rows
0|Desk
end
)";

app::MmcListEntry Entry(int16_t mmc)
{
    app::MmcListEntry e;
    e.mmc_no = mmc;
    e.text = QStringLiteral("%1 Program").arg(mmc);
    e.selected = 0;
    return e;
}

class PrintFileWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tool's own texts: every text the window shows has one.
        site.st->LangDb = db::Database::open(builtDbDir() + QStringLiteral("/LangTable.mdb"),
                                             db::Database::OpenMode::ReadOnly);
        site.st->LangRecordset = site.st->LangDb->openRecordset(QStringLiteral("SELECT * FROM lang_table"));
        site.programText(QString::fromUtf8(kOnePortMap) + QString::fromUtf8(kFileInfoTable) + QString::fromUtf8(kPrograms));
    }
    // The window over a list of our own.
    std::unique_ptr<dump::frmPrintFile> open(const QVector<int16_t> &programs)
    {
        auto w = std::make_unique<dump::frmPrintFile>();
        w->PrintMmcList.clear();
        for (int16_t mmc : programs)
            w->PrintMmcList << Entry(mmc);
        w->DispMmcListIntoGrid();
        return w;
    }
    static QStringList shown(dump::frmPrintFile &w)
    {
        QStringList titles;
        for (int r = 0; r < w.grdMMC->rowCount(); ++r)
            titles << w.grdMMC->item(r, 1)->text().section(u' ', 0, 0);
        return titles;
    }
    static void showHundred(dump::frmPrintFile &w, const QString &hundred)
    {
        w.cboKinds->setCurrentText(hundred);
        w.DispMmcListIntoGrid();
    }
    DumpSite site;
    dialogs::ScopedScriptedDialogs dlg;
};

TEST_F(PrintFileWindow, HundredsEndAt900ForSuperAnd700ForAdmin)
{
    for (const auto &[mode, last] : {std::pair{app::SUPER, QStringLiteral("900")}, std::pair{app::ADMIN, QStringLiteral("700")}}) {
        site.st->UserMode = mode;
        dump::frmPrintFile w;
        EXPECT_EQ(w.cboKinds->itemText(0), QStringLiteral("100"));
        EXPECT_EQ(w.cboKinds->itemText(w.cboKinds->count() - 1), last);
        EXPECT_TRUE(w.lblPath->text().endsWith(QStringLiteral("/Database.txt")));
    }
}

// The file the window proposes is asked about before what stands under its
// name is replaced, as a file the user chose is: No leaves it as it was.
TEST_F(PrintFileWindow, TheProposedFileIsAskedAboutBeforeItIsReplaced)
{
    system::setProgramFolder(site.dir.path());
    const QString proposed = system::writablePath(QStringLiteral("Database.txt"));
    {
        QFile notes(proposed);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("notes");
    }
    for (const dialogs::Answer answer : {dialogs::Answer::No, dialogs::Answer::Yes}) {
        const bool yes = answer == dialogs::Answer::Yes;
        SCOPED_TRACE(yes ? "Yes" : "No");
        auto w = open({104});
        w->PrintMmcList[0].selected = 255;
        ASSERT_EQ(w->lblPath->text(), proposed);
        dlg->messages.clear();
        dlg->answers = {answer};
        EXPECT_EQ(w->cmdPrint_Click(), yes);
        ASSERT_FALSE(dlg->messages.isEmpty());
        EXPECT_TRUE(dlg->messages[0].text.startsWith(app::GetLangText(2110))) << dlg->messages[0].text.toStdString();
        EXPECT_EQ(FileBytes(proposed) == QByteArray("notes"), !yes);
    }
    system::setProgramFolder(QString());
}

TEST_F(PrintFileWindow, SubProgramsStandUnderTheirHundredAndTicksSurviveAChange)
{
    auto w = open({100, 1021, 104, 202, 600, 6011, 999});
    EXPECT_EQ(shown(*w), (QStringList{"100", "1021", "104"}));
    w->grdMMC->item(1, 2)->setCheckState(Qt::Checked);     // 1021
    showHundred(*w, QStringLiteral("600"));
    EXPECT_EQ(shown(*w), (QStringList{"600", "6011"}));
    showHundred(*w, QStringLiteral("900"));
    EXPECT_EQ(shown(*w), (QStringList{"999"}));
    showHundred(*w, QStringLiteral("100"));
    EXPECT_EQ(w->grdMMC->item(1, 2)->checkState(), Qt::Checked);
    EXPECT_EQ(w->grdMMC->item(0, 2)->checkState(), Qt::Unchecked);
    EXPECT_EQ(w->PrintMmcList[1].selected, 255);
}

TEST_F(PrintFileWindow, SelectAllTicksEveryHundred)
{
    auto w = open({100, 202, 301});
    showHundred(*w, QStringLiteral("300"));
    w->chkAll->setChecked(true);
    w->chkAll_Click();
    for (const app::MmcListEntry &e : w->PrintMmcList)
        EXPECT_EQ(e.selected, 255) << e.mmc_no;
    w->chkAll->setChecked(false);
    w->chkAll_Click();
    for (const app::MmcListEntry &e : w->PrintMmcList)
        EXPECT_EQ(e.selected, 0) << e.mmc_no;
}

TEST_F(PrintFileWindow, RunCountsEachProgramAndWritesThemInListOrder)
{
    auto w = open({104, 105, 202, 103});
    for (int i : {0, 2, 3})
        w->PrintMmcList[i].selected = 255;
    const QString file = site.dir.filePath(QStringLiteral("out.txt"));
    w->lblPath->setText(file);
    QStringList counts;
    QObject::connect(w.get(), &dump::frmPrintFile::programWritten, [&] { counts << w->lblCount->text(); });
    EXPECT_TRUE(w->cmdPrint_Click());
    EXPECT_EQ(counts, (QStringList{"1/3", "2/3", "3/3"}));
    EXPECT_EQ(w->prgTotal->maximum(), 3);
    EXPECT_EQ(w->prgTotal->value(), 3);
    ASSERT_FALSE(dlg->messages.isEmpty());
    EXPECT_FALSE(app::GetLangText(2210).isEmpty());
    EXPECT_EQ(dlg->messages.last().text, app::GetLangText(2210));
    // The finished run no longer reads as one still writing.
    EXPECT_EQ(w->lblMmc->text(), app::GetLangText(2210));
    const QString text = QString::fromUtf8(FileBytes(file));
    const auto at = [&](const char *title) { return text.indexOf(QString::fromLatin1(title)); };
    EXPECT_GT(at("[ 104 Program ]"), 0);
    EXPECT_GT(at("[ 202 Program ]"), at("[ 104 Program ]"));
    EXPECT_GT(at("[ 103 Program ]"), at("[ 202 Program ]"));
    EXPECT_LT(at("[ 105 Program ]"), 0);
}

TEST_F(PrintFileWindow, RunsThatCannotWriteSaySoAndKeepTheWindow)
{
    QFile plain(site.dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    struct Case {
        const char *what;
        QString path;
        bool tick;
        int16_t text;
    };
    const Case cases[] = {
        {"unwritable folder", site.dir.filePath(QStringLiteral("plain/Database.txt")), true, 32205},
        {"nothing ticked", site.dir.filePath(QStringLiteral("none.txt")), false, 32204},
        {"no path", QString(), true, 9188},
    };
    for (const Case &c : cases) {
        auto w = open({104});
        w->PrintMmcList[0].selected = c.tick ? 255 : 0;
        w->lblPath->setText(c.path);
        dlg->messages.clear();
        EXPECT_FALSE(w->cmdPrint_Click()) << c.what;
        ASSERT_EQ(dlg->messages.size(), 1) << c.what;
        ASSERT_FALSE(app::GetLangText(c.text).isEmpty()) << c.what;
        EXPECT_TRUE(dlg->messages[0].text.startsWith(app::GetLangText(c.text))) << c.what;
        EXPECT_TRUE(w->isEnabled()) << c.what;
        EXPECT_EQ(w->result(), 0) << c.what;
        if (!c.path.isEmpty()) {
            EXPECT_FALSE(QFile::exists(c.path)) << c.what;
        }
    }
}

// A block that an error cut short is named at the end instead of a message
// that the dump is complete; the next good run says complete again.
TEST_F(PrintFileWindow, RunWithACutBlockNamesItInsteadOfClaimingAWholeDump)
{
    // An 841 table of an older layout lacks the fields from 14 on.
    site.programText(QStringLiteral("table 841\ncol v0 integer\ncol v1 integer\nrows\n305|312\nend\n"));
    const QString file = site.dir.filePath(QStringLiteral("out.txt"));
    for (bool withCut : {true, false}) {
        auto w = open({104, 841});
        w->PrintMmcList[0].selected = 255;
        w->PrintMmcList[1].selected = withCut ? 255 : 0;
        w->lblPath->setText(file);
        dlg->messages.clear();
        EXPECT_TRUE(w->cmdPrint_Click());
        ASSERT_EQ(dlg->messages.size(), 1);
        const QString text = dlg->messages[0].text;
        if (withCut) {
            EXPECT_TRUE(text.startsWith(app::GetLangText(32650))) << text.toStdString();
            EXPECT_TRUE(text.endsWith(QStringLiteral("\n841 Program"))) << text.toStdString();
            EXPECT_TRUE(QString::fromUtf8(FileBytes(file)).contains(app::GetLangText(32201)));
        } else {
            EXPECT_EQ(text, app::GetLangText(2210));
        }
    }
}

} // namespace
