// What the pass-code window does, without the window: the facts of the site
// it guards, the check of a typed code with its three tries, and where an
// accepted code leads.
//
// Off line the window guards a file chosen with File Open: its own code is
// asked, and on success the file becomes the open file.  The two on-line
// situations (the exchange's code after the log-in, and a file chosen for a
// transfer) reach the link; their steps come in through PassCodeOnLineHooks.
#pragma once

#include "platform/db/database.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace dravin::files {

class PassCodeForm;

// The on-line steps of the window, installed with the Link menu.  An unset
// hook does nothing.
struct PassCodeOnLineHooks {
    // Form_Load on line without a transfer: the exchange's facts and code
    // (tables 20000, or 812, 501, 727 and 801 with the older protocol; 201
    // in ADMIN mode), through form.setStoredPassCode.
    std::function<void(PassCodeForm &form)> loadExchangeFacts;
    // The code is right, on line without a transfer: fetch the start-up
    // messages and enter the on-line state.  False: the link was dropped and
    // the window ends here.
    std::function<bool(PassCodeForm &form)> exchangeAccepted;
    // The code is right, on line with a transfer pending: check the file
    // against the exchange, bring it up to date and go on to the compare or
    // item selection window.
    std::function<void(PassCodeForm &form)> transferAccepted;
    // Cancel confirmed on line (without and with a transfer).
    std::function<void(PassCodeForm &form)> cancelled;
    // Log out and release the link (DisconnectFromSystem).
    std::function<void()> disconnect;
};
PassCodeOnLineHooks &passCodeOnLineHooks();

// Ends the tool (the third wrong code).  By default it closes the shared
// databases and quits the application's event loops; tests install their
// own to observe it.  Returns the previous hook.
using EndProgramHook = std::function<void(int exitCode)>;
EndProgramHook setEndProgramHook(EndProgramHook hook);
void EndProgram(int exitCode);

// Same-family rule of a transfer: the file's system kind must lie in the
// exchange kind's group.
bool SystemFamilyMatch(int exchangeKind, int fileKind);

class PassCodeForm {
public:
    enum class Situation { OffLine, Exchange, Transfer };

    // Form_Load: gathers the facts of the situation.  In the file situations
    // the file at DbFilePath is opened read-only; it replaces ProgramDb only
    // when its code is accepted.
    PassCodeForm();
    ~PassCodeForm();

    Situation situation() const { return situation_; }
    // False when the file could not be read: the window does not open.
    bool loaded() const { return loaded_; }
    // Why the file could not be read, for the user; empty when it was.
    const QString &refusal() const { return refusal_; }
    uint8_t WrongTries = 0;
    uint8_t FileCountry = 1;
    uint8_t FileSystemKind = 1;
    int16_t FileVersion = 0;
    // The file's base station type (8455's record of item 0 and station 0,
    // its field 56 read by the column's name; Null or 255 give 0), none when
    // the file has no such record.  It becomes the tool's (YozType) only
    // when the file is taken (takeBaseStationType): a file that is then
    // refused leaves the tool's as it was.
    std::optional<uint8_t> FileYozType;
    // Puts FileYozType in force, when the file gave one.
    void takeBaseStationType() const;

    // The code the typed one must match (a hash or a plain code); the
    // on-line hook of the exchange's facts sets it.
    void setStoredPassCode(const QString &stored) { StoredPassCode = stored.trimmed(); }

    enum class Outcome {
        Empty,       // message 2220; the window stays
        Wrong,       // message 2226; the box is emptied; the window stays
        Ended,       // third wrong code: the tool ends
        Accepted,    // the window closes; the file is open (or the link goes on)
        TurnedBack,  // accepted, but no file is open: the ADMIN user has no program
                     // (9331/9332), or the version-up refused the file
    };
    // cmdOk_Click with the typed text, as typed.
    Outcome ok(const QString &typed);

    // Called when the code is accepted for a transfer, before the
    // transfer's windows open: the window that asked steps out of their way.
    std::function<void()> beforeTransfer;

    // Closes the window's own read connection to the file it checked.  The
    // file is taken for writing only after it: held open, a file in WAL
    // mode keeps its log and index open, which read as another program's.
    void closeFile() { candidate_.reset(); }

    // cmdCancel_Click: asks text 2200; true (the window closes) on Yes.
    bool cancel();

private:
    void loadFileFacts();
    bool adminHasPrograms();

    Situation situation_ = Situation::OffLine;
    bool loaded_ = false;
    QString refusal_;
    QString StoredPassCode;
    std::unique_ptr<db::Database> candidate_;
};

} // namespace dravin::files
