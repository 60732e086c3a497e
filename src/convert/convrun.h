// The conversion of one site file (the source) into a new site file of
// another system model or edition (the target): the target is made from the
// template, the programs the target model has are selected, and each is
// copied or converted; what the installer must look at is gathered in the
// check list ResultConv.log.
//
// The run never changes the source: it reads a private copy of it, on which
// a crash's journal is rolled back and the source's own log folded in.  The
// target is built under a temporary name beside it, in one transaction, and
// renamed over its place at the end (an old target stays until then); a
// fatal failure (template, opening, stamping, commit) leaves no target.  A
// failing statement of a conversion does not stop the run: it is collected
// into the check list and the result, and the run is then not a success.
#pragma once

#include "platform/db/database.h"
#include "platform/db/safety.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dravin::convert {

// One program to convert: its number (the table's name in both files) and
// the text id of its title (the program's line in the check list).
struct ConvMmcEntry {
    int16_t MmcNo = 0;
    int16_t TitleTextId = 0;
};

// A run of source ports that moves to a run of target ports: SourceFirst + k
// becomes TargetFirst + k for k from 0 to SourceLast.  A k past TargetLast
// (when TargetLast is 0 or more) has no place in the target.  An entry whose
// SourceLast is 0 or less is not used.
struct ConvPortMapEntry {
    int SourceFirst = 0;
    int SourceLast = 0;
    int TargetFirst = 0;
    int TargetLast = -1;
    int Device = 0;
};

// The value a port field takes when the port it named has no place in the
// target.
inline constexpr int kNoPort = -32768;

// Where the card of cabinet 0, slot 8 to 11 of the source goes (255: stays
// unplaced).
struct ConvCardMove {
    int CardId = 255;
    int TargetCabinet = 0;
    int TargetSlot = 255;
};

// The state of one run: what the conversion window chose, and what the run
// opens and gathers.
struct ConvRun {
    // Chosen in the window.
    QString ConvSourcePath;          // the accepted source (or its version-up copy)
    QString SourceFolder;            // the folder the target is made in
    QString SourceFile;              // the file the user chose, when the run reads a copy of it
    int16_t ConvSourceKind = 0;
    int16_t ConvTargetKind = 0;
    int16_t ConvCountry = 0;
    QString ConvCountryName;
    QString ConvPassCode;            // the source's stored pass code
    std::vector<ConvCardMove> ConvCardMoves = std::vector<ConvCardMove>(4);
    db::Database *SheetInfoDb = nullptr;   // the layout database
    QString LogPath;                 // where ResultConv.log is written
    int SourceTimeLimitMs = db::kStatementTimeLimitMs;   // the time each statement on the source may take
    // Progress of the run (maximum, value); may be empty.
    std::function<void(int, int)> progress;

    // Opened and gathered by the run.
    std::unique_ptr<db::Database> ConvSourceDb;   // read-only, on the private copy of the source
    std::unique_ptr<db::Database> ConvTargetDb;
    // The copy of the source is attached to the target's connection as kSourceSchema,
    // and these tables (names in lower case) are laid out alike on both
    // sides: they are copied whole.
    bool SourceAttached = false;
    QSet<QString> SameLayoutTables;
    std::vector<ConvMmcEntry> ConvMmcList;
    std::vector<ConvPortMapEntry> ConvPortMap;
    QString ConvLog;                 // the check list, lines ended by CR LF
    QStringList Failures;            // what failed, one line each

    // Runs one statement of a conversion: a database error is collected
    // (with `what` naming the step) and the run goes on.  True when it ran.
    bool attempt(const QString &what, const std::function<void()> &statement);
    // Appends one block of text to the check list.
    void writeLog(const QString &text) { ConvLog += text; }
    void setProgress(int maximum, int value) const
    {
        if (progress)
            progress(maximum, value);
    }
};

// The target path for a target name: in the source's folder, ".qzd"
// appended when the name holds no ".".  Empty when the name is blank or
// names a folder (a path separator), so that the target always lies beside
// the source.
QString ConvTargetPath(const QString &sourceFolder, const QString &targetName);

// The check-list heading of a pair of kinds; empty for a pair that writes no
// check list.
QString ConvHeading(int16_t sourceKind, int16_t targetKind);

// The conversion that fits a pair of kinds.
enum class ConvKind { None, CopyTables, Kind1To5, Kind1To30, Kind1To34, Kind5To34, Kind30To34 };
ConvKind ConvKindFor(int16_t sourceKind, int16_t targetKind);

// The highest port number of a source model, the end of the port ranges its
// conversions renumber: 479 for kinds 1-4, 1263 for kinds 5-8, 999 for
// kinds 30-33; std::nullopt for the kinds whose tables are copied as they
// are.
std::optional<int> LastSourcePort(int16_t sourceKind);
// Why `source`, of system kind `sourceKind`, cannot be converted: its port
// map (724) numbers a port past the last its model has, which no port range
// takes and which would meet the renumbered ports.  std::nullopt when it can.
// Throws db::DbError when 724 cannot be read.
std::optional<QString> SourcePortsProblem(db::Database &source, int16_t sourceKind);

// Makes the target file at `path` from the template and stamps its
// file_info row of the target kind with the source's country and pass code.
// False (with a failure collected) when the template cannot be copied or the
// row cannot be stamped.  Made for `placedAt` (the target's final name), it
// has the mode of the file there from its first byte.
bool CopyTemplateDatabase(ConvRun &run, const QString &path, const QString &placedAt = {});

// Selects the programs of the target model into ConvMmcList, each program
// once, in ascending number.
void SelectConvPrograms(ConvRun &run);

// Opens both files (the source through files::OpenSiteFileCopy), dispatches
// to the conversion of the pair of kinds inside one transaction of the
// target, and closes them.  False when the run could
// not be done (files not opened, commit failed); failures of single
// statements are collected and leave it true.
bool ConvertDatabase(ConvRun &run, const QString &targetPath);

// Copies the rows of program `mmcNo` from the source into the emptied
// target table, each field from the source's column of its name (a field
// the source lacks keeps its default).  Returns the number of rows
// copied, or -1 when the table is missing on either side (skipped) or could
// not be read.  A row the target refuses is collected as a failure.
int CopyTableRows(ConvRun &run, int mmcNo);

// The name the source is attached under on the target's connection.
inline constexpr const char *kSourceSchema = "conv_source";

// The same-family copy: every selected table's rows, field by field, into
// the emptied target table.
void CopyMmcTables(ConvRun &run);

// Writes one program block into the check list: the program's title line,
// then each entry line indented by six spaces (a line that starts with
// blanks is written as it is).  Nothing when `lines` is empty.
void WriteProgramBlock(ConvRun &run, const ConvMmcEntry &entry, const QStringList &lines);

// Renumbers the port fields of the program's target table, as the layout
// table conv_db names them, by ConvPortMap; with `moveFlag` the ports
// 176-191 then go to movedBase + j, or, with movedBase kNoPort, have no
// place.  Every occurrence is renumbered.  A port without a place in the
// target becomes kNoPort in a field that refers to it, and its row is
// deleted where the field is the row's key; each such port gives a line in
// the check list.  Throws db::DbError on a failure (the caller collects it).
void RenumberPortFields(ConvRun &run, const ConvMmcEntry &entry, int16_t movedBase, bool moveFlag);

// True for the sub-programs that ConvertToSubTable builds.
bool IsSubTable(int mmcNo);

// Builds the target's sub-program table `entry.MmcNo` from the source's
// parent table (the number divided by ten) by the sub-program's field
// mapping, writes its check-list block, and renumbers its port fields.  A
// sub-program whose mapping is not known is left as the template has it,
// with a check-list line when the parent holds rows.
void ConvertToSubTable(ConvRun &run, const ConvMmcEntry &entry, int16_t movedBase, bool moveFlag);

// The model conversions (in their own units).
void ConvertKind1To5(ConvRun &run);
void ConvertKind1To30(ConvRun &run);
void ConvertKind1To34(ConvRun &run);
void ConvertKind5To34(ConvRun &run);
void ConvertKind30To34(ConvRun &run);

// What a run ended with.  `messageId` is the text id of the message the
// window shows (0: none); `success` only for a run without any failure.
struct ConvResult {
    int16_t messageId = 0;
    bool success = false;
    bool showViewer = false;     // the check list is to be shown
    QString targetPath;
    QStringList failures;
    QString detail;              // why the message's refusal, on a line of its own after it
};

// Text ids of the run's messages.
inline constexpr int16_t kTextNoSource = 9152;
inline constexpr int16_t kTextSourceGone = 9153;
inline constexpr int16_t kTextNoTargetName = 9154;
inline constexpr int16_t kTextTargetExists1 = 9155;
inline constexpr int16_t kTextTargetExists2 = 9156;
inline constexpr int16_t kTextConverted = 9157;
// Texts of this unit's own.
inline constexpr int16_t kTextTargetIsSource = 32700;
inline constexpr int16_t kTextConvFailed = 32701;
inline constexpr int16_t kTextConvFailures = 32702;
inline constexpr int16_t kTextSourceUnreadable = 32703;
inline constexpr int16_t kTextSourceNotUpdated = 32704;
inline constexpr int16_t kTextPortsPastModel = 30300;
inline constexpr int16_t kTextSourceRefused = 30301;
inline constexpr int16_t kTextTargetRefused = 32275;
inline constexpr int16_t kTextTargetIsOpenFile = 32314;

// The whole run of Start: checks, template copy under a temporary name,
// conversion, check list, rename.  `confirmReplace` is asked when the target
// exists (false: nothing changes and the result has no message).
ConvResult RunConversion(ConvRun &run, const QString &targetName,
                         const std::function<bool()> &confirmReplace);

} // namespace dravin::convert
