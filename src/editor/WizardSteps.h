#pragma once

class QWidget;

namespace kq {

class Services;

// The steps of the configuration wizard. Each opens a new instance of its window modally,
// owned by owner, and returns once it (and every step it opened) has closed.
void openProgramGlobal(Services& services, QWidget* owner);
void openProgramChannels(Services& services, QWidget* owner);
void openHomeScreen(Services& services, QWidget* owner);
void openViewScreens(Services& services, QWidget* owner);
// The wizard's last step, the configuration sheet, is openDisplayConfig (frmDisplayConfig.h).

}  // namespace kq
