#include "atomicfilewriter.h"

#include "filereasons.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFileWriter {

namespace {

bool fail(QString *reason, const QString &why)
{
    if (reason)
        *reason = why;
    return false;
}

// The file that is replaced: the path itself, or the regular file a
// symbolic link there leads to.
struct Target
{
    QByteArray name;
    bool exists = false;
    mode_t permissions = 0;
};

// The kernel's protected_symlinks rule, for systems that have it off: in a
// sticky folder that others may write to (/tmp), a link is followed only
// when it is the user's own or the folder owner's, never one that another
// user planted there.
bool mayFollowLink(const QString &path, const struct stat &link)
{
    struct stat folder = {};
    if (::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

bool findTarget(const QString &path, Target *target, QString *reason)
{
    if (path.isEmpty())
        return fail(reason, QStringLiteral("no file name"));
    target->name = QFile::encodeName(path);
    struct stat info = {};
    if (::lstat(target->name.constData(), &info) != 0) {
        if (errno == ENOENT)
            return true; // a new file
        return fail(reason, FileReasons::systemError(errno));
    }
    if (S_ISLNK(info.st_mode)) {
        if (!mayFollowLink(path, info))
            return fail(reason, QStringLiteral("symbolic link of another user in a shared folder"));
        char *resolved = ::realpath(target->name.constData(), nullptr);
        const bool regular = resolved && ::stat(resolved, &info) == 0 && S_ISREG(info.st_mode);
        if (resolved)
            target->name = resolved;
        std::free(resolved);
        if (!regular)
            return fail(reason, QStringLiteral("symbolic link does not lead to a regular file"));
    } else if (!S_ISREG(info.st_mode)) {
        return fail(reason, FileReasons::notRegular(info.st_mode));
    }
    // The directory alone would allow the rename: a file its owner made
    // read-only stays as it is.
    if (::access(target->name.constData(), W_OK) != 0)
        return fail(reason, FileReasons::systemError(errno));
    target->exists = true;
    target->permissions = info.st_mode & 0777;
    return true;
}

// The new bytes beside the target until they take its place; removed on
// any failure, so the directory is left as it was.
class TemporaryFile
{
public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    ~TemporaryFile()
    {
        if (fd >= 0)
            ::close(fd);
        if (!name.isEmpty())
            ::unlink(name.constData());
    }

    bool create(const Target &target, QString *reason);
    bool write(const QByteArray &bytes, QString *reason);
    bool replace(const Target &target, QString *reason);

private:
    int fd = -1;
    QByteArray name;
};

// Created exclusively under a name of its own: never through a link put
// there, never over another file.
bool TemporaryFile::create(const Target &target, QString *reason)
{
    // A new file gets 0666 less the umask; a replacement is kept private
    // until it has the old file's bits.
    const mode_t mode = target.exists ? 0600 : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = target.name + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            name = candidate;
            break;
        }
        if (errno != EEXIST)
            return fail(reason, FileReasons::systemError(errno));
    }
    if (fd < 0)
        return fail(reason, FileReasons::systemError(EEXIST));
    // Where the file system keeps no such bits the file stays 0600, never
    // more open than the old one.
    if (target.exists)
        (void)::fchmod(fd, target.permissions);
    return true;
}

// Unbuffered, every count checked, then the size the file system holds.
bool TemporaryFile::write(const QByteArray &bytes, QString *reason)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(reason, n < 0 ? FileReasons::systemError(errno) : QStringLiteral("no byte written"));
        written += n;
    }
    struct stat info = {};
    if (::fstat(fd, &info) != 0)
        return fail(reason, FileReasons::systemError(errno));
    if (qint64(info.st_size) != bytes.size())
        return fail(reason, QStringLiteral("only %1 of %2 bytes were written").arg(qint64(info.st_size)).arg(bytes.size()));
    return true;
}

bool TemporaryFile::replace(const Target &target, QString *reason)
{
    if (::fdatasync(fd) != 0)
        return fail(reason, FileReasons::systemError(errno));
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return fail(reason, FileReasons::systemError(errno));
    if (::rename(name.constData(), target.name.constData()) != 0)
        return fail(reason, FileReasons::systemError(errno));
    name.clear();
    return true;
}

} // namespace

bool replace(const QString &path, const QByteArray &bytes, QString *reason)
{
    Target target;
    if (!findTarget(path, &target, reason))
        return false;
    TemporaryFile file;
    return file.create(target, reason) && file.write(bytes, reason) && file.replace(target, reason);
}

} // namespace AtomicFileWriter
