// The memory and trace dump window and the program-file upload window:
// their controls bound to the logic, and a screenshot of each.
#include "core/hooks.h"
#include "core/language.h"
#include "core/startup.h"
#include "core/state.h"
#include "app/frmTrace.h"
#include "app/mdiDravin.h"
#include "fileupload/windows/frmFileUpload.h"
#include "platform/dialogs/scripted.h"
#include "platform/settings/settings.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QRadioButton>
#include <QScrollBar>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::app;

namespace {

QString screenshotPath(const QString &name)
{
    QDir dir(QStringLiteral(DRAVIN_BINARY_DIR));
    dir.mkpath(QStringLiteral("screenshots"));
    return dir.filePath(QStringLiteral("screenshots/%1.png").arg(name));
}

class DumpUploadWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings::set(QStringLiteral("FORMDEF"), QStringLiteral("APPRUN"), QStringLiteral("1"));
        ReadStartupSettings();
        RunOkStep(SUPER);
    }
    void TearDown() override { CloseSharedDatabases(); }

    test::ScopedSettingsFile settingsFile;
    test::ScopedProgramFolder folder;
    QTemporaryDir files;
    ScopedState st;
    ScopedMainHooks hooks;
    dialogs::ScopedScriptedDialogs script;
};

// List frames of `names` (four to a frame) as the exchange sends them.
QByteArray listReply(const QStringList &names, const char *model)
{
    using namespace fileupload;
    QByteArray all;
    const int frames = int((names.size() + 3) / 4);
    for (int f = 0; f < frames; ++f) {
        const int entries = qMin(4, int(names.size()) - 4 * f);
        QByteArray frame = MakeFileMsgHeader(FileTypeList, 0, 0, 1, f == frames - 1 ? kCtlLast : kCtlMore);
        frame[6] = char(20 + 36 * entries);
        frame += QByteArray::fromHex("00400000") + QByteArray::fromHex("00012000");
        frame += QByteArray(model).leftJustified(11, ' ') + QByteArray(1, '\0');
        for (int e = 0; e < entries; ++e) {
            frame += names[4 * f + e].toLatin1().leftJustified(12, char(0xFF));
            frame += QByteArray::fromHex("00010000");
            frame += QByteArray("2025-06-0") + QByteArray::number(e + 1) + QByteArray(10, char(0xFF));
        }
        all += frame.leftJustified(kListFrameSize, char(0xFF));
    }
    return all;
}

TEST_F(DumpUploadWindows, FileUploadWindow)
{
    const QStringList names{QStringLiteral("KVX_A.PGM"), QStringLiteral("KVX_B.PGM"), QStringLiteral("LAN_A.PGM"),
                            QStringLiteral("ZVX_A.PGM"), QStringLiteral("PRI_A.PGM")};
    auto session = std::make_unique<fileupload::FileUploadSession>(true, true);
    session->FileRxBuffer = listReply(names, "ZENTRA500");
    const QString path = QDir(files.path()).filePath(QStringLiteral("KVX_NEW.PGM"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("Zentra 500-KVX").leftJustified(16, '\0') + QByteArray("V2.10").leftJustified(16, '\0')
            + QByteArray("2025-06-30").leftJustified(600, '\0'));
    f.close();

    fileupload::frmFileUpload w(std::move(session));
    w.show();
    w.openPath(path);
    EXPECT_EQ(w.windowTitle(), GetLangText(260));
    EXPECT_TRUE(st->FormOpen[FormFileUpload]);
    ASSERT_EQ(w.grdList->rowCount(), 5);
    EXPECT_EQ(w.grdList->item(4, 0)->text(), QStringLiteral("5"));
    EXPECT_EQ(w.grdList->item(4, 1)->text(), QStringLiteral("PRI_A.PGM"));
    // Names are read-only; only the delete mark is checkable.
    EXPECT_FALSE(w.grdList->item(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(w.grdList->item(0, 4)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(w.cmdDelete->isEnabled());
    EXPECT_TRUE(w.cmdUpload->isEnabled());
    EXPECT_EQ(w.lblTotal->text(), QStringLiteral("4194304"));
    EXPECT_EQ(w.lblName->text(), QStringLiteral("Zentra 500-KVX"));
    EXPECT_EQ(w.lblVersion->text(), QStringLiteral("V2.10"));
    EXPECT_EQ(w.session().fileBoard, std::optional<uint8_t>(0));
    const QImage shot = w.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(screenshotPath(QStringLiteral("fileupload_list"))));

    // The model 100 hides the delete column.
    auto small = std::make_unique<fileupload::FileUploadSession>(true, true);
    small->FileRxBuffer = listReply(names.mid(0, 2), "ZENTRA100");
    fileupload::frmFileUpload w100(std::move(small));
    w100.show();
    EXPECT_TRUE(w100.grdList->isColumnHidden(4));
    EXPECT_FALSE(w100.cmdDelete->isEnabled());

    // Outside list mode the window is the information frame alone.
    fileupload::frmFileUpload offline(std::make_unique<fileupload::FileUploadSession>(false, false));
    offline.show();
    EXPECT_TRUE(offline.fraList->isHidden());
    EXPECT_FALSE(offline.cmdUpload->isEnabled());
    EXPECT_TRUE(offline.grab().toImage().save(screenshotPath(QStringLiteral("fileupload_offline"))));
}

TEST_F(DumpUploadWindows, TraceWindowFromTheTree)
{
    mdiDravin main;
    main.resize(1100, 800);
    main.show();
    QCoreApplication::processEvents();   // the frame beside the tree settles
    st->SelectedMmc = QStringLiteral("3");
    ShowTraceWindow();
    ASSERT_EQ(main.mdiArea()->subWindowList().size(), 1);
    auto *w = qobject_cast<frmTrace *>(main.mdiArea()->subWindowList().first()->widget());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(st->ChildCount, 1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Memory or Trace Dump"));
    EXPECT_TRUE(w->optDump[0]->isChecked());
    EXPECT_TRUE(w->chkFile->isChecked());
    EXPECT_FALSE(w->Command1[1]->isEnabled());
    EXPECT_FALSE(w->Command1[2]->isEnabled());
    EXPECT_TRUE(QFile::exists(w->dump().filePath()));
    EXPECT_EQ(w->grdTrace->columnCount(), 17);
    EXPECT_EQ(w->grdTrace->horizontalHeaderItem(16)->text(), QStringLiteral("F"));

    // The address box takes hex digits only, eight at most.
    int pos = 0;
    QString typed = QStringLiteral("12G4");
    EXPECT_EQ(w->txtAddr->validator()->validate(typed, pos), QValidator::Invalid);
    typed = QStringLiteral("00001000");
    EXPECT_EQ(w->txtAddr->validator()->validate(typed, pos), QValidator::Acceptable);

    // An empty address asks for one and requests nothing.
    w->txtAddr->clear();
    w->Command1_Click(0);
    ASSERT_FALSE(script->messages.isEmpty());
    EXPECT_EQ(script->messages.last().text, GetLangText(2306) + GetLangText(2324));

    // A page as the request leaves it.
    QVector<link::DumpRow> rows;
    for (int r = 0; r < 64; ++r) {
        link::DumpRow row;
        row.address = QStringLiteral("%1").arg(0x1000 + 16 * r, 8, 16, QLatin1Char('0')).toUpper();
        for (int k = 0; k < 16; ++k)
            row.cells[k] = QStringLiteral("%1").arg((16 * r + k) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
        rows.append(row);
    }
    w->dump().rows = rows;
    w->dump().nextEnabled = true;
    w->showRows();
    w->showButtons();
    EXPECT_EQ(w->grdTrace->rowCount(), 64);
    EXPECT_TRUE(w->Command1[2]->isEnabled());
    // The window lies inside the frame; the last byte column is in view, or
    // the grid scrolls sideways to it.
    QCoreApplication::processEvents();
    const auto lastColumnReachable = [&] {
        EXPECT_LE(w->parentWidget()->geometry().right(), main.mdiArea()->viewport()->width() - 1);
        EXPECT_LE(w->grdTrace->geometry().right(), w->rect().right());
        const bool inView = w->grdTrace->columnViewportPosition(16) + w->grdTrace->columnWidth(16)
                            <= w->grdTrace->viewport()->width();
        return inView ? 1 : w->grdTrace->horizontalScrollBar()->isVisible() ? 2 : 0;
    };
    EXPECT_NE(lastColumnReachable(), 0);
    // The trace dump does not use the start address: its box is off.
    w->optDump[1]->click();
    EXPECT_FALSE(w->txtAddr->isEnabled());
    w->optDump[0]->click();
    EXPECT_TRUE(w->txtAddr->isEnabled());
    EXPECT_TRUE(main.grab().toImage().save(screenshotPath(QStringLiteral("tracedump_window"))));

    w->Command1_Click(3);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(st->ChildCount, 0);
    EXPECT_TRUE(st->SelectedMmc.isEmpty());

    // In a frame with room the window opens wide enough for every column.
    main.resize(1800, 900);
    QCoreApplication::processEvents();
    ShowTraceWindow();
    ASSERT_EQ(main.mdiArea()->subWindowList().size(), 1);
    w = qobject_cast<frmTrace *>(main.mdiArea()->subWindowList().first()->widget());
    ASSERT_NE(w, nullptr);
    w->dump().rows = rows;
    w->showRows();
    QCoreApplication::processEvents();
    EXPECT_EQ(lastColumnReachable(), 1);
    w->Command1_Click(3);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
