#pragma once

#include <functional>

class QWidget;

namespace kq {

class Services;

// The windows that the main window's commands open but that live in the subsystems built on
// top of this one. The application fills them in; each opens a new instance of its window
// modally, owned by owner, and returns when it has closed. An empty one opens nothing.
struct WindowOpeners
{
    using Opener = std::function<void(Services& services, QWidget* owner)>;
    // The record form's OK: false opens it to view and edit, true to retrieve records 1-100.
    using RecordFormOpener = std::function<void(Services& services, QWidget* owner, bool OK)>;

    Opener frm3Button;        // Configure chooser; copies its answer to gDefaultChoice, then
                              // releases the chooser (gChoice 3, g3ButtonMode 0)
    Opener frmProgramGlobal;  // first step of the configuration editor
    Opener frmTransferData;   // transfers; the caller sets gTransferMode first
    Opener frmDisplayConfig;  // configuration sheet; gRet 7 or 8 chooses the print mode
    Opener frmViewScreens;    // view-screen step of the wizard, the sheet's Previous Screen
    Opener frmMonitorKQ7400;  // monitor
    Opener frmHostMode;       // host mode

    // Windows of the monitor that other work builds; the monitor opens them through these.
    Opener frmGetDatalogRecord;   // datalog record viewer
    Opener frmKQ7400ModemConfig;  // the device modem's set-up

    // Datalog database windows, opened from the monitor and the datalog viewer.
    RecordFormOpener frmtblDatalogs;  // record form
    Opener frmChartDatalogs;          // chart of one site
    Opener frmCompactDB;              // compaction
};

}  // namespace kq
