#include "privatedirectory.h"

#include "filereasons.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <sys/stat.h>

namespace PrivateDirectory {

namespace {

bool fail(QString *reason, int error)
{
    if (reason)
        *reason = FileReasons::systemError(error);
    return false;
}

} // namespace

bool make(const QString &path, QString *reason)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    // From the root down, so that each level is made under the one above.
    int end = 0;
    while (end < clean.size()) {
        end = clean.indexOf(QLatin1Char('/'), end + 1);
        if (end < 0)
            end = clean.size();
        const QByteArray level = QFile::encodeName(clean.left(end));
        if (::mkdir(level.constData(), 0700) == 0) {
            // The umask may have taken the owner's own bits.
            (void)::chmod(level.constData(), 0700);
            continue;
        }
        if (errno != EEXIST)
            return fail(reason, errno);
    }
    struct stat info = {};
    if (::stat(QFile::encodeName(clean).constData(), &info) != 0)
        return fail(reason, errno);
    return S_ISDIR(info.st_mode) || fail(reason, ENOTDIR);
}

} // namespace PrivateDirectory
