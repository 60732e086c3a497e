// The key filter with the editor's text given, so that Paste and Repeat can
// run a whole text through it as if it were typed.
#pragma once

#include "sheet/edit/editcontext.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace dravin::sheet::edit {

// Byte length of the editor's text in the language's code page, held in a
// byte: a text of more bytes counts as 255, at or above every limit.
int EditorByteLength(const QString &editorText);

// The layout table's filter (FilterKeyPressEdit) for `editorText`.
void FilterKey(const EditContext &ctx, int16_t program, int row, int col, int &key, const QString &editorText);

// The whole key filter of grdForm's editor for one typed character (Enter
// excepted), with `editorText` the text before the key: the cell rules and
// layout key classes, then what the cell's field can hold.
void FilterEditorKey(EditContext &ctx, int row, int col, int &key, const QString &editorText);
// The cell rules and layout key classes alone.
void FilterEditorKeyByRules(EditContext &ctx, int row, int col, int &key, const QString &editorText);

// Whether the cell's field is full after `before`: it keeps nothing of the
// character `ch` written next (a blank never fills it: it may stand between
// words).  Any character counts, a control character too.
bool FieldFullBefore(const EditContext &ctx, int row, int col, const QString &before, QChar ch);
// The beginning of `before` the field keeps when it is full after it for
// `ch`: `before` without those of its last blanks that the field has no room
// for.  Its byte length is the field's room, as the over-length question
// names it.
QString FullBeginning(const EditContext &ctx, int row, int col, const QString &before, QChar ch);

// The item texts the BeforeEdit table offers in the cell's list (its kind
// 2), when no list of the program's own replaces them; std::nullopt for any
// other cell.  What such a list offers is all the cell can store.
std::optional<QStringList> ItemEntriesOfCell(EditContext &ctx, int row, int col);
// The entries of a station-number list the BeforeEdit table gives the cell
// (its kind 1: the program's leading entries and the stations of its device
// kinds), when no list of the program's own replaces it; std::nullopt for
// any other cell.
std::optional<QStringList> StationEntriesOfCell(EditContext &ctx, int row, int col);
// Whether some port of table 724 has `station` as its number in the tenant.
bool StationOfSomePort(const QString &station, int16_t tenant);

} // namespace dravin::sheet::edit
