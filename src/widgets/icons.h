// Pictures of toolbar commands: the desktop's icon theme by its
// freedesktop name, else a picture that comes with the tool.
#pragma once

#include <QIcon>
#include <QStyle>

namespace dravin::widgets {

// Pictures drawn by the tool for commands the style has none for.
enum class Picture { None, Print, Cut, Copy, Paste, Repeat, Card };

// The theme's icon `themeName`; without one, the drawn `picture`, or the
// style's `standard` pixmap when no picture is given.
QIcon commandIcon(const char *themeName, Picture picture, QStyle::StandardPixmap standard, const QStyle *style);

// A drawn picture alone (its fallback role, and tests).
QIcon drawnIcon(Picture picture);

} // namespace dravin::widgets
