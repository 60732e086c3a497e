// Names typed into the file dialog the tool shows (the toolkit's own), for
// File > New, Open and Save As and for the spreadsheet export: each name is
// used exactly as typed, or refused in words; nothing else in the folders
// is made, opened, removed or replaced; a question that replaces a file
// names it whole, folder and name.
#include "core/filenames.h"
#include "core/language.h"
#include "files/newfile.h"
#include "files/siteguard.h"
#include "files/sitefiles.h"
#include "files/sitefixture.h"
#include "files/writetarget.h"
#include "platform/system/paths.h"
#include "print/export.h"
#include "support/testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace dravin;
using namespace dravin::files;

namespace {

// What the user met in one command.
struct Met {
    QStringList boxes;        // the texts of the message boxes, in order
    bool dialogKept = false;  // the file dialog did not take the name (and was then cancelled)
};

// A user at the real windows of one command: types `typed` into the file
// dialog's name box and presses Enter, then answers each message box, Yes
// or No to a question and OK to the rest.  Acts on a timer, whatever modal
// window is on top.
class User : public QObject {
public:
    User(QString typed, bool yes) : typed_(std::move(typed)), yes_(yes)
    {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, &User::act);
        timer_.start();
    }
    Met met;

private:
    void act()
    {
        QWidget *top = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QFileDialog *>(top)) {
            if (typedInto_ == dialog) {
                met.dialogKept = true;
                dialog->reject();
                return;
            }
            auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!box) {
                ADD_FAILURE() << "the file dialog has no name box";
                dialog->reject();
                return;
            }
            // The user clicks into the name box first: typing goes there
            // once the dialog is the active window and the box has the
            // focus (the dialog puts the name of a file selected in its
            // list into the box only while the box has not).
            if (!box->hasFocus() && focusTries_++ < 100) {
                dialog->activateWindow();
                box->setFocus(Qt::MouseFocusReason);
                return;
            }
            EXPECT_TRUE(box->hasFocus());
            typedInto_ = dialog;
            box->setText(typed_);
            QTest::keyClick(box, Qt::Key_Return);
            return;
        }
        if (auto *box = qobject_cast<QMessageBox *>(top)) {
            met.boxes << box->text();
            QAbstractButton *button = box->button(yes_ ? QMessageBox::Yes : QMessageBox::No);
            if (!button)
                button = box->button(QMessageBox::Ok);
            if (!button && !box->buttons().isEmpty())
                button = box->buttons().first();
            if (button)
                button->click();
        }
    }

    QString typed_;
    bool yes_;
    QPointer<QFileDialog> typedInto_;
    int focusTries_ = 0;
    QTimer timer_;
};

// The bytes of every file under `root`, by path.
QMap<QString, QByteArray> filesUnder(const QString &root)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(path, test::FileBytes(path));
    }
    return out;
}

// The paths whose bytes differ between two looks, or that only one has.
QStringList changed(const QMap<QString, QByteArray> &before, const QMap<QString, QByteArray> &after)
{
    QStringList out;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (after.value(it.key(), QByteArray("\0gone", 5)) != it.value())
            out << it.key();
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!before.contains(it.key()))
            out << it.key();
    out.sort();
    return out;
}

class TypedNames : public test::SiteFolderTest {
protected:
    QString users;       // the folder the dialogs start in
    QString openPath;    // the file open while the commands run
    QString newWindowFor, passWindowFor;   // DbFilePath as each window was shown
    std::unique_ptr<dialogs::DialogService> scripted;
    std::unique_ptr<ScopedFileWindowHooks> hooks;

    void SetUp() override
    {
        SiteFolderTest::SetUp();
        users = UserFileFolder();
        FileWindowHooks h;
        h.showNewFileWindow = [this](QWidget *) { newWindowFor = st->DbFilePath; };
        h.showPassCodeWindow = [this](QWidget *) { passWindowFor = st->DbFilePath; };
        hooks = std::make_unique<ScopedFileWindowHooks>(std::move(h));
        // The real dialogs, in place of the fixture's scripted ones.
        scripted = dialogs::install(nullptr);
    }
    void TearDown() override
    {
        dialogs::install(std::move(scripted));
        hooks.reset();
        st->ProgramDb.reset();
        SiteFolderTest::TearDown();
    }

    QString site(const QString &path)
    {
        EXPECT_TRUE(BuildNewFile(path, QStringLiteral("United Kingdom"), QStringLiteral("ab12")).has_value()) << path.toStdString();
        return path;
    }
    void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }

    // The bytes of every file of the folders the commands may reach, but
    // for the lock of the open file, which stands while it is open.
    QMap<QString, QByteArray> allFiles() const
    {
        QMap<QString, QByteArray> out = filesUnder(users);
        out.insert(filesUnder(sites.path()));
        out.remove(LockPathOf(openPath));
        return out;
    }

    void typeEachName(int16_t item);

    // Runs one File menu command with the user at its windows.
    Met run(int16_t item, const QString &typed, bool yes)
    {
        newWindowFor.clear();
        passWindowFor.clear();
        User user(typed, yes);
        SelectDbFile(item);
        return user.met;
    }
};

// The names typed, each into the dialog of `item` (New, Open or Save As).
void TypedNames::typeEachName(int16_t item)
{
    // The files of the folder the dialogs start in: sites, a folder, and
    // files under the names the tool and the engine keep beside a site file
    // that are none of theirs.
    openPath = site(sitePath(QStringLiteral("open.qzd")));
    const QString aSite = site(sitePath(QStringLiteral("made elsewhere.qzd")));
    const QByteArray siteBytes = test::FileBytes(aSite);
    const auto in = [this](const QString &name) { return QDir(users).filePath(name); };
    site(in(QStringLiteral("West.qzd")));
    site(in(QStringLiteral("North.qzd")));
    site(in(QStringLiteral("Site \"North\".qzd")));
    ASSERT_TRUE(QDir().mkpath(in(QStringLiteral("sub"))));
    // A folder named "~": a name that begins with it is a name in it.
    ASSERT_TRUE(QDir().mkpath(in(QStringLiteral("~"))));
    const QString odd = sitePath(QStringLiteral("odd"));
    ASSERT_TRUE(QDir().mkpath(odd));
    site(in(QStringLiteral("uote.qzd")));
    for (const char *name : {"Locked", "Journal", "Logged", "Indexed"})
        site(in(QString::fromLatin1(name) + QStringLiteral(".qzd")));
    write(in(QStringLiteral("Locked.qzd.lock")), siteBytes);
    write(in(QStringLiteral("Journal.qzd-journal")), siteBytes);
    write(in(QStringLiteral("Logged.qzd-wal")), siteBytes);
    write(in(QStringLiteral("Indexed.qzd-shm")), "notes of the site\n");
    write(in(QStringLiteral("y.qzd.lock")), siteBytes);
    QString workCopy = WorkCopyTemplateFor(in(QStringLiteral("West.qzd")));
    workCopy.replace(QStringLiteral("XXXXXX"), QStringLiteral("a1b2c3"));

    st->ProgramDb = OpenSiteFile(openPath);
    st->DbFilePath = openPath;
    const QMap<QString, QByteArray> start = allFiles();

    enum class Then { Used, Refused, Kept };
    struct Case {
        QString typed;
        Then then;
        QString path;   // Used: the file used; Refused: the file the refusal names
        QString text;   // Refused: the refusal, without the name
    };
    const auto companion = [](SiteFileProblem problem) { return SiteFileProblemText(problem); };
    const QString newFolder = app::FileNameProblemText(system::FileNameProblem::NoFolder);
    const Case cases[] = {
        {QStringLiteral("Branch \"West\".qzd"), Then::Used, in(QStringLiteral("Branch \"West\".qzd")), {}},
        {QStringLiteral("Site \"North\".qzd"), Then::Used, in(QStringLiteral("Site \"North\".qzd")), {}},
        {QStringLiteral("\"a\" \"b\""), Then::Used, in(QStringLiteral("\"a\" \"b\".qzd")), {}},
        {QStringLiteral("two  blanks"), Then::Used, in(QStringLiteral("two  blanks.qzd")), {}},
        {QStringLiteral("-dash.qzd"), Then::Used, in(QStringLiteral("-dash.qzd")), {}},
        {QStringLiteral("site?.qzd"), Then::Used, in(QStringLiteral("site?.qzd")), {}},
        {QStringLiteral("Zürich 東京"), Then::Used, in(QStringLiteral("Zürich 東京.qzd")), {}},
        {QStringLiteral("trailing."), Then::Used, in(QStringLiteral("trailing.")), {}},
        {QStringLiteral("plain"), Then::Used, in(QStringLiteral("plain.qzd")), {}},
        {QDir(odd).filePath(QStringLiteral("sp ace 'q\"uote.qzd")), Then::Used,
         QDir(odd).filePath(QStringLiteral("sp ace 'q\"uote.qzd")), {}},
        {QStringLiteral("sub"), Then::Kept, {}, {}},
        {QStringLiteral("West.qzd.lock"), Then::Refused, in(QStringLiteral("West.qzd.lock")),
         companion(SiteFileProblem::CompanionName)},
        {QStringLiteral("West.qzd-journal"), Then::Refused, in(QStringLiteral("West.qzd-journal")),
         companion(SiteFileProblem::CompanionName)},
        {QStringLiteral("West.qzd-wal"), Then::Refused, in(QStringLiteral("West.qzd-wal")),
         companion(SiteFileProblem::CompanionName)},
        {QStringLiteral("West.qzd-shm"), Then::Refused, in(QStringLiteral("West.qzd-shm")),
         companion(SiteFileProblem::CompanionName)},
        {QFileInfo(workCopy).fileName(), Then::Refused, workCopy, companion(SiteFileProblem::CompanionName)},
        {QStringLiteral("Locked.qzd.lock"), Then::Refused, in(QStringLiteral("Locked.qzd.lock")),
         companion(SiteFileProblem::CompanionName)},
        {QStringLiteral("Journal.qzd-journal"), Then::Refused, in(QStringLiteral("Journal.qzd-journal")),
         companion(SiteFileProblem::CompanionName)},
        {QStringLiteral("Locked.qzd"), Then::Refused, in(QStringLiteral("Locked.qzd.lock")),
         companion(SiteFileProblem::ForeignCompanion)},
        {QStringLiteral("Journal.qzd"), Then::Refused, in(QStringLiteral("Journal.qzd-journal")),
         companion(SiteFileProblem::ForeignCompanion)},
        {QStringLiteral("Logged.qzd"), Then::Refused, in(QStringLiteral("Logged.qzd-wal")),
         companion(SiteFileProblem::ForeignLog)},
        {QStringLiteral("Indexed.qzd"), Then::Refused, in(QStringLiteral("Indexed.qzd-shm")),
         companion(SiteFileProblem::ForeignCompanion)},
        {QStringLiteral("y.qzd"), Then::Refused, in(QStringLiteral("y.qzd.lock")),
         companion(SiteFileProblem::ForeignCompanion)},
        {QStringLiteral("gone/x.qzd"), Then::Refused, in(QStringLiteral("gone/x.qzd")), newFolder},
        // A leading "~" is a part of the name as any other character: never
        // the home folder, with or without a quote in the name.
        {QStringLiteral("~/t.qzd"), Then::Used, in(QStringLiteral("~/t.qzd")), {}},
        {QStringLiteral("~/q\"t.qzd"), Then::Used, in(QStringLiteral("~/q\"t.qzd")), {}},
        {QStringLiteral("~root/x.qzd"), Then::Refused, in(QStringLiteral("~root/x.qzd")), newFolder},
    };
    const auto text = [](int id) { return app::GetLangText(static_cast<int16_t>(id)); };
    for (const Case &c : cases) {
        const char *window = item == FileItemNew ? "New" : item == FileItemOpen ? "Open" : "Save As";
        SCOPED_TRACE(std::string(window) + ": " + c.typed.toStdString());
        const bool existed = QFileInfo(c.path).isFile();
        // The question names the file and says when it is a site file.
        const QString replace = ReplaceQuestion(c.path);
        const QMap<QString, QByteArray> before = allFiles();
        const Met met = run(item, c.typed, item == FileItemSaveAs);
        const QMap<QString, QByteArray> after = allFiles();

        QStringList expectedBoxes;
        QStringList expectedChanges;
        QString expectedNew, expectedPass;
        switch (c.then) {
        case Then::Kept:
            EXPECT_TRUE(met.dialogKept);
            break;
        case Then::Refused:
            // A refusal that names the file; on its own lines, the
            // folder's, as the other refusals of a name say it.
            expectedBoxes << (c.text == newFolder ? c.path + u'\n' + c.text : c.text + u'\n' + c.path);
            break;
        case Then::Used:
            if (item == FileItemNew) {
                if (existed)
                    expectedBoxes << replace;   // answered No
                else
                    expectedNew = c.path;
            } else if (item == FileItemOpen) {
                if (existed)
                    expectedPass = c.path;
                else
                    expectedBoxes << text(2130) + u'\n' + text(2131);   // answered No
            } else {
                if (existed)
                    expectedBoxes << replace;   // answered Yes
            }
            break;
        }
        EXPECT_FALSE(c.then != Then::Kept && met.dialogKept);
        EXPECT_EQ(met.boxes, expectedBoxes);
        EXPECT_EQ(newWindowFor, expectedNew);
        EXPECT_EQ(passWindowFor, expectedPass);
        QStringList changes = changed(before, after);
        if (item == FileItemSaveAs && c.then == Then::Used) {
            // The tool goes on in the copy, which it holds locked.
            ASSERT_TRUE(st->ProgramDb);
            EXPECT_EQ(st->ProgramDb->path(), c.path);
            EXPECT_EQ(st->DbFilePath, c.path);
            EXPECT_TRUE(after.contains(LockPathOf(c.path)));
            changes.removeAll(LockPathOf(c.path));
            expectedChanges << c.path;
        } else {
            ASSERT_TRUE(st->ProgramDb);
            EXPECT_EQ(st->ProgramDb->path(), openPath);
            EXPECT_EQ(st->DbFilePath, openPath);
        }
        EXPECT_EQ(changes, expectedChanges);

        // The next case starts from the same folders, with the same file open.
        st->ProgramDb.reset();
        for (const QString &path : changed(start, allFiles())) {
            if (start.contains(path))
                write(path, start.value(path));
            else
                QFile::remove(path);
        }
        st->ProgramDb = OpenSiteFile(openPath);
        st->DbFilePath = openPath;
    }
}

TEST_F(TypedNames, EachNameTypedForNewIsUsedAsTypedOrRefusedInWords) { typeEachName(FileItemNew); }
TEST_F(TypedNames, EachNameTypedForOpenIsUsedAsTypedOrRefusedInWords) { typeEachName(FileItemOpen); }
TEST_F(TypedNames, EachNameTypedForSaveAsIsUsedAsTypedOrRefusedInWords) { typeEachName(FileItemSaveAs); }

// The spreadsheet export's target: a name with quotes is the file written;
// the question before one is replaced names it whole; a folder that is not
// there is said.
TEST_F(TypedNames, TheExportWritesTheFileNamedAsTyped)
{
    print::PrintSnapshot snapshot;
    snapshot.mmc_no = 104;
    snapshot.grid = print::PrintGrid(2, 2, 1, 0);
    snapshot.grid.setTextMatrix(0, 0, QStringLiteral("Station"));
    snapshot.grid.setTextMatrix(1, 0, QStringLiteral("201"));
    const QString folder = system::writableFolder();
    const QString west = QDir(folder).filePath(QStringLiteral("West.xlsx"));
    const QString quoted = QDir(folder).filePath(QStringLiteral("Branch \"West\".xlsx"));
    write(west, "kept");
    const QString elsewhere = sitePath(QStringLiteral("sp ace 'q\"uote.xlsx"));
    struct Case {
        QString typed;
        bool yes;
        QString written;      // empty: nothing written
        QStringList boxes;
    };
    QByteArray quotedBefore;
    const auto text = [](int id) { return app::GetLangText(static_cast<int16_t>(id)); };
    const Case cases[] = {
        {QStringLiteral("Branch \"West\".xlsx"), true, quoted, {text(32500) + u'\n' + quoted}},
        {QStringLiteral("Branch \"West\".xlsx"), false, {}, {text(2110) + u'\n' + quoted}},
        {QStringLiteral("Branch \"West\".xlsx"), true, quoted,
         {text(2110) + u'\n' + quoted, text(32500) + u'\n' + quoted}},
        {elsewhere, true, elsewhere, {text(32500) + u'\n' + elsewhere}},
        {QStringLiteral("gone/x.xlsx"), true, {},
         {text(32501) + u'\n' + QDir(folder).filePath(QStringLiteral("gone/x.xlsx")) + u'\n'
          + app::FileNameProblemText(system::FileNameProblem::NoFolder)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // What stands under the name before: replaced only when written.
        if (QFileInfo::exists(quoted))
            write(quoted, "kept too");
        quotedBefore = test::FileBytes(quoted);
        const QByteArray before = c.written.isEmpty() ? QByteArray() : test::FileBytes(c.written);
        User user(c.typed, c.yes);
        QString written;
        print::ExportSheetToExcel(snapshot, nullptr, &written);
        EXPECT_EQ(user.met.boxes, c.boxes);
        if (!c.written.isEmpty()) {
            EXPECT_EQ(written, c.written);
            EXPECT_NE(test::FileBytes(c.written), before);
            EXPECT_TRUE(test::FileBytes(c.written).startsWith("PK"));
        } else {
            EXPECT_EQ(test::FileBytes(quoted), quotedBefore);
        }
        EXPECT_EQ(test::FileBytes(west), QByteArray("kept"));
    }
}

} // namespace
