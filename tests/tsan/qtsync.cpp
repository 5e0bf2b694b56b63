// Linked into the test executables of the ThreadSanitizer build only.
//
// Debian's Qt is not built for ThreadSanitizer, so it cannot see the order
// that Qt's mutexes and thread waits give: QMutex::lock and unlock run
// inside libQt5Core, and QThread::wait learns of a finished thread through
// a flag that Qt's own lock guards. It would report races on data that a
// QMutex or QThread::wait keep apart. These replace the exported functions
// that our code calls, run the real ones and tell ThreadSanitizer what each
// guarantees. Qt's calls inside its own library are not replaced; what they
// touch is left to the suppression file.

#include <QMutex>
#include <QThread>

#include <sanitizer/tsan_interface.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

// Qt's private callback table, called at every signal emission (Qt 5.15).
struct QSignalSpyCallbackSet
{
    using BeginCallback = void (*)(QObject *caller, int signalOrMethodIndex, void **argv);
    using EndCallback = void (*)(QObject *caller, int signalOrMethodIndex);
    BeginCallback signalBegin;
    BeginCallback slotBegin;
    EndCallback signalEnd;
    EndCallback slotEnd;
};

void qt_register_signal_spy_callbacks(QSignalSpyCallbackSet *callbackSet);

// Declared here rather than through <QTest>: the programs that are not
// tests (the renderers, the simulated program) have no QtTest to include.
namespace QTest {
int qExec(QObject *testObject, int argc, char **argv);
}

namespace {

template <typename Fn>
Fn realFunction(const char *symbol)
{
    void *address = dlsym(RTLD_NEXT, symbol);
    if (!address) {
        std::fprintf(stderr, "qtsync: %s not found\n", symbol);
        std::abort();
    }
    return reinterpret_cast<Fn>(address);
}

// A thread object's signals from its own thread: the last is finished,
// which Qt emits before it lets wait() return. Released again at the end
// of the emission, which still reads the object (a queued connection asks
// its metaObject() for the argument types), so an owner that deletes the
// object after wait() is ordered after those reads too.
void releaseOwnThread(QObject *caller, int, void **)
{
    if (caller == QThread::currentThread())
        __tsan_release(caller);
}

void releaseOwnThreadAtEnd(QObject *caller, int)
{
    if (caller == QThread::currentThread())
        __tsan_release(caller);
}

QSignalSpyCallbackSet g_callbacks{&releaseOwnThread, nullptr, &releaseOwnThreadAtEnd, nullptr};

const bool g_registered = (qt_register_signal_spy_callbacks(&g_callbacks), true);

} // namespace

// QtTest's cleanup at the end of each qExec unregisters every signal spy
// callback (its signal dumper's), ours too: an executable that runs several
// test classes registers ours again for the next.
int QTest::qExec(QObject *testObject, int argc, char **argv)
{
    static const auto real = realFunction<int (*)(QObject *, int, char **)>("_ZN5QTest5qExecEP7QObjectiPPc");
    const int status = real(testObject, argc, argv);
    qt_register_signal_spy_callbacks(&g_callbacks);
    return status;
}

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto real = realFunction<void (*)(QMutex *)>("_ZN6QMutex4lockEv");
    real(this);
    __tsan_acquire(this);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto real = realFunction<bool (*)(QMutex *, int)>("_ZN6QMutex7tryLockEi");
    const bool locked = real(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

void QMutex::unlock() noexcept
{
    static const auto real = realFunction<void (*)(QMutex *)>("_ZN6QMutex6unlockEv");
    __tsan_release(this);
    real(this);
}

// The slow paths of QBasicMutex's inline lock and unlock; their fast paths
// are atomics on the same address, which ThreadSanitizer sees.
void QBasicMutex::lockInternal() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto real = realFunction<void (*)(QBasicMutex *)>("_ZN11QBasicMutex12lockInternalEv");
    real(this);
    __tsan_acquire(this);
}

bool QBasicMutex::lockInternal(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto real = realFunction<bool (*)(QBasicMutex *, int)>("_ZN11QBasicMutex12lockInternalEi");
    const bool locked = real(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

void QBasicMutex::unlockInternal() noexcept
{
    static const auto real = realFunction<void (*)(QBasicMutex *)>("_ZN11QBasicMutex14unlockInternalEv");
    __tsan_release(this);
    real(this);
}

bool QThread::wait(QDeadlineTimer deadline)
{
    static const auto real = realFunction<bool (*)(QThread *, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = real(this, deadline);
    if (ended)
        __tsan_acquire(this);
    return ended;
}

bool QThread::wait(unsigned long time)
{
    static const auto real = realFunction<bool (*)(QThread *, unsigned long)>("_ZN7QThread4waitEm");
    const bool ended = real(this, time);
    if (ended)
        __tsan_acquire(this);
    return ended;
}

bool QThread::isRunning() const
{
    static const auto real = realFunction<bool (*)(const QThread *)>("_ZNK7QThread9isRunningEv");
    const bool running = real(this);
    if (!running)
        __tsan_acquire(const_cast<QThread *>(this));
    return running;
}

bool QThread::isFinished() const
{
    static const auto real = realFunction<bool (*)(const QThread *)>("_ZNK7QThread10isFinishedEv");
    const bool finished = real(this);
    if (finished)
        __tsan_acquire(const_cast<QThread *>(this));
    return finished;
}
