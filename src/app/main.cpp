#include "app/application.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dravin"));
    QApplication::setOrganizationName(QStringLiteral("Dravin"));
    return dravin::app::Main(QApplication::arguments());
}
