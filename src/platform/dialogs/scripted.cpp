#include "platform/dialogs/scripted.h"

namespace dravin::dialogs {

namespace {

template <typename T>
std::optional<T> next(std::deque<std::optional<T>> &queue)
{
    if (queue.empty())
        return std::nullopt;
    std::optional<T> value;
    value.swap(queue.front());
    queue.pop_front();
    return value;
}

} // namespace

Answer ScriptedDialogs::message(const MessageRequest &request, QWidget *)
{
    messages.append(request);
    if (onMessage)
        onMessage(request);
    if (answers.empty())
        return defaultAnswer(request);
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<QString> ScriptedDialogs::input(const QString &prompt, const QString &,
                                              const QString &, QWidget *)
{
    inputPrompts.append(prompt);
    return next(inputs);
}

std::optional<QString> ScriptedDialogs::file(const FileRequest &request, QWidget *)
{
    fileRequests.append(request);
    return next(files);
}

std::optional<QColor> ScriptedDialogs::colour(const QColor &, const QString &title, QWidget *)
{
    ++colourRequests;
    colourTitles << title;
    return next(colours);
}

ScopedScriptedDialogs::ScopedScriptedDialogs()
{
    auto scripted = std::make_unique<ScriptedDialogs>();
    dialogs_ = scripted.get();
    previous_ = install(std::move(scripted));
}

ScopedScriptedDialogs::~ScopedScriptedDialogs()
{
    install(std::move(previous_));
}

} // namespace dravin::dialogs
