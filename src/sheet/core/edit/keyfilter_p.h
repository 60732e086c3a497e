// The key filter with the editor's text given, so that Paste and Repeat can
// run a whole text through it as if it were typed.
#pragma once

#include "sheet/core/edit/editcontext.h"

#include <QString>

namespace dravin::sheet::edit {

// Byte length of the editor's text in the language's code page, held in a
// byte: a text of more bytes counts as 255, at or above every limit.
int EditorByteLength(const QString &editorText);

// The layout table's filter (FilterKeyPressEdit) for `editorText`.
void FilterKey(const EditContext &ctx, int16_t program, int row, int col, int &key, const QString &editorText);

// The whole key filter of grdForm's editor for one typed character (Enter
// excepted), with `editorText` the text before the key.
void FilterEditorKey(EditContext &ctx, int row, int col, int &key, const QString &editorText);

} // namespace dravin::sheet::edit
