#pragma once

#include <QString>

#include <sys/types.h>

// The reasons a refused or failed file operation gives in its warning, the
// same words for a read and for a write.
namespace FileReasons {

// The system's text for an errno value.
QString systemError(int error);
// What stands at a path instead of a regular file (`mode` from stat).
QString notRegular(mode_t mode);
// A symbolic link where the file itself is meant to stand.
QString symbolicLink();

} // namespace FileReasons
