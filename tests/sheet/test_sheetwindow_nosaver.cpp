// A program that has a sheet but whose save is not written yet: its window
// offers no Save, and a Save asked for all the same is refused with its
// message, stores nothing and sends nothing.
#include "sheetwindow_site.h"

#include "programs/dispatch.h"
#include "sheetwindow/sheetlogic.h"

#include <QCryptographicHash>
#include <QFile>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::test;

namespace {

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

TEST(NoSaver, TheRoutesTellWhichProgramsSave)
{
    struct Case { int16_t mmc; bool saves; };
    const Case cases[] = {{724, true}, {105, true}, {999, true}, {740, true}, {741, true}, {8301, true},
                          {845, true}, {855, false}};
    for (const Case &c : cases)
        EXPECT_EQ(programs::HasSaver(c.mmc), c.saves) << c.mmc;
}

TEST(NoSaver, SaveIsOfferedNotAndRefusedWithNothingStoredOrSent)
{
    SheetWindowSite site;
    // Program 855, which no range saves, gets the layout rows of 701 and a
    // tree entry, so it opens while its range has no saver.
    for (const QString &table : {QStringLiteral("sheet_draw"), QStringLiteral("mmc_text")}) {
        site.layout().execute(QStringLiteral("CREATE TEMP TABLE copy_rows AS SELECT * FROM %1 WHERE mmc_no = 701").arg(table));
        site.layout().execute(QStringLiteral("UPDATE copy_rows SET mmc_no = 855"));
        site.layout().execute(QStringLiteral("INSERT INTO %1 SELECT * FROM copy_rows").arg(table));
        site.layout().execute(QStringLiteral("DROP TABLE copy_rows"));
    }
    site.layout().execute(QStringLiteral("CREATE TEMP TABLE copy_rows AS SELECT * FROM tree_text WHERE mmc_no = 850"));
    site.layout().execute(QStringLiteral("UPDATE copy_rows SET mmc_no = 855, mmc_name = '855'"));
    site.layout().execute(QStringLiteral("INSERT INTO tree_text SELECT * FROM copy_rows"));
    site.layout().execute(QStringLiteral("DROP TABLE copy_rows"));
    app::MakeMmcList(app::ListSheets, site.st->MmcList);
    ASSERT_GE(site.entryOf(855), 0);
    site.open(855);
    sheet::frmChild *w = site.windowOf(855);
    ASSERT_NE(w, nullptr);
    sheet::SheetDoc &doc = w->doc();
    EXPECT_FALSE(doc.buttonEnabled(sheet::FnSave));

    int uploads = 0;
    site.sheetHooks->UploadMmcData = [&](int16_t, uint8_t) { ++uploads; };
    site.st->OnLine = true;
    site.st->LinkState = 1;
    site.dialogs->messages.clear();
    const QString path = site.program().path();
    const QByteArray before = fileHash(path);
    doc.setModified(true);

    EXPECT_FALSE(doc.Save());
    ASSERT_FALSE(site.dialogs->messages.isEmpty());
    EXPECT_EQ(site.dialogs->messages.last().text, app::GetLangText(32100));
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(uploads, 0);
    EXPECT_EQ(fileHash(path), before);
}

// 845 saves through the sub-sheet it shows: its window offers Save, also
// after Reload, and every question answered Yes stores the edit.
TEST(NoSaver, Program845SavesThroughItsSubSheet)
{
    SheetWindowSite site;
    ASSERT_GE(site.entryOf(845), 0);
    site.open(845);
    sheet::frmChild *w = site.windowOf(845);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->doc().buttonEnabled(sheet::FnSave));
    uint8_t reload = sheet::FnReload;
    w->doc().ExcutetbrChildFunction(reload);
    w = site.windowOf(845);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->doc().buttonEnabled(sheet::FnSave));

    // Close's question answered Yes stores the edited name of the WLAN.
    sheet::SheetDoc &doc = w->doc();
    doc.grdForm.setTextMatrix(1, 1, QStringLiteral("NET1"));
    doc.setModified(true);
    site.dialogs->answers = {dialogs::Answer::Yes};
    uint8_t close = sheet::FnClose;
    doc.ExcutetbrChildFunction(close);
    SheetWindowSite::settle();
    const QStringList rows = site.rowsOf(site.program(), QStringLiteral("845"));
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first().section(u'|', 18, 21), QStringLiteral("78|69|84|49"));
}

} // namespace
