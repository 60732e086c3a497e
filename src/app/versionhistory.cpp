#include "app/versionhistory.h"

#include "core/language.h"
#include "core/state.h"

namespace dravin::app {

QStringList VersionLabels()
{
    return {
        QStringLiteral("V2.0  2004-08-04"),  QStringLiteral("V2.1  2004-08-12"),  QStringLiteral("V2.11  2004-11-24"),
        QStringLiteral("V2.12  2005-06-01"), QStringLiteral("V2.13  2005-06-17"), QStringLiteral("V2.13  2005-09-21"),
        QStringLiteral("V2.14  2005-11-04"), QStringLiteral("V2.15  2006-07-12"), QStringLiteral("V2.16  2007-03-20"),
        QStringLiteral("V2.17  2007-09-10"),
    };
}

QStringList FormatVersionNote(int number, const QString &note, int width)
{
    const QString text = note.trimmed();
    const QString head = QStringLiteral("%1: ").arg(number, 2, 10, QLatin1Char('0'));
    if (text.size() <= width)
        return {head + text};
    return {head + text.left(width), QString(7, u' ') + text.mid(width)};
}

bool VersionNotesInKorean()
{
    return ItemTableFor(state().LangIndex) == QLatin1String("item_korea");
}

QStringList VersionDetailLines(db::Database &langDb, int16_t nindex, bool korean)
{
    State &s = state();
    QStringList lines;
    for (int section = 1; section <= 3; ++section) {
        s.SqlText = QStringLiteral("SELECT * FROM ver_details WHERE nindex = %1 and bindex = %2").arg(nindex).arg(section);
        std::unique_ptr<db::Recordset> rs;
        try {
            rs = langDb.openRecordset(s.SqlText);
        } catch (const db::DbError &) {
            break;
        }
        if (rs->recordCount() == 0)
            continue;
        lines << QString() << GetLangText(static_cast<int16_t>(9167 + section));
        int number = 1;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext(), ++number) {
            QString note;
            int width = kNoteWidth;
            if (korean && rs->fieldCount() > 3) {
                note = rs->value(3).toString().trimmed();
                width = kNoteWidthKorean;
            }
            if (note.isEmpty()) {
                note = rs->fieldCount() > 2 ? rs->value(2).toString() : QString();
                width = kNoteWidth;
            }
            lines += FormatVersionNote(number, note, width);
        }
    }
    return lines;
}

void ComposeVersionPrint(preview::PreviewDocument &doc, const QString &versionLabel, const QStringList &lines,
                         const QDate &today)
{
    doc.setHeader(QStringLiteral("Dravin ") + GetLangText(132) + QStringLiteral(" : ") + versionLabel.trimmed());
    doc.setFooter(preview::StandardFooter(today, false));
    doc.applySetting(preview::PreviewSetting::Standard);
    doc.startDoc();
    for (const QString &line : lines)
        doc.paragraph(line.startsWith(u'[') ? line + QStringLiteral("\r\n") : line);
    doc.endDoc();
}

} // namespace dravin::app
