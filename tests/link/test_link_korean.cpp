// A Korean name typed into the station names on line: cut by bytes of the
// Korean code page to its column (never inside a character), stored, sent
// to the exchange, and downloaded back equal.
#include "linkfixture.h"
#include "programs/golden.h"

#include "app/mdiDravin.h"
#include "link/request.h"
#include "link/upload.h"
#include "platform/codepage/codepage.h"
#include "sheet/edit/celledit.h"
#include "sheet/edit/editcontext.h"
#include "sheetwindow/frmChild.h"
#include "sheetwindow/opener.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace dravin;
using namespace dravin::test;

namespace {

class KoreanOnLine : public LinkFixture {};

TEST_F(KoreanOnLine, ANameTypedIntoTheStationNamesIsCutByBytesSentAndComesBackEqual)
{
    st->LangIndex = 1;
    codepage::SetLanguage(1);
    auto w = std::make_unique<app::mdiDravin>(QString());
    sheet::InstallSheetOpener();
    sheet::setSheetCommandLine(QStringLiteral("dravin"));
    goOnLine();
    ASSERT_TRUE(st->OnLine) << lastMessage().toStdString();
    // The exchange holds the station names of a populated site.
    st->ProgramDb->execute(QStringLiteral("DELETE FROM [104]"));
    LoadSiteRows(*st->ProgramDb, sourceDir() + QStringLiteral("/tests/programs/roundtrip_100.dbt"), {QStringLiteral("104")});
    link::UploadMmcData(9, link::kPhaseSheetSave);
    ASSERT_EQ(st->LinkState, 1) << lastMessage().toStdString();

    QTreeWidget *tree = w->tvTreeView();
    QTreeWidgetItem *node = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0).startsWith(QStringLiteral("104")))
            node = *it;
    ASSERT_NE(node, nullptr);
    w->tvTreeView_NodeClick(node);
    w->tvTreeView_DblClick();
    const auto subs = w->mdiArea()->subWindowList();
    ASSERT_EQ(subs.size(), 1) << lastMessage().toStdString();
    auto *sheetWindow = qobject_cast<sheet::frmChild *>(subs.first()->widget());
    ASSERT_NE(sheetWindow, nullptr);
    sheet::SheetDoc &doc = sheetWindow->doc();
    grid::SheetGrid &g = doc.grdForm;
    ASSERT_GT(g.rows(), g.fixedRows());

    // Seven Hangul syllables are 14 bytes in the Korean code page; the name
    // column holds 11 bytes, so five whole syllables stay.
    const QString typed = QString::fromUtf8("\xed\x99\x8d\xea\xb8\xb8\xeb\x8f\x99\xed\x99\x8d\xea\xb8\xb8\xeb\x8f\x99\xed\x99\x8d");
    const QString kept = typed.left(5);
    const int row = g.fixedRows();
    const QString port = g.textMatrix(row, 0);
    sheet::EditContext edit;
    edit.env = &doc.env;
    edit.mmc = 104;
    sheet::ApplyCellText(edit, row, 2, typed);
    EXPECT_EQ(codepage::ByteLength(g.textMatrix(row, 2)), 10);
    EXPECT_EQ(g.textMatrix(row, 2), kept);

    const int sentBefore = requests().size();
    dialogs->answers.push_back(dialogs::Answer::Yes);
    ASSERT_TRUE(doc.Save()) << lastMessage().toStdString();
    EXPECT_GT(requests().size(), sentBefore);
    auto stored = st->ProgramDb->openRecordset(QStringLiteral("SELECT name FROM [104] WHERE port_no = ?"), {port.toInt()});
    ASSERT_EQ(stored->recordCount(), 1);
    EXPECT_EQ(stored->value(0).toString(), kept);

    // The exchange sends it back as it was sent.
    const auto before = intRows(QStringLiteral("104"));
    st->ProgramDb->execute(QStringLiteral("DELETE FROM [104]"));
    ASSERT_TRUE(link::RequestMmcData(9, 255, QString())) << lastMessage().toStdString();
    EXPECT_EQ(intRows(QStringLiteral("104")), before);

    for (QMdiSubWindow *sub : subs)
        delete sub;
    w.reset();
    app::setMainWindow(&mainWindow);
    sheet::setSheetCommandLine(QString());
    codepage::SetLanguage(0);
}

} // namespace
