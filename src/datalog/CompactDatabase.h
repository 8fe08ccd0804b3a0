#pragma once

#include <QString>
#include <functional>

namespace kq {

// The steps of a compaction, in order.
enum class CompactStep { Open, Lock, Copy, Sync, Check, Replace };

struct CompactResult
{
    enum class Outcome { Compacted, Missing, Locked, Damaged, Foreign, Failed };
    Outcome outcome = Outcome::Failed;
    // What went wrong, for the user; empty on success.
    QString detail;

    bool ok() const { return outcome == Outcome::Compacted; }
};

// Where the compacted copy is written before it replaces the database.
QString CompactCopyPath(const QString& databasePath);

// Compacts an SQLite database file in place, safely: the file must exist (it is never created)
// and be one this user may write, no connection of any running copy of the program may have it
// open (idle or not), nor may another program hold it; the compacted copy is written beside it,
// synced to disk, checked (integrity and the same rows in every table), given the original's
// owner, group and permissions, and only then renamed over the original. Whatever fails, the
// original stays as it was and the copy is removed. A database of ours found damaged, before or
// while it is copied, is named so; a file that is not ours is named so and never touched.
//
// check, when given, is asked after each step's work (before the rename for Replace); false
// makes that step fail, so tests can break each step in turn.
CompactResult CompactDatabase(const QString& databasePath,
                              const std::function<bool(CompactStep)>& check = {});

}  // namespace kq
