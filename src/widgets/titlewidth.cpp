#include "widgets/titlewidth.h"

#include <QFontMetrics>
#include <QScreen>
#include <QWidget>

namespace dravin::widgets {

int TitleWidth(const QWidget &window, const QString &title)
{
    QFont bold = window.font();
    bold.setBold(true);
    const int frameRoom = 160;
    int width = QFontMetrics(bold).horizontalAdvance(title) + frameRoom;
    if (const QScreen *screen = window.screen())
        width = qMin(width, screen->availableGeometry().width());
    return width;
}

} // namespace dravin::widgets
