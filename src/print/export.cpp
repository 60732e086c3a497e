#include "print/export.h"

#include "core/filenames.h"
#include "core/language.h"
#include "files/writetarget.h"
#include "platform/dialogs/dialogs.h"
#include "platform/spreadsheet/xlsxfile.h"
#include "platform/system/paths.h"
#include "print/printjob.h"

#include <QDir>
#include <QFileInfo>

namespace dravin::print {

namespace {

constexpr int16_t kTextExported = 32500;
constexpr int16_t kTextExportFailed = 32501;
constexpr int16_t kTextSpreadsheetFiles = 32502;
constexpr int16_t kTextExportTitle = 32503;
constexpr int16_t kTextFileExistsTitle = 2111;

} // namespace

bool IsStationGroupsView(const PrintSnapshot &snapshot)
{
    return snapshot.mmc_no == 1081 && snapshot.group.listIndex > 0;
}

QString ExportFileName(const PrintSnapshot &snapshot)
{
    const int program = IsStationGroupsView(snapshot) ? 1082 : snapshot.mmc_no;
    return QStringLiteral("MMC%1.xlsx").arg(program);
}

QStringList TrunkSummaryHeadings()
{
    QStringList h{QStringLiteral("Trunk"), QStringLiteral("Device"), QStringLiteral("Cabinet"),
                  QStringLiteral("Slot"), QStringLiteral("Port"), QStringLiteral("Tenant"),
                  QStringLiteral("PBX Line"), QStringLiteral("Dial Type")};
    for (int i = 1; i <= 6; ++i)
        h << QStringLiteral("Toll Type %1").arg(i);
    h << QStringLiteral("Trk Name") << QStringLiteral("Tel Number") << QStringLiteral("CID Type");
    for (int i = 1; i <= 6; ++i)
        h << QStringLiteral("Trk Ring %1").arg(i);
    h << QStringLiteral("MOH Port");
    for (int i = 1; i <= 6; ++i)
        h << QStringLiteral("DISA Status %1").arg(i);
    for (int g = 0; g <= 49; ++g)
        h << QStringLiteral("Trk GRP %1").arg(g);
    h << QString() << QString();
    return h;
}

QVector<QStringList> ExportRows(const PrintSnapshot &snapshot)
{
    const PrintGrid &g = snapshot.grid;
    QStringList headings;
    if (snapshot.mmc_no == 409) {
        const QStringList fixed = TrunkSummaryHeadings();
        for (int c = 0; c < g.cols(); ++c)
            headings << fixed.value(c);
    } else {
        for (int c = 0; c < g.cols(); ++c)
            headings << ColumnTitle(g, c);
    }
    QVector<QStringList> rows{headings};
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < g.cols(); ++c)
            cells << g.cell(r, c);
        rows << cells;
    }
    return rows;
}

ExportResult ExportSheetToExcel(const PrintSnapshot &snapshot, QWidget *parent, QString *writtenPath)
{
    const QString title = app::GetLangText(kTextExportTitle);
    dialogs::FileRequest request;
    request.save = true;
    request.title = title;
    request.folder = system::writableFolder();
    request.fileName = ExportFileName(snapshot);
    request.filter = app::GetLangText(kTextSpreadsheetFiles) + QStringLiteral(" (*.xlsx)");
    // The question below asks before a file is replaced, the same way
    // whatever dialog service is in force.
    request.confirmOverwrite = false;
    const std::optional<QString> chosen = dialogs::service().file(request, parent);
    if (!chosen || chosen->trimmed().isEmpty())
        return ExportResult::Cancelled;
    const QString path = *chosen;
    if (writtenPath)
        *writtenPath = path;
    // The one check of a file the user names for writing: a name that
    // leads to a folder, a pipe or a device, the open site file under any
    // name, ... is refused at once, as a failure of the export.
    if (const QString refusal = files::WriteTargetRefusal(path, files::WriteTargetKind::Document,
                                                          app::GetLangText(kTextExportFailed));
        !refusal.isEmpty()) {
        dialogs::MsgBox(refusal, dialogs::Icon::Warning, dialogs::Buttons::Ok, title, {}, parent);
        return ExportResult::Failed;
    }
    if (const QString question = files::ReplaceQuestion(path);
        !question.isEmpty()
        && dialogs::MsgBox(question, dialogs::Icon::Question, dialogs::Buttons::YesNo,
                           app::GetLangText(kTextFileExistsTitle), dialogs::Answer::No, parent)
               != dialogs::Answer::Yes)
        return ExportResult::Cancelled;

    QString error;
    if (!spreadsheet::WriteXlsx(path, ExportRows(snapshot), QFileInfo(ExportFileName(snapshot)).completeBaseName(), &error)) {
        dialogs::MsgBox(app::GetLangText(kTextExportFailed) + u'\n' + path
                            + u'\n' + error,
                        dialogs::Icon::Warning, dialogs::Buttons::Ok, title, {}, parent);
        return ExportResult::Failed;
    }
    dialogs::MsgBox(app::GetLangText(kTextExported) + u'\n' + path,
                    dialogs::Icon::Information, dialogs::Buttons::Ok, title, {}, parent);
    return ExportResult::Written;
}

} // namespace dravin::print
