#pragma once

#include <QDir>
#include <QStringList>

namespace gini {

// The names in a directory that pass the filter, sorted as the lists show them: by name, case
// aside, with the case deciding only between names that differ in nothing else. Hidden entries
// are left out unless the filter asks for them. Only the directory is read: the entries' types
// come with the listing, so no entry is examined on its own (a symbolic link is followed).
QStringList ListNames(const QString& directory, QDir::Filters filters);

// A directory the lists can open: one that exists and whose entries can be listed.
bool IsOpenableDirectory(const QString& path);

} // namespace gini
