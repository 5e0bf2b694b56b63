/*
 * Checks the single-instance guard, the UseDpi setting with the environment derived from it, and
 * the restart of the program, using real lock files, settings files and child processes. The
 * executable has two parts: started with kHelperArg it acts as a child that holds a lock or asks
 * for a restart, otherwise it runs the tests. The tests share one temporary directory for locks,
 * and the settings file is deleted before each test and data row. Environment variables and the
 * umask belong to the whole process, so the tests that change them save the old values and set
 * them again.
 */
#include "dpidecision.h"
#include "messageboxcloser.h"
#include "platformtestsupport.h"
#include "restarter.h"
#include "singleinstanceguard.h"
#include "usedpisetting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace PlatformTest;

namespace {

// Child-process roles of this executable.
int runHelper(int argc, char **argv)
{
    // Without a role, with an unknown one, or with hold-lock but no directory, control falls
    // through to the 3 at the end.
    const QByteArray role = argc > 2 ? argv[2] : "";
    if (role == "hold-lock" && argc > 3)
        return holdLock(argc, argv, argv[3]);
    if (role == "restart") {
        QCoreApplication app(argc, argv);
        // Runs the request from inside the event loop; asked for before exec(), an exit would have
        // no loop to end.
        QTimer::singleShot(0, &app, RequestRestart);
        return app.exec();
    }
    return 3;
}

// Another process that holds the guard in `directory` while it runs.
class LockHolder
{
public:
    // Only starts the child and does not wait for it. Call waitUntilHeld() before relying on the
    // lock, or the test races with the child.
    explicit LockHolder(const QString &directory)
    {
        m_process.setProgram(QCoreApplication::applicationFilePath());
        m_process.setArguments({QLatin1String(kHelperArg), QStringLiteral("hold-lock"), directory});
        // Only the child's errors are passed on; its standard output stays in the pipe, where
        // waitUntilHeld() reads it.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }

    // Ends the child by closing its input and kills it if it is still there after 30 seconds. The
    // last wait lets the process finish before the QProcess object goes.
    ~LockHolder()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.closeWriteChannel();
            if (!m_process.waitForFinished(30000))
                m_process.kill();
            m_process.waitForFinished(30000);
        }
    }

    bool waitUntilHeld()
    {
        // Output can arrive in pieces, so this waits for a complete line. The 30 seconds apply to
        // each wait, and a child that ends without a line makes the result false.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(30000))
                return false;
        }
        return m_process.readLine().trimmed() == "held";
    }

    // Gives the child no chance to remove its lock file, which is how a stale lock is made. It
    // returns after the process has ended, or after 30 seconds.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(30000);
    }

    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};

// Takes the place of a real start: it keeps what it was asked to run and returns the result the
// test chose, so no process is launched. The onStart hook lets a test look at the state of things
// at the very moment of the start.
class RecordingRestarter : public Restarter
{
public:
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        // The parameters hide the members of the same name, hence this->.
        this->program = program;
        this->arguments = arguments;
        if (onStart)
            onStart();
        ++starts;
        return startSucceeds;
    }

    void requestRestart() override { ++requests; }

    std::function<void()> onStart;
    bool startSucceeds = true;
    QString program;
    QStringList arguments;
    int starts = 0;
    int requests = 0;
};

// Writes its hiding and its destruction to a log owned by the test. The log is held by reference
// and must outlive the window.
class RecordingWindow : public QWidget
{
public:
    explicit RecordingWindow(QStringList &log)
        : m_log(log)
    {
    }
    ~RecordingWindow() override { m_log << QStringLiteral("destroy"); }

protected:
    void hideEvent(QHideEvent *event) override
    {
        // Once the destructor of this class has run, a hide event no longer reaches this override.
        // A "hide" in the log therefore means the window was hidden while still whole.
        m_log << QStringLiteral("hide");
        QWidget::hideEvent(event);
    }

private:
    QStringList &m_log;
};

} // namespace

class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void guardDefaultsToRuntimeDirectory();
    void guardHeldByAnotherProcess();
    void guardTakesOverLockOfKilledProcess();
    void guardLeavesOldLockOfLiveProcess();
    void guardUnderRegularFile();
    void guardReleaseLetsNextInstanceIn();
    void guardTakesOverUnreadableLockNobodyHolds_data();
    void guardTakesOverUnreadableLockNobodyHolds();
    void guardLeavesUnreadableLockThatIsHeld();

    void dpiDecision_data();
    void dpiDecision();
    void dpiVariables_data();
    void dpiVariables();
    void readWritesNothing();
    void toggleWritesInverse_data();
    void toggleWritesInverse();
    void failedWriteIsLogged();
    void writeLeavesUnkeepableFileUnchanged_data();
    void writeLeavesUnkeepableFileUnchanged();
    void writeMakesPrivateFolders_data();
    void writeMakesPrivateFolders();

    void relaunchOrder_data();
    void relaunchOrder();
    void requestRestartGoesToInstalledRestarter();
    void defaultRestartEndsLoopWith773();

private:
    QTemporaryDir m_dir;
};

// QtTest calls this before each test function and each data row, so reading UseDpi starts from no
// file. Lock files in the temporary directory are not touched here.
void TestPlatform::init()
{
    QVERIFY(m_dir.isValid());
    QFile::remove(settingsFile());
}

void TestPlatform::guardDefaultsToRuntimeDirectory()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Qt refuses a runtime directory that others can enter.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (runtime.isEmpty() || (QFileInfo(runtime).permissions() & others))
        QSKIP("needs a private XDG_RUNTIME_DIR (set by the test sandbox)");
    SingleInstanceGuard guard;
    // Both sides are made absolute paths, so that differences in spelling, such as a doubled
    // slash, do not matter.
    QCOMPARE(QFileInfo(guard.lockFilePath()).absoluteFilePath(),
             QFileInfo(runtime + QStringLiteral("/BrimLark")).absoluteFilePath());
    QCOMPARE(guard.acquire(), SingleInstanceGuard::Result::Acquired);
    QVERIFY(QFileInfo::exists(guard.lockFilePath()));
    guard.release();
    // Releasing removes the file as well as the lock.
    QVERIFY(!QFileInfo::exists(guard.lockFilePath()));
}

void TestPlatform::guardHeldByAnotherProcess()
{
    LockHolder holder(m_dir.path());
    QVERIFY(holder.waitUntilHeld());

    // What main does with the guard: box, then 1, before any window.
    SingleInstanceGuard guard(m_dir.path());
    bool windowBuilt = false;
    auto startUp = [&] {
        if (!guard.acquireOrWarn())
            return 1;
        windowBuilt = true;
        return 0;
    };
    // Created before startUp(), so that it is there when the box appears; it also records the
    // box's contents for the checks below.
    MessageBoxCloser closer;
    QCOMPARE(startUp(), 1);
    QVERIFY(!windowBuilt);
    QCOMPARE(closer.title, QStringLiteral("Error"));
    QCOMPARE(closer.text, QStringLiteral("An instance of the 7application is already running."));
    QCOMPARE(closer.icon, QMessageBox::Warning);
    QCOMPARE(closer.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(!guard.isHeld());

    // The running instance keeps its lock.
    QVERIFY(holder.running());
    // A second guard is refused too, which shows that the first refusal did not remove the other
    // process's lock.
    QCOMPARE(SingleInstanceGuard(m_dir.path()).acquire(), SingleInstanceGuard::Result::AlreadyRunning);
}

void TestPlatform::guardTakesOverLockOfKilledProcess()
{
    LockHolder holder(m_dir.path());
    QVERIFY(holder.waitUntilHeld());
    holder.kill();
    const QString path = m_dir.filePath(QStringLiteral("BrimLark"));
    // Makes sure there is a stale file to take over; without it the acquire below would prove
    // nothing.
    QVERIFY(QFileInfo::exists(path));

    SingleInstanceGuard guard(m_dir.path());
    QCOMPARE(guard.acquire(), SingleInstanceGuard::Result::Acquired);
    QVERIFY(guard.isHeld());
    QFile lock(path);
    QVERIFY(lock.open(QIODevice::ReadOnly));
    // The first line must be this process's PID, so the lock was written anew and not left with
    // the dead owner's number.
    QCOMPARE(lock.readLine().trimmed().toLongLong(), QCoreApplication::applicationPid());
}

void TestPlatform::guardLeavesOldLockOfLiveProcess()
{
    LockHolder holder(m_dir.path());
    QVERIFY(holder.waitUntilHeld());

    // However old the lock looks, its owner is alive.
    QFile lock(m_dir.filePath(QStringLiteral("BrimLark")));
    // ReadWrite does not truncate, so the owner's PID stays in the file, and setFileTime() needs
    // the file to be open.
    QVERIFY(lock.open(QIODevice::ReadWrite));
    const QDateTime old = QDateTime::currentDateTime().addDays(-30);
    QVERIFY(lock.setFileTime(old, QFileDevice::FileModificationTime));
    lock.close();

    SingleInstanceGuard guard(m_dir.path());
    QCOMPARE(guard.acquire(), SingleInstanceGuard::Result::AlreadyRunning);
    QVERIFY(!guard.isHeld());
    QVERIFY(holder.running());
}

void TestPlatform::guardUnderRegularFile()
{
    // No file can be created below a regular file, so the lock must fail whatever the user's
    // rights are.
    const QString plain = m_dir.filePath(QStringLiteral("plain"));
    QFile file(plain);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    SingleInstanceGuard guard(plain);
    // An expected message also has to arrive, or the test fails. Each call covers one message, so
    // it is repeated before the second attempt.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot create the single-instance lock"));
    QCOMPARE(guard.acquire(), SingleInstanceGuard::Result::Unguarded);
    // Start-up goes on, without a box.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot create the single-instance lock"));
    QVERIFY(guard.acquireOrWarn());
    QVERIFY(!guard.isHeld());

    // The braces matter: with round brackets this line would declare a function.
    SingleInstanceGuard noDirectory{QString()};
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No runtime directory"));
    QCOMPARE(noDirectory.acquire(), SingleInstanceGuard::Result::Unguarded);
}

void TestPlatform::guardReleaseLetsNextInstanceIn()
{
    SingleInstanceGuard first(m_dir.path());
    SingleInstanceGuard second(m_dir.path());
    QCOMPARE(first.acquire(), SingleInstanceGuard::Result::Acquired);
    // Both guards live in one process, so a lock that bears our own PID must still count as taken.
    QCOMPARE(second.acquire(), SingleInstanceGuard::Result::AlreadyRunning);
    first.release();
    QVERIFY(!first.isHeld());
    QCOMPARE(second.acquire(), SingleInstanceGuard::Result::Acquired);
    first.release(); // not held: nothing happens
    QVERIFY(second.isHeld());
}

void TestPlatform::guardTakesOverUnreadableLockNobodyHolds_data()
{
    QTest::addColumn<QByteArray>("content");
    // A crash between creating the lock and writing the PID leaves it empty.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("blank line") << QByteArray("\n");
    QTest::newRow("not a PID") << QByteArray("owner\nveltrixoptions\nhost\n");
}

void TestPlatform::guardTakesOverUnreadableLockNobodyHolds()
{
    QFETCH(QByteArray, content);
    const QString path = m_dir.filePath(QStringLiteral("BrimLark"));
    {
        // The inner scope closes the file, so its content is on disk before the guard reads it.
        QFile lock(path);
        QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(lock.write(content), qint64(content.size()));
    }

    SingleInstanceGuard guard(m_dir.path());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Removed the unreadable single-instance lock"));
    QCOMPARE(guard.acquire(), SingleInstanceGuard::Result::Acquired);
    QVERIFY(guard.isHeld());
    QFile lock(path);
    QVERIFY(lock.open(QIODevice::ReadOnly));
    QCOMPARE(lock.readLine().trimmed().toLongLong(), QCoreApplication::applicationPid());
    lock.close();

    // And the next start is refused as usual.
    QCOMPARE(SingleInstanceGuard(m_dir.path()).acquire(), SingleInstanceGuard::Result::AlreadyRunning);
}

void TestPlatform::guardLeavesUnreadableLockThatIsHeld()
{
    const QString path = m_dir.filePath(QStringLiteral("BrimLark"));
    {
        // A live instance whose lock lost its content: it still holds the file.
        LockHolder holder(m_dir.path());
        QVERIFY(holder.waitUntilHeld());
        QFile lock(path);
        // Truncating empties the same file instead of replacing it, so the child's hold on it is
        // kept.
        QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.close();

        SingleInstanceGuard guard(m_dir.path());
        QCOMPARE(guard.acquire(), SingleInstanceGuard::Result::AlreadyRunning);
        QVERIFY(!guard.isHeld());
        QVERIFY(QFileInfo::exists(path));
        // Still empty: the refused guard neither rewrote the file nor put a new one in its place.
        QCOMPARE(QFileInfo(path).size(), qint64(0));
        QVERIFY(holder.running());
    }

    // One that is starting: the file is made and held, its PID not yet written.
    QFile::remove(path);
    // O_EXCL fails if the file exists, which is why any leftover is removed first.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0);
    // An flock belongs to the open file, not to the process, so the guard's own attempt conflicts
    // with it even though both are in this process. LOCK_NB makes a taken lock fail at once
    // instead of blocking the test.
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    SingleInstanceGuard guard(m_dir.path());
    QCOMPARE(guard.acquire(), SingleInstanceGuard::Result::AlreadyRunning);
    QVERIFY(QFileInfo::exists(path));
    ::close(fd);
    // Released without a PID: now nobody holds it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Removed the unreadable single-instance lock"));
    // Closing the descriptor dropped the flock, so the same guard that was refused a moment ago
    // now gets in.
    QCOMPARE(guard.acquire(), SingleInstanceGuard::Result::Acquired);
}

void TestPlatform::dpiDecision_data()
{
    addUseDpiRows();
    // The value is not trimmed: " 1" is read back with its space and turns scaling on, unlike a
    // plain "1".
    QTest::newRow("1 with space") << true << " 1" << " 1" << true;
}

void TestPlatform::dpiDecision()
{
    QFETCH(bool, stored);
    QFETCH(QString, value);
    QFETCH(QString, useDpi);
    QFETCH(bool, scaling);

    {
        // The scope destroys the QSettings object, which writes its changes out before read()
        // looks at the file.
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("veltrixoptions"));
        if (stored)
            settings.setValue(QStringLiteral("UseDpi"), value);
        else
            settings.remove(QStringLiteral("UseDpi"));
    }
    QCOMPARE(UseDpiSetting::read(), useDpi);

    const DpiDecision decision = DpiDecision::fromUseDpi(useDpi);
    QCOMPARE(decision.highDpiScaling, scaling);
    // The order counts, as lists are compared item by item and the expected values are matched to
    // these names by index.
    const QList<QByteArray> names = {"QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI", "QT_SCALE_FACTOR"};
    const QList<QByteArray> desktopNames = {"QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                                            "QT_DEVICE_PIXEL_RATIO"};
    // With scaling on, nothing is set and all six variables are removed. With it off, the first
    // three get fixed values and just the desktop's three are removed.
    if (scaling) {
        QVERIFY(decision.setVariables.isEmpty());
        QCOMPARE(decision.removeVariables, names + desktopNames);
    } else {
        const QList<QPair<QByteArray, QByteArray>> expected = {
            {names[0], "0"}, {names[1], "96"}, {names[2], "1.0"}};
        QCOMPARE(decision.setVariables, expected);
        QCOMPARE(decision.removeVariables, desktopNames);
    }

    // Values from the user's environment never survive.
    QHash<QByteArray, QByteArray> saved;
    for (const QByteArray &name : names) {
        saved.insert(name, qgetenv(name.constData()));
        // A value that is in neither list, so that a variable left alone would show up.
        qputenv(name.constData(), "7");
    }
    applyDpiEnvironment(decision);
    for (const QByteArray &name : names)
        QCOMPARE(qEnvironmentVariableIsSet(name.constData()), !scaling);
    if (!scaling)
        QCOMPARE(qgetenv("QT_SCALE_FACTOR"), QByteArray("1.0"));
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        qputenv(it.key().constData(), it.value());
}

void TestPlatform::dpiVariables_data()
{
    // Each of Qt's scaling variables, set by the user's desktop, after the
    // decision for "1" (96 DPI) and for "0" (scaling on); null: removed.
    QTest::addColumn<QString>("useDpi");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("desktopValue");
    QTest::addColumn<QByteArray>("after");
    const struct
    {
        const char *name;
        const char *desktopValue;
        const char *fixed; // after "1"
    } rows[] = {
        {"QT_ENABLE_HIGHDPI_SCALING", "1", "0"},
        {"QT_FONT_DPI", "144", "96"},
        {"QT_SCALE_FACTOR", "2", "1.0"},
        {"QT_SCREEN_SCALE_FACTORS", "1.5", nullptr},
        {"QT_AUTO_SCREEN_SCALE_FACTOR", "1", nullptr},
        {"QT_DEVICE_PIXEL_RATIO", "2", nullptr},
    };
    for (const auto &row : rows) {
        // A QByteArray made from nullptr is null, which stands for "removed" in the last column.
        // Each variable gives two rows, and in the "0" row it is always expected to be gone.
        QTest::addRow("1 %s", row.name) << "1" << QByteArray(row.name) << QByteArray(row.desktopValue)
                                        << QByteArray(row.fixed);
        QTest::addRow("0 %s", row.name) << "0" << QByteArray(row.name) << QByteArray(row.desktopValue)
                                        << QByteArray();
    }
}

void TestPlatform::dpiVariables()
{
    QFETCH(QString, useDpi);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, desktopValue);
    QFETCH(QByteArray, after);

    // qgetenv() returns an empty array for an unset variable, so whether it was set is remembered
    // separately in order to unset it again.
    const bool wasSet = qEnvironmentVariableIsSet(name.constData());
    const QByteArray saved = qgetenv(name.constData());
    qputenv(name.constData(), desktopValue);
    applyDpiEnvironment(DpiDecision::fromUseDpi(useDpi));
    // The results are stored and compared only after the variable is restored, because a failing
    // QCOMPARE returns at once and would leave it changed for later tests.
    const bool setAfter = qEnvironmentVariableIsSet(name.constData());
    const QByteArray valueAfter = qgetenv(name.constData());
    if (wasSet)
        qputenv(name.constData(), saved);
    else
        qunsetenv(name.constData());

    QCOMPARE(setAfter, !after.isNull());
    if (!after.isNull())
        QCOMPARE(valueAfter, after);
}

void TestPlatform::readWritesNothing()
{
    QCOMPARE(UseDpiSetting::read(), QStringLiteral("1"));
    // Reading falls back to "1" when there is no file, and must not create one.
    QVERIFY(!QFileInfo::exists(settingsFile()));

    // A file with other settings keeps its bytes.
    QDir().mkpath(QFileInfo(settingsFile()).path());
    QFile file(settingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray content = "[protocol]\nkeyA=00112233\n";
    file.write(content);
    file.close();
    QCOMPARE(UseDpiSetting::read(), QStringLiteral("1"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compares bytes, not settings, so even a rewrite with the same meaning would be noticed.
    QCOMPARE(file.readAll(), content);
}

void TestPlatform::toggleWritesInverse_data()
{
    QTest::addColumn<QString>("startValue");
    QTest::addColumn<QString>("written");
    QTest::newRow("1") << "1" << "0";
    QTest::newRow("0") << "0" << "1";
    // "2" becomes "0" just as "1" does; of these three values only "0" becomes "1".
    QTest::newRow("2") << "2" << "0";
}

void TestPlatform::toggleWritesInverse()
{
    QFETCH(QString, startValue);
    QFETCH(QString, written);

    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("veltrixoptions"));
        settings.setValue(QStringLiteral("UseDpi"), startValue);
        // A bystander in another group, to show that writing UseDpi keeps the other settings.
        settings.setValue(QStringLiteral("protocol/keyA"), QStringLiteral("00112233"));
    }
    const QString start = UseDpiSetting::read();
    // The new value is worked out from the one read at the start, not from the file. From "1",
    // both writes below store "0"; taking the file's value anew would switch back to "1".
    QCOMPARE(UseDpiSetting::toggled(start), written);

    // Toggling twice before the restart writes the same value twice.
    QVERIFY(UseDpiSetting::write(UseDpiSetting::toggled(start)));
    QVERIFY(UseDpiSetting::write(UseDpiSetting::toggled(start)));
    QCOMPARE(UseDpiSetting::read(), written);

    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("veltrixoptions"));
    QCOMPARE(settings.value(QStringLiteral("protocol/keyA")).toString(), QStringLiteral("00112233"));
}

void TestPlatform::failedWriteIsLogged()
{
    // A directory where the settings file belongs cannot be written.
    QVERIFY(QDir().mkpath(settingsFile()));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot write UseDpi"));
    QVERIFY(!UseDpiSetting::write(QStringLiteral("0")));
    // A path that cannot be read as a file gives the default, just as a missing file does.
    QCOMPARE(UseDpiSetting::read(), QStringLiteral("1"));
    // init() removes files only, so this directory would otherwise stay in the way of the later
    // tests.
    QVERIFY(QDir().rmdir(settingsFile()));
}

void TestPlatform::writeLeavesUnkeepableFileUnchanged_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("written");
    const QByteArray keys = "[protocol]\nhandshakeKey=00112233445566778899aabbccddeeff\n";
    QTest::newRow("line without =") << "; my settings\n" + keys + "the poll token is in my notes\n" << false;
    QTest::newRow("unclosed group") << QByteArray("[protocol\nhandshakeKey=00\n") << false;
    // UseDpi stands in a valid line here, yet one stray line further down is enough for the write
    // to be refused.
    QTest::newRow("malformed line in another group")
        << keys + "[General]\nUseDpi=1\nstray text\n" << false;
    // A file QSettings can keep is written: its values stay, its comments go.
    QTest::newRow("comments only") << "; my settings\n" + keys << true;
}

void TestPlatform::writeLeavesUnkeepableFileUnchanged()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, written);
    QDir().mkpath(QFileInfo(settingsFile()).path());
    {
        QFile file(settingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // The warning is expected only for a refused write, since a message that is announced but
    // never arrives fails the test.
    if (!written) {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("Cannot write UseDpi to .*: it holds lines that are not settings; "
                                                "the file is left unchanged"));
    }
    QCOMPARE(UseDpiSetting::write(QStringLiteral("0")), written);
    QFile file(settingsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    if (written) {
        QCOMPARE(UseDpiSetting::read(), QStringLiteral("0"));
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("veltrixoptions"));
        QCOMPARE(settings.value(QStringLiteral("protocol/handshakeKey")).toString(),
                 QStringLiteral("00112233445566778899aabbccddeeff"));
    } else {
        // Refused means untouched: comments, stray lines and their order are all still there.
        QCOMPARE(after, content);
    }
}

void TestPlatform::writeMakesPrivateFolders_data()
{
    QTest::addColumn<QString>("config");   // below the temporary folder
    QTest::addColumn<QString>("existing"); // made 0755 before the write
    QTest::addColumn<QStringList>("made"); // the folders that must be 0700
    QTest::newRow("the config folder") << "config" << QString() << QStringList{"config"};
    QTest::newRow("two levels") << "home/.config" << QString() << QStringList{"home", "home/.config"};
    QTest::newRow("one of two there") << "home/.config"
                                      << "home" << QStringList{"home/.config"};
}

// As the XDG rules say: a folder the program makes is its user's alone,
// whatever the umask; one that is there keeps its mode.
void TestPlatform::writeMakesPrivateFolders()
{
    QFETCH(QString, config);
    QFETCH(QString, existing);
    QFETCH(QStringList, made);
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // Under this umask an ordinary new folder would get 0777 without 022, that is 0755, so 0700
    // can only come from a mode chosen on purpose.
    const mode_t savedMask = ::umask(022);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(config)));
    if (!existing.isEmpty()) {
        QVERIFY(QDir().mkpath(m_dir.filePath(existing)));
        // Sets the mode explicitly, so the later check for 0755 does not depend on how mkpath()
        // made the folder.
        QVERIFY(::chmod(QFile::encodeName(m_dir.filePath(existing)).constData(), 0755) == 0);
    }
    // Both results are kept until the environment and the umask are back, as a failing check would
    // return before that.
    const bool written = UseDpiSetting::write(QStringLiteral("0"));
    const QString read = UseDpiSetting::read();
    qputenv("XDG_CONFIG_HOME", saved);
    ::umask(savedMask);
    QVERIFY(written);
    QCOMPARE(read, QStringLiteral("0"));
    const auto modeOf = [this](const QString &folder) {
        struct stat info = {};
        // The mask drops the file type and keeps the permission bits. A folder that does not exist
        // gives -1, which equals no mode.
        return ::stat(QFile::encodeName(m_dir.filePath(folder)).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    for (const QString &folder : made)
        QCOMPARE(modeOf(folder), 0700);
    if (!existing.isEmpty())
        QCOMPARE(modeOf(existing), 0755);
    // Removes the topmost folder, for "home/.config" that is "home", so that the next row finds
    // none of it already made.
    QVERIFY(QDir(m_dir.filePath(config.section(QLatin1Char('/'), 0, 0))).removeRecursively());
}

void TestPlatform::relaunchOrder_data()
{
    QTest::addColumn<bool>("startSucceeds");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("started") << true << 0;
    QTest::newRow("start failed") << false << 1;
}

void TestPlatform::relaunchOrder()
{
    QFETCH(bool, startSucceeds);
    QFETCH(int, exitCode);

    QStringList log;
    SingleInstanceGuard guard(m_dir.path());
    // The test holds the lock itself, so it can be free at the start only if relaunch() released
    // it.
    QCOMPARE(guard.acquire(), SingleInstanceGuard::Result::Acquired);

    // relaunch() takes ownership of the window, which lets it destroy the window before the new
    // process starts.
    auto window = std::make_unique<RecordingWindow>(log);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    RecordingRestarter restarter;
    restarter.startSucceeds = startSucceeds;
    restarter.onStart = [&] {
        // The new process must find the guard free.
        QLockFile probe(guard.lockFilePath());
        // A timeout of 0 tries once without waiting. If the guard is still held, "released" is
        // missing from the log and the comparison below fails.
        if (probe.tryLock(0)) {
            log << QStringLiteral("released");
            // Gives the lock back, so that the probe itself does not keep a new process out.
            probe.unlock();
        }
        log << QStringLiteral("start");
    };

    if (!startSucceeds)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot restart"));
    QCOMPARE(restarter.relaunch(std::move(window), guard), exitCode);
    // The order is the same when the start fails: by then the window is gone and the lock is free,
    // and only the exit code differs.
    QCOMPARE(log, QStringList({"hide", "destroy", "released", "start"}));
    QCOMPARE(restarter.program, QCoreApplication::applicationFilePath());
    QVERIFY(restarter.arguments.isEmpty());
    QCOMPARE(restarter.starts, 1);
}

void TestPlatform::requestRestartGoesToInstalledRestarter()
{
    Restarter *fallback = Restarter::current();
    QVERIFY(fallback);
    {
        RecordingRestarter restarter;
        Restarter::install(&restarter);
        QCOMPARE(Restarter::current(), &restarter);
        RequestRestart();
        RequestRestart();
        // The restarter is destroyed at the end of this block without being uninstalled first, so
        // its destruction alone has to bring the fallback back.
        QCOMPARE(restarter.requests, 2);
    }
    // A destroyed restarter is never called.
    QCOMPARE(Restarter::current(), fallback);

    RecordingRestarter other;
    Restarter::install(&other);
    // Installing null brings the fallback back while the other restarter still exists.
    Restarter::install(nullptr);
    QCOMPARE(Restarter::current(), fallback);
}

void TestPlatform::defaultRestartEndsLoopWith773()
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kHelperArg), QStringLiteral("restart")});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    // Unix passes on only the low eight bits of an exit code: 773 is 3 * 256 + 5, so the parent
    // sees 5. That also differs from the 3 of a child that did not know its role.
    QCOMPARE(child.exitCode(), 773 & 0xff);
}

int main(int argc, char **argv)
{
    // Decided before the QApplication is made, because the restart role creates an application
    // object of its own and a process may have only one.
    if (argc > 1 && std::strcmp(argv[1], kHelperArg) == 0)
        return runHelper(argc, argv);
    QApplication app(argc, argv);
    TestPlatform test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_platform.moc"
