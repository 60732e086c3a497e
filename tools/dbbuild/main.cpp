// Builds one of the databases that come with the tool from its folder of
// .dbt text sources:  dravin-dbbuild OUTPUT.mdb FOLDER
#include "platform/db/dbtext.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: dravin-dbbuild OUTPUT FOLDER\n");
        return 2;
    }
    try {
        dravin::db::buildDatabase(args[1], args[2]);
    } catch (const dravin::db::DbError &e) {
        std::fprintf(stderr, "dravin-dbbuild: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
