#include "platform/spreadsheet/xlsxfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cstdio>

namespace dravin::spreadsheet {

namespace {

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

bool WriteXlsx(const QString &path, const QVector<QStringList> &rows, const QString &sheetName, QString *error)
{
    const QFileInfo target(path);
    // The temporary file lies beside the target, so the rename below replaces
    // the target in one step on the same file system.
    QTemporaryFile temp(target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX")));
    if (!temp.open())
        return fail(error, temp.errorString());
    const QByteArray tempName = QFile::encodeName(temp.fileName());
    temp.close();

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
    temp.setAutoRemove(false);
    return true;
}

} // namespace dravin::spreadsheet
