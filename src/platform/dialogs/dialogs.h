// One service for every dialog the tool shows: message boxes, input box,
// open/save file dialogs and the colour dialog.  The real service shows Qt
// dialogs and is put in by the widget library (widgets/install.h); without
// it every message takes its default button and every other question is
// cancelled.  Tests install a scripted one that answers from a queue and
// records what was asked.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace dravin::dialogs {

enum class Icon { None, Information, Question, Warning, Critical };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class Answer { Ok, Cancel, Yes, No, Retry };

struct MessageRequest {
    QString text;
    QString title;
    Icon icon = Icon::Information;
    Buttons buttons = Buttons::Ok;
    // The button that has the focus; std::nullopt gives the first one.
    std::optional<Answer> defaultButton;
};

struct FileRequest {
    bool save = false;
    QString title;
    QString folder;        // starting folder
    QString fileName;      // proposed name
    QString filter;        // Qt filter text, "Program database (*.qzd)"
    bool confirmOverwrite = false;
    // Open only: false lets the user type the name of a file that does not
    // exist yet (the caller then offers to create it).
    bool mustExist = true;
};

class DialogService {
public:
    virtual ~DialogService() = default;
    virtual Answer message(const MessageRequest &request, QWidget *parent = nullptr) = 0;
    // Input box: std::nullopt when cancelled.
    virtual std::optional<QString> input(const QString &prompt, const QString &title,
                                         const QString &defaultText, QWidget *parent = nullptr) = 0;
    // Full path chosen, or std::nullopt when cancelled.
    virtual std::optional<QString> file(const FileRequest &request, QWidget *parent = nullptr) = 0;
    // The colour dialog, titled `title` (empty: the toolkit's own title).
    virtual std::optional<QColor> colour(const QColor &initial, const QString &title = {},
                                         QWidget *parent = nullptr) = 0;
};

// The answers a set of buttons offers, in the order the buttons show.
QList<Answer> answersOf(Buttons buttons);
// The button a message box gives the focus: the request's default button when
// it is one of its buttons, else the first button.
Answer defaultAnswer(const MessageRequest &request);
// The answer of a box closed without a button (Escape, the window's close
// button): Cancel when offered, No for a Yes/No question, else the only
// button.
Answer dismissAnswer(Buttons buttons);

// The service in force (the real one unless a test installed another).
DialogService &service();
// Installs a service; returns the previous one.  nullptr restores the real one.
std::unique_ptr<DialogService> install(std::unique_ptr<DialogService> replacement);
// Makes `real` the real service (done once, by the widget library).
void setRealService(std::unique_ptr<DialogService> real);

// Convenience: a message box through the service.
Answer MsgBox(const QString &text, Icon icon = Icon::Information, Buttons buttons = Buttons::Ok,
              const QString &title = {}, std::optional<Answer> defaultButton = {},
              QWidget *parent = nullptr);

// The check every writer of a file the user named passes before it writes
// (files::ConfirmWriteTarget, put in at start-up: what may not be written
// is known above this layer).  True when the file may be written under
// `path`: the user was asked before a file is replaced.  False when the
// user was told why not, or said No.  With no check put in nothing is
// written.
using WriteTargetCheck = std::function<bool(const QString &path, QWidget *parent, const QString &title)>;
void setWriteTargetCheck(WriteTargetCheck check);
bool ConfirmWriteTarget(const QString &path, QWidget *parent = nullptr, const QString &title = {});

} // namespace dravin::dialogs
