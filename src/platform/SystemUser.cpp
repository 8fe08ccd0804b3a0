/*
 * Finds the signed-in user's name. On Unix it reads the password entry of the effective user id;
 * otherwise, or when that fails, it takes the first non-empty of USER, USERNAME and LOGNAME.
 */
#include "SystemUser.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace kq {

QString SignedInUserName()
{
#ifdef Q_OS_UNIX
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
#endif
    for (const char* variable : {"USER", "USERNAME", "LOGNAME"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name;
    }
    return {};
}

}  // namespace kq
