// main's two halves: the DPI choice before the application object, and
// the guard, the window, the event loop and the restart after it. The HID
// layer is the simulated bus, with no boards on it.

#include "applicationstartup.h"
#include "mainwindowtestsupport.h"
#include "platformtestsupport.h"
#include "singleinstanceguard.h"
#include "simulatedbus.h"
#include "usedpisetting.h"

#include "elatoggleswitch.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>

using namespace PlatformTest;

namespace {

// The child prints the variables in this order and the expected lists follow it, so a change here
// must be made in both.
const char *const kDpiVariables[] = {"QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI", "QT_SCALE_FACTOR"};

// Child-process roles of this executable.
int runHelper(int argc, char **argv)
{
    // argv[1] is the marker that main has already checked, argv[2] the role, and argv[3] the lock
    // directory for "hold-lock".
    const QByteArray role = argc > 2 ? argv[2] : "";
    if (role == "prepare") {
        // What main does before the application object, then what it left.
        const QString useDpi = ApplicationStartup::prepareProcess();
        std::printf("useDpi=%s\n", qPrintable(useDpi));
        for (const char *name : kDpiVariables)
            std::printf("%s=%s\n", name, qEnvironmentVariableIsSet(name) ? qgetenv(name).constData() : "(unset)");
        // Both values are static and can be read without an application object, which this role
        // never creates.
        std::printf("scaling=%d\n", QCoreApplication::testAttribute(Qt::AA_EnableHighDpiScaling) ? 1 : 0);
        std::printf("policy=%d\n", int(QGuiApplication::highDpiScaleFactorRoundingPolicy()));
        return 0;
    }
    if (role == "hold-lock" && argc > 3)
        return holdLock(argc, argv, argv[3]);
    // An unknown role or a missing directory ends with a code other than 0, which the parent's
    // exit code check notices.
    return 3;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing file reads as empty, so the comparison before and after also works for rows that
    // store nothing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Calls ApplicationStartup::run inside the test process, and starts this executable again as a
// child where a fresh process or a second lock holder is needed.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dpiChoiceBeforeApplication_data();
    void dpiChoiceBeforeApplication();
    void anotherInstanceRunning();
    void hidLayerCannotStart();
    void unguardedStartGoesOn();
    void dpiToggleRestartsOnce_data();
    void dpiToggleRestartsOnce();

private:
    // A new directory for each test and row, so that no lock from an earlier one or from a running
    // program gets in the way.
    std::unique_ptr<QTemporaryDir> m_lockDir;
};

void TestStartup::init()
{
    m_lockDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_lockDir->isValid());
    QFile::remove(settingsFile());
}

void TestStartup::cleanup()
{
    // The bus is shared by all tests; a flag left set would make the later starts fail too.
    SimulatedBus::instance().setHidInitFails(false);
    m_lockDir.reset();
}

void TestStartup::dpiChoiceBeforeApplication_data()
{
    addUseDpiRows();
}

void TestStartup::dpiChoiceBeforeApplication()
{
    QFETCH(bool, stored);
    QFETCH(QString, value);
    QFETCH(QString, useDpi);
    QFETCH(bool, scaling);

    // The block destroys the QSettings object, which writes its value out before the file is read
    // below.
    if (stored) {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("veltrixoptions"));
        settings.setValue(QStringLiteral("UseDpi"), value);
    }
    const QByteArray before = readFile(settingsFile());

    // The user's own values are dropped when scaling is on.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Each value differs from what scaling off must leave (0, 96 and 1.0), so an inherited value
    // cannot pass for one that was set.
    environment.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_FONT_DPI"), QStringLiteral("144"));
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    QProcess child;
    child.setProcessEnvironment(environment);
    // Errors go straight to the test's own output, which keeps the child's standard output to the
    // report lines.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kHelperArg), QStringLiteral("prepare")});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    const QStringList lines = QString::fromLocal8Bit(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);

    QStringList expected{QStringLiteral("useDpi=") + useDpi};
    if (scaling) {
        for (const char *name : kDpiVariables)
            expected << QString::fromLatin1(name) + QStringLiteral("=(unset)");
        expected << QStringLiteral("scaling=1")
                 << QStringLiteral("policy=%1").arg(int(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough));
    } else {
        expected << QStringLiteral("QT_ENABLE_HIGHDPI_SCALING=0") << QStringLiteral("QT_FONT_DPI=96")
                 << QStringLiteral("QT_SCALE_FACTOR=1.0") << QStringLiteral("scaling=0");
    }
    // With scaling off, five of the six printed lines are compared and the rounding policy is left
    // out; with scaling on, all six are.
    QCOMPARE(lines.mid(0, expected.size()), expected);

    // Reading the setting wrote nothing.
    QCOMPARE(QFile::exists(settingsFile()), stored);
    QCOMPARE(readFile(settingsFile()), before);
}

void TestStartup::anotherInstanceRunning()
{
    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(QCoreApplication::applicationFilePath(),
                 {QLatin1String(kHelperArg), QStringLiteral("hold-lock"), m_lockDir->path()});
    // The start below may only run once the child has reported its lock, otherwise this process
    // could take the lock first.
    while (!holder.canReadLine())
        QVERIFY(holder.waitForReadyRead(30000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));

    SingleInstanceGuard guard(m_lockDir->path());
    // Has to exist before run() is called, because the error box would otherwise wait for a user.
    MessageBoxCloser closer;
    QCOMPARE(ApplicationStartup::run(QStringLiteral("1"), guard), 1);
    QCOMPARE(closer.title, QStringLiteral("Error"));
    QCOMPARE(closer.text, QStringLiteral("An instance of the 7application is already running."));
    QVERIFY(!closer.windowExisted);
    QVERIFY(!guard.isHeld());

    // The end of its input is the child's signal to finish.
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(30000));
    QCOMPARE(holder.exitCode(), 0);
}

void TestStartup::hidLayerCannotStart()
{
    SimulatedBus::instance().setHidInitFails(true);
    SingleInstanceGuard guard(m_lockDir->path());
    MessageBoxCloser closer;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("HID layer.*hid_init failed"));
    QCOMPARE(ApplicationStartup::run(QStringLiteral("1"), guard), 1);
    QCOMPARE(closer.title, QStringLiteral("Error"));
    QCOMPARE(closer.text, QStringLiteral("The HID layer could not be initialised."));
    QVERIFY(!closer.windowExisted);
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!widget->inherits("VELTRIXoptions"));
}

void TestStartup::unguardedStartGoesOn()
{
    // No lock can be made below a regular file: the program runs unguarded.
    const QString plain = m_lockDir->filePath(QStringLiteral("plain"));
    QFile file(plain);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    SingleInstanceGuard guard(plain);

    bool windowShown = false;
    // Fires once run() has its event loop going, when the window should be up. The unusual code 42
    // then shows that run() returns the loop's own result.
    QTimer::singleShot(0, this, [&windowShown] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("VELTRIXoptions"))
                windowShown = widget->isVisible();
        }
        QCoreApplication::exit(42);
    });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot create the single-instance lock"));
    QCOMPARE(ApplicationStartup::run(QStringLiteral("1"), guard), 42);
    QVERIFY(windowShown);
}

void TestStartup::dpiToggleRestartsOnce_data()
{
    QTest::addColumn<QString>("useDpi");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("startSucceeds");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("1 to 0") << "1" << "0" << true << 0;
    QTest::newRow("0 to 1") << "0" << "1" << true << 0;
    // A stored "2" counts as on, so the toggle writes "0" just as it does from "1". The setting
    // stays written even though the restart fails and the exit code is 1.
    QTest::newRow("start failed") << "2" << "0" << false << 1;
}

void TestStartup::dpiToggleRestartsOnce()
{
    QFETCH(QString, useDpi);
    QFETCH(QString, written);
    QFETCH(bool, startSucceeds);
    QFETCH(int, exitCode);

    RecordingRestarter restarter(false); // the real request: the loop ends with 773
    restarter.startSucceeds = startSucceeds;
    SingleInstanceGuard guard(m_lockDir->path());

    QPointer<QWidget> window;
    bool windowGoneAtStart = false;
    bool guardFreeAtStart = false;
    // Looks at the moment of the start itself: the new process would find the lock taken and give
    // up, as in anotherInstanceRunning, if the guard were still held.
    restarter.onStart = [&] {
        windowGoneAtStart = window.isNull();
        QLockFile probe(guard.lockFilePath());
        // Does not wait, so a held lock gives false at once; the probe gives its own lock back
        // when the lambda ends.
        guardFreeAtStart = probe.tryLock(0);
    };
    QTimer::singleShot(0, this, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("VELTRIXoptions"))
                window = widget;
        }
        const auto switches = window ? window->findChildren<ElaToggleSwitch *>(QString(), Qt::FindDirectChildrenOnly)
                                     : QList<ElaToggleSwitch *>();
        // Without exactly one switch the loop is ended here, so the exit code check fails instead
        // of the test hanging.
        if (switches.size() != 1) {
            QCoreApplication::exit(-1);
            return;
        }
        // Twice before the first single shot fires: the loop ends once.
        switches.first()->click();
        switches.first()->click();
    });

    // Announced for the failing row only, since QtTest fails a test whose expected message does
    // not come.
    if (!startSucceeds)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot restart"));
    QCOMPARE(ApplicationStartup::run(useDpi, guard), exitCode);

    // Two clicks, one request: the loop ended once.
    QCOMPARE(restarter.requests, 1);
    QCOMPARE(restarter.starts, 1);
    QCOMPARE(restarter.program, QCoreApplication::applicationFilePath());
    QVERIFY(restarter.arguments.isEmpty());
    QVERIFY(windowGoneAtStart);
    QVERIFY(guardFreeAtStart);
    // The second click must not toggle the value back: from "1" the setting ends as "0", not as
    // "1" again.
    QCOMPARE(UseDpiSetting::read(), written);
}

int main(int argc, char **argv)
{
    // Must come before QApplication is created, because the "prepare" role shows what happens
    // ahead of the application object.
    if (argc > 1 && std::strcmp(argv[1], kHelperArg) == 0)
        return runHelper(argc, argv);
    QApplication app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
