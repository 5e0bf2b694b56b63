/*
 * Turns errno values and stat modes into the wording of warnings; the functions keep no state and
 * touch no file.
 */
#include "filereasons.h"

#include <cstring>

#include <sys/stat.h>

namespace FileReasons {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString notRegular(mode_t mode)
{
    return S_ISDIR(mode) ? QStringLiteral("a directory, not a regular file") : QStringLiteral("not a regular file");
}

QString symbolicLink()
{
    return QStringLiteral("a symbolic link, not a regular file");
}

} // namespace FileReasons
