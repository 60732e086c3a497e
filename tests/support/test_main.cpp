// GoogleTest main for every test executable: a QApplication on the offscreen
// platform, and settings in a temporary file so no test touches the user's.
#include "support/testsupport.h"

#include "app/windows.h"
#include "core/toolkittexts.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Notes whether a test sent any event to a widget: a window laid out its
// texts, so the fonts installed may change its outcome.
class WidgetEvents : public QObject {
public:
    bool seen = false;
    bool eventFilter(QObject *watched, QEvent *) override
    {
        if (watched->isWidgetType())
            seen = true;
        return false;
    }
};

// With DRAVIN_TEXT_LAYOUT_TESTS naming a file, appends to it the name of
// every test whose outcome may depend on the fonts: those that sent an event
// to a widget, and every test of a program whose environment sets
// DRAVIN_LAYS_OUT_TEXT (the printers and the preview lay out text on pages,
// with no window).  The suite's second run, with other fonts, runs those.
class TextLayoutRecord : public testing::EmptyTestEventListener {
public:
    TextLayoutRecord(WidgetEvents &events, const QByteArray &file)
        : events_(events), fd_(::open(file.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644)),
          always_(!qEnvironmentVariableIsEmpty("DRAVIN_LAYS_OUT_TEXT"))
    {
    }
    ~TextLayoutRecord() override
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    void OnTestStart(const testing::TestInfo &) override { events_.seen = false; }
    void OnTestEnd(const testing::TestInfo &info) override
    {
        if (fd_ < 0 || !(always_ || events_.seen))
            return;
        // One write a line: lines of tests run side by side never mix.
        const std::string line = std::string(info.test_suite_name()) + '.' + info.name() + '\n';
        [[maybe_unused]] const ssize_t written = ::write(fd_, line.data(), line.size());
    }

private:
    WidgetEvents &events_;
    int fd_;
    bool always_;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dravin"));
    QApplication::setOrganizationName(QStringLiteral("Dravin"));
    dravin::app::InstallWindows();
    testing::InitGoogleTest(&argc, argv);
    dravin::test::IsolateSettings();
    // A test that starts the tool in another language leaves the toolkit's
    // texts English again for the next one.
    struct EnglishToolkitTexts : testing::EmptyTestEventListener {
        void OnTestEnd(const testing::TestInfo &) override { dravin::app::InstallToolkitTranslation(0); }
    };
    testing::UnitTest::GetInstance()->listeners().Append(new EnglishToolkitTexts);
    WidgetEvents widgetEvents;
    const QByteArray record = qgetenv("DRAVIN_TEXT_LAYOUT_TESTS");
    if (!record.isEmpty()) {
        app.installEventFilter(&widgetEvents);
        testing::UnitTest::GetInstance()->listeners().Append(new TextLayoutRecord(widgetEvents, record));
    }
    return RUN_ALL_TESTS();
}
