#include "singleinstanceguard.h"

#include <QDebug>
#include <QMessageBox>
#include <QStandardPaths>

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

    auto lock = std::make_unique<QLockFile>(m_path);
    // Age never makes a lock stale; only a dead owner does.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        return Result::Acquired;
    }
    if (lock->error() == QLockFile::LockFailedError)
        return Result::AlreadyRunning;

    qWarning() << "Cannot create the single-instance lock" << m_path
               << "; starting without the guard";
    return Result::Unguarded;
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
