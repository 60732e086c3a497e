// The dialog service in force.  The real service (Qt's dialogs) lives in the
// widget library, which puts it in at start-up; a program without windows
// gets the quiet service: every message takes its default button and every
// other question is cancelled.
#include "platform/dialogs/dialogs.h"

namespace dravin::dialogs {

namespace {

const QString kApplicationName = QStringLiteral("Dravin");

class QuietDialogs : public DialogService {
public:
    Answer message(const MessageRequest &request, QWidget *) override { return defaultAnswer(request); }
    std::optional<QString> input(const QString &, const QString &, const QString &, QWidget *) override
    {
        return std::nullopt;
    }
    std::optional<QString> file(const FileRequest &, QWidget *) override { return std::nullopt; }
    std::optional<QColor> colour(const QColor &, const QString &, QWidget *) override { return std::nullopt; }
};

std::unique_ptr<DialogService> &realService()
{
    static std::unique_ptr<DialogService> real = std::make_unique<QuietDialogs>();
    return real;
}

std::unique_ptr<DialogService> installed;

} // namespace

QList<Answer> answersOf(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return {Answer::Ok};
    case Buttons::OkCancel:
        return {Answer::Ok, Answer::Cancel};
    case Buttons::YesNo:
        return {Answer::Yes, Answer::No};
    case Buttons::YesNoCancel:
        return {Answer::Yes, Answer::No, Answer::Cancel};
    case Buttons::RetryCancel:
        return {Answer::Retry, Answer::Cancel};
    }
    return {Answer::Ok};
}

Answer defaultAnswer(const MessageRequest &request)
{
    const QList<Answer> offered = answersOf(request.buttons);
    if (request.defaultButton && offered.contains(*request.defaultButton))
        return *request.defaultButton;
    return offered.first();
}

Answer dismissAnswer(Buttons buttons)
{
    const QList<Answer> offered = answersOf(buttons);
    if (offered.contains(Answer::Cancel))
        return Answer::Cancel;
    if (offered.contains(Answer::No))
        return Answer::No;
    return offered.first();
}

DialogService &service()
{
    return installed ? *installed : *realService();
}

std::unique_ptr<DialogService> install(std::unique_ptr<DialogService> replacement)
{
    std::unique_ptr<DialogService> previous = std::move(installed);
    installed = std::move(replacement);
    return previous;
}

void setRealService(std::unique_ptr<DialogService> real)
{
    if (real)
        realService() = std::move(real);
}

Answer MsgBox(const QString &text, Icon icon, Buttons buttons, const QString &title,
              std::optional<Answer> defaultButton, QWidget *parent)
{
    MessageRequest request;
    request.text = text;
    request.title = title.isEmpty() ? kApplicationName : title;
    request.icon = icon;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    return service().message(request, parent);
}

namespace {

WriteTargetCheck &writeTargetCheck()
{
    static WriteTargetCheck check;
    return check;
}

} // namespace

void setWriteTargetCheck(WriteTargetCheck check) { writeTargetCheck() = std::move(check); }

bool ConfirmWriteTarget(const QString &path, QWidget *parent, const QString &title)
{
    return writeTargetCheck() && writeTargetCheck()(path, parent, title);
}

} // namespace dravin::dialogs
