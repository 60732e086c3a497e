// The version history without its window: the fixed list of versions, the
// lines of one version's change notes from ver_details of the language
// database, and the printed document of those lines.
#pragma once

#include "platform/db/database.h"
#include "platform/preview/document.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace dravin::app {

// The versions the window lists; a version's position is its nindex.
QStringList VersionLabels();

// The longest note on one line (Korean notes are cut sooner: their
// characters are twice as wide).
inline constexpr int kNoteWidth = 100;
inline constexpr int kNoteWidthKorean = 65;

// One numbered note: "NN: note" (the note trimmed), cut once after `width`
// characters with the rest on a second line behind 7 blanks.
QStringList FormatVersionNote(int number, const QString &note, int width);

// True when the Korean notes are shown (the Korean item table is in use).
bool VersionNotesInKorean();

// The lines of version `nindex`: for each section 1 to 3 that has notes, an
// empty line, the section heading (texts 9168-9170), then the numbered
// notes in the database's order.  `korean` takes the Korean note, and the
// English one where a row has no Korean note.  A database without the table
// gives the lines read so far.
QStringList VersionDetailLines(db::Database &langDb, int16_t nindex, bool korean);

// The printed form of the lines: header "Dravin <text 132> : <label>",
// footer the date and "|| Page %d", each line one paragraph, a line that
// begins with "[" followed by an empty line.
void ComposeVersionPrint(preview::PreviewDocument &doc, const QString &versionLabel, const QStringList &lines,
                         const QDate &today);

} // namespace dravin::app
