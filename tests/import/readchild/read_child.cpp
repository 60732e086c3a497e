// A tool process for the memory test of workbook reads: it reads one
// rectangle of a worksheet as the import's Import button does, keeps what
// the read gives, and writes on its standard output how far its peak
// resident memory grew over the read (KiB), then the rows and columns read.
//
//   dravin-read-child <reader> <file> <sheet> <first cell> <last cell>
//
// A process of its own, so that the peak is the read's alone.
#include "platform/spreadsheet/workbook.h"

#include <QCoreApplication>

#include <cstdio>
#include <sys/resource.h>

using namespace dravin;

namespace {

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() != 6)
        return 64;
    spreadsheet::Workbook::setReaderProgram(args[1]);
    const long before = peakKiB();
    QString error;
    const auto cells = spreadsheet::ReadWorkbookRange(args[2], args[3], args[4], args[5], &error);
    const long after = peakKiB();
    if (!cells) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    std::printf("%ld %d %d\n", after - before, cells->rows(), cells->columns());
    return 0;
}
