#include "platform/spreadsheet/xlsxfile.h"
#include "platform/system/replacefile.h"

#include <QFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstring>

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
    // The workbook is written into the new file ReplacingFile makes beside
    // the target (the writer of workbooks takes a file name, and is given
    // that file's), which is then written to the disk and renamed onto the
    // target: the target is replaced whole or not at all, a link under its
    // name is replaced and never written through, and what a killed export
    // leaves is a part the next start removes.
    system::ReplacingFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, file.errorString());
    // The open file's name is that of the new file beside the target.
    const QString part = file.fileName();
    if (part.isEmpty() || part == file.finalName()) {
        file.cancelWriting();
        return fail(error, QStringLiteral("The file could not be created."));
    }
    const QByteArray partName = QFile::encodeName(part);

    lxw_workbook *workbook = workbook_new(partName.constData());
    if (!workbook) {
        file.cancelWriting();
        return fail(error, QStringLiteral("The workbook could not be created."));
    }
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
    errno = 0;
    const lxw_error closed = workbook_close(workbook);
    if (status == LXW_NO_ERROR)
        status = closed;
    if (status != LXW_NO_ERROR) {
        // A full disk (or quota) is named as such: the writer of workbooks
        // says only that a file operation failed.
        const int why = errno;
        file.cancelWriting();
        QString reason = QString::fromUtf8(lxw_strerror(status));
        if (why == ENOSPC || why == EDQUOT)
            reason += u'\n' + QString::fromLocal8Bit(std::strerror(why));
        return fail(error, reason);
    }
    // The file holds what the writer of workbooks wrote through its own
    // handle: ReplacingFile writes it to the disk before the rename.
    if (!file.commit())
        return fail(error, file.errorString());
    return true;
}

} // namespace dravin::spreadsheet
