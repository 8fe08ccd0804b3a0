/*
 * Locates the program's data folder and builds paths inside it. Backslash separators are turned
 * into forward slashes, and where the exact path does not exist, an existing file whose name
 * differs only in letter case is found instead.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace kq {

ProgramFolder::ProgramFolder(const QString& path) : m_path(QDir::cleanPath(path)) {}

ProgramFolder ProgramFolder::fromEnvironment()
{
    const QString home = qEnvironmentVariable("KQ7400_HOME");
    if (!home.isEmpty())
        return ProgramFolder(home);
    return ProgramFolder(QCoreApplication::applicationDirPath());
}

QString ProgramFolder::file(const QString& name) const
{
    QString n = normalizeSeparators(name);
    // Leading slashes are stripped, so "\UPLOAD.PGM" joins as folder/UPLOAD.PGM instead of a
    // doubled separator.
    while (n.startsWith(QLatin1Char('/')))
        n.remove(0, 1);
    return m_path + QLatin1Char('/') + n;
}

bool ProgramFolder::makeCurrent() const
{
    return QDir::setCurrent(m_path);
}

QString normalizeSeparators(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

QString resolveFileName(const QString& path)
{
    const QString p = normalizeSeparators(path);
    if (p.isEmpty() || QFileInfo::exists(p))
        return p;
    const QFileInfo info(p);
    const QDir dir = info.dir();
    if (!dir.exists())
        return p;
    const QString wanted = info.fileName();
    // Hidden and system files are listed too, and the first case-insensitive match in the listing
    // is returned.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entries) {
        if (e.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    }
    return p;
}

}  // namespace kq
