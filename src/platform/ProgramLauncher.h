#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace kq {

// Finds and starts other programs. A test replaces both parts so nothing real is started.
struct ProgramLauncher
{
    // The full path of an executable found on PATH, or empty.
    std::function<QString(const QString& name)> findOnPath;
    // Starts the program on its own, without waiting; false when it could not be started.
    std::function<bool(const QString& program)> startDetached;

    // The machine's own: PATH lookup and a detached process.
    static ProgramLauncher system();
};

// System-information programs of this platform, in the order they are tried.
QStringList systemInfoProgramNames();

// The first of systemInfoProgramNames() found on PATH, or empty.
QString findSystemInfoProgram(const ProgramLauncher& launcher);

}  // namespace kq
