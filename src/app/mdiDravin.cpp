#include "app/mdiDravin.h"

#include "app/core/language.h"
#include "app/core/startup.h"

#include <QMdiArea>
#include <QStatusBar>

namespace dravin::app {

mdiDravin::mdiDravin(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mdiDravin"));
    setWindowTitle(QStringLiteral("Dravin"));
    mdiArea_ = new QMdiArea(this);
    setCentralWidget(mdiArea_);
    statusBar();
    resize(1024, 720);
    SetFormCaptions(this);
}

mdiDravin::~mdiDravin()
{
    // The layout and language databases close with the main window.
    CloseSharedDatabases();
}

} // namespace dravin::app
