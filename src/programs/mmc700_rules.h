// The cell rules of programs 700-729, registered by the range files with
// their programs (see sheet/kit/cellrules.h).
#pragma once

#include "sheet/kit/cellrules.h"

#include <QString>
#include <initializer_list>

namespace dravin::programs::rules700 {

// Item texts of a program joined by "|": the ids given, or first to last.
QString ItemList(int16_t mmc, std::initializer_list<int16_t> ids);
QString ItemRange(int16_t mmc, int16_t first, int16_t last);
// Adds fixed entries to the group selector.
void AddEntries(sheet::SheetEnv &env, std::initializer_list<const char *> entries);

// The item text that names the kind of a station (a port, a station or trunk
// group, ...) by the device code of its port in the port map: the class of
// 714's destinations and the member kind of 426.
int16_t DeviceKindItem(int device);

// A sheet whose cells keep their value when cleared.
sheet::kit::ProgramRules NeverCleared();

sheet::kit::ProgramRules Rules701();
sheet::kit::ProgramRules Rules702();   // 702, 703
sheet::kit::ProgramRules Rules705();
sheet::kit::ProgramRules Rules707();
sheet::kit::ProgramRules Rules708();
sheet::kit::ProgramRules Rules709();   // 709, 7091
sheet::kit::ProgramRules Rules7092();
sheet::kit::ProgramRules Rules710();
sheet::kit::ProgramRules Rules711();
sheet::kit::ProgramRules Rules712();
sheet::kit::ProgramRules Rules713();
sheet::kit::ProgramRules Rules714();
sheet::kit::ProgramRules Rules7141();
sheet::kit::ProgramRules Rules715();
sheet::kit::ProgramRules Rules716();
sheet::kit::ProgramRules Rules718();

sheet::kit::ProgramRules Rules722();
sheet::kit::ProgramRules Rules723();
sheet::kit::ProgramRules Rules724();
sheet::kit::ProgramRules Rules725();
sheet::kit::ProgramRules Rules726();
sheet::kit::ProgramRules Rules727();
sheet::kit::ProgramRules Rules728();

} // namespace dravin::programs::rules700
