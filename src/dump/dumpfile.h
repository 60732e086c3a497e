// The database text dump: a header from file_info, then one block per chosen
// program, "[ name ]" and the lines of the writer of its number range.  The
// file is written whole: it replaces the old file only when the run ends
// well, so a failed run leaves the old file as it was.  Files are UTF-8 with
// CR LF line ends.
#pragma once

#include "dump/frame.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>

namespace dravin::dump {

// The writer the routing gives a program number; null for a range whose
// writer is not built yet (its block holds no line).
Writer WriterFor(int16_t mmc);
// The name of that writer ("WriteDataOfMmc_110"), also for the unbuilt ones.
QString WriterNameFor(int16_t mmc);

// The four numbered lines and the dashes of the header, from the file_info
// row in use (empty values when there is none); `now` gives date and time.
QString FileInfoHeader(db::Database &program, const QDateTime &now);

// One program's block: the title line, the writer's lines (or text 2247 for
// an empty table, or one line saying the table is missing or failed), and
// two line ends.
// `failed` (when given) tells whether a failure cut the block short.
QString ProgramBlock(DumpContext &ctx, int16_t mmc, const QString &name, bool *failed = nullptr);

// The run over the current program database and layout database.  Each call
// returns false with the reason in `error` when the file failed; the run
// then stops and the old file stays.
bool OpenPrintFile(const QString &path, QString *error = nullptr);
bool WriteForEachMMC(int16_t mmc_no, const QString &name, QString *error = nullptr);
bool ClosePrintFile(QString *error = nullptr);
// Ends a run without writing its file.
void DiscardPrintFile();
// The names of the programs whose block a failure cut short in the last
// run (kept until the next OpenPrintFile), so the end of a run does not
// report a whole dump when it is not.
QStringList CutBlocks();

} // namespace dravin::dump
