// Services of other subsystems that the sheet window calls: the exchange
// link (fetching a program's messages before its sheet opens, uploading a
// saved program, clearing the transaction state) and the print windows and
// spreadsheet export.  A hook left empty runs the subsystem's own function
// where it exists (the link's request and reset); the upload, the print
// windows and the export are installed by their subsystems, and tests put
// in their own.
//
// The link calls leave their outcome in state().LinkState (1 done, 4 no such
// program, 5 link lost, any other value a failure the link has reported).
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace dravin::sheet {

class SheetDoc;

struct SheetHooks {
    std::function<void(int16_t msgId, uint8_t command, const QString &text)> RequestMmcData;
    std::function<void(int16_t msgId, uint8_t phase)> UploadMmcData;
    std::function<void()> ResetCommState;
    // The print preview of the sheet, the key-label printing window and the
    // spreadsheet export; each takes the sheet it is given.
    std::function<void(SheetDoc &sheet)> ShowPrintPreview;
    std::function<void(SheetDoc &sheet)> ShowKeyPrint;
    std::function<void(SheetDoc &sheet, int16_t program)> ExportSheetToExcel;
};

SheetHooks &sheetHooks();

// Through the hooks; a hook left empty runs the link's own function.
void RequestMmcData(int16_t msgId, uint8_t command, const QString &text);
void UploadMmcData(int16_t msgId, uint8_t phase);
void ResetCommState();

// The lock-out timer and the release of the link, through the main window's
// hooks (core/hooks.h).
void EnableLockOutTimer(bool on);
void DisconnectFromSystem();

// Replaces the hooks with empty ones for the lifetime of the guard (tests).
class ScopedSheetHooks {
public:
    ScopedSheetHooks();
    ~ScopedSheetHooks();
    SheetHooks &operator*() { return current_; }
    SheetHooks *operator->() { return &current_; }

private:
    SheetHooks current_;
    SheetHooks *previous_;
};

} // namespace dravin::sheet
