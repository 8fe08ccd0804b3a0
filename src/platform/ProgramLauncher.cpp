/*
 * Supplies the machine's real PATH lookup and detached start. It also searches a fixed list of
 * system-information programs in order, using whatever lookup the given launcher holds.
 */
#include "ProgramLauncher.h"

#include <QProcess>
#include <QStandardPaths>

namespace kq {

ProgramLauncher ProgramLauncher::system()
{
    ProgramLauncher launcher;
    launcher.findOnPath = [](const QString& name) { return QStandardPaths::findExecutable(name); };
    launcher.startDetached = [](const QString& program) {
        // An empty program, such as a failed lookup, is refused without starting a process.
        return !program.isEmpty() && QProcess::startDetached(program, {});
    };
    return launcher;
}

QStringList systemInfoProgramNames()
{
    return {QStringLiteral("hardinfo2"),   QStringLiteral("hardinfo"),
            QStringLiteral("kinfocenter"), QStringLiteral("gnome-system-monitor"),
            QStringLiteral("lshw-gtk"),    QStringLiteral("xfce4-taskmanager")};
}

QString findSystemInfoProgram(const ProgramLauncher& launcher)
{
    // A launcher without a lookup finds nothing.
    if (!launcher.findOnPath)
        return {};
    for (const QString& name : systemInfoProgramNames()) {
        const QString path = launcher.findOnPath(name);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

}  // namespace kq
