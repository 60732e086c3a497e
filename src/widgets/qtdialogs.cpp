// The real dialog service: Qt's message box, input dialog, file dialog and
// colour dialog.  Texts are shown as plain text, never as rich text: a
// message often quotes a file name, a cell or an exchange reply, and those
// must not be read as markup.
#include "widgets/install.h"

#include "platform/dialogs/dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QScreen>
#include <QSpacerItem>
#include <QList>
#include <QMessageBox>
#include <QPushButton>

namespace dravin::dialogs {

namespace {

const QString kApplicationName = QStringLiteral("Dravin");

QWidget *ownerOf(QWidget *parent)
{
    return parent ? parent : QApplication::activeWindow();
}

QMessageBox::StandardButton standardButton(Answer answer)
{
    switch (answer) {
    case Answer::Ok:
        return QMessageBox::Ok;
    case Answer::Cancel:
        return QMessageBox::Cancel;
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    case Answer::Retry:
        return QMessageBox::Retry;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon messageIcon(Icon icon)
{
    switch (icon) {
    case Icon::None:
        return QMessageBox::NoIcon;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// The width a box needs for the window manager to show its whole title: the
// title in a bold face (most frames draw it bold) and room for the frame's
// icon and buttons.  The message box's own allowance is too small for that,
// so long titles were cut short.
int titleWidth(const QWidget &box, const QString &title)
{
    QFont bold = box.font();
    bold.setBold(true);
    const int frameRoom = 160;
    int width = QFontMetrics(bold).horizontalAdvance(title) + frameRoom;
    if (const QScreen *screen = box.screen())
        width = qMin(width, screen->availableGeometry().width());
    return width;
}

class QtDialogs : public DialogService {
public:
    Answer message(const MessageRequest &request, QWidget *parent) override
    {
        QMessageBox box(ownerOf(parent));
        // A fixed box: a title and a close button, no minimise or maximise.
        box.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                           | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        box.setTextFormat(Qt::PlainText);
        box.setText(request.text);
        box.setWindowTitle(request.title.isEmpty() ? kApplicationName : request.title);
        box.setIcon(messageIcon(request.icon));
        if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
            grid->addItem(new QSpacerItem(titleWidth(box, box.windowTitle()), 0, QSizePolicy::Minimum),
                          grid->rowCount(), 0, 1, grid->columnCount());

        const QList<Answer> offered = answersOf(request.buttons);
        QList<QPair<QAbstractButton *, Answer>> buttons;
        for (Answer answer : offered)
            buttons.append({box.addButton(standardButton(answer)), answer});
        box.setDefaultButton(standardButton(defaultAnswer(request)));
        const Answer dismissed = dismissAnswer(request.buttons);
        box.setEscapeButton(box.button(standardButton(dismissed)));

        // A wait cursor of the operation that asks does not hide the
        // question: the arrow shows while the box waits for an answer.
        const bool waiting = QApplication::overrideCursor() != nullptr;
        if (waiting)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
        box.exec();
        if (waiting)
            QApplication::restoreOverrideCursor();
        const QAbstractButton *clicked = box.clickedButton();
        for (const auto &[button, answer] : buttons)
            if (button == clicked)
                return answer;
        return dismissed;
    }

    std::optional<QString> input(const QString &prompt, const QString &title,
                                 const QString &defaultText, QWidget *parent) override
    {
        QInputDialog dialog(ownerOf(parent));
        dialog.setInputMode(QInputDialog::TextInput);
        dialog.setWindowTitle(title.isEmpty() ? kApplicationName : title);
        dialog.setLabelText(prompt);
        for (QLabel *label : dialog.findChildren<QLabel *>())
            label->setTextFormat(Qt::PlainText);
        dialog.setTextValue(defaultText);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    }

    std::optional<QString> file(const FileRequest &request, QWidget *parent) override
    {
        QFileDialog dialog(ownerOf(parent), request.title, request.folder, request.filter);
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.save || !request.mustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty() || chosen.first().isEmpty())
            return std::nullopt;
        return chosen.first();
    }

    std::optional<QColor> colour(const QColor &initial, const QString &title, QWidget *parent) override
    {
        const QColor chosen = QColorDialog::getColor(initial, ownerOf(parent), title);
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    }
};

} // namespace

void InstallRealDialogs()
{
    setRealService(std::make_unique<QtDialogs>());
}

} // namespace dravin::dialogs
