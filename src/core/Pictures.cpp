/*
 * Paints the program's picture with QPainter on a transparent square pixmap: a rounded grey body
 * holding a four-by-four grid of lamps. Every measure is a fraction of the side, so one routine
 * serves each icon size, and ProgramIcon gathers five sizes into one QIcon.
 */
#include "Pictures.h"

#include <QPainter>

namespace kq {

QPixmap DrawPanelPicture(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    const qreal m = size * 0.06;
    const QRectF body(m, m, size - 2 * m, size - 2 * m);
    p.setPen(QPen(QColor(40, 40, 48), size * 0.03));
    p.setBrush(QColor(190, 196, 204));
    p.drawRoundedRect(body, size * 0.08, size * 0.08);

    // Four rows of four lamps; one alarm lamp lit red, the rest green or dark.
    const qreal cell = body.width() / 4.0;
    const qreal r = cell * 0.28;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            const QPointF c(body.left() + cell * (col + 0.5), body.top() + cell * (row + 0.5));
            // Lamps whose row plus column is a multiple of three are lit: (0,0), (0,3), (2,1),
            // (3,0) and (3,3) green, with (1,2) turned red below.
            QColor lamp = (row + col) % 3 == 0 ? QColor(40, 170, 70) : QColor(70, 74, 80);
            if (row == 1 && col == 2)
                lamp = QColor(220, 40, 30);
            p.setPen(QPen(QColor(30, 30, 30), size * 0.015));
            p.setBrush(lamp);
            p.drawEllipse(c, r, r);
        }
    }
    return pixmap;
}

QIcon ProgramIcon()
{
    QIcon icon;
    // Each size is drawn natively rather than scaled, and QIcon picks the nearest one.
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(DrawPanelPicture(size));
    return icon;
}

}  // namespace kq
