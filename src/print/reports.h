// The Report menu's printouts and the log viewers' documents, composed as
// plain text lines into a preview document.  A report reads the current
// program database and the layout database directly (no sheet is involved);
// each line is one paragraph and every column is aligned with blanks.
#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>

namespace dravin::db {
class Database;
}
namespace dravin::preview {
class PreviewDocument;
}

namespace dravin::print {

// What a report reads.
struct ReportSources {
    db::Database &program;                      // the program database
    db::Database &layout;                       // the layout database
    int16_t systemKind = 38;
    QString itemTable;                          // the language's item text table
    std::function<QString(int16_t)> langText;   // language text by id
};

// The databases, system kind, item table and language texts in force.
// Throws std::runtime_error when no program or layout database is open.
ReportSources CurrentReportSources();

// The title of a report: text 500 + group, " -> ", text 504 + report.
QString ReportTitle(const ReportSources &src, uint8_t group, uint8_t report);

// Composes the report of `program` into `doc` (whose page set-up the caller
// has made: the standard setting, then the user's choice): header (the title), footer
// (`today` and the page number), a fresh document, the lines of the report,
// the document ended.  A program without a report gives no line; an empty
// program table gives the one line of text 2247.  A database failure (a
// missing table or column of an older file) ends the report where it stands:
// the document is ended with the lines written so far and the failure's text
// is returned; an empty text means the report is complete.
QString ReportForEachMMC(preview::PreviewDocument &doc, const ReportSources &src, int16_t program, uint8_t group,
                         uint8_t report, const QDate &today);

// The document of a log viewer: header `title`, the standard footer, the
// whole text as one paragraph (its own line breaks kept).
void ComposeLogDocument(preview::PreviewDocument &doc, const QString &title, const QString &text, const QDate &today);

// Reads a whole log file as UTF-8 text; false (and `error` set) when it
// cannot be read.
bool ReadLogFile(const QString &path, QString &text, QString &error);

} // namespace dravin::print
