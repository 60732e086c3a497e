// GoogleTest main for every test executable: a QApplication on the offscreen
// platform, and settings in a temporary file so no test touches the user's.
#include "support/testsupport.h"

#include "app/windows.h"
#include "core/toolkittexts.h"

#include <QApplication>
#include <gtest/gtest.h>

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
    return RUN_ALL_TESTS();
}
