#pragma once

#include <QIcon>
#include <QPixmap>

namespace kq {

// The program's own picture: a small annunciator panel with a row of lamps.
QPixmap DrawPanelPicture(int size);

// The program's icon, carried by every window: the panel picture in the usual icon sizes.
QIcon ProgramIcon();

}  // namespace kq
