// The group selector of a sheet and the side tables built with it: the
// table-driven list of excep_info (number range, stations of the program's
// device kinds, grid rows of item_info, item texts), the fixed lists of
// single programs and those their registered rules add, the port and device
// map of program 724, the key owner lists of 722 and 723 and the default
// rows of table 701.
#pragma once

#include "sheet/kit/context.h"
#include "sheet/sheetenv.h"

#include <QStringList>
#include <cstdint>
#include <functional>

namespace dravin::sheet {

// Completes the card map of the site's system family (tables 999 and 9991
// and their caches); given by the card map's range code.
using CardMapBuilder = std::function<void(int16_t systemKind)>;

// Fills env.cboGroup for sel.mmc_no and builds the side tables of that
// program.  Ends with the selector's text set to its first entry (a program
// whose rules say so: the first entry chosen by index, which raises
// cboGroup's Click).  The
// first failing step ends the set-up: what was added stays and the result is
// false; missing data is no failure.  Works on the state's databases.
bool SetGroupCombo(SheetEnv &env, const SheetSelection &sel, const CardMapBuilder &cardMap = {});

// The stations (of `stations`) whose first port in the port map has the
// value 1 in the second column of `table`, in their order.
QStringList StationsMarkedIn(const QStringList &stations, int16_t tenant, const QString &table);

// For a sheet whose groups follow the tenant: sets the group selector up
// again for the tenant of `sel` and keeps its group.
int16_t GroupsOfTenant(SheetEnv &env, const SheetSelection &sel);

// --- Pieces of the set-up, for the range code and the tests.

// Family number of port_info (syskind) of a system kind; 0 outside the families.
int16_t PortInfoFamily(int16_t systemKind);
// First port of the feature pseudo-ports of a system kind (item_info id 0
// of program 724); -1 outside the families.
int16_t FeaturePortBase(int16_t systemKind);

// The site's kind, country and version, which decide which layout rows
// apply to it, as one text: the part of a key of what is kept from the
// layout database for the site.
QString SiteKey(const app::State &s);

// Builds env.portMap from port_info and table 724, and returns the port
// group names for the selector (rows whose country mask has 1 at the site's
// country; on system kind 17 without type 101).  A site without port_info
// rows of its family gives no groups and an empty map.
QStringList BuildPortMap(PortMap &map);

// Device kinds of the first applicable LineType row of `key` (or of the
// first row at all with `applicableOnly` false); empty when there is none.
QVector<int16_t> LineTypeKinds(int16_t key, bool applicableOnly = true);

// Station numbers of the tenant (0 or 1) of every table 724 port of the
// device kinds, in kind order and table order within a kind; on system kind
// 21 kind 39 is skipped and kind 53 reads as 39.  Not sorted.
QStringList StationsOfKinds(const QVector<int16_t> &kinds, int16_t tenant);

// Table 724 of `program` as a station index (the one the sheets share,
// kit::StationsOf), for a selector that lists ports by device kind; a file
// without the table throws db::DbError, as a query of the table would.
std::shared_ptr<const kit::StationIndex> StationIndexOf(db::Database &program);

// Sorts station numbers as the selector's sorted work list does: as texts,
// without regard to case; duplicates stay.
void SortStations(QStringList &stations);

// The key owner of each station of a selector of stations (the port of its
// first table 724 row in the tenant, its device and the keys of that device).
KeyOwnerList KeyStationsOf(const QStringList &stations, int16_t tenant);

// The default rows of table 701 when the table is empty (one transaction).
void FillDefault701();

} // namespace dravin::sheet
