// The state every part of the tool shares: open databases, the site, the
// link, the user, the program list and the sheet edit state.  One object
// holds it; the tool has one for its whole run, tests make a fresh one.
#pragma once

#include "platform/db/database.h"

#include <QString>
#include <QVector>
#include <array>
#include <cstdint>
#include <memory>

class QObject;

namespace dravin::app {

// One program of a program list, in list order from position 0.
struct MmcListEntry {
    int index = 0;   // position in its list
    int16_t msg_id = 0;
    int16_t mmc_no = 0;
    uint8_t mmc_group = 0;
    QString text;
    uint8_t flag16 = 0;
    uint8_t selected = 255;
    int16_t string_id = 0;
};

enum UserModes : uint8_t { SUPER = 0, ADMIN = 1 };

// Slots of the open-window table.
enum FormSlot {
    FormAbout = 0, FormCard, FormCompare, FormDetails, FormEmpty4, FormDisplay, FormFileUpload,
    FormEmpty7, FormImport, FormKeyPrint, FormNewPW, FormPrint, FormPrintFile, FormPW, FormSelect,
    FormSelectItem, FormLogPrint, FormSlotCount
};

struct State {
    // Databases held for the run, and the current program database.
    std::unique_ptr<db::Database> SheetInfoDb;
    std::unique_ptr<db::Database> LangDb;
    std::unique_ptr<db::Database> LinkDb;
    std::unique_ptr<db::Database> ProgramDb;
    std::unique_ptr<db::Recordset> LangRecordset;

    // Site.
    int16_t CountryCode = 0;
    int16_t SystemKind = 38;
    int16_t DbVersion = 375;
    int16_t SourceVersion = 0;
    QString DbFilePath;

    // Link.
    bool OnLine = false;
    uint8_t LinkKind = 0;
    int TransferMode = 0;
    int LinkState = 0;
    int32_t BaudRate = 19200;
    int32_t SetupBaudRate = 19200;
    int16_t ComPort = 1;
    QString RemoteTelNo;
    QString IpAddress;
    bool ReplyDone = false;
    bool CancelRequest = false;

    // User and language.
    uint8_t UserMode = SUPER;
    uint8_t LangIndex = 0;
    QString ItemTable = QStringLiteral("item_english");
    QString DefaultTable = QStringLiteral("default_english");

    // Display.
    bool TreeByGroup = false;
    int32_t FixedBackColor = 0;
    int32_t FixedForeColor = 0;
    int32_t FieldBackColor = 0;
    int32_t FieldForeColor = 0;
    int32_t AlterBackColor = 0;
    bool UseAlterColor = false;

    // Program list and sheets.
    QVector<MmcListEntry> MmcList;
    QString SelectedMmc;
    int ChildCount = 0;
    bool SheetDirty = false;
    bool EditAccepted = true;
    QString CellOldValue;
    bool SheetUploaded = true;

    // Open-window table.
    std::array<QObject *, FormSlotCount> FormTable{};
    std::array<bool, FormSlotCount> FormOpen{};

    // Shown number of each code of program 822's first field (a constant
    // table, also set again at start-up).
    std::array<uint8_t, 14> CodeDisplayTable{5, 0, 1, 25, 47, 49, 50, 51, 55, 57, 59, 54, 75, 77};

    // The text of the query being composed.
    QString SqlText;

    // Progress window (coresvc): a schema version-up runs, so the progress
    // window shows even while a bulk transfer is pending.
    bool VersionUpRunning = false;

    // Main window (mainwin): the exchange's software version, which the
    // status bar shows while on line.
    int16_t SystemVersion = 0;

    // Site files (sitefiles): the site's base station type, read from table
    // 8455 when a file's pass code is asked (0 none).
    uint8_t YozType = 0;

    // Cell editing (cellrules): the entry chosen in the pick list window
    // (empty: none); the card map caches the card map sheet edits: the card
    // id of each slot (index slot * 3 + cabinet, 12 slots by 3 cabinets) and
    // the device kind of each port 0-671, 255 for none.
    QString PickedValue;
    std::array<uint8_t, 36> SlotCardId = [] { std::array<uint8_t, 36> a{}; a.fill(255); return a; }();
    std::array<uint8_t, 672> PortCardKind = [] { std::array<uint8_t, 672> a{}; a.fill(255); return a; }();

    // Link (link): the transaction in progress and the data it received.
    // RequestedMsgId is -1 between transactions; RxData holds the data bytes
    // of the reply being gathered (RxDataLength of them); OldProtocol is true
    // for the older protocol variant; the idle lock-out drops a serial or
    // modem link after LockOutMinutes ticks of 58 s.
    int16_t RequestedMsgId = -1;
    QByteArray RxData;
    int32_t RxDataLength = 0;
    int16_t RxFrameCount = 0;
    bool LanRxPending = false;
    bool FirstFrameSent = false;
    bool OldProtocol = false;
    uint8_t LockOutTicks = 0;
    uint8_t LockOutMinutes = 5;

    // Sheet window (sheetwin): a saved change makes the exchange restart;
    // set by the savers of such programs, cleared by Save when it drops the
    // link after the upload.
    bool SystemResetPending = false;
};

// The state in force.
State &state();

// Replaces the state in force with a fresh one for the lifetime of the guard
// (tests).
class ScopedState {
public:
    ScopedState();
    ~ScopedState();
    State &operator*() { return *current_; }
    State *operator->() { return current_.get(); }

private:
    std::unique_ptr<State> current_;
    State *previous_;
};

} // namespace dravin::app
