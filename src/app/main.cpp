#include "app/application.h"

#include "sheet/kit/cellrules.h"
#include "sheet/kit/cellstore.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <set>

namespace {

// A diagnostic for the build's own tests: the program numbers whose
// registrations (cell rules, window and fill facts, cell stores) this
// executable holds, one a line.  Registrations run from static initialisers,
// so one the link left out is missing here.
int printRegisteredPrograms()
{
    std::set<int> programs;
    for (int16_t mmc : dravin::sheet::kit::RegisteredPrograms())
        programs.insert(mmc);
    for (int16_t mmc : dravin::sheet::kit::CellStorePrograms())
        programs.insert(mmc);
    for (int mmc : programs)
        std::printf("%d\n", mmc);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--registered-programs") == 0)
        return printRegisteredPrograms();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dravin"));
    QApplication::setOrganizationName(QStringLiteral("Dravin"));
    return dravin::app::Main(QApplication::arguments());
}
