#include "singleinstanceguard.h"

#include "filereasons.h"
#include "regularfile.h"

#include <QDebug>
#include <QFile>
#include <QMessageBox>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A lock holds a process number and two names.
constexpr qint64 kMaxLockSize = 64 * 1024;

// Anything but a small regular file at the lock path is none of ours:
// QLockFile would wait for ever on a FIFO, read a device without end, or
// take a directory for a running instance; a symbolic link, dangling or
// not, it can neither create nor take over, and would call it a running
// instance for good.
bool lockPathUsable(const QString &path, QString *why)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode)) {
        *why = FileReasons::symbolicLink();
        return false;
    }
    RegularFile file(path);
    const RegularFile::Status status = file.open(kMaxLockSize);
    *why = file.reason();
    // A path that cannot be opened at all is QLockFile's to report.
    return status != RegularFile::Status::Refused || !file.isOpen();
}

} // namespace

SingleInstanceGuard::SingleInstanceGuard()
    : SingleInstanceGuard(defaultDirectory())
{
}

SingleInstanceGuard::SingleInstanceGuard(const QString &directory)
{
    // Without a per-user directory there is nowhere safe to put the lock.
    if (!directory.isEmpty())
        m_path = directory + QLatin1Char('/') + lockName();
}

SingleInstanceGuard::~SingleInstanceGuard() = default;

QString SingleInstanceGuard::lockName()
{
    return QStringLiteral("BrimLark");
}

QString SingleInstanceGuard::defaultDirectory()
{
    // XDG_RUNTIME_DIR, else Qt's private per-user directory; never a
    // directory other users can write to.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

SingleInstanceGuard::Result SingleInstanceGuard::acquire()
{
    if (isHeld())
        return Result::Acquired;
    if (m_path.isEmpty()) {
        qWarning() << "No runtime directory; starting without the single-instance guard";
        return Result::Unguarded;
    }
    QString why;
    if (!lockPathUsable(m_path, &why)) {
        qWarning().noquote() << "Cannot use the single-instance lock " + m_path + ": " + why
                                    + "; starting without the guard";
        return Result::Unguarded;
    }

    Result result = tryAcquire();
    if (result == Result::AlreadyRunning && removeUnheldUnreadableLock())
        result = tryAcquire();
    if (result == Result::Unguarded)
        qWarning() << "Cannot create the single-instance lock" << m_path << "; starting without the guard";
    return result;
}

SingleInstanceGuard::Result SingleInstanceGuard::tryAcquire()
{
    auto lock = std::make_unique<QLockFile>(m_path);
    // Age never makes a lock stale; only a dead owner does.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        return Result::Acquired;
    }
    return lock->error() == QLockFile::LockFailedError ? Result::AlreadyRunning : Result::Unguarded;
}

bool SingleInstanceGuard::removeUnheldUnreadableLock()
{
    // A lock whose owner can be named is QLockFile's to judge.
    qint64 pid = 0;
    QString hostName;
    QString appName;
    if (QLockFile(m_path).getLockInfo(&pid, &hostName, &appName))
        return false;

    // An empty or garbled lock (a crash between creating it and writing
    // the PID) would refuse every start. The owner of a live lock holds
    // an flock on it for as long as it runs.
    const QByteArray path = QFile::encodeName(m_path);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    bool removed = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // Removed while we hold it, so no other starter can be using it.
        removed = ::unlink(path.constData()) == 0;
        if (removed)
            qWarning() << "Removed the unreadable single-instance lock" << m_path << "that nobody held";
    }
    ::close(fd);
    return removed;
}

bool SingleInstanceGuard::acquireOrWarn()
{
    if (acquire() != Result::AlreadyRunning)
        return true;
    QMessageBox::warning(nullptr, QStringLiteral("Error"),
                         QStringLiteral("An instance of the 7application is already running."),
                         QMessageBox::Ok, QMessageBox::NoButton);
    return false;
}

void SingleInstanceGuard::release()
{
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
}

bool SingleInstanceGuard::isHeld() const
{
    return m_lock && m_lock->isLocked();
}
