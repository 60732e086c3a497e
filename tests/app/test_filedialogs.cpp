// The real file dialog: it opens at a size that shows its columns (name,
// size, type, date) and what they hold whole, long names included, opens
// again at the size the user gave it, and starts in a folder that exists.
#include "platform/dialogs/dialogs.h"
#include "platform/settings/settings.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QScreen>
#include <QProcess>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace dravin;

namespace {

struct Seen {
    QSize size;
    QStringList cut;   // the headings and cells the view does not show whole
    int columns = 0;
    int rows = 0;
    QString folder;    // the folder the dialog shows
    QString name;      // the text of its file-name box
};

// The width the view's own delegate asks for to show the cell whole.
int cellWidth(QTreeView &view, const QModelIndex &index)
{
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.font = view.font();
    option.fontMetrics = view.fontMetrics();
    return view.itemDelegateForIndex(index)->sizeHint(option, index).width();
}

// Shows the real open dialog on `folder`, waits until it lists the
// folder's `entries`, notes what it shows, lets the user give it
// `resizeTo` (when valid) and cancels it.
Seen showFileDialog(const QString &folder, int entries, const QSize &resizeTo = {})
{
    Seen seen;
    auto scripted = dialogs::install(nullptr);
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no file dialog";
            return;
        }
        QCoreApplication::processEvents();
        seen.size = dialog->size();
        seen.folder = dialog->directory().absolutePath();
        if (auto *nameBox = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            seen.name = nameBox->text();
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        if (view && view->isVisible()) {
            // The folder is read in the background: its rows come a little
            // later.
            const QAbstractItemModel *model = view->model();
            test::WaitFor([&] { return model->rowCount(view->rootIndex()) >= entries; });
            QCoreApplication::processEvents();
            seen.rows = model->rowCount(view->rootIndex());
            const QHeaderView *header = view->header();
            for (int c = 0; c < header->count(); ++c) {
                if (header->isSectionHidden(c))
                    continue;
                ++seen.columns;
                const QString heading = model->headerData(c, Qt::Horizontal).toString();
                if (header->sectionViewportPosition(c) + header->sectionSize(c) > view->viewport()->width())
                    seen.cut << heading + QStringLiteral(" (off the view)");
                if (header->sectionSizeHint(c) > header->sectionSize(c))
                    seen.cut << heading;
                // Every column shows what the model gives it whole, the
                // names beside their icons (indented where the view draws
                // branches).
                const int indent = c == 0 && view->rootIsDecorated() ? view->indentation() : 0;
                for (int r = 0; r < seen.rows; ++r) {
                    const QModelIndex index = model->index(r, c, view->rootIndex());
                    if (indent + cellWidth(*view, index) > header->sectionSize(c))
                        seen.cut << QStringLiteral("%1 \"%2\"").arg(heading, index.data().toString());
                }
            }
        }
        if (resizeTo.isValid())
            dialog->resize(resizeTo);
        dialog->reject();
    });
    dialogs::FileRequest request;
    request.folder = folder;
    request.filter = QStringLiteral("Program database (*.qzd);;All files (*)");
    EXPECT_FALSE(dialogs::service().file(request).has_value());
    dialogs::install(std::move(scripted));
    return seen;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(FileDialogs, OpenAtASizeThatShowsTheColumnsWholeAndRememberTheSizeGiven)
{
    test::ScopedSettingsFile settingsFile;
    // What an earlier dialog of the run kept of its columns is forgotten:
    // the dialog opens as on a first run.
    QSettings(QSettings::UserScope, QStringLiteral("QtProject")).remove(QStringLiteral("FileDialog"));
    // A folder as the user meets it: a subfolder and site files, whose type
    // (a database) is worded wider than the dialog's own sample.
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("sites of 2026")));
    writeFile(folder.filePath(QStringLiteral("site.qzd")),
              QByteArray("SQLite format 3", 16) + QByteArray(5000, '\0'));
    writeFile(folder.filePath(QStringLiteral("copy.qzd")), QByteArray(1 << 20, 'x'));

    const Seen first = showFileDialog(folder.path(), 3);
    ASSERT_GE(first.columns, 4);
    EXPECT_EQ(first.rows, 3);
    EXPECT_TRUE(first.cut.isEmpty()) << first.cut.join(QStringLiteral(", ")).toStdString() << " cut at "
                                     << first.size.width() << "x" << first.size.height();
    // The size it merely opened at is not kept: it is worked out anew.
    EXPECT_FALSE(settings::get(QStringLiteral("FORMDEF"), QStringLiteral("FILEDIALOG_WIDTH")).has_value());
    EXPECT_EQ(showFileDialog(folder.path(), 3).size, first.size);

    // The user gives it another size; the next dialog opens at that size.
    const QSize given = first.size - QSize(30, 20);
    showFileDialog(folder.path(), 3, given);
    EXPECT_EQ(showFileDialog(folder.path(), 3).size, given);
    EXPECT_EQ(settings::get(QStringLiteral("FORMDEF"), QStringLiteral("FILEDIALOG_WIDTH")).value_or(QString()),
              QString::number(given.width()));
}

// A long file name shows whole when the dialog first opens on a screen
// that has room for it.  The test's own screen is too narrow for that, so
// the test runs again in a process of its own on a wide screen and checks
// there.
TEST(FileDialogs, ALongFileNameShowsWholeOnFirstOpenWhenTheScreenHasRoom)
{
    const QByteArray onWideScreen = "DRAVIN_TEST_WIDE_SCREEN";
    if (qEnvironmentVariableIsSet(onWideScreen.constData())) {
        ASSERT_GE(QGuiApplication::primaryScreen()->availableGeometry().width(), 1900);
        test::ScopedSettingsFile settingsFile;
        QSettings(QSettings::UserScope, QStringLiteral("QtProject")).remove(QStringLiteral("FileDialog"));
        QTemporaryDir folder;
        writeFile(folder.filePath(QStringLiteral("Head office of the northern region, second floor, 2026.qzd")),
                  QByteArray(5000, 'x'));
        writeFile(folder.filePath(QStringLiteral("site.qzd")), QByteArray(5000, 'x'));
        const Seen seen = showFileDialog(folder.path(), 2);
        EXPECT_EQ(seen.rows, 2);
        EXPECT_TRUE(seen.cut.isEmpty()) << seen.cut.join(QStringLiteral(", ")).toStdString() << " cut at "
                                        << seen.size.width() << "x" << seen.size.height();
        return;
    }
    QTemporaryDir config;
    QFile screens(config.filePath(QStringLiteral("screens.json")));
    ASSERT_TRUE(screens.open(QIODevice::WriteOnly));
    screens.write(R"({"screens": [{"name": "Wide", "x": 0, "y": 0, "width": 1920, "height": 1080,
                     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    screens.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screens.fileName());
    env.insert(QString::fromLatin1(onWideScreen), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=FileDialogs.ALongFileNameShowsWholeOnFirstOpenWhenTheScreenHasRoom")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

// A folder to start in that does not exist (a fresh install's): the dialog
// starts in the nearest folder above it, its file-name box empty.
TEST(FileDialogs, AMissingFolderStartsAtTheNearestOneAbove)
{
    test::ScopedSettingsFile settingsFile;
    QTemporaryDir folder;
    const Seen seen = showFileDialog(folder.filePath(QStringLiteral("DB_USER/older")), 0);
    EXPECT_EQ(seen.folder, QDir(folder.path()).absolutePath());
    EXPECT_EQ(seen.name, QString());
}

} // namespace
