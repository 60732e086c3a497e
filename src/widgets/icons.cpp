#include "widgets/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace dravin::widgets {

namespace {

// Drawn on a 24-unit square, scaled to the pixmap's size.
void draw(QPainter &p, Picture picture)
{
    const QColor ink(0x30, 0x30, 0x40);
    const QColor paper(0xfa, 0xfa, 0xfa);
    const QColor accent(0x2a, 0x6e, 0xbb);
    QPen pen(ink, 1.4);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    switch (picture) {
    case Picture::Print:
        p.setBrush(paper);
        p.drawRect(QRectF(7, 3, 10, 7));                 // paper in
        p.setBrush(QColor(0xb8, 0xbc, 0xc4));
        p.drawRoundedRect(QRectF(3, 9, 18, 9), 2, 2);    // body
        p.setBrush(paper);
        p.drawRect(QRectF(7, 14, 10, 7));                // paper out
        p.setPen(QPen(accent, 1.2));
        p.drawLine(QPointF(9, 17), QPointF(15, 17));
        p.drawLine(QPointF(9, 19), QPointF(14, 19));
        break;
    case Picture::Cut:
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(7, 3), QPointF(15, 15));
        p.drawLine(QPointF(17, 3), QPointF(9, 15));
        p.setPen(QPen(accent, 1.8));
        p.drawEllipse(QPointF(7, 18), 3, 3);
        p.drawEllipse(QPointF(17, 18), 3, 3);
        break;
    case Picture::Copy:
        p.setBrush(paper);
        p.drawRect(QRectF(3, 3, 11, 14));
        p.drawRect(QRectF(9, 7, 11, 14));
        p.setPen(QPen(accent, 1.2));
        for (int y : {11, 14, 17})
            p.drawLine(QPointF(11.5, y), QPointF(17.5, y));
        break;
    case Picture::Paste:
        p.setBrush(QColor(0xc8, 0x9b, 0x5a));
        p.drawRoundedRect(QRectF(4, 4, 14, 17), 1.5, 1.5);   // board
        p.setBrush(QColor(0xb8, 0xbc, 0xc4));
        p.drawRect(QRectF(8, 2.5, 6, 3.5));                  // clip
        p.setBrush(paper);
        p.drawRect(QRectF(10, 9, 11, 13));                    // sheet
        p.setPen(QPen(accent, 1.2));
        for (int y : {13, 16, 19})
            p.drawLine(QPointF(12.5, y), QPointF(18.5, y));
        break;
    case Picture::Repeat: {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(accent, 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(4, 5, 15, 15), 30 * 16, 280 * 16);
        QPainterPath head;
        head.moveTo(20, 3);
        head.lineTo(20, 10);
        head.lineTo(13.5, 8.5);
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawPath(head);
        break;
    }
    case Picture::Card:
        p.setBrush(QColor(0x3c, 0x8d, 0x4e));
        p.drawRoundedRect(QRectF(3, 4, 18, 14), 1.5, 1.5);   // board
        p.setBrush(QColor(0x25, 0x25, 0x2b));
        p.drawRect(QRectF(8, 7, 8, 7));                       // chip
        p.setPen(QPen(QColor(0xd9, 0xb0, 0x3c), 1.6));
        for (int x = 5; x <= 19; x += 3)
            p.drawLine(QPointF(x, 18.5), QPointF(x, 21));      // contacts
        break;
    case Picture::None:
        break;
    }
}

} // namespace

QIcon drawnIcon(Picture picture)
{
    QIcon icon;
    if (picture == Picture::None)
        return icon;
    for (int size : {16, 20, 24, 32, 48}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 24.0, size / 24.0);
        draw(p, picture);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

QIcon commandIcon(const char *themeName, Picture picture, QStyle::StandardPixmap standard, const QStyle *style)
{
    if (themeName && *themeName) {
        const QIcon themed = QIcon::fromTheme(QString::fromLatin1(themeName));
        if (!themed.isNull())
            return themed;
    }
    if (picture != Picture::None)
        return drawnIcon(picture);
    return style ? style->standardIcon(standard) : QIcon();
}

} // namespace dravin::widgets
