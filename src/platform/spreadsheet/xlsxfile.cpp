#include "platform/spreadsheet/xlsxfile.h"
#include "platform/system/replacefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace dravin::spreadsheet {

namespace {

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// Makes an empty file beside `target` with the permissions the file ends
// with: those of the target it replaces, or for a new target those any new
// file of the user gets (the process's umask applies to the open below).
// Returns its name, empty when none could be made.
QByteArray makeTempFile(const QFileInfo &target)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = target.absoluteDir().filePath(
            target.fileName() + QStringLiteral(".%1").arg(QRandomGenerator::global()->generate() % 1000000, 6, 10,
                                                          QLatin1Char('0')));
        const QByteArray encoded = QFile::encodeName(name);
        const int fd = ::open(encoded.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        ::close(fd);
        if (target.exists() && !QFile::setPermissions(name, QFile::permissions(target.absoluteFilePath()))) {
            QFile::remove(name);
            return {};
        }
        return encoded;
    }
    return {};
}

// Removes the temporary file unless it was moved into place.
struct TempGuard {
    QByteArray name;
    bool keep = false;
    ~TempGuard()
    {
        if (!keep && !name.isEmpty())
            std::remove(name.constData());
    }
};

} // namespace

bool WriteXlsx(const QString &path, const QVector<QStringList> &rows, const QString &sheetName, QString *error)
{
    const QFileInfo target(path);
    // The temporary file lies beside the target, so the rename below replaces
    // the target in one step on the same file system.
    TempGuard temp{makeTempFile(target)};
    if (temp.name.isEmpty())
        return fail(error, QStringLiteral("The file could not be created."));
    const QByteArray &tempName = temp.name;

    lxw_workbook *workbook = workbook_new(tempName.constData());
    if (!workbook)
        return fail(error, QStringLiteral("The workbook could not be created."));
    const QByteArray name = sheetName.left(31).toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, name.isEmpty() ? nullptr : name.constData());
    lxw_error status = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    for (int r = 0; sheet && status == LXW_NO_ERROR && r < rows.size(); ++r) {
        const QStringList &cells = rows[r];
        for (int c = 0; c < cells.size() && status == LXW_NO_ERROR; ++c) {
            if (cells[c].isEmpty())
                continue;
            const QByteArray text = cells[c].toUtf8();
            status = worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                            text.constData(), nullptr);
        }
    }
    // The workbook is written when it is closed; it is closed whatever
    // happened above, to free it.
    const lxw_error closed = workbook_close(workbook);
    if (status == LXW_NO_ERROR)
        status = closed;
    if (status != LXW_NO_ERROR)
        return fail(error, QString::fromUtf8(lxw_strerror(status)));
    if (std::rename(tempName.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return fail(error, QStringLiteral("The file could not be replaced."));
    temp.keep = true;
    system::SyncFolderOf(target.absoluteFilePath());
    return true;
}

} // namespace dravin::spreadsheet
