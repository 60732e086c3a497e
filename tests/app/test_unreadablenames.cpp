// A program file whose name's bytes are not UTF-8, chosen at the upload's
// Open in the real file dialog as the user picks it: the dialog lists it
// with the replacement character in place of those bytes, a name that leads
// to no file.  The upload says why the file cannot be read by that name,
// not that no such file is found.
#include "core/language.h"
#include "core/startup.h"
#include "core/state.h"
#include "fileupload/uploadsession.h"
#include "fileupload/windows/frmFileUpload.h"
#include "platform/settings/settings.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

#include <fcntl.h>
#include <unistd.h>

using namespace dravin;

TEST(UnreadableNames, TheUploadsOpenSaysWhyAFileWhoseNameIsNotUtf8CannotBeRead)
{
    test::ScopedSettingsFile settingsFile;
    test::ScopedProgramFolder folder;
    app::ScopedState st;
    settings::set(QStringLiteral("FORMDEF"), QStringLiteral("APPRUN"), QStringLiteral("1"));
    app::ReadStartupSettings();
    app::RunOkStep(app::SUPER);

    QTemporaryDir files;
    const QByteArray raw = QFile::encodeName(files.path()) + QByteArray("/KVX_Caf\xE9_raw.zpg");
    const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const QByteArray bytes = QByteArray("Zentra xxx-KVX").leftJustified(2500, '\x07');
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
    // Removed by its own bytes: the temporary folder's clean-up lists the
    // toolkit's reading of them, which names no file.
    const std::unique_ptr<const char, void (*)(const char *)> removed(raw.constData(),
                                                                      [](const char *name) { ::unlink(name); });
    // The name as the dialog lists it: the toolkit's reading of the bytes.
    const QString listed = QFile::decodeName(raw);
    ASSERT_NE(QFile::encodeName(listed), raw) << "the toolkit keeps such names now: Open must read the file";

    fileupload::frmFileUpload w(std::make_unique<fileupload::FileUploadSession>(false, false));
    w.show();
    // The user takes the listed name in the dialog, then OK to each message.
    QStringList said;
    bool chose = false;
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget *top = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QFileDialog *>(top)) {
            if (chose) {
                said << QStringLiteral("the dialog stayed");
                dialog->reject();
                return;
            }
            auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(box, nullptr);
            chose = true;
            box->setText(listed);
            // Pressed after this turn, so that a message the dialog shows
            // meets this driver again.
            QTimer::singleShot(0, box, [box] { QTest::keyClick(box, Qt::Key_Return); });
        } else if (auto *message = qobject_cast<QMessageBox *>(top)) {
            said << message->text();
            if (QAbstractButton *ok = message->button(QMessageBox::Ok))
                ok->click();
            else
                message->close();
        }
    });
    user.start();
    QTest::mouseClick(w.cmdOpen, Qt::LeftButton);
    user.stop();

    EXPECT_TRUE(chose);
    ASSERT_EQ(said.size(), 1) << said.join(u'|').toStdString();
    EXPECT_TRUE(said[0].contains(app::GetLangText(32266))) << said[0].toStdString();
    EXPECT_FALSE(said[0].contains(app::GetLangText(2130))) << said[0].toStdString();
    EXPECT_TRUE(w.lblPath->text().isEmpty());
    app::CloseSharedDatabases();
}
