#include "waitloop.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <cstring>

namespace {

const char kExitChildArg[] = "--exit-child";

const char *resultName(WaitLoop::Result result)
{
    return result == WaitLoop::Ended ? "Ended" : "Interrupted";
}

// The child's run: an outer wait, a wait nested in it, then an
// application exit while both run; a wait after that must not block.
// Prints the three results; exits with the code the exit asked for.
int runExitChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTimer::singleShot(0, [] {
        WaitLoop::Result inner = WaitLoop::Ended;
        QTimer::singleShot(10, [&inner] {
            QTimer::singleShot(30, [] { QCoreApplication::exit(3); });
            inner = WaitLoop::waitWhile([] { return true; });
        });
        const WaitLoop::Result outer = WaitLoop::waitWhile([] { return true; });
        const WaitLoop::Result later = WaitLoop::waitWhile([] { return true; });
        std::printf("inner=%s outer=%s later=%s\n", resultName(inner), resultName(outer), resultName(later));
        std::fflush(stdout);
    });
    return app.exec();
}

} // namespace

class TestWaitLoop : public QObject
{
    Q_OBJECT

private slots:
    void falseAtOnceRunsNoEvents();
    void endsAtTheFirstTick();
    void handlesEventsWhileWaiting();
    void interruptAllEndsEveryWait();
    void interruptWithoutWaitChangesNothing();
    void applicationExitEndsEveryWait();
};

void TestWaitLoop::falseAtOnceRunsNoEvents()
{
    bool delivered = false;
    QTimer::singleShot(0, this, [&] { delivered = true; });
    int calls = 0;
    QCOMPARE(WaitLoop::waitWhile([&] { ++calls; return false; }), WaitLoop::Ended);
    QCOMPARE(calls, 1);
    QVERIFY(!delivered);
    QTRY_VERIFY(delivered);
}

void TestWaitLoop::endsAtTheFirstTick()
{
    // The flag falls before the first tick, so the start and one tick test it.
    bool waiting = true;
    QTimer::singleShot(0, this, [&] { waiting = false; });
    int calls = 0;
    QCOMPARE(WaitLoop::waitWhile([&] { ++calls; return waiting; }), WaitLoop::Ended);
    QCOMPARE(calls, 2);
}

void TestWaitLoop::handlesEventsWhileWaiting()
{
    // Queued work keeps running, including a timer that ends the wait late.
    int handled = 0;
    QTimer repeat;
    connect(&repeat, &QTimer::timeout, this, [&] { ++handled; });
    repeat.start(1);
    QCOMPARE(WaitLoop::waitWhile([&] { return handled < 5; }), WaitLoop::Ended);
    QVERIFY(handled >= 5);
}

void TestWaitLoop::interruptAllEndsEveryWait()
{
    WaitLoop::Result inner = WaitLoop::Ended;
    bool innerRan = false;
    QTimer::singleShot(0, this, [&] {
        QTimer::singleShot(20, this, [] { WaitLoop::interruptAll(); });
        innerRan = true;
        inner = WaitLoop::waitWhile([] { return true; });
    });
    QCOMPARE(WaitLoop::waitWhile([] { return true; }), WaitLoop::Interrupted);
    QVERIFY(innerRan);
    QCOMPARE(inner, WaitLoop::Interrupted);

    // A condition that fell in the same turn still reports the interruption.
    bool waiting = true;
    QTimer::singleShot(0, this, [&] {
        waiting = false;
        WaitLoop::interruptAll();
    });
    QCOMPARE(WaitLoop::waitWhile([&] { return waiting; }), WaitLoop::Interrupted);
}

void TestWaitLoop::interruptWithoutWaitChangesNothing()
{
    WaitLoop::interruptAll();
    int ticks = 0;
    QCOMPARE(WaitLoop::waitWhile([&] { return ++ticks < 3; }), WaitLoop::Ended);
    QCOMPARE(ticks, 3);
}

void TestWaitLoop::applicationExitEndsEveryWait()
{
    // In a child: an exit leaves the process's loops quitting for good.
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kExitChildArg)});
    QVERIFY(child.waitForStarted());
    QVERIFY2(child.waitForFinished(60000), "the child kept waiting after the exit");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 3);
    QCOMPARE(QString::fromLatin1(child.readAllStandardOutput()).trimmed(),
             QStringLiteral("inner=Interrupted outer=Interrupted later=Interrupted"));
}

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kExitChildArg) == 0)
        return runExitChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestWaitLoop test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_waitloop.moc"
