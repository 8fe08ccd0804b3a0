#pragma once

#include <QPixmap>

namespace kq {

// The program's own picture: a small annunciator panel with a row of lamps.
QPixmap DrawPanelPicture(int size);

}  // namespace kq
