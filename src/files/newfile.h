// What the new-file window does, without the window: the country and system
// lists, the checks of the pass code, and the making of the new file.
#pragma once

#include "platform/db/database.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace dravin::files {

// Services of the item selection window that the new-file window calls on
// line, where a new file is made for a download; installed with the
// link's transfer windows.  Unset, nothing is shown.
struct NewFileOnLineHooks {
    // frmSelectItem, modal: downloads the chosen programs into the new file
    // and returns the tool to the work database.
    std::function<void()> showSelectItem;
};
NewFileOnLineHooks &newFileOnLineHooks();

class NewFileForm {
public:
    // Form_Load: opens the country and system item texts and fills the lists
    // for the site in force.  Throws db::DbError when the layout database
    // cannot be read.
    NewFileForm();
    ~NewFileForm();

    // The country list (sorted by name) and the single system entry.
    const QStringList &countries() const { return countries_; }
    int selectedCountry() const { return selectedCountry_; }
    const QStringList &systems() const { return systems_; }
    // False on line: both lists show the exchange's site and are fixed.
    bool listsEnabled() const { return listsEnabled_; }

    // cboCountry_Click: the chosen country becomes CountryCode and the system
    // entry is looked up again under it.
    void countryChosen(const QString &text);

    enum class Outcome {
        PassCodeLength,      // message 2202: clear both boxes, focus the first
        ConfirmDiffers,      // message 2204: clear the confirmation and focus it
        Created,             // the file is made and open: close the window
        Failed,              // nothing changed (the user was told, or kept a sheet
                             // open with its edits): close the window
    };
    // cmdOk_Click with the texts of the controls.
    Outcome ok(const QString &countryText, const QString &systemText, const QString &password,
               const QString &confirm);

    // Called on line when the file is made, before the transfer's windows
    // open: the window that asked for the file steps out of their way.
    std::function<void()> beforeTransfer;

    // cmdCancel_Click: true when the user confirms (text 2200).
    bool confirmCancel();

    // Builds the initial dial number plan in ProgramDb.
    bool InitialDialNumberPlan();

private:
    void fillSystems();

    std::unique_ptr<db::Recordset> CountryRs;
    std::unique_ptr<db::Recordset> SystemRs;
    bool FillingLists = false;
    QStringList countries_;
    int selectedCountry_ = -1;
    QStringList systems_;
    bool listsEnabled_ = true;
};

// Makes the new file at `path` in one piece: template copy, initial dial
// number plan and the file_info row in force, built in a temporary file
// beside `path` that replaces it only when complete.  Returns the stamped
// version, or std::nullopt when anything failed (`path` unchanged).  Uses
// SystemKind, CountryCode and DbVersion of the shared state; on line the
// row's version is stamped from DbVersion.  On failure `why`, when given,
// holds the reason in the user's words where one is known (a place that
// cannot be written, a full disk, a file another program or tool holds, or
// the system's own words), else stays empty.
std::optional<int16_t> BuildNewFile(const QString &path, const QString &countryName, const QString &passCode,
                                    QString *why = nullptr);
// For tests: called with the connection to the new file, beside its name,
// before the file is filled (a write that fails there fails as on a full
// disk or a broken medium).
void SetNewFileFillHook(std::function<void(db::Database &file)> hook);

// Save As: writes a consistent copy of the open database `open` at `path`,
// with the checks New makes of its target (not the template, not a file
// another tool has open, the leftovers of crashed runs beside it removed).
// The copy is built beside `path` and moved into place in one step, so a
// failure leaves `path` as it was and never half a file.  False when it
// failed or `path` is the open file itself; then `why`, when given, holds
// the cause the user can act on (the texts a failed save gives: a place
// that cannot be written, a full disk, a file another program holds), or
// stays empty.
bool CopyOpenFileTo(db::Database &open, const QString &path, QString *why = nullptr);

} // namespace dravin::files
