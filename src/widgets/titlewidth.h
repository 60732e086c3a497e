// The width a window needs for the window manager to show its whole title.
#pragma once

#include <QString>

class QWidget;

namespace dravin::widgets {

// The title in a bold face (most frames draw it bold) and room for the
// frame's icon and buttons, at most the screen's width.
int TitleWidth(const QWidget &window, const QString &title);

} // namespace dravin::widgets
