// The real file dialog: it opens at a size that shows its columns (name,
// size, type, date) whole, and opens again at the size the user gave it.
#include "platform/dialogs/dialogs.h"
#include "platform/settings/settings.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace dravin;

namespace {

struct Seen {
    QSize size;
    QStringList cut;   // the columns the view does not show whole
    int columns = 0;
};

// Shows the real open dialog on `folder`, notes what it shows, lets the user
// give it `resizeTo` (when valid) and cancels it.
Seen showFileDialog(const QString &folder, const QSize &resizeTo = {})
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
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        if (view && view->isVisible()) {
            const QHeaderView *header = view->header();
            for (int i = 0; i < header->count(); ++i) {
                if (header->isSectionHidden(i))
                    continue;
                ++seen.columns;
                if (header->sectionViewportPosition(i) + header->sectionSize(i) > view->viewport()->width())
                    seen.cut << header->model()->headerData(i, Qt::Horizontal).toString();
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

TEST(FileDialogs, OpenAtASizeThatShowsTheColumnsAndRememberTheSize)
{
    test::ScopedSettingsFile settingsFile;
    QTemporaryDir folder;
    const Seen first = showFileDialog(folder.path());
    ASSERT_GE(first.columns, 4);
    EXPECT_TRUE(first.cut.isEmpty()) << first.cut.join(QStringLiteral(", ")).toStdString() << " cut at "
                                     << first.size.width() << "x" << first.size.height();

    // The user gives it another size; the next dialog opens at that size.
    const QSize given = first.size - QSize(30, 20);
    showFileDialog(folder.path(), given);
    EXPECT_EQ(showFileDialog(folder.path()).size, given);
    EXPECT_EQ(settings::get(QStringLiteral("FORMDEF"), QStringLiteral("FILEDIALOG_WIDTH")).value_or(QString()),
              QString::number(given.width()));
}

} // namespace
