// Building, filling and saving a sheet: BuildSheet and RelayoutSheet lay a
// sheet out, set its selectors up and fill it; the fill dispatcher routes
// the program number to its range loader and finishes the sheet (second
// grid, empty-sheet message and toolbar, hint, sort); the save dispatcher
// routes it to its range saver inside one transaction.
//
// The routing table is data (RangeRoutes): each range names its loader and
// saver; a range whose procedures are not written yet is routed all the
// same and fills nothing (the sheet shows as laid out); its Save is refused
// with a message (text 32100) and the sheet window offers no Save for it.
#pragma once

#include "sheet/kit/context.h"
#include "sheet/sheetenv.h"

#include <QString>
#include <QVector>
#include <cstdint>

namespace dravin::programs {

using sheet::SheetEnv;
using sheet::SheetSelection;

// Lays the sheet out completely (845 rewritten first, its sub-sheet number
// into env.txtTemp), sets up its selectors (SetGroupCombo for the programs
// of its list) and fills it (unless the program's fill facts leave that to
// the selector).  Never throws.
void BuildSheet(SheetEnv &env, SheetSelection &sel);
// Lays an open sheet out again after a selector change: shape and general
// captions only, selectors kept; SetGroupCombo (unless the program's fill
// facts keep the selectors) and the fill.  Never throws.
void RelayoutSheet(SheetEnv &env, SheetSelection &sel);

// Fills the sheet of sel (845 already rewritten by the caller).  Never throws:
// a failing loader leaves what it wrote and the common steps still run.
void SetDataForEachMMC(SheetEnv &env, SheetSelection &sel);

// Saves the sheet into its tables (845 rewritten in sel).  The whole save is
// one transaction: on any failure it is rolled back, the user is told, and
// the result is false (the caller keeps the sheet modified and uploads
// nothing).  True when saved, also for a program whose saver writes nothing.
// A program without a saver (HasSaver false) is refused: message 32100,
// nothing written, false.
bool SaveDataForEachMMC(SheetEnv &env, SheetSelection &sel);

// --- The routing table.
using RangeProc = void (*)(sheet::kit::RangeContext &);

struct RangeRoute {
    const char *loaderName;     // "SetDataOfMmc_100"
    const char *saverName;      // "SaveDataOfMmc_100"
    RangeProc loader;           // null until the range is written
    RangeProc saver;
};

// The route of a program number for the fill (`forSave` false) or the save.
// Every number has one: numbers no range lists go to the catch-all range.
const RangeRoute &RouteOf(int16_t mmc, bool forSave);

// The column whose data rows the fill sorts (-1: none): a declared sheet's
// own, else the one its fill facts register.
int SortColumnOf(int16_t mmc);

// Whether the save of the program reaches a saver (its range's saver is
// written).  Program 845 is asked for the sub-sheet that the group index
// shows, the one its save goes to.
bool HasSaver(int16_t mmc, int16_t group = 0);

// Tests of the Save function around the saver (uploads, link drops) for
// programs whose range saver is not written yet: while the guard lives,
// `saver` stands in for every missing range saver.
class ScopedStandInSaver {
public:
    explicit ScopedStandInSaver(RangeProc saver);
    ~ScopedStandInSaver();
    ScopedStandInSaver(const ScopedStandInSaver &) = delete;
    ScopedStandInSaver &operator=(const ScopedStandInSaver &) = delete;

private:
    RangeProc previous_;
};

} // namespace dravin::programs
