// The upload window bound to a session against the simulator: the delete
// marks of the grid, Delete, and an upload that closes the window.
#include "link/linkfixture.h"

#include "exchange-sim/programfileservice.h"
#include "fileupload/filechanges.h"
#include "fileupload/windows/frmFileUpload.h"
#include "app/frmDispMsg.h"

#include <QApplication>
#include <QGroupBox>
#include <QLayout>
#include <QLabel>
#include <QTimer>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QWindow>

using namespace dravin;
using namespace dravin::test;

namespace {

class FileUploadWindow : public LinkFixture {
protected:
    sim::ProgramFileService files;

    void SetUp() override
    {
        LinkFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The program-file service answers through its own socket, which
        // the clock does not hear of: give it a longer quiet time before
        // virtual time jumps, so a busy machine does not time a reply out.
        auto manual = std::make_unique<link::ManualClock>(100);
        clock = manual.get();
        context.reset();
        context = std::make_unique<link::ScopedLinkContext>(std::move(manual));
        (*context)->lanPorts = {ports.listen, ports.takeover};
        const auto port = files.start(0);
        ASSERT_TRUE(port.has_value());
        files.setFiles({{QStringLiteral("KVX_A.PGM"), 1000, QStringLiteral("d1")},
                        {QStringLiteral("LAN_A.PGM"), 2000, QStringLiteral("d2")},
                        {QStringLiteral("ZVX_A.PGM"), 3000, QStringLiteral("d3")}});
    }
    void TearDown() override
    {
        files.stop();
        LinkFixture::TearDown();
    }

    // The window in list mode, shown with the exchange's list.
    void openListWindow(std::unique_ptr<fileupload::frmFileUpload> &w)
    {
        auto session = std::make_unique<fileupload::FileUploadSession>(true, true);
        session->filePort = files.port();
        ASSERT_TRUE(session->RequestFileUploadConnect());
        w = std::make_unique<fileupload::frmFileUpload>(std::move(session));
        w->show();
    }
    // A program file of 1,500 bytes for the main board: its header name,
    // then `fill`.
    QString programFile(char fill)
    {
        const QString path = tmp.filePath(QStringLiteral("KVX_NEW.PGM"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("Zentra 500-KVX").leftJustified(1500, fill));
        return path;
    }
};

TEST_F(FileUploadWindow, DeleteMarkedRowAndUpload)
{
    std::unique_ptr<fileupload::frmFileUpload> window;
    ASSERT_NO_FATAL_FAILURE(openListWindow(window));
    fileupload::frmFileUpload &w = *window;
    ASSERT_EQ(w.grdList->rowCount(), 3);

    // The second file is marked and deleted: the rest are renumbered.
    w.grdList->item(1, 4)->setCheckState(Qt::Checked);
    dialogs->answers = {dialogs::Answer::Yes};
    w.cmdDelete_Click();
    EXPECT_TRUE(w.grdList->isRowHidden(1));
    EXPECT_EQ(w.grdList->item(2, 0)->text(), QStringLiteral("2"));
    EXPECT_EQ(w.lblUsed->text(), QStringLiteral("4000"));
    EXPECT_EQ(files.files().size(), 2);

    // Refresh shows the exchange's list again.
    w.cmdRefresh_Click();
    EXPECT_EQ(w.grdList->rowCount(), 2);
    EXPECT_FALSE(w.grdList->isRowHidden(1));

    // An upload that ends closes the window.
    w.openPath(programFile('\0'));
    EXPECT_TRUE(w.cmdUpload->isEnabled());
    w.cmdUpload_Click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(files.lastUpload().size(), 1500);
}

// Another model's file of the same length put in place of the one opened:
// Upload refuses it with the reason, the window stays for another Open, and
// nothing goes to the exchange.  An identical copy put in its place, the
// control, changes nothing: the upload goes and the window closes.
TEST_F(FileUploadWindow, AFileReplacedAfterOpenIsRefused)
{
    struct Case {
        const char *what;
        std::function<void(const QString &)> replace;
        bool refused;
    };
    const Case cases[] = {
        {"another model's file", [](const QString &p) { ChangeProgramFile(p, FileChange::OtherModel); }, true},
        {"an identical copy", [](const QString &p) { TouchProgramFile(p, NoChange::IdenticalCopy); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs->messages.clear();
        std::unique_ptr<fileupload::frmFileUpload> window;
        ASSERT_NO_FATAL_FAILURE(openListWindow(window));
        fileupload::frmFileUpload &w = *window;
        const QString path = programFile('\x5A');
        const QByteArray chosen = FileBytes(path);
        w.openPath(path);
        c.replace(path);
        const int before = int(files.messages().size());
        w.cmdUpload_Click();
        QStringList texts;
        for (const auto &m : dialogs->messages)
            texts << m.text;
        if (c.refused) {
            EXPECT_EQ(texts, QStringList{text(32753)});
            EXPECT_TRUE(w.isVisible());
            EXPECT_NE(w.result(), QDialog::Accepted);
            EXPECT_EQ(files.messages().size(), before);
            EXPECT_TRUE(files.uploadReceived().isEmpty());
        } else {
            EXPECT_EQ(texts.value(0), text(2159)) << texts.join(u'|').toStdString();
            EXPECT_EQ(w.result(), QDialog::Accepted);
            EXPECT_EQ(files.lastUpload(), chosen);
        }
    }
}

TEST_F(FileUploadWindow, ShownAgainWhenTheRunStopsBeforeTheTransfer)
{
    int shown = 0;
    std::function<void()> step = [&] {
        auto *w = qobject_cast<fileupload::frmFileUpload *>(QApplication::activeModalWidget());
        if (!w) {
            QTimer::singleShot(10, step);
            return;
        }
        ++shown;
        if (shown == 1) {
            w->cmdUpload_Click();   // no file chosen: nothing is sent
            QTimer::singleShot(10, step);
        } else {
            w->cmdClose_Click();
        }
    };
    QTimer::singleShot(0, step);
    fileupload::OpenFileUploadWindow(false, nullptr);
    EXPECT_EQ(shown, 2);
    QStringList texts;
    for (const auto &m : dialogs->messages)
        texts << m.text;
    EXPECT_EQ(texts, (QStringList{text(2153), text(2155)}));
}

// The upload window shows its frames whole, down to their lower edges,
// with and without the stored-file list.
TEST_F(FileUploadWindow, ItsFramesAreShownWhole)
{
    for (const bool listMode : {false, true}) {
        SCOPED_TRACE(listMode ? "with the list" : "without the list");
        std::unique_ptr<fileupload::frmFileUpload> w;
        if (listMode) {
            ASSERT_NO_FATAL_FAILURE(openListWindow(w));
        } else {
            w = std::make_unique<fileupload::frmFileUpload>(std::make_unique<fileupload::FileUploadSession>(false, false));
            w->show();
        }
        QApplication::processEvents();
        for (QGroupBox *frame : {w->fraInfo, w->fraList}) {
            if (!frame->isVisible())
                continue;
            SCOPED_TRACE(frame->title().toStdString());
            const QRect shown = frame->geometry();
            EXPECT_TRUE(w->rect().contains(shown)) << "frame " << shown.bottom() << ", window " << w->height();
            EXPECT_GE(shown.height(), frame->minimumSizeHint().height());
            EXPECT_GE(w->height() - 1 - shown.bottom(), w->layout()->contentsMargins().bottom() - 1);
        }
    }
}

// A long read of the chosen file, at Open and at the check before Upload,
// in the upload window as the Option menu shows it (modal): the progress
// window stands above the upload window, takes input over it, shows its
// first line whole, and a real click on its Cancel stops the read.  Nothing
// is chosen or sent, and the upload window stays for another try.
TEST_F(FileUploadWindow, ALongReadIsCancelledByAClickOnCancel)
{
    const QString small = programFile('\x5A');
    const QString big = tmp.filePath(QStringLiteral("KVX_BIG.PGM"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("Zentra 500-KVX").leftJustified(fileupload::kProgramHeaderSize, 'h'));
        ASSERT_TRUE(f.resize(qint64(64) << 20));   // sparse
    }
    struct Seen {
        bool clicked = false;
        bool above = false;       // its window owner is the upload window
        bool takesInput = false;  // the modal window on top
        bool firstLineWhole = false;
    };
    Seen atOpen, atUpload;
    Seen *seeing = nullptr;
    fileupload::frmFileUpload *upload = nullptr;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        app::frmDispMsg *f = app::DispMsgDialog();
        if (!seeing || !f || !f->isVisible() || !f->cmdCancel->isVisible() || !f->cmdCancel->isEnabled())
            return;
        seeing->above = f->windowHandle() && upload && f->windowHandle()->transientParent() == upload->windowHandle();
        seeing->takesInput = QApplication::activeModalWidget() == f;
        const QLabel *first = f->lblDispMsg[0];
        const QRect inWindow(first->mapTo(f, QPoint(0, 0)), first->size());
        seeing->firstLineWhole = first->isVisible() && !first->text().trimmed().isEmpty()
                                 && first->height() >= first->heightForWidth(first->width())
                                 && f->rect().contains(inWindow);
        // Through the window system, as the user's click comes: a window
        // that a modal window blocks does not get it.
        QTest::mouseClick(f->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          f->cmdCancel->mapTo(f, f->cmdCancel->rect().center()));
        seeing->clicked = true;
        seeing = nullptr;
    });
    watch.start();
    QString chosenAfterCancel;
    bool shownAfterUploadCancel = false;
    int sentBefore = -1, sentAfter = -1;
    bool stepDone = false;
    std::function<void()> step = [&] {
        upload = qobject_cast<fileupload::frmFileUpload *>(QApplication::activeModalWidget());
        if (!upload) {
            QTimer::singleShot(10, step);
            return;
        }
        upload->openPath(small);
        seeing = &atOpen;
        upload->openPath(big);
        chosenAfterCancel = upload->session().lblPath;
        seeing = nullptr;
        upload->openPath(big);   // read whole this time
        seeing = &atUpload;
        sentBefore = int(files.messages().size());
        upload->cmdUpload->click();
        sentAfter = int(files.messages().size());
        shownAfterUploadCancel = upload->isVisible();
        seeing = nullptr;
        stepDone = true;
        upload->cmdClose_Click();
    };
    // Should an upload go on where it was to be cancelled, the window comes
    // back after its run: close it then too.
    // Its timers end with the test (a later test's events must not run
    // them).
    QObject guard;
    bool ended = false;
    std::function<void()> closeAgain = [&] {
        if (ended)
            return;
        if (auto *w = qobject_cast<fileupload::frmFileUpload *>(QApplication::activeModalWidget()); w && stepDone)
            w->cmdClose_Click();
        QTimer::singleShot(50, &guard, closeAgain);
    };
    QTimer::singleShot(0, &guard, step);
    QTimer::singleShot(0, &guard, closeAgain);
    fileupload::OpenFileUploadWindow(false, nullptr);
    ended = true;
    for (const auto &[seen, when] : {std::pair{&atOpen, "at Open"}, std::pair{&atUpload, "at Upload"}}) {
        SCOPED_TRACE(when);
        EXPECT_TRUE(seen->clicked) << "Cancel was never offered";
        EXPECT_TRUE(seen->above);
        EXPECT_TRUE(seen->takesInput);
        EXPECT_TRUE(seen->firstLineWhole);
    }
    EXPECT_EQ(chosenAfterCancel, small);
    EXPECT_TRUE(shownAfterUploadCancel);
    EXPECT_EQ(sentAfter, sentBefore);
    QStringList texts;
    for (const auto &m : dialogs->messages)
        texts << m.text;
    EXPECT_TRUE(texts.isEmpty()) << texts.join(u'|').toStdString();
}

// The write progress of a file over 8 MiB, in the window the Option menu
// opens (list mode, modal): the bar follows the bytes the exchange reports
// written, on the scale of the blocks sent, and is full only when it is
// written (the check of the whole file after the last block, a long read,
// shows its own progress on the bar just before).
TEST_F(FileUploadWindow, TheWriteProgressBarFollowsTheBytesWritten)
{
    (*context)->lanPorts.programFiles = files.port();
    const qint64 size = 9 * (qint64(1) << 20) + 700;
    const QString big = tmp.filePath(QStringLiteral("KVX_BIG.PGM"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("Zentra 500-KVX").leftJustified(fileupload::kProgramHeaderSize, 'h'));
        ASSERT_TRUE(f.resize(size));   // sparse
    }
    files.setProgressSteps(3);
    // The bar as each report leaves it: its value and maximum while the
    // progress window's first line names the writing.
    struct Bar {
        QString line;
        int value, maximum;
    };
    QList<Bar> seen;
    // Each progress window shown is watched (one may be made anew).
    QList<QPointer<app::frmDispMsg>> watched;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        app::frmDispMsg *f = app::DispMsgDialog();
        if (!f || watched.contains(f))
            return;
        watched << f;
        QObject::connect(f->prgLoad, &QProgressBar::valueChanged, f, [&seen, f](int value) {
            seen.append({f->lblDispMsg[0]->text(), value, f->prgLoad->maximum()});
        });
    });
    watch.start();
    bool uploaded = false;
    std::function<void()> step = [&] {
        auto *upload = qobject_cast<fileupload::frmFileUpload *>(QApplication::activeModalWidget());
        if (!upload) {
            QTimer::singleShot(10, &watch, step);
            return;
        }
        upload->openPath(big);
        upload->cmdUpload->click();
        uploaded = true;
    };
    QTimer::singleShot(0, &watch, step);
    fileupload::OpenFileUploadWindow(true, nullptr);
    watch.stop();
    for (const auto &f : watched)
        if (f)
            f->prgLoad->disconnect();
    ASSERT_TRUE(uploaded);
    ASSERT_FALSE(watched.isEmpty()) << "the progress window was never shown";
    EXPECT_TRUE(files.lastUpload() == FileBytes(big));
    QStringList texts;
    for (const auto &m : dialogs->messages)
        texts << m.text;
    EXPECT_TRUE(texts.contains(text(2159))) << texts.join(u'|').toStdString();

    const QString writing = text(9172);
    const int blocks = int((size + 1023) / 1024);
    QList<Bar> written;
    for (const Bar &b : seen)
        if (b.line.trimmed().startsWith(writing) && b.value > 0)
            written << b;
    QStringList lines;
    for (const Bar &b : seen)
        lines << QStringLiteral("%1 %2/%3").arg(b.line).arg(b.value).arg(b.maximum);
    // A quarter, a half, three quarters, then full once written.
    ASSERT_EQ(written.size(), 4) << lines.join(u'|').toStdString();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const qint64 bytes = size * (i + 1) / 4;
        EXPECT_EQ(written[i].maximum, blocks);
        EXPECT_EQ(written[i].value, int(qint64(blocks) * bytes / size));
    }
    EXPECT_EQ(written[3].maximum, blocks);
    EXPECT_EQ(written[3].value, blocks);
}

} // namespace
