// A dialog service for tests: answers come from queues filled by the test,
// and every request is recorded.  When a queue is empty the answer is the
// default button (message), cancel (input, file, colour).
#pragma once

#include "platform/dialogs/dialogs.h"

#include <QList>
#include <deque>
#include <functional>

namespace dravin::dialogs {

class ScriptedDialogs : public DialogService {
public:
    std::deque<Answer> answers;
    std::deque<std::optional<QString>> inputs;
    std::deque<std::optional<QString>> files;
    std::deque<std::optional<QColor>> colours;

    QList<MessageRequest> messages;     // every message asked, in order
    // Called with each message as it is asked, before it is answered: what
    // the caller has done by the time its message waits for the user.
    std::function<void(const MessageRequest &)> onMessage;
    QStringList inputPrompts;
    QList<FileRequest> fileRequests;
    int colourRequests = 0;

    Answer message(const MessageRequest &request, QWidget *parent) override;
    std::optional<QString> input(const QString &prompt, const QString &title,
                                 const QString &defaultText, QWidget *parent) override;
    std::optional<QString> file(const FileRequest &request, QWidget *parent) override;
    std::optional<QColor> colour(const QColor &initial, const QString &title, QWidget *parent) override;
    QStringList colourTitles;
};

// Installs a ScriptedDialogs for the lifetime of the guard.
class ScopedScriptedDialogs {
public:
    ScopedScriptedDialogs();
    ~ScopedScriptedDialogs();
    ScriptedDialogs &operator*() { return *dialogs_; }
    ScriptedDialogs *operator->() { return dialogs_; }

private:
    ScriptedDialogs *dialogs_;
    std::unique_ptr<DialogService> previous_;
};

} // namespace dravin::dialogs
