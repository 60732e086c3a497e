// GoogleTest main of the test executable linked without any widget library:
// a QGuiApplication on the offscreen platform.
#include "support/testsupport.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Dravin"));
    QGuiApplication::setOrganizationName(QStringLiteral("Dravin"));
    testing::InitGoogleTest(&argc, argv);
    dravin::test::IsolateSettings();
    return RUN_ALL_TESTS();
}
