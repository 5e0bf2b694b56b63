#pragma once

#include <QString>

// The folders a file the program writes needs, made as the XDG base
// directory rules say: each one that is missing is created with mode 0700,
// whatever the umask; folders that exist keep their modes.
namespace PrivateDirectory {

// True when `path` is a directory afterwards; false with the reason when a
// level could not be made.
bool make(const QString &path, QString *reason);

} // namespace PrivateDirectory
