// Every command that writes a file under a name the user types, through its
// real file dialog, against the same names: the open site file under its own
// name and in other spellings, a hard link to it, links to it and to its
// lock, a link to another site file, a dangling link, a FIFO, a folder, a
// companion's name, a folder that is not there and one the user may not
// write, a site file a second tool holds open, names with blanks at either
// end and names as long as a folder takes.  Each name is used exactly as typed (a link under it replaced,
// never written through) or refused in words; every other file of the
// folder keeps its bytes, none is added or removed; a question before a
// file is replaced names that file.
#include "convert/convrun.h"
#include "dump/dumpfile.h"
#include "dump/windows/frmPrintFile.h"
#include "files/fileinfo.h"
#include "files/newfile.h"
#include "files/siteguard.h"
#include "files/sitefiles.h"
#include "files/sitefixture.h"
#include "files/versionup.h"
#include "files/writetarget.h"
#include "link/linkstate.h"
#include "link/tracedump.h"
#include "link/transport.h"
#include "link/verify.h"
#include "platform/db/safety.h"
#include "platform/preview/output.h"
#include "platform/system/paths.h"
#include "platform/spreadsheet/xlsxfile.h"
#include "platform/system/replacefile.h"
#include "print/export.h"
#include "support/testsupport.h"
#include "widgets/previewwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dravin;
using namespace dravin::files;

namespace {

// A conversion of the model-5 site `from` (pass code 1234) into `name`
// beside it, its check list at `log`; one from model L to LP (34) has a
// check list to write.
convert::ConvResult convertSite(const QString &from, const QString &name, const QString &log, int16_t to = 7)
{
    convert::ConvRun run;
    run.ConvSourcePath = from;
    run.SourceFolder = QFileInfo(from).absolutePath();
    run.ConvSourceKind = 5;
    run.ConvTargetKind = to;
    run.ConvCountry = 1;
    run.ConvPassCode = QStringLiteral("1234");
    run.SheetInfoDb = app::state().SheetInfoDb.get();
    run.LogPath = log;
    return convert::RunConversion(run, name, [] { return true; });
}

// A message box as the user met it.
struct Box {
    QString text;
    bool question = false;   // it offered Yes
};

// A user at the real windows of one command: types `typed` into the file
// dialog's name box and presses Enter, then answers Yes to each question
// and OK to the rest.
class User : public QObject {
public:
    explicit User(QString typed) : typed_(std::move(typed))
    {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, &User::act);
        timer_.start();
    }
    QList<Box> boxes;
    bool dialogKept = false;

private:
    void act()
    {
        QWidget *top = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QFileDialog *>(top)) {
            if (typedInto_ == dialog) {
                // The dialog kept the name: it opened the folder named.
                dialogKept = true;
                dialog->reject();
                return;
            }
            auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!box) {
                ADD_FAILURE() << "the file dialog has no name box";
                dialog->reject();
                return;
            }
            if (!box->hasFocus() && focusTries_++ < 100) {
                dialog->activateWindow();
                box->setFocus(Qt::MouseFocusReason);
                return;
            }
            typedInto_ = dialog;
            box->setText(typed_);
            QTest::keyClick(box, Qt::Key_Return);
            return;
        }
        if (auto *box = qobject_cast<QMessageBox *>(top)) {
            QAbstractButton *yes = box->button(QMessageBox::Yes);
            boxes << Box{box->text(), yes != nullptr};
            QAbstractButton *button = yes ? yes : box->button(QMessageBox::Ok);
            if (!button && !box->buttons().isEmpty())
                button = box->buttons().first();
            if (button)
                button->click();
        }
    }

    QString typed_;
    QPointer<QFileDialog> typedInto_;
    int focusTries_ = 0;
    QTimer timer_;
};

// What stands under each name of a folder: a file's bytes, a link's
// target, a FIFO, a folder.
QMap<QString, QByteArray> entriesUnder(const QString &root)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            continue;
        if (S_ISLNK(info.st_mode)) {
            char target[4096];
            const ssize_t n = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
            out.insert(path, "link:" + QByteArray(target, n > 0 ? int(n) : 0));
        }
        else if (S_ISFIFO(info.st_mode))
            out.insert(path, "fifo");
        else if (S_ISDIR(info.st_mode))
            out.insert(path, "folder");
        else
            out.insert(path, test::FileBytes(path));
    }
    return out;
}

QStringList changed(const QMap<QString, QByteArray> &before, const QMap<QString, QByteArray> &after)
{
    QStringList out;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!after.contains(it.key()) || after.value(it.key()) != it.value())
            out << it.key();
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!before.contains(it.key()))
            out << it.key();
    out.sort();
    return out;
}

enum class Writer { New, SaveAs, Dump, Pdf, Export };

const char *nameOf(Writer w)
{
    switch (w) {
    case Writer::New: return "New";
    case Writer::SaveAs: return "Save As";
    case Writer::Dump: return "text dump";
    case Writer::Pdf: return "Save PDF";
    case Writer::Export: return "export";
    }
    return "";
}

// The ending each command's files carry; the open file of its table
// carries it too, so that each command can be given its name.
QString endingOf(Writer w)
{
    switch (w) {
    case Writer::New:
    case Writer::SaveAs: return QStringLiteral(".qzd");
    case Writer::Dump: return QStringLiteral(".txt");
    case Writer::Pdf: return QStringLiteral(".pdf");
    case Writer::Export: return QStringLiteral(".xlsx");
    }
    return {};
}

// The first bytes of what each command writes.
QByteArray headOf(Writer w)
{
    switch (w) {
    case Writer::New:
    case Writer::SaveAs: return QByteArrayLiteral("SQLite format 3");
    case Writer::Dump: return {};
    case Writer::Pdf: return QByteArrayLiteral("%PDF");
    case Writer::Export: return QByteArrayLiteral("PK");
    }
    return {};
}

// The dump window with one program offered, ticked.
void offerOneProgram(dump::frmPrintFile &window)
{
    window.PrintMmcList.clear();
    app::MmcListEntry e;
    e.mmc_no = 104;
    e.text = QStringLiteral("104 Stations");
    e.selected = 255;
    window.PrintMmcList << e;
}

// A sheet of one station to export.
print::PrintSnapshot oneStation()
{
    print::PrintSnapshot snapshot;
    snapshot.mmc_no = 104;
    snapshot.grid = print::PrintGrid(2, 2, 1, 0);
    snapshot.grid.setTextMatrix(0, 0, QStringLiteral("Station"));
    snapshot.grid.setTextMatrix(1, 0, QStringLiteral("201"));
    return snapshot;
}

// While it lives, the command runs as a user who may not write `folder`:
// as the user "nobody" where the tests run as root, whom modes do not bind.
class MayNotWriteFolder {
public:
    MayNotWriteFolder(const QString &folder, bool on) : folder_(folder), on_(on)
    {
        if (!on_)
            return;
        ::chmod(QFile::encodeName(folder_).constData(), 0555);
        if (::geteuid() == 0) {
            ::setfsuid(kNobody);
            asNobody_ = ::setfsuid(kNobody) == int(kNobody);
        }
    }
    ~MayNotWriteFolder()
    {
        if (asNobody_)
            ::setfsuid(0);
        if (on_)
            ::chmod(QFile::encodeName(folder_).constData(), 0755);
    }

private:
    static constexpr uid_t kNobody = 65534;
    QString folder_;
    bool on_ = false;
    bool asNobody_ = false;
};

class WriteTargets : public test::SiteFolderTest {
protected:
    std::unique_ptr<dialogs::DialogService> scripted;
    std::unique_ptr<ScopedFileWindowHooks> hooks;
    QString folder, openPath;
    int newWindows = 0;   // times the new-file window (and its pass code) was shown

    void SetUp() override
    {
        SiteFolderTest::SetUp();
        FileWindowHooks h;
        // The new-file window makes the file where File > New was pointed.
        h.showNewFileWindow = [this](QWidget *) {
            ++newWindows;
            EXPECT_TRUE(BuildNewFile(st->DbFilePath, QStringLiteral("United Kingdom"), QStringLiteral("cd34")));
        };
        h.showPassCodeWindow = [](QWidget *) { ADD_FAILURE() << "no file is opened here"; };
        hooks = std::make_unique<ScopedFileWindowHooks>(std::move(h));
        scripted = dialogs::install(nullptr);
        // The folders on the way may be searched by the user who may not
        // write the folder "ro".
        ::chmod(QFile::encodeName(sites.path()).constData(), 0711);
    }
    void TearDown() override
    {
        holder.kill();
        holder.waitForFinished();
        dialogs::install(std::move(scripted));
        hooks.reset();
        st->ProgramDb.reset();
        SiteFolderTest::TearDown();
    }
    // A second tool that holds the site file "held" open.
    QProcess holder;

    QString site(const QString &path)
    {
        EXPECT_TRUE(BuildNewFile(path, QStringLiteral("United Kingdom"), QStringLiteral("ab12")).has_value())
            << path.toStdString();
        return path;
    }
    QString in(const QString &name) const { return QDir(folder).filePath(name); }

    // The folder of one command's table.
    void makeFolder(Writer w)
    {
        const QString e = endingOf(w);
        folder = sitePath(QString::fromLatin1(nameOf(w)).remove(u' '));
        ASSERT_TRUE(QDir().mkpath(folder));
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        openPath = site(in(QStringLiteral("open") + e));
        site(in(QStringLiteral("other") + e));
        ASSERT_EQ(::link(QFile::encodeName(openPath).constData(), QFile::encodeName(in(QStringLiteral("hard") + e)).constData()), 0);
        ASSERT_TRUE(QFile::link(QStringLiteral("other") + e, in(QStringLiteral("lother") + e)));
        ASSERT_TRUE(QFile::link(QStringLiteral("open") + e, in(QStringLiteral("lopen") + e)));
        ASSERT_TRUE(QFile::link(QStringLiteral("open") + e + QStringLiteral(".lock"), in(QStringLiteral("llock") + e)));
        ASSERT_TRUE(QFile::link(QStringLiteral("nowhere") + e, in(QStringLiteral("dangling") + e)));
        ASSERT_EQ(::mkfifo(QFile::encodeName(in(QStringLiteral("fifo") + e)).constData(), 0644), 0);
        ASSERT_TRUE(QDir().mkpath(in(QStringLiteral("dir") + e)));
        ASSERT_TRUE(QDir().mkpath(in(QStringLiteral("sub"))));
        ASSERT_TRUE(QDir().mkpath(in(QStringLiteral("ro"))));
        ::chmod(QFile::encodeName(in(QStringLiteral("ro"))).constData(), 0755);
        const QString held = site(in(QStringLiteral("held") + e));
        holder.start(QStringLiteral(DRAVIN_CRASH_CHILD), {QStringLiteral("hold"), held});
        ASSERT_TRUE(holder.waitForReadyRead(20000)) << holder.readAllStandardError().toStdString();
        openTheFile();
    }
    void openTheFile()
    {
        st->ProgramDb.reset();
        st->ProgramDb = OpenSiteFile(openPath);
        st->DbFilePath = openPath;
        st->MmcList.clear();
    }
    // The folder's entries, but for the lock of the open file, which
    // stands while it is open.
    QMap<QString, QByteArray> entries() const
    {
        QMap<QString, QByteArray> out = entriesUnder(folder);
        out.remove(LockPathOf(openPath));
        return out;
    }
    // Puts back what a case changed.
    void restore(const QMap<QString, QByteArray> &start)
    {
        st->ProgramDb.reset();
        for (const QString &path : changed(start, entries())) {
            const QByteArray was = start.value(path);
            QFile::remove(path);
            if (!start.contains(path))
                continue;
            if (was.startsWith("link:")) {
                ASSERT_EQ(::symlink(was.mid(5).constData(), QFile::encodeName(path).constData()), 0);
            } else {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(was);
            }
        }
        openTheFile();
    }

    // Runs the command `w` with the user typing `typed`; the boxes met.
    QList<Box> run(Writer w, const QString &typed, bool *kept)
    {
        User user(typed);
        switch (w) {
        case Writer::New: SelectDbFile(FileItemNew); break;
        case Writer::SaveAs: SelectDbFile(FileItemSaveAs); break;
        case Writer::Dump: {
            dump::frmPrintFile window;
            offerOneProgram(window);
            window.DispMmcListIntoGrid();
            // The window proposes a file of its own; the run writes the
            // one the user chose, when the window took it.
            const QString proposed = window.lblPath->text();
            window.cmdPath_Click();
            if (window.lblPath->text() != proposed)
                window.cmdPrint_Click();
            break;
        }
        case Writer::Pdf: {
            preview::PreviewWindow window;
            preview::PreviewDocument &doc = window.document();
            doc.setHeader(QStringLiteral("Report||Part"));
            doc.startDoc();
            doc.paragraph(QStringLiteral("one line"));
            doc.endDoc();
            window.savePdf();
            break;
        }
        case Writer::Export: {
            print::ExportSheetToExcel(oneStation(), nullptr, nullptr);
            break;
        }
        }
        *kept = user.dialogKept;
        return user.boxes;
    }

    void eachName(Writer w);
};

void WriteTargets::eachName(Writer w)
{
    makeFolder(w);
    const QString e = endingOf(w);
    const QMap<QString, QByteArray> start = entries();
    const QByteArray otherBytes = test::FileBytes(in(QStringLiteral("other") + e));
    const QByteArray openBytes = test::FileBytes(openPath);
    const QByteArray heldBytes = test::FileBytes(in(QStringLiteral("held") + e));

    enum class Then { Used, Refused, Kept };
    struct Case {
        const char *what;
        QString typed;
        Then then;
        QString path;   // the file used, or the one the refusal names
    };
    const QString lock = LockPathOf(openPath);
    QList<Case> cases = {
        {"the open file's own name", openPath, Then::Refused, openPath},
        {"the open file with a dot folder", in(QStringLiteral("./open") + e), Then::Refused, openPath},
        {"the open file through a folder and back", in(QStringLiteral("sub/../open") + e), Then::Refused, openPath},
        {"a hard link to the open file", in(QStringLiteral("hard") + e), Then::Refused, in(QStringLiteral("hard") + e)},
        {"a link to the open file", in(QStringLiteral("lopen") + e), Then::Refused, in(QStringLiteral("lopen") + e)},
        {"a link to the open file's lock", in(QStringLiteral("llock") + e), Then::Refused, in(QStringLiteral("llock") + e)},
        {"a FIFO", in(QStringLiteral("fifo") + e), Then::Refused, in(QStringLiteral("fifo") + e)},
        // The dialog opens a folder named, as it does in every command.
        {"a folder", in(QStringLiteral("dir") + e), Then::Kept, in(QStringLiteral("dir") + e)},
        {"a missing folder", in(QStringLiteral("gone/x") + e), Then::Refused, in(QStringLiteral("gone/x") + e)},
        {"a folder the user may not write", in(QStringLiteral("ro/x") + e), Then::Refused, in(QStringLiteral("ro/x") + e)},
        {"a link to another site file", in(QStringLiteral("lother") + e), Then::Used, in(QStringLiteral("lother") + e)},
        {"a dangling link", in(QStringLiteral("dangling") + e), Then::Used, in(QStringLiteral("dangling") + e)},
        {"a new name", in(QStringLiteral("new") + e), Then::Used, in(QStringLiteral("new") + e)},
    };
    // Save PDF gives a name that does not end in ".pdf" that ending.
    const auto written = [w](const QString &typed) {
        return w == Writer::Pdf && !typed.endsWith(QLatin1String(".pdf")) ? typed + QStringLiteral(".pdf") : typed;
    };
    const QString blankAfter = in(QStringLiteral("other") + e + u' ');
    const QString blankBefore = in(u' ' + QStringLiteral("other") + e);
    cases << Case{"a site file another tool holds open", in(QStringLiteral("held") + e), Then::Refused,
                  in(QStringLiteral("held") + e)}
          << Case{"another file's name with a blank after it", blankAfter, Then::Used, written(blankAfter)}
          << Case{"another file's name with a blank before it", blankBefore, Then::Used, written(blankBefore)};
    // The longest name a site file may take leaves room beside it for its
    // lock and journal; a name as long as the folder takes leaves none, and
    // is refused for a site file.
    {
        const bool siteFile = w == Writer::New || w == Writer::SaveAs;
        const QString longest = in(QString(247 - e.size(), u'l') + e);
        const QString whole = in(QString(255 - e.size(), u'w') + e);
        cases << Case{"the longest name of a site file", longest, Then::Used, longest}
              << Case{"a name as long as a folder takes", whole, siteFile ? Then::Refused : Then::Used, whole};
    }
    // The name of the open file's lock; Save PDF gives a name that does
    // not end in ".pdf" that ending, which makes it another name.
    if (w == Writer::Pdf)
        cases << Case{"a companion's name, with the ending added", lock, Then::Used, lock + QStringLiteral(".pdf")};
    else
        cases << Case{"a companion's name", lock, Then::Refused, lock};

    for (const Case &c : std::as_const(cases)) {
        SCOPED_TRACE(std::string(nameOf(w)) + ": " + c.what + ": " + c.typed.left(120).toStdString());
        const bool existed = QFileInfo(c.path).isSymLink() || QFileInfo::exists(c.path);
        const bool wasLink = QFileInfo(c.path).isSymLink();
        const QMap<QString, QByteArray> before = entries();
        QList<Box> boxes;
        bool kept = false;
        newWindows = 0;
        {
            MayNotWriteFolder readOnly(in(QStringLiteral("ro")), c.typed.contains(QLatin1String("/ro/")));
            boxes = run(w, c.typed, &kept);
        }
        EXPECT_EQ(kept, c.then == Then::Kept);
        QStringList changes = changed(before, entries());
        const QString shown = QDir::toNativeSeparators(c.path);
        if (c.then == Then::Kept) {
            EXPECT_TRUE(boxes.isEmpty());
            EXPECT_EQ(changes, QStringList());
        } else if (c.then == Then::Refused) {
            // One message, no question, naming the file.
            QStringList texts;
            for (const Box &b : std::as_const(boxes))
                texts << b.text;
            ASSERT_EQ(boxes.size(), 1) << texts.join(QStringLiteral(" | ")).toStdString();
            EXPECT_FALSE(boxes[0].question) << boxes[0].text.toStdString();
            // Save As says of the open file under its own name that it is
            // the open file (text 32297).
            EXPECT_TRUE(boxes[0].text.contains(QFileInfo(c.path).fileName())
                        || (w == Writer::SaveAs && boxes[0].text == app::GetLangText(32297)))
                << boxes[0].text.toStdString();
            EXPECT_EQ(changes, QStringList());
            // Nothing asks for a pass code for a file that cannot be made.
            EXPECT_EQ(newWindows, 0);
            // A folder the user may not write: the reason, as a failed
            // write gives it.
            if (c.typed.contains(QLatin1String("/ro/"))) {
                EXPECT_TRUE(boxes[0].text.contains(app::GetLangText(32277))) << boxes[0].text.toStdString();
            }
        } else {
            if (existed) {
                // The question names the file replaced, and a link as a link.
                ASSERT_FALSE(boxes.isEmpty());
                EXPECT_TRUE(boxes[0].question);
                EXPECT_TRUE(boxes[0].text.contains(shown)) << boxes[0].text.toStdString();
                EXPECT_EQ(boxes[0].text.contains(app::GetLangText(32331)), wasLink) << boxes[0].text.toStdString();
            }
            for (const Box &b : std::as_const(boxes))
                EXPECT_TRUE(b.question || !b.text.contains(QLatin1String("could not"))) << b.text.toStdString();
            // The name typed is now a file of the command's, not a link.
            EXPECT_FALSE(QFileInfo(c.path).isSymLink());
            EXPECT_TRUE(QFileInfo(c.path).isFile());
            EXPECT_TRUE(test::FileBytes(c.path).startsWith(headOf(w)));
            EXPECT_FALSE(test::FileBytes(c.path).isEmpty());
            if (w == Writer::SaveAs) {
                // The tool goes on in the copy, which it holds locked.
                changes.removeAll(LockPathOf(c.path));
            }
            EXPECT_EQ(changes, QStringList{c.path});
        }
        EXPECT_EQ(test::FileBytes(in(QStringLiteral("other") + e)), otherBytes);
        EXPECT_EQ(test::FileBytes(openPath), openBytes);
        EXPECT_EQ(test::FileBytes(in(QStringLiteral("held") + e)), heldBytes);
        EXPECT_FALSE(QFileInfo::exists(in(QStringLiteral("nowhere") + e)));
        restore(start);
    }
}

TEST_F(WriteTargets, FileNewUsesEachNameAsTypedOrRefusesIt) { eachName(Writer::New); }
TEST_F(WriteTargets, SaveAsUsesEachNameAsTypedOrRefusesIt) { eachName(Writer::SaveAs); }
TEST_F(WriteTargets, TheTextDumpUsesEachNameAsTypedOrRefusesIt) { eachName(Writer::Dump); }
TEST_F(WriteTargets, SavePdfUsesEachNameAsTypedOrRefusesIt) { eachName(Writer::Pdf); }
TEST_F(WriteTargets, TheExportUsesEachNameAsTypedOrRefusesIt) { eachName(Writer::Export); }

// The file a writer makes beside a name is, from its first byte to its
// rename, never readable by more users than the plain file it replaces:
// its mode read when it is made and just before it takes the name, for
// the text dump, Save PDF, Save As, New and the conversion (the last three
// give the user the right to write the file made).
TEST_F(WriteTargets, APartIsNeverWiderThanTheFileItReplaces)
{
    folder = sitePath(QStringLiteral("modes"));
    ASSERT_TRUE(QDir().mkpath(folder));
    openPath = site(in(QStringLiteral("open.qzd")));
    openTheFile();
    const auto modeOf = [](const QString &path) {
        struct stat info {};
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
        return info.st_mode & 07777;
    };
    QList<mode_t> seen;
    const QString source = site(in(QStringLiteral("source.qzd")));
    {
        auto db = OpenSiteFile(source);
        ASSERT_TRUE(StampFileInfo(*db, 5, 1, QStringLiteral("Land"), QStringLiteral("1234")));
    }
    system::SetPartHook([&](const QString &part) { seen << modeOf(part); });
    db::SetBackupHook([&](const QString &copy) { seen << modeOf(copy); });
    const mode_t mask = ::umask(0);   // the modes asked for, whatever the mask of the run
    preview::PreviewDocument doc;
    doc.setHeader(QStringLiteral("Report||Part"));
    doc.startDoc();
    doc.paragraph(QStringLiteral("one line"));
    doc.endDoc();
    const struct {
        const char *what;
        QString name;
        mode_t added;   // what the writer adds to the mode replaced
        std::function<bool(const QString &)> write;
    } writers[] = {
        {"the text dump", in(QStringLiteral("dump.txt")), 0,
         [](const QString &path) {
             return dump::OpenPrintFile(path) && dump::WriteForEachMMC(104, QStringLiteral("104 Stations"))
                    && dump::ClosePrintFile();
         }},
        {"Save PDF", in(QStringLiteral("report.pdf")), 0, [&doc](const QString &path) { return preview::WritePdf(doc, path); }},
        {"Save As", in(QStringLiteral("copy.qzd")), S_IWUSR,
         [this](const QString &path) { return CopyOpenFileTo(*st->ProgramDb, path); }},
        // New's copy of the template is staged under a name of its own
        // before it takes the name.
        {"New", in(QStringLiteral("new.qzd")), S_IWUSR,
         [](const QString &path) {
             return BuildNewFile(path, QStringLiteral("United Kingdom"), QStringLiteral("cd34"), nullptr).has_value();
         }},
        {"the conversion", in(QStringLiteral("converted.qzd")), S_IWUSR,
         [&](const QString &path) {
             return convertSite(source, QFileInfo(path).completeBaseName(), in(QStringLiteral("ResultConv.log"))).success;
         }},
    };
    for (const auto &w : writers) {
        for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0444)}) {
            SCOPED_TRACE(std::string(w.what) + ", mode " + QString::number(mode, 8).toStdString());
            QFile::remove(w.name);
            {
                QFile old(w.name);
                ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                old.write("old");
            }
            ASSERT_EQ(::chmod(QFile::encodeName(w.name).constData(), mode), 0);
            // The conversion replaces its check list too, through a part of
            // the same rule.
            {
                const QString log = in(QStringLiteral("ResultConv.log"));
                QFile old(log);
                ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                ASSERT_EQ(::chmod(QFile::encodeName(log).constData(), mode), 0);
            }
            seen.clear();
            ASSERT_TRUE(w.write(w.name));
            EXPECT_FALSE(seen.isEmpty());
            for (const mode_t m : std::as_const(seen))
                EXPECT_EQ(m & ~(mode | w.added), 0u) << "part of mode " << QString::number(m, 8).toStdString();
            EXPECT_EQ(modeOf(w.name), mode | w.added);
            EXPECT_NE(test::FileBytes(w.name), QByteArray("old"));
        }
    }
    ::umask(mask);
    system::SetPartHook({});
    db::SetBackupHook({});
    SetPlaceHook({});
}

// Each writer of a file under the user's name writes its file beside the
// name, writes it whole to the disk, and only then gives it the name and
// writes the folder out: a power loss at any moment leaves the old file or
// the whole new one under the name.  The export's writer of workbooks
// writes the part through a handle of its own; that is the file written out.
TEST_F(WriteTargets, EachWriterWritesItsFileToTheDiskBeforeItTakesTheName)
{
    folder = sitePath(QStringLiteral("order"));
    ASSERT_TRUE(QDir().mkpath(folder));
    openPath = site(in(QStringLiteral("open.qzd")));
    openTheFile();
    const struct {
        const char *what;
        QString name;
        std::function<bool(const QString &)> write;
    } writers[] = {
        {"the text dump", in(QStringLiteral("dump.txt")),
         [](const QString &path) {
             return dump::OpenPrintFile(path) && dump::WriteForEachMMC(104, QStringLiteral("104 Stations"))
                    && dump::ClosePrintFile();
         }},
        {"Save PDF", in(QStringLiteral("report.pdf")),
         [](const QString &path) {
             preview::PreviewDocument doc;
             doc.startDoc();
             doc.paragraph(QStringLiteral("one line"));
             doc.endDoc();
             return preview::WritePdf(doc, path);
         }},
        {"the export", in(QStringLiteral("sheet.xlsx")),
         [](const QString &path) { return spreadsheet::WriteXlsx(path, print::ExportRows(oneStation())); }},
    };
    // What a file held at one moment: its size and which file it is.
    struct Held {
        qint64 size = -1;
        ino_t inode = 0;
    };
    const auto heldAt = [](const QString &path) {
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            return Held{};
        return Held{qint64(info.st_size), info.st_ino};
    };
    for (const auto &w : writers) {
        SCOPED_TRACE(w.what);
        {
            QFile old(w.name);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            ASSERT_EQ(old.write("old"), 3);
        }
        QStringList steps;
        QStringList parts;
        Held synced;
        system::SetPartHook([&](const QString &part) {
            steps << (parts.contains(part) ? QStringLiteral("whole") : QStringLiteral("made"));
            parts << part;
        });
        system::SetPartSyncHook([&](const QString &part) {
            steps << QStringLiteral("synced");
            synced = heldAt(part);
            // The name still holds the old file.
            EXPECT_EQ(test::FileBytes(w.name), QByteArray("old"));
        });
        system::SetFolderSyncHook([&](const QString &at) {
            if (at == QFileInfo(w.name).absolutePath())
                steps << QStringLiteral("folder");
        });
        const bool written = w.write(w.name);
        system::SetPartHook({});
        system::SetPartSyncHook({});
        system::SetFolderSyncHook({});
        ASSERT_TRUE(written);
        EXPECT_EQ(steps.join(u' ').toStdString(), "made synced whole folder");
        // The file written out is the one under the name, with all it holds.
        const Held now = heldAt(w.name);
        EXPECT_EQ(synced.inode, now.inode);
        EXPECT_EQ(synced.size, now.size);
        EXPECT_GT(now.size, 3);
    }
}

namespace {

// A small file system of its own, full, for the life of the guard; none
// where this run may not mount one (the test is then skipped).  `prepare`
// puts what the test needs there before it is filled.
class FullDisk {
public:
    explicit FullDisk(const QString &at, const std::function<void(const QString &at)> &prepare = {})
        : at_(QFile::encodeName(at))
    {
        mounted_ = ::mount("tmpfs", at_.constData(), "tmpfs", 0, "size=256k") == 0;
        if (!mounted_)
            return;
        if (prepare)
            prepare(at);
        QFile filler(QString::fromLocal8Bit(at_) + QStringLiteral("/filler"));
        if (filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            while (filler.write(QByteArray(4096, 'f')) == 4096) {
            }
    }
    ~FullDisk()
    {
        if (mounted_)
            ::umount2(at_.constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    QByteArray at_;
    bool mounted_ = false;
};

} // namespace

// While it lives, the tool's program folder is `folder`; then `home` again.
class ProgramFolderFor {
public:
    ProgramFolderFor(const QString &folder, QString home) : home_(std::move(home)) { system::setProgramFolder(folder); }
    ~ProgramFolderFor() { system::setProgramFolder(home_); }

private:
    QString home_;
};

// On a full disk every writer says so (the system's words, or the tool's
// text of a full disk) and leaves what stood under the name as it was: the
// commands that write a file the user names, the conversion's target and
// the files the tool names itself, none of which claims to be done.
TEST_F(WriteTargets, AFullDiskIsNamedAsSuchByEachWriter)
{
    folder = sitePath(QStringLiteral("full"));
    ASSERT_TRUE(QDir().mkpath(folder));
    openPath = site(sitePath(QStringLiteral("open.qzd")));
    openTheFile();
    // The conversion's source, a site file of system kind 5, is reached
    // through a link in the full folder, where its target is made.  For the
    // files the tool names itself the full folder is the program folder,
    // its DB_12 the tool's databases.
    const QString source = site(sitePath(QStringLiteral("source.qzd")));
    {
        auto db = OpenSiteFile(source);
        ASSERT_TRUE(StampFileInfo(*db, 5, 1, QStringLiteral("Land"), QStringLiteral("1234")));
    }
    const QString home = SiteFolderTest::folder.path();
    FullDisk disk(folder, [&](const QString &at) {
        ASSERT_TRUE(QFile::link(source, QDir(at).filePath(QStringLiteral("source.qzd"))));
        ASSERT_TRUE(QFile::link(SiteFolderTest::folder.dbDir(), QDir(at).filePath(QStringLiteral("DB_12"))));
    });
    if (!disk.mounted())
        GTEST_SKIP() << "no file system of its own can be mounted here";
    // The messages go to the scripted dialogs, which answer them.
    auto real = dialogs::install(std::move(scripted));
    const QString systemWords = system::SystemErrorText(ENOSPC);
    const QString toolWords = app::GetLangText(32278);
    const auto lastMessage = [this] { return dialogs->messages.isEmpty() ? QString() : dialogs->messages.last().text; };
    // The memory dump's window began its file, empty, when it opened.
    link::TraceDump memoryDump(in(QStringLiteral("DumpData.txt")));
    // Each writer gives whether it claimed success, and sets what it said.
    const struct {
        const char *what;
        QString name;
        QString words;
        std::function<bool(const QString &, QString &said)> write;
    } writers[] = {
        {"the text dump", in(QStringLiteral("dump.txt")), systemWords,
         [&](const QString &path, QString &said) {
             dump::frmPrintFile window;
             offerOneProgram(window);
             window.lblPath->setText(path);
             const bool done = window.cmdPrint_Click();
             said = lastMessage();
             return done;
         }},
        {"Save PDF", in(QStringLiteral("report.pdf")), systemWords,
         [&](const QString &path, QString &said) {
             preview::PreviewWindow window;
             preview::PreviewDocument &doc = window.document();
             doc.setHeader(QStringLiteral("Report||Part"));
             doc.startDoc();
             for (int i = 0; i < 200; ++i)
                 doc.paragraph(QStringLiteral("line %1 of a report that takes more room than the disk has").arg(i));
             doc.endDoc();
             dialogs->files.push_back(path);
             dialogs->answers.push_back(dialogs::Answer::Yes);
             const bool done = window.savePdf();
             said = lastMessage();
             return done;
         }},
        {"Save As", in(QStringLiteral("copy.qzd")), toolWords,
         [&](const QString &path, QString &said) {
             dialogs->files.push_back(path);
             dialogs->answers.push_back(dialogs::Answer::Yes);
             SelectDbFile(FileItemSaveAs);
             said = lastMessage();
             return SamePath(st->ProgramDb->path(), path);
         }},
        {"New", in(QStringLiteral("fresh.qzd")), systemWords,
         [](const QString &path, QString &said) {
             return BuildNewFile(path, QStringLiteral("United Kingdom"), QStringLiteral("cd34"), &said).has_value();
         }},
        // The conversion's words as its window shows them: the message and
        // the line under it.
        {"the conversion's target", in(QStringLiteral("converted.qzd")), systemWords,
         [&](const QString &path, QString &said) {
             const convert::ConvResult result =
                 convertSite(in(QStringLiteral("source.qzd")), QFileInfo(path).completeBaseName(),
                             sitePath(QStringLiteral("ResultConv.log")));
             said = app::GetLangText(result.messageId) + u'\n' + result.detail;
             return result.success;
         }},
        {"the conversion's check list", in(QStringLiteral("ResultConv.log")), systemWords,
         [&](const QString &path, QString &said) {
             QFile::remove(sitePath(QStringLiteral("converted.qzd")));
             const convert::ConvResult result = convertSite(source, QStringLiteral("converted"), path, 34);
             said = app::GetLangText(result.messageId) + u'\n' + result.detail;
             return result.success;
         }},
        {"the version-up's log", in(QStringLiteral("conversion.log")), systemWords,
         [&](const QString &, QString &said) {
             const ProgramFolderFor folderNow(folder, home);
             st->DbFilePath = site(sitePath(QStringLiteral("current.qzd")));
             st->DbVersion = 375;
             st->SourceVersion = 375;
             const bool done = files::VersionUpDatabase(int16_t(375));
             st->DbFilePath = openPath;
             said = lastMessage();
             return done && said.isEmpty();
         }},
        {"the verification's report", in(QStringLiteral("Verify.txt")), systemWords,
         [](const QString &path, QString &said) {
             said = link::WriteVerifyReport(link::VerifyRun{}, QStringLiteral("start"), path);
             return said.isEmpty();
         }},
        // The memory dump's window began its file empty when it opened.
        {"the memory dump's file", in(QStringLiteral("DumpData.txt")), systemWords,
         [&](const QString &path, QString &said) {
             EXPECT_EQ(memoryDump.filePath(), path);
             const bool done = memoryDump.SaveDumpToFile();
             said = lastMessage();
             return done;
         }},
        {"the link log", in(QStringLiteral("CommLog.log")), systemWords,
         [&](const QString &, QString &said) {
             const ProgramFolderFor folderNow(folder, home);
             link::LinkTransport &transport = link::linkContext().transport();
             transport.OpenCommLog();
             transport.CloseCommLog();
             said = lastMessage();
             return said.isEmpty();
         }},
        {"the export", in(QStringLiteral("sheet.xlsx")), systemWords,
         [&](const QString &path, QString &said) {
             dialogs->files.push_back(path);
             dialogs->answers.push_back(dialogs::Answer::Yes);
             const bool done = print::ExportSheetToExcel(oneStation(), nullptr, nullptr) == print::ExportResult::Written;
             said = lastMessage();
             return done;
         }},
    };
    for (const auto &w : writers) {
        SCOPED_TRACE(w.what);
        {
            QFile old(w.name);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            ASSERT_EQ(old.write("old"), 3);
        }
        const QMap<QString, QByteArray> before = entriesUnder(folder);
        dialogs->messages.clear();
        QString said;
        EXPECT_FALSE(w.write(w.name, said));
        EXPECT_TRUE(said.contains(w.words)) << said.toStdString();
        EXPECT_EQ(changed(before, entriesUnder(folder)), QStringList());
    }
    scripted = dialogs::install(std::move(real));
}

} // namespace
