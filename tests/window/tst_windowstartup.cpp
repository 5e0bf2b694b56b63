// main's two halves: the DPI choice before the application object, and
// the guard, the window, the event loop and the restart after it. The HID
// layer is the simulated bus, with no boards on it.

#include "applicationstartup.h"
#include "mainwindowtestsupport.h"
#include "platformtestsupport.h"
#include "protocolkeys.h"
#include "simkeys.h"
#include "singleinstanceguard.h"
#include "simulatedbus.h"
#include "tipkeys.h"
#include "tippresenter.h"
#include "usedpisetting.h"

#include "elatoggleswitch.h"

#include <QCoreApplication>
#include <QDir>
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

// Runs the program's start-up in two ways. Work that must precede the application object runs in a
// child copy of this executable, started with kHelperArg, and the parent compares the lines it
// prints. The rest calls ApplicationStartup::run() in this process; as that call blocks until the
// event loop ends, the tests queue a timer beforehand to inspect or click the window and to end
// the loop. The settings file, the keys file and the lock directory are shared state on disk, so
// init() clears them before each row.
const char *const kDpiVariables[] = {"QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI", "QT_SCALE_FACTOR"};
// What Linux desktops export; dropped whichever way UseDpi goes.
const char *const kDesktopVariables[] = {"QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                                         "QT_DEVICE_PIXEL_RATIO"};

// Child-process roles of this executable.
int runHelper(int argc, char **argv)
{
    // argv[1] is kHelperArg, so the role is argv[2]. Without it the role is empty, matches nothing
    // and ends in exit code 3.
    const QByteArray role = argc > 2 ? argv[2] : "";
    if (role == "prepare") {
        // What main does before the application object, then what it left.
        const QString useDpi = ApplicationStartup::prepareProcess();
        // The order of the output is a contract with dpiChoiceBeforeApplication(), which compares
        // the leading lines by position: useDpi, three DPI variables, three desktop variables,
        // scaling, policy.
        std::printf("useDpi=%s\n", qPrintable(useDpi));
        for (const char *const *names : {kDpiVariables, kDesktopVariables}) {
            // The arrays have decayed to pointers here, so their length is lost and 3 is written
            // out. A name added to either array needs this bound changed too.
            for (int i = 0; i < 3; ++i) {
                const char *name = names[i];
                std::printf("%s=%s\n", name, qEnvironmentVariableIsSet(name) ? qgetenv(name).constData() : "(unset)");
            }
        }
        std::printf("scaling=%d\n", QCoreApplication::testAttribute(Qt::AA_EnableHighDpiScaling) ? 1 : 0);
        std::printf("policy=%d\n", int(QGuiApplication::highDpiScaleFactorRoundingPolicy()));
        std::printf("QT_XCB_GL_INTEGRATION=%s\n", qgetenv("QT_XCB_GL_INTEGRATION").constData());
        // What a window then gets: the offscreen screen is 96 DPI, so no
        // scaling at all unless a variable survived.
        QGuiApplication app(argc, argv);
        // This has to stay the last line printed: the parent finds it with lines.last().
        std::printf("devicePixelRatio=%g\n", app.devicePixelRatio());
        return 0;
    }
    if (role == "hold-lock" && argc > 3)
        return holdLock(argc, argv, argv[3]);
    // An unknown role, or hold-lock without a directory, gives a code other than 0, so a mistyped
    // role fails the test that started the child.
    return 3;
}

// A missing file and an empty one both give an empty array, so a caller that must tell them apart
// also checks QFile::exists().
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent directory and replaces any old content. A failed check in here returns from
// this helper only: the test is marked as failed, but its remaining lines still run.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Records the window's tips; each returns at once.
class TipRecorder : public TipPresenter
{
public:
    TipRecorder() { install(this); }
    void showTip(QWidget *parent, const Tip &tip) override
    {
        // The two lists grow together, so an index in one belongs to the same index in the other.
        shown.append(tip);
        // Visibility is recorded at the moment of the tip, because the window is gone by the time
        // run() has returned and the test looks.
        parentsVisible.append(parent && parent->inherits("VELTRIXoptions") && parent->isVisible());
    }
    int askQuestion(QWidget *, const Tip &question) override
    {
        shown.append(question);
        parentsVisible.append(false);
        // An immediate answer keeps a question from blocking a test that has nobody to press a
        // button.
        return 1;
    }
    QList<Tip> shown;
    QList<bool> parentsVisible;
};

// Made-up values in the form the keys file uses: 32 hex digits for each key, 80 for the block and
// seven characters for the token. They are long enough that finding one in a tip's text cannot be
// chance.
const char kKey[] = "00112233445566778899aabbccddeeff";
const char kBlock[] = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f2021222324252627";
const char kToken[] = "ABCDEFG";
const char kFileKey[] = "ffeeddccbbaa99887766554433221100";

// A keys file as a user types it: a comment, a line without "=", spacing.
QByteArray handTypedKeys(const char *token)
{
    // The sentence without "=" stands before firmwareFileKey on purpose: a reader that stopped at
    // it would miss the last key and the file would not count as configured.
    return QByteArray("; the keys of my controller\n[protocol]\n# from the maker\nhandshakeKey = ") + kKey
        + "\nhandshakeBlock=" + kBlock + "\npollToken=" + token + "\nthe file key comes last\nfirmwareFileKey="
        + kFileKey + "\n";
}

// Runs main's second half until the loop has handled what start-up queued,
// then ends it with 42.
int runUntilStartedThenExit(SingleInstanceGuard &guard)
{
    // The timer can fire only once an event loop is running. Calling exit() directly before run()
    // would have no effect, as there would be no loop to end.
    QTimer::singleShot(0, qApp, [] {
        // Posted after start-up's own queued calls, so handled after them.
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(42); }, Qt::QueuedConnection);
    });
    return ApplicationStartup::run(QStringLiteral("1"), guard);
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dpiChoiceBeforeApplication_data();
    void dpiChoiceBeforeApplication();
    void noOpenGlUnlessChosen_data();
    void noOpenGlUnlessChosen();
    void anotherInstanceRunning();
    void hidLayerCannotStart();
    void unguardedStartGoesOn();
    void desktopFileNameIsTheEntrysId();
    void dpiToggleRestartsOnce_data();
    void dpiToggleRestartsOnce();
    void dpiToggleKeepsHandTypedFiles_data();
    void dpiToggleKeepsHandTypedFiles();
    void missingKeysTipOncePerStart_data();
    void missingKeysTipOncePerStart();

private:
    // A directory of its own for each row keeps the lock apart from other rows and from an
    // instance running on the desktop.
    std::unique_ptr<QTemporaryDir> m_lockDir;
    // No start-up here may open a real dialog.
    std::unique_ptr<TipRecorder> m_tips;
};

void TestStartup::init()
{
    // QtTest calls this before each data row, not once per test function. Rows leave settings and
    // keys files behind, and a leftover UseDpi or [protocol] group would change what the next row
    // reads.
    m_lockDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_lockDir->isValid());
    QFile::remove(settingsFile());
    QFile::remove(ProtocolKeys::keysFilePath());
    ProtocolKeys::reset();
    m_tips = std::make_unique<TipRecorder>();
}

void TestStartup::cleanup()
{
    // Undone here and not in the test that sets it, since a failed check returns from the test
    // early and would leave HID start-up failing for the tests that follow.
    SimulatedBus::instance().setHidInitFails(false);
    m_tips.reset();
    m_lockDir.reset();
}

void TestStartup::dpiChoiceBeforeApplication_data()
{
    // The shared rows fill the four columns fetched below: stored, value, useDpi and scaling.
    addUseDpiRows();
}

void TestStartup::dpiChoiceBeforeApplication()
{
    QFETCH(bool, stored);
    QFETCH(QString, value);
    QFETCH(QString, useDpi);
    QFETCH(bool, scaling);

    if (stored) {
        // The inner block matters: the destructor of QSettings writes the file out, so both
        // readFile() and the child process see the value.
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("veltrixoptions"));
        settings.setValue(QStringLiteral("UseDpi"), value);
    }
    const QByteArray before = readFile(settingsFile());

    // The user's own values are dropped when scaling is on, the desktop's
    // in either case: the window then scales as in a clean environment.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment clean = environment;
    // Each of the first three differs from both permitted results, so one left untouched is
    // noticed in either mode. QT_FONT_DPI, for example, goes in as 144 and must come out unset
    // with scaling on, or as 96 with it off.
    const QList<QPair<const char *, const char *>> userValues = {
        {"QT_ENABLE_HIGHDPI_SCALING", "1"}, {"QT_FONT_DPI", "144"},          {"QT_SCALE_FACTOR", "2"},
        {"QT_SCREEN_SCALE_FACTORS", "1.5"}, {"QT_AUTO_SCREEN_SCALE_FACTOR", "1"}, {"QT_DEVICE_PIXEL_RATIO", "2"}};
    for (const auto &variable : userValues) {
        environment.insert(QLatin1String(variable.first), QLatin1String(variable.second));
        clean.remove(QLatin1String(variable.first));
    }
    // A child is needed because this process already has its application object, and
    // prepareProcess() has to run before one exists.
    auto prepareIn = [](const QProcessEnvironment &env) {
        QProcess child;
        child.setProcessEnvironment(env);
        // Standard error goes straight to the test's own output, which keeps Qt's warnings out of
        // the lines being compared.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kHelperArg), QStringLiteral("prepare")});
        // A timeout or a code other than 0 becomes an empty list, which the isEmpty() checks below
        // turn into a failure.
        if (!child.waitForFinished(60000) || child.exitCode() != 0)
            return QStringList();
        return QString::fromLocal8Bit(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    };
    const QStringList lines = prepareIn(environment);
    const QStringList cleanLines = prepareIn(clean);
    QVERIFY(!lines.isEmpty());
    QVERIFY(!cleanLines.isEmpty());
    // The ratio is compared with that of the clean run and not with a fixed number, so only a
    // variable that survived can make the two differ.
    QCOMPARE(lines.last(), cleanLines.last());
    QVERIFY(lines.last().startsWith(QStringLiteral("devicePixelRatio=")));

    QStringList expected{QStringLiteral("useDpi=") + useDpi};
    if (scaling) {
        for (const char *name : kDpiVariables)
            expected << QString::fromLatin1(name) + QStringLiteral("=(unset)");
    } else {
        // With scaling off the variables are not removed but pinned to neutral values.
        expected << QStringLiteral("QT_ENABLE_HIGHDPI_SCALING=0") << QStringLiteral("QT_FONT_DPI=96")
                 << QStringLiteral("QT_SCALE_FACTOR=1.0");
    }
    for (const char *name : kDesktopVariables)
        expected << QString::fromLatin1(name) + QStringLiteral("=(unset)");
    expected << QStringLiteral("scaling=%1").arg(scaling ? 1 : 0);
    // The rounding policy is printed in both modes but checked only with scaling on.
    if (scaling)
        expected << QStringLiteral("policy=%1").arg(int(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough));
    // Only the leading lines are compared: nine with scaling on (1 + 3 + 3 + 1 + 1), eight with it
    // off. What the child prints after them is left out.
    QCOMPARE(lines.mid(0, expected.size()), expected);

    // Reading the setting wrote nothing.
    QCOMPARE(QFile::exists(settingsFile()), stored);
    QCOMPARE(readFile(settingsFile()), before);
}

void TestStartup::noOpenGlUnlessChosen_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("left");
    QTest::newRow("not set") << false << QString() << QStringLiteral("none");
    // A variable that is set but empty counts as no choice, so it gives the same result as one
    // that is not set.
    QTest::newRow("set empty") << true << QString() << QStringLiteral("none");
    QTest::newRow("the user's choice") << true << QStringLiteral("xcb_egl") << QStringLiteral("xcb_egl");
}

// The window draws nothing with OpenGL: under X11 Qt must not load it,
// unless the user asked for an integration.
void TestStartup::noOpenGlUnlessChosen()
{
    QFETCH(bool, set);
    QFETCH(QString, value);
    QFETCH(QString, left);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removed first, so that a value from the tester's own session cannot slip into the "not set"
    // row.
    environment.remove(QStringLiteral("QT_XCB_GL_INTEGRATION"));
    if (set)
        environment.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), value);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kHelperArg), QStringLiteral("prepare")});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    const QStringList lines = QString::fromLocal8Bit(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QVERIFY(lines.contains(QStringLiteral("QT_XCB_GL_INTEGRATION=") + left));
}

void TestStartup::anotherInstanceRunning()
{
    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(QCoreApplication::applicationFilePath(),
                 {QLatin1String(kHelperArg), QStringLiteral("hold-lock"), m_lockDir->path()});
    // The guard below may be built only after the child reports its lock; otherwise this process
    // could take the lock first. The loop is needed because data may arrive before a whole line
    // has.
    while (!holder.canReadLine())
        QVERIFY(holder.waitForReadyRead(30000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));

    SingleInstanceGuard guard(m_lockDir->path());
    // The closer has to exist before run() is called, since the error box opens inside that call.
    MessageBoxCloser closer;
    QCOMPARE(ApplicationStartup::run(QStringLiteral("1"), guard), 1);
    QCOMPARE(closer.title, QStringLiteral("Error"));
    QCOMPARE(closer.text, QStringLiteral("An instance of the 7application is already running."));
    // The refusal must come before the main window is built, not merely before it is shown.
    QVERIFY(!closer.windowExisted);
    QVERIFY(!guard.isHeld());

    // The end of its standard input tells the child to stop; nothing else is sent to it.
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(30000));
    QCOMPARE(holder.exitCode(), 0);
}

void TestStartup::hidLayerCannotStart()
{
    SimulatedBus::instance().setHidInitFails(true);
    SingleInstanceGuard guard(m_lockDir->path());
    MessageBoxCloser closer;
    // The expectation is registered before the call that logs the warning. It also works as a
    // check: QtTest fails the test if no such message arrives.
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

    // Starts as false, so a window that is never created fails the test just as a hidden one does.
    bool windowShown = false;
    QTimer::singleShot(0, this, [&windowShown] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("VELTRIXoptions"))
                windowShown = widget->isVisible();
        }
        QCoreApplication::exit(42);
    });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot create the single-instance lock"));
    // 42 is neither of the codes start-up itself returns in these tests, 0 and 1, so getting it
    // back shows that the event loop ran and that its code was passed on.
    QCOMPARE(ApplicationStartup::run(QStringLiteral("1"), guard), 42);
    QVERIFY(windowShown);
}

void TestStartup::desktopFileNameIsTheEntrysId()
{
    SingleInstanceGuard guard(m_lockDir->path());
    // Filled only while the window is visible. It stays empty if there is no such window, so the
    // comparison below covers both the name and its being set in time.
    QString shownWith;
    QTimer::singleShot(0, this, [&shownWith] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("VELTRIXoptions") && widget->isVisible())
                shownWith = QGuiApplication::desktopFileName();
        }
        QCoreApplication::exit(42);
    });
    QCOMPARE(ApplicationStartup::run(QStringLiteral("1"), guard), 42);
    // The installed desktop entry is VELTRIX_APP_ID.desktop (see dist/).
    QCOMPARE(shownWith, QStringLiteral(VELTRIX_APP_ID));
}

void TestStartup::dpiToggleRestartsOnce_data()
{
    QTest::addColumn<QString>("useDpi");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("startSucceeds");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("1 to 0") << "1" << "0" << true << 0;
    QTest::newRow("0 to 1") << "0" << "1" << true << 0;
    // The value "2" behaves as switched on, so toggling it writes "0" just as "1" does. A failed
    // start makes run() return 1.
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
    // Runs at the moment the new process would be started. By then the window must be destroyed,
    // which clears the QPointer, and the lock must be free, or the new instance would find the old
    // one still running.
    restarter.onStart = [&] {
        windowGoneAtStart = window.isNull();
        // A second lock object on the same path tests the lock from outside the guard. tryLock(0)
        // does not wait, and the probe gives the lock back when the lambda ends.
        QLockFile probe(guard.lockFilePath());
        guardFreeAtStart = probe.tryLock(0);
    };
    QTimer::singleShot(0, this, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("VELTRIXoptions"))
                window = widget;
        }
        // Only direct children are searched, and exactly one toggle is accepted, so a click cannot
        // land on some other switch deeper in the window.
        const auto switches = window ? window->findChildren<ElaToggleSwitch *>(QString(), Qt::FindDirectChildrenOnly)
                                     : QList<ElaToggleSwitch *>();
        if (switches.size() != 1) {
            // Ending the loop turns a missing switch into a wrong exit code instead of a test that
            // hangs.
            QCoreApplication::exit(-1);
            return;
        }
        // Twice before the first single shot fires: the loop ends once.
        switches.first()->click();
        switches.first()->click();
    });

    if (!startSucceeds)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot restart"));
    // The loop's restart code does not reach the caller: run() gives 0 when the new process was
    // started and 1 when it was not.
    QCOMPARE(ApplicationStartup::run(useDpi, guard), exitCode);

    // Two clicks, one request: the loop ended once.
    QCOMPARE(restarter.requests, 1);
    QCOMPARE(restarter.starts, 1);
    QCOMPARE(restarter.program, QCoreApplication::applicationFilePath());
    QVERIFY(restarter.arguments.isEmpty());
    QVERIFY(windowGoneAtStart);
    QVERIFY(guardFreeAtStart);
    // The stored value changes once although the switch was clicked twice: from "1" it must end at
    // "0" and not return to "1".
    QCOMPARE(UseDpiSetting::read(), written);
}

void TestStartup::dpiToggleKeepsHandTypedFiles_data()
{
    QTest::addColumn<QString>("keysFile");      // empty: keys in the old group of the settings file
    QTest::addColumn<QByteArray>("settings");   // the settings file before the toggle; empty: none
    QTest::addColumn<QString>("written");       // UseDpi read after the toggle
    // Puts the hand-typed group behind a normal [General] group, so one file holds both UseDpi and
    // the line that is not a setting.
    const QByteArray legacy = "[General]\nUseDpi=1\n\n" + handTypedKeys(kToken);
    QTest::newRow("keys file, no settings file") << ProtocolKeys::keysFilePath() << QByteArray() << "0";
    QTest::newRow("keys file, plain settings file")
        << ProtocolKeys::keysFilePath() << QByteArray("[General]\nUseDpi=1\n") << "0";
    // Keys not moved yet: the settings file holds a line QSettings would
    // drop, so it is left as it is and the next start is in the old mode.
    QTest::newRow("keys in the old group") << QString() << legacy << "1";
}

void TestStartup::dpiToggleKeepsHandTypedFiles()
{
    QFETCH(QString, keysFile);
    QFETCH(QByteArray, settings);
    QFETCH(QString, written);

    const QByteArray keys = handTypedKeys(kToken);
    if (!keysFile.isEmpty())
        writeFile(keysFile, keys);
    if (!settings.isEmpty())
        writeFile(settingsFile(), settings);
    // A precondition for the last check: without usable keys the missing-keys tip would appear,
    // and the list of tips would not be empty.
    QVERIFY(ProtocolKeys::configured());

    RecordingRestarter restarter(false);
    SingleInstanceGuard guard(m_lockDir->path());
    QTimer::singleShot(0, this, [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (!widget->inherits("VELTRIXoptions"))
                continue;
            const auto switches = widget->findChildren<ElaToggleSwitch *>(QString(), Qt::FindDirectChildrenOnly);
            if (switches.size() == 1) {
                switches.first()->click();
                return;
            }
        }
        // Reached only if no main window with exactly one direct toggle was found; -1 then fails
        // the comparison with 0.
        QCoreApplication::exit(-1);
    });
    // Expected only where the write is refused. In the other rows the message must not be
    // announced, because QtTest would then fail them for its absence.
    if (keysFile.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("Cannot write UseDpi to .*: it holds lines that are not settings"));
    }
    // The write is refused or done; either way the program restarts.
    QCOMPARE(ApplicationStartup::run(QStringLiteral("1"), guard), 0);
    QCOMPARE(restarter.starts, 1);
    QCOMPARE(UseDpiSetting::read(), written);
    if (keysFile.isEmpty()) {
        // Compared byte for byte, so comments, spacing and line order count as well as the values.
        QCOMPARE(readFile(settingsFile()), settings);
    } else {
        QCOMPARE(readFile(keysFile), keys);
        // The settings file has just been written, and the keys must not have been copied into it.
        QVERIFY(!readFile(settingsFile()).contains("protocol"));
    }
    QVERIFY(m_tips->shown.isEmpty());
}

void TestStartup::missingKeysTipOncePerStart_data()
{
    QTest::addColumn<QByteArray>("keysFile");   // empty: no keys file
    QTest::addColumn<bool>("simulated");
    QTest::addColumn<bool>("tip");
    QTest::newRow("no keys file") << QByteArray() << false << true;
    QTest::newRow("empty group") << QByteArray("[protocol]\n") << false << true;
    // Three characters in place of seven: a file with every setting present still brings the tip
    // when one value is invalid.
    QTest::newRow("invalid poll token") << handTypedKeys("ABC") << false << true;
    QTest::newRow("valid keys") << handTypedKeys(kToken) << false << false;
    // The simulated program injects its keys; the user's file is not read.
    QTest::newRow("simulated program") << QByteArray() << true << false;
}

void TestStartup::missingKeysTipOncePerStart()
{
    QFETCH(QByteArray, keysFile);
    QFETCH(bool, simulated);
    QFETCH(bool, tip);

    if (!keysFile.isEmpty())
        writeFile(ProtocolKeys::keysFilePath(), keysFile);
    // The keys are supplied in memory, with no keys file on disk, so the absence of a tip cannot
    // be due to a file.
    if (simulated)
        SimKeys::install();

    SingleInstanceGuard guard(m_lockDir->path());
    QCOMPARE(runUntilStartedThenExit(guard), 42);
    ProtocolKeys::reset();

    if (!tip) {
        // value(0) gives a default Tip for an empty list, so the failure text can be built without
        // indexing an element that is not there.
        QVERIFY2(m_tips->shown.isEmpty(), qPrintable(m_tips->shown.value(0).message));
        return;
    }
    QCOMPARE(m_tips->shown.size(), 1);
    const Tip &shown = m_tips->shown.first();
    QCOMPARE(shown.key, QString::fromLatin1(TipKey::ProtocolKeys_hint));
    // The tip needs the main window as its parent, already on screen, so it may not be shown while
    // the window is still being built.
    QVERIFY(m_tips->parentsVisible.first());
    QCOMPARE(shown.button, QStringLiteral("OK"));
    // The file and the four settings by name, and not one value.
    // As the user would type it: "~" for the home directory.
    QString path = ProtocolKeys::keysFilePath();
    // The added slash limits the match to whole directory names: with /home/u as home, /home/u/x
    // becomes ~/x while /home/user2/x stays as it is.
    if (path.startsWith(QDir::homePath() + QLatin1Char('/')))
        path.replace(0, QDir::homePath().size(), QStringLiteral("~"));
    QVERIFY2(shown.message.contains(path), qPrintable(shown.message));
    for (const char *name : {"handshakeKey", "handshakeBlock", "pollToken", "firmwareFileKey", "[protocol]"})
        QVERIFY2(shown.message.contains(QLatin1String(name)), name);
    // Case is ignored because the same hex digits might be printed in capitals.
    for (const char *value : {kKey, kBlock, kFileKey, "ABC\n"})
        QVERIFY2(!shown.message.contains(QLatin1String(value), Qt::CaseInsensitive), value);
}

int main(int argc, char **argv)
{
    // The helper branch comes before QApplication is created, as the prepare role has to start
    // without an application object.
    if (argc > 1 && std::strcmp(argv[1], kHelperArg) == 0)
        return runHelper(argc, argv);
    QApplication app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowstartup.moc"
