/*
 * Starts the desktop application: it builds the shared services from the real serial control,
 * dialogs, clock, settings store and the program folder named by the environment. It then fills
 * the services' window table with the functions that open each form, and hands control to
 * kq::Main.
 */
#include <Clock.h>
#include <ProgramFolder.h>
#include <QtPrompts.h>
#include <QtSerialControl.h>
#include <Services.h>
#include <SettingsStore.h>
#include <Startup.h>
#include <WizardSteps.h>
#include <frm3Button.h>
#include <frmBrowser.h>
#include <frmChartDatalogs.h>
#include <frmCompactDB.h>
#include <frmDisplayConfig.h>
#include <frmGetDatalogRecord.h>
#include <frmHostMode.h>
#include <frmKQ7400ModemConfig.h>
#include <frmMonitorKQ7400.h>
#include <frmTransferData.h>
#include <frmtblDatalogs.h>

#include <QApplication>
#include <memory>

int main(int argc, char* argv[])
{
    // Runs before QApplication is constructed, so whatever it prepares is in place when Qt starts
    // up.
    kq::PrepareBrowserEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KQ-7400"));

    kq::Services services(std::make_unique<kq::QtSerialControl>(),
                          std::make_unique<kq::QtPrompts>(), std::make_unique<kq::SystemClock>(),
                          std::make_unique<kq::SettingsStore>(),
                          kq::ProgramFolder::fromEnvironment());

    // Windows that a library opens but that live in a library built on top of it.
    services.windows.frm3Button = kq::openChooser;
    // Code that holds only the services opens a form through these entries, so it never has to
    // link against the form code itself.
    services.windows.frmTransferData = kq::openTransferData;
    services.windows.frmProgramGlobal = kq::openProgramGlobal;
    services.windows.frmDisplayConfig = kq::openDisplayConfig;
    services.windows.frmViewScreens = kq::openViewScreens;
    services.windows.frmGetDatalogRecord = kq::openGetDatalogRecord;
    services.windows.frmtblDatalogs = kq::openDatalogRecordForm;
    services.windows.frmKQ7400ModemConfig = kq::openKQ7400ModemConfig;
    services.windows.frmHostMode = kq::openHostMode;
    services.windows.frmMonitorKQ7400 = kq::openMonitor;
    services.windows.frmChartDatalogs = kq::openChartDatalogs;
    services.windows.frmCompactDB = kq::openCompactDB;

    // The exit code is 0 however kq::Main ends; services lives in this scope and so outlasts the
    // whole run.
    kq::Main(services);
    return 0;
}
