// What the user can type into a cell: texts that many fields cannot store,
// whether a text can be typed into a cell at all, and whether a refusal
// only asks for another cell first.  Shared by the properties of the cells
// (test_cell_store.cpp, test_edits_survive.cpp).
#pragma once

#include "sheet/edit/celledit.h"
#include "sheet/edit/editcontext.h"
#include "sheet/edit/keyfilter_p.h"

#include "core/language.h"
#include "platform/grid/sheetgrid.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <iterator>

namespace dravin::test {

// Texts that many fields cannot store: letters in a number, a two-byte
// character in a byte run, numbers beyond a byte, a word and a long, a sign,
// a dial key, a long text.
inline const QStringList kProbes{
    QStringLiteral("zz"),      QStringLiteral("\u03A91"), QStringLiteral("256"),   QStringLiteral("32768"),
    QStringLiteral("99999"),   QStringLiteral("-5"),      QStringLiteral("#9"),    QStringLiteral("12*"),
    QStringLiteral("3256"),    QStringLiteral("FF"),      QStringLiteral("1"),     QStringLiteral("0"),
    QStringLiteral("7"),       QStringLiteral("2001"),    QStringLiteral("V1.05"), QStringLiteral("1.2.3.4"),
    QString(40, u'A'),
};

// Whether `text` cannot even be typed into the cell: its list is fixed and
// does not hold it, or the editor's key filter drops one of its keys (typed
// into an empty editor).  Such a text is refused without a message.
inline bool CannotBeTyped(sheet::EditContext &edit, int row, int col, const QString &text)
{
    sheet::BeforeCellEdit(edit, row, col);
    const auto list = grid::SheetGrid::parseComboList(edit.grid().comboList());
    if (!list.entries.isEmpty() && !list.editable)
        return !list.entries.contains(text);
    QString before;
    for (QChar ch : text) {
        int key = ch.unicode();
        try {
            sheet::edit::FilterEditorKey(edit, row, col, key, before);
        } catch (const std::exception &) {
            key = 0;
        }
        if (key == 0)
            return true;
        before.append(ch);
    }
    return false;
}

// Whether the messages of a refusal only ask for another cell of the row
// first: the previous column, the row's name or station, both destinations
// of a forwarding mode.  The entry is one the cell takes once that is done.
inline bool AsksForAnotherCellFirst(const QStringList &messages)
{
    static const int16_t kFirst[] = {2035, 2037, 30201, 30202};
    return !messages.isEmpty() && std::all_of(messages.begin(), messages.end(), [](const QString &m) {
        return std::any_of(std::begin(kFirst), std::end(kFirst), [&m](int16_t id) { return m == app::GetLangText(id); });
    });
}

} // namespace dravin::test
