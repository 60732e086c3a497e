// The one way out for a file the user names: every command that writes a
// file under a name the user typed (New, Save As, the conversion's target,
// the text dump, Save PDF, the spreadsheet export) asks here before it
// writes, and writes as system::ReplacingFile does (or, for a site file,
// PlaceSiteFile): beside the name, then one rename onto the name as typed.
#pragma once

#include <QString>

class QWidget;

namespace dravin::files {

// What is written: a site file (New, Save As, the conversion's target), for
// which also a file beside the name under the name of its lock, journal or
// log that is not the tool's nor the engine's refuses it (CompanionProblem),
// or any other file.
enum class WriteTargetKind { SiteFile, Document };

// Why nothing may be written under `path`, taken exactly as given, as the
// message for the user naming the file; empty when it may.  Refused: a name
// that leads to anything but a plain file or nothing (a folder, a pipe, a
// device, a socket, a loop of links), into a folder that is not there or
// that this user may not write; the site file that is open and the files
// the tool and the engine keep beside it (lock, journal, log, log index),
// under any name or link that leads to them (the file itself is compared,
// not its name); a name kept for a file beside a site file that lies there.
// `lead`, when given, is the first line of a refusal of the name's form.
QString WriteTargetRefusal(const QString &path, WriteTargetKind kind = WriteTargetKind::Document,
                           const QString &lead = {});

// The question before what stands under `path` is replaced (text 2110 and
// the name, whole); it says when that is a site file, and when it is a link,
// that the link is replaced and not the file it leads to.  Empty when
// nothing stands under the name.
QString ReplaceQuestion(const QString &path);
// What ReplaceQuestion says of the file under `path` after its name: that
// it is a site file, or a link (and where it leads); empty for another
// file or nothing.  For the questions of their own words (the conversion).
QString ReplacedFileNotes(const QString &path);

// The check itself: a refusal is shown (titled `title`) and gives false;
// when something stands under the name the user is asked (ReplaceQuestion),
// and No gives false.  True when the file may be written under `path`.
bool ConfirmWriteTarget(const QString &path, WriteTargetKind kind, QWidget *parent = nullptr,
                        const QString &title = {}, const QString &lead = {});

// Puts ConfirmWriteTarget for documents in as the check the layers below
// this one ask (dialogs::ConfirmWriteTarget: Save PDF).
void InstallWriteTargetCheck();

} // namespace dravin::files
