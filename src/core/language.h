// Texts by id in the language in use, the applicability filter of layout
// rows, and the item and default texts of the program cells.
#pragma once

#include "platform/db/database.h"

#include <QString>
#include <cstdint>

class QObject;

namespace dravin::app {

// The text of `id` in the current language; an empty text when the id is
// unknown.  A language without its own text for the id gives the English one.
QString GetLangText(int16_t id);

// The user's words for a database error whose cause the user can act on
// (db::CauseOf: the file cannot be written where it is, the disk is full,
// another program holds the file), and for a value that a table of the file
// cannot hold (naming the table), in the language in use; the error's own
// text for any other error.
QString DbErrorText(const db::DbError &e);

// Whether the language menu offers a language: English always; another
// language only when the built databases hold its every text (the build's
// translation_status says nothing is missing in either database).
bool LanguageOffered(int langIndex);
// The same test on given databases.
bool LanguageComplete(db::Database &langDb, db::Database &layoutDb, int langIndex);

// Sets the caption of every control of `window` that carries a text id in its
// "Tag" property (widgets and actions); the window's own title is left alone.
void SetFormCaptions(QObject *window);

// True when a layout row with these masks applies to the current site: the
// country mask has "1" at CountryCode + 1, the system mask "1" at SystemKind,
// and DbVersion lies within the two five-digit bounds of `version`.
bool IsValidForSystem(const QString &country, const QString &system, const QString &version);
// Whether the current row of a layout table applies to the site: its
// trimmed country, System and Version texts pass IsValidForSystem; a Null
// mask does not apply.  A row set without one of the columns throws as
// asking for it by name does.
bool RowAppliesToSite(const db::Recordset &rs);

// Lookups in an item text table restricted to one program (first applicable
// row in the recordset's order).
QString GetItemText(db::Recordset &items, int16_t textId);          // "" on a miss
int16_t GetItemValue(db::Recordset &items, int16_t textId);         // 32767 on a miss
int16_t GetItemId(db::Recordset &items, const QString &text);       // 0 on a miss
// Default text of a cell: by field index and other key, and by option when
// `useOption` is true; "" on a miss or a Null text.
QString GetDefaultText(db::Recordset &defaults, int16_t fieldIndex, int16_t otherKey, int16_t option,
                       bool useOption);

// Header texts (rows of mmc_text, text_id and own text at positions 1 and
// 2) and the names of item_info rows (position 2), which some sheets show as
// row headers, carry the texts of the other languages in a column named as
// the language's column of lang_table.  GetHeaderRowText gives the text of
// the row the record set stands on in the current language, its own
// (English) text where the language has none; GetHeaderLabel finds the
// first applicable row of a text id as GetItemText does and gives its text
// so.
QString LanguageColumn(int langIndex);   // "" for English and unknown indexes
QString GetHeaderRowText(const db::Recordset &texts);
QString GetHeaderLabel(db::Recordset &texts, int16_t textId);   // "" on a miss

// Item and default table names of a language index.
QString ItemTableFor(int langIndex);
QString DefaultTableFor(int langIndex);
// The tables the tool reads: the language's own, or the English ones when
// the language has no item (default) texts of its own.
QString ItemTableInForce(db::Database &layout, int langIndex);
QString DefaultTableInForce(db::Database &layout, int langIndex);

} // namespace dravin::app
