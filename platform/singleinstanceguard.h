#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Keeps a second copy of the program from running at the same time: a lock
// file "BrimLark" in the user's runtime directory. Only a lock whose process
// is gone is taken over, never one of a live process, however old; a lock
// that names no process (empty or garbled) is taken over when no process
// holds the file.
class SingleInstanceGuard
{
public:
    enum class Result {
        Acquired,       // this process holds the guard
        AlreadyRunning, // another live process holds it
        Unguarded,      // the lock could not be made at all; run without it
    };

    // Guards with the lock in the user's runtime location.
    SingleInstanceGuard();
    // Guards with the lock in the given directory.
    explicit SingleInstanceGuard(const QString &directory);
    ~SingleInstanceGuard();

    SingleInstanceGuard(const SingleInstanceGuard &) = delete;
    SingleInstanceGuard &operator=(const SingleInstanceGuard &) = delete;

    Result acquire();
    // For main: false when another instance runs, after the warning box has
    // been closed; main then returns 1. Any other outcome returns true.
    bool acquireOrWarn();
    // Lets a new instance start (before a restart); a no-op when not held.
    void release();
    bool isHeld() const;

    QString lockFilePath() const { return m_path; }

    static QString lockName();
    static QString defaultDirectory();

private:
    Result tryAcquire();
    // An existing lock without readable owner information that no process
    // holds (non-blocking flock probe) is removed; true when it was.
    bool removeUnheldUnreadableLock();

    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
