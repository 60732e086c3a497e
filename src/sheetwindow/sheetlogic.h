// The decisions of the sheet window that need no window: which messages the
// opener fetches, where Previous and Next lead, which toolbar buttons a
// program's sheet offers, its hint line, which programs Save uploads, the
// column Find searches, the limit check of program 8411, the keys that run
// sheet functions, the row the mouse wheel leads to and the grid's size
// after a resize.  The window and the opener call these; tests call them
// directly.
#pragma once

#include "core/state.h"
#include "platform/grid/sheetgrid.h"

#include <QString>
#include <QVector>
#include <cstdint>
#include <optional>

namespace dravin::sheet {

// Sheet functions: the index of each is also the position of its button in
// the sheet's toolbar.  The other positions 2 to 19 are spacers.
enum SheetFunction : uint8_t {
    FnSave = 1,
    FnPrint = 3,
    FnCut = 5,
    FnCopy = 6,
    FnPaste = 7,
    FnFind = 9,
    FnPrevious = 11,
    FnNext = 12,
    FnHelp = 14,
    FnClose = 16,
    FnReload = 18,
    FnRepeat = 20,
};
inline constexpr int kToolbarPositions = 20;

// True for the positions that run a function.
bool IsSheetFunction(int index);
// Text id of the tooltip of a toolbar position (the button's Tag); 0 for a
// spacer without one.  Position 19, a spacer, carries the Tag of Repeat.
int16_t ToolbarTag(int index);

// The buttons a program's sheet disables when its window is created, on top
// of what the sheet build left (Repeat is handled apart: it is enabled on
// program 724 only).
QVector<int> ButtonsDisabledFor(int16_t program);

// The hint line a program's sheet shows once it is built: std::nullopt
// leaves it as the fill set it (117, 118, 8351); an empty text hides it.
std::optional<QString> HintLineFor(int16_t program);

// --- The opener.

// The message ids the opener fetches on line for a list entry's message id,
// in order.
QVector<int16_t> RequestListFor(int16_t msgId, uint8_t yozType);

// The key sent with message 237: exactly six characters, short answers
// padded with "0" in front, long ones cut; an empty answer gives empty.
QString Key237(const QString &answer);

// The opener refuses the sheet of message 157 on a site with a base
// station from database version 304.
bool OpenRefused(int16_t msgId, int16_t dbVersion, uint8_t yozType);

// Where Previous (11) or Next (12) leads from the sheet of `program`.
struct NeighbourStep {
    enum Kind {
        Nothing,       // no entry of the program, or no target off line
        Open,          // open the entry at `index`
        AtFirst,       // message 2016, number, 2017 titled 2018
        AtLast,        // message 2016, number, 2019 titled 2020
    };
    Kind kind = Nothing;
    int index = -1;
    bool operator==(const NeighbourStep &) const = default;
};
NeighbourStep NeighbourOf(const QVector<app::MmcListEntry> &list, int16_t program, uint8_t direction,
                          bool onLine);

// The first list entry of a program number, -1 when there is none.
int EntryOfProgram(const QVector<app::MmcListEntry> &list, int16_t program);

// --- Save.

// The programs Save uploads on line, in order.
QVector<int16_t> UploadListFor(int16_t program);

// Whether Save of `program` drops the link after its upload (the exchange
// restarts with the change).
bool SaveDropsLink(int16_t program, bool systemResetPending);

// --- Print.

// What Print does on a program's sheet: the print preview, the key-label
// window (programs 722 and 723 with exactly 9 or 45 grid rows) or the
// spreadsheet export (108, 409, 1081).
enum class PrintKind { Preview, KeyLabels, Export };
PrintKind PrintKindFor(int16_t program, int gridRows);

// --- Find.

// The column Find searches on a program's sheet.
int FindColumnFor(int16_t program, int fixedCols);
// The column Find selects in the row it found.
int FindTargetColumn(int16_t program, int fixedCols);

// --- Repeat and the card caches.

// Whether Repeat takes an answer: a number, blanks around it allowed.
bool IsRepeatNumber(const QString &answer);
// The value of the next row: the number of `value` plus one, as a plain
// decimal number.
QString NextRepeatValue(const QString &value);

// --- Keys and the mouse wheel.

// The function a control key typed in the window runs (character codes:
// Ctrl+C 3, Ctrl+F 6, Ctrl+P 16, Ctrl+R 18, Ctrl+S 19, Ctrl+V 22, Ctrl+X
// 24); 0 for other characters.
uint8_t FunctionOfControlKey(int charCode);

// The row one wheel message leads to: ten rows down when the wheel turns
// towards the user (delta 0 or below), ten up otherwise, kept within the
// data rows.
int WheelTargetRow(int row, int rows, int fixedRows, int delta);

// Whether the command line switches the wheel hook off ("MOUSE_NO",
// exact case, anywhere).
bool MouseHookDisabled(const QString &commandLine);

// The grid's size after the window resized, in twips: width and height of
// grdForm, each std::nullopt where it keeps its size.
struct GridResize {
    std::optional<int> width;
    std::optional<int> height;
};
GridResize ResizeGridForm(int windowWidth, int windowHeight, int toolbarHeight);

} // namespace dravin::sheet
