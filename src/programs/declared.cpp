#include "programs/declared.h"

#include "programs/mmc100.h"
#include "programs/mmc200.h"
#include "programs/mmc300.h"
#include "programs/mmc400.h"
#include "programs/mmc420.h"
#include "programs/mmc430.h"
#include "programs/mmc500.h"
#include "programs/mmc600.h"
#include "programs/mmc610.h"
#include "programs/mmc730.h"
#include "programs/mmc750.h"
#include "programs/mmc863.h"

namespace dravin::programs {

std::vector<const sheet::kit::ProgramSheet *> DeclaredSheets()
{
    std::vector<const sheet::kit::ProgramSheet *> all;
    // One line per range written as declarations.
    for (const auto &s : Sheets100())
        all.push_back(&s);
    for (const auto &s : Sheets300())
        all.push_back(&s);
    for (const auto &s : Sheets200())
        all.push_back(&s);
    for (const auto &s : Sheets400())
        all.push_back(&s);
    for (const auto &s : Sheets500())
        all.push_back(&s);
    for (const auto &s : Sheets600())
        all.push_back(&s);
    for (const auto &s : Sheets420())
        all.push_back(&s);
    for (const auto &s : Sheets430())
        all.push_back(&s);
    for (const auto &s : Sheets610())
        all.push_back(&s);
    for (const auto &s : Sheets730())
        all.push_back(&s);
    for (const auto &s : Sheets750()) all.push_back(&s);
    for (const auto &s : Sheets863()) all.push_back(&s);
    return all;
}

const sheet::kit::ProgramSheet *DeclaredSheet(int16_t mmc)
{
    for (const sheet::kit::ProgramSheet *s : DeclaredSheets())
        if (s->mmc == mmc)
            return s;
    return nullptr;
}

namespace {
// The cell editing rules of the sheet core find the declarations here.
const bool kLookupInstalled = sheet::kit::SetSheetLookup(&DeclaredSheet);
} // namespace

} // namespace dravin::programs
