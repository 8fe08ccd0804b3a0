#include "Startup.h"

#include "DeviceCommands.h"
#include "Forms.h"
#include "Pictures.h"
#include "Services.h"
#include "frmLogin.h"
#include "frmMain.h"
#include "frmSplash.h"

#include <QGuiApplication>
#include <QWindow>
#include <memory>

namespace kq {

namespace {

// How long start-up waits for the splash to reach the screen before going on without it.
constexpr int kSplashMapMs = 3000;

}  // namespace

void Main(Services& services)
{
    AppState& s = services.state;
    // The program ends through ExitProgram or when Main returns, never because the windows
    // between splash, login and main window have all closed.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Every window, message box and dialog shows the program's icon.
    QGuiApplication::setWindowIcon(ProgramIcon());
    ReturnFocusOnClose();

    BuildInvalidChars(s);
    s.gVersionDate = QStringLiteral("09/18/2001");
    s.gVersion = QStringLiteral("2.3");
    services.folder().makeCurrent();

    {
        frmSplash splash(services);
        splash.show();
        // The window system puts the window on screen in its own time; the pause, which lets
        // no event in, must not begin before it is there to be painted.
        services.clock().waitUntil(kSplashMapMs, [&] {
            return splash.windowHandle() && splash.windowHandle()->isExposed();
        });
        services.clock().pause(2000);
        splash.close();
    }

    {
        frmLogin login(services);
        login.exec();
        if (!login.OK)
            return;
    }

    ReadFirmwareDate(services, s.gFirmwareDate);

    auto main = std::make_unique<frmMain>(services);
    main->ShowModal();
}

}  // namespace kq
