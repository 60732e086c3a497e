// The libraries below the windows, whole, in an executable without widgets:
// the services they call answer quietly when no window library put in the
// real ones.
#include "core/progress.h"
#include "core/state.h"
#include "platform/dialogs/dialogs.h"
#include "platform/preview/document.h"
#include "platform/preview/output.h"

#include <gtest/gtest.h>

using namespace dravin;

TEST(NoWidgets, DialogsWithoutWindowsTakeTheDefaultAnswer)
{
    EXPECT_EQ(dialogs::MsgBox(QStringLiteral("Save?"), dialogs::Icon::Question, dialogs::Buttons::YesNoCancel,
                              {}, dialogs::Answer::No),
              dialogs::Answer::No);
    EXPECT_EQ(dialogs::MsgBox(QStringLiteral("Done")), dialogs::Answer::Ok);
    EXPECT_FALSE(dialogs::service().input(QStringLiteral("Name"), {}, QStringLiteral("x")).has_value());
    EXPECT_FALSE(dialogs::service().file(dialogs::FileRequest{}).has_value());
    EXPECT_FALSE(dialogs::service().colour(Qt::red).has_value());
}

TEST(NoWidgets, NothingIsPrintedWithoutAPrinter)
{
    preview::PreviewDocument doc;
    EXPECT_FALSE(preview::printService().print(doc));
}

TEST(NoWidgets, ProgressWithoutAWindowShowsNothing)
{
    app::ShowDispMsg(QStringLiteral("Reading"), QString());
    EXPECT_EQ(app::DispMsgForm(), nullptr);
    app::HideDispMsg();
    EXPECT_EQ(app::DispMsgForm(), nullptr);
}
