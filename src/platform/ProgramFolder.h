#pragma once

#include <QString>

namespace kq {

// The folder that holds the program's data files: the executable's own folder, or the one
// named by KQ7400_HOME.
class ProgramFolder
{
public:
    explicit ProgramFolder(const QString& path);

    // KQ7400_HOME when set, else the executable's folder.
    static ProgramFolder fromEnvironment();

    const QString& path() const { return m_path; }

    // The folder joined with a name such as "default.pgm" or "\UPLOAD.PGM".
    QString file(const QString& name) const;

    // Makes the folder the process's current folder.
    bool makeCurrent() const;

private:
    QString m_path;
};

// Turns the "\" separators callers put between folder and name into the host's form.
QString normalizeSeparators(const QString& path);

// The path that names an existing file: the path itself when it exists, else the entry of its
// folder whose name matches without regard to letter case. A path with no match comes back
// unchanged (with normalised separators), so that creating it makes the name asked for.
QString resolveFileName(const QString& path);

}  // namespace kq
