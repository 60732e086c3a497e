#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/scripted.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace dravin::dialogs;

namespace {

struct DefaultCase {
    Buttons buttons;
    std::optional<Answer> defaultButton;
    Answer expected;
};

TEST(DialogsScripted, UnansweredMessageGivesTheDefaultButton)
{
    const DefaultCase cases[] = {
        {Buttons::Ok, std::nullopt, Answer::Ok},
        {Buttons::YesNo, std::nullopt, Answer::Yes},
        {Buttons::YesNo, Answer::No, Answer::No},
        {Buttons::YesNoCancel, Answer::Cancel, Answer::Cancel},
        {Buttons::RetryCancel, std::nullopt, Answer::Retry},
        {Buttons::OkCancel, Answer::Yes, Answer::Ok},  // not one of the buttons
    };
    ScopedScriptedDialogs scripted;
    for (const auto &c : cases)
        EXPECT_EQ(MsgBox("?", Icon::Question, c.buttons, {}, c.defaultButton), c.expected);
}

TEST(DialogsScripted, AnswersInOrderAndRecordsEveryRequest)
{
    ScopedScriptedDialogs scripted;
    scripted->answers = {Answer::No, Answer::Cancel};
    scripted->inputs = {QStringLiteral("1234"), std::nullopt};
    scripted->files = {QStringLiteral("/tmp/site.qzd")};
    scripted->colours = {QColor(Qt::red)};

    EXPECT_EQ(MsgBox("Save?", Icon::Question, Buttons::YesNo), Answer::No);
    EXPECT_EQ(MsgBox("Upload?", Icon::Warning, Buttons::YesNoCancel, "Link"), Answer::Cancel);
    EXPECT_EQ(MsgBox("Done"), Answer::Ok) << "queue empty: default button";
    ASSERT_EQ(scripted->messages.size(), 3);
    EXPECT_EQ(scripted->messages[0].text, QStringLiteral("Save?"));
    EXPECT_EQ(scripted->messages[0].title, QStringLiteral("Dravin")) << "empty title";
    EXPECT_EQ(scripted->messages[1].title, QStringLiteral("Link"));
    EXPECT_EQ(scripted->messages[1].icon, Icon::Warning);

    EXPECT_EQ(service().input("Pass code", {}, {}), QStringLiteral("1234"));
    EXPECT_EQ(service().input("Again", {}, {}), std::nullopt);
    EXPECT_EQ(service().input("Queue empty", {}, {}), std::nullopt);
    EXPECT_EQ(scripted->inputPrompts, QStringList({"Pass code", "Again", "Queue empty"}));

    FileRequest request;
    request.save = true;
    EXPECT_EQ(service().file(request), QStringLiteral("/tmp/site.qzd"));
    EXPECT_EQ(service().file(request), std::nullopt);
    EXPECT_EQ(scripted->fileRequests.size(), 2);

    EXPECT_EQ(service().colour(Qt::white), QColor(Qt::red));
    EXPECT_EQ(service().colour(Qt::white), std::nullopt);
    EXPECT_EQ(scripted->colourRequests, 2);
}

TEST(DialogsScripted, ScopesRestoreTheServiceBefore)
{
    DialogService *real = &service();
    {
        ScopedScriptedDialogs outer;
        EXPECT_EQ(&service(), &*outer);
        {
            ScopedScriptedDialogs inner;
            EXPECT_EQ(&service(), &*inner);
        }
        EXPECT_EQ(&service(), &*outer);
    }
    EXPECT_EQ(&service(), real);
}

// Runs `act` on the modal dialog once it shows.  `act` closes it; should a
// failed expectation leave it open, it is cancelled so the test goes on.
void whenModalShows(std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer->stop();
        timer->deleteLater();
        act(modal);
        if (auto *dialog = qobject_cast<QDialog *>(modal.data()); dialog && dialog->isVisible())
            dialog->reject();
    });
    timer->start();
}

TEST(DialogsReal, MessageBoxShowsTheRequest)
{
    whenModalShows([](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Dravin"));
        EXPECT_EQ(box->text(), QStringLiteral("<b>site</b>"));
        EXPECT_EQ(box->textFormat(), Qt::PlainText) << "texts are never markup";
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        EXPECT_EQ(box->buttons().size(), 3);
        EXPECT_EQ(static_cast<QAbstractButton *>(box->defaultButton()), box->button(QMessageBox::No));
        box->button(QMessageBox::Cancel)->click();
    });
    EXPECT_EQ(MsgBox("<b>site</b>", Icon::Warning, Buttons::YesNoCancel, {}, Answer::No),
              Answer::Cancel);
}

TEST(DialogsReal, ALongTitleIsShownWhole)
{
    const QString title = QStringLiteral("Upload of the port and device map to the exchange");
    int width = 0;
    int needed = 0;
    whenModalShows([&](QWidget *box) {
        QFont bold = box->font();
        bold.setBold(true);
        width = box->width();
        needed = QFontMetrics(bold).horizontalAdvance(title);
        box->close();
    });
    MsgBox("Done.", Icon::Information, Buttons::Ok, title);
    // The title and the frame's icon and buttons beside it fit.
    EXPECT_GE(width, needed + 120);
}

TEST(DialogsReal, EscapeGivesTheDismissAnswer)
{
    const std::pair<Buttons, Answer> cases[] = {
        {Buttons::Ok, Answer::Ok},
        {Buttons::YesNo, Answer::No},
        {Buttons::RetryCancel, Answer::Cancel},
    };
    for (const auto &[buttons, expected] : cases) {
        whenModalShows([](QWidget *box) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &escape);
        });
        EXPECT_EQ(MsgBox("Escape", Icon::None, buttons, "Title"), expected);
    }
}

TEST(DialogsReal, InputBoxGivesTheTextOrNothing)
{
    whenModalShows([](QWidget *widget) {
        auto *dialog = qobject_cast<QInputDialog *>(widget);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->textValue(), QStringLiteral("0000"));
        dialog->setTextValue(QStringLiteral("4321"));
        dialog->accept();
    });
    EXPECT_EQ(service().input("Pass code", "Title", "0000"), QStringLiteral("4321"));

    whenModalShows([](QWidget *widget) { static_cast<QDialog *>(widget)->reject(); });
    EXPECT_EQ(service().input("Pass code", "Title", "0000"), std::nullopt);
}

TEST(DialogsReal, FileDialogFollowsTheRequest)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::pair<bool, bool> cases[] = {{true, true}, {true, false}, {false, false}};
    for (const auto &[save, confirm] : cases) {
        whenModalShows([&, save = save, confirm = confirm](QWidget *widget) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->acceptMode(),
                      save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
            EXPECT_EQ(dialog->testOption(QFileDialog::DontConfirmOverwrite), !confirm);
            EXPECT_EQ(dialog->nameFilters(), QStringList({"Program database (*.qzd)"}));
            EXPECT_EQ(dialog->directory().absolutePath(), dir.path());
            dialog->reject();
        });
        FileRequest request;
        request.save = save;
        request.confirmOverwrite = confirm;
        request.folder = dir.path();
        request.fileName = QStringLiteral("site.qzd");
        request.filter = QStringLiteral("Program database (*.qzd)");
        EXPECT_EQ(service().file(request), std::nullopt) << "cancelled";
    }

    whenModalShows([&](QWidget *widget) {
        auto *dialog = static_cast<QFileDialog *>(widget);
        EXPECT_EQ(dialog->selectedFiles(), QStringList({dir.filePath("site.qzd")}));
        static_cast<QDialog *>(dialog)->accept();
    });
    FileRequest request;
    request.save = true;
    request.folder = dir.path();
    request.fileName = QStringLiteral("site.qzd");
    EXPECT_EQ(service().file(request), dir.filePath("site.qzd"));
}

TEST(DialogsReal, ColourDialogGivesTheColourOrNothing)
{
    whenModalShows([](QWidget *widget) {
        auto *dialog = qobject_cast<QColorDialog *>(widget);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->currentColor(), QColor(Qt::white));
        dialog->setCurrentColor(QColor(10, 20, 30));
        dialog->accept();
    });
    EXPECT_EQ(service().colour(Qt::white), QColor(10, 20, 30));

    whenModalShows([](QWidget *widget) { static_cast<QDialog *>(widget)->reject(); });
    EXPECT_EQ(service().colour(Qt::white), std::nullopt);
}

} // namespace
