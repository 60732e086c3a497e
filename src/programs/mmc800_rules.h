// The cell rules of programs 800-999 (with their four-digit sub-programs):
// the cells that keep a value when cleared, which cells are editable, the
// fixed pick lists, the keys of the cells' editors, the checks of the sheets
// checked row by row, the group selectors, header captions and port rows,
// the sub-sheets of 845, and the second grids of 807, 8071 and the card map.
// One rules function per program (a few share one); the range files
// register them with their programs, merged under their own after-edit
// checks; this file registers the programs no range file registers.
#pragma once

#include "sheet/kit/cellrules.h"

namespace dravin::programs::rules800 {

// A sheet whose cells keep their value when cleared (808, 809, 811, 812,
// 821, 822, 830, 852, 8511).
sheet::kit::ProgramRules NeverCleared();
// A sheet whose cells are all read-only (850, 851, 856, 859, 990).
sheet::kit::ProgramRules ReadOnlySheet();

// The rules of one program each; a range file with rules of its own merges
// them over these (sheet::kit::FillGaps).
sheet::kit::ProgramRules Rules802();
sheet::kit::ProgramRules Rules803();
sheet::kit::ProgramRules Rules804();
sheet::kit::ProgramRules Rules805();    // 805, 8051
sheet::kit::ProgramRules Rules807();
sheet::kit::ProgramRules Rules8071();
sheet::kit::ProgramRules Rules810();
sheet::kit::ProgramRules Rules816();
sheet::kit::ProgramRules Rules8202();
sheet::kit::ProgramRules Rules823();
sheet::kit::ProgramRules Rules824();
sheet::kit::ProgramRules Rules826();
sheet::kit::ProgramRules Rules829();    // 829, 833
sheet::kit::ProgramRules Rules8301();
sheet::kit::ProgramRules Rules831();
sheet::kit::ProgramRules Rules8311();
sheet::kit::ProgramRules Rules8321();
sheet::kit::ProgramRules Rules834();
sheet::kit::ProgramRules Rules8341();
sheet::kit::ProgramRules Rules835();
sheet::kit::ProgramRules Rules8351();
sheet::kit::ProgramRules Rules836();
sheet::kit::ProgramRules Rules8361();
sheet::kit::ProgramRules Rules8362();
sheet::kit::ProgramRules Rules837();
sheet::kit::ProgramRules Rules8370();   // 8370-8375
sheet::kit::ProgramRules Rules839();
sheet::kit::ProgramRules Rules840();
sheet::kit::ProgramRules Rules841();
sheet::kit::ProgramRules Rules8411();
sheet::kit::ProgramRules Rules844();
sheet::kit::ProgramRules Rules845();
sheet::kit::ProgramRules Rules8450();   // 8450, 8451
sheet::kit::ProgramRules Rules8452();
sheet::kit::ProgramRules Rules8453();   // 8453, 8454
sheet::kit::ProgramRules Rules8455();
sheet::kit::ProgramRules Rules847();
sheet::kit::ProgramRules Rules8471();
sheet::kit::ProgramRules Rules8480();
sheet::kit::ProgramRules Rules849();
sheet::kit::ProgramRules Rules853();
sheet::kit::ProgramRules Rules854();
sheet::kit::ProgramRules Rules863();
sheet::kit::ProgramRules Rules864();
sheet::kit::ProgramRules Rules902();
sheet::kit::ProgramRules Rules997();

// The hint line of the sheets that take an IP address as twelve digits.
QString AddressHintLine();

// The data rows of a sheet of one record when `countSql` (with `params`)
// counts no record: the save adds it with what every row stores, so an edit
// shows that on every row (the rules' addedRecordRows).  nullopt when the
// record exists or the count cannot be read.
std::optional<std::pair<int, int>> WholeSheetWithoutRecord(const sheet::EditContext &ctx, const QString &countSql,
                                                           const QVariantList &params = {});
// The addedRecordRows of a sheet of the one record of `table`: its data rows
// while the table holds no record.
std::function<std::optional<std::pair<int, int>>(const sheet::EditContext &, int)> AddedOneRecord(const QString &table);

} // namespace dravin::programs::rules800
