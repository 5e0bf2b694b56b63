// The window's timing and the deadline of each awaited operation: its
// expiry, its extensions and the cap no extension passes.

#include "deadlineowner.h"
#include "windowtiming.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <limits>

Q_DECLARE_METATYPE(AwaitedOperation)

class TestDeadlineOwner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<AwaitedOperation>(); }
    void timingDivides_data();
    void timingDivides();

    void deadlineExpiresOnce();
    void deadlineEndedDoesNotExpire();
    void deadlinesIndependent();
    void extendOthersNeverShortens();
    void capOfEachOperation_data();
    void capOfEachOperation();
    void extensionsStopAtTheCap();
    void restartTakesANewCap();
    void progressKeepsADeadlineUpToItsCap();
};

// --- timing ---------------------------------------------------------------------

void TestDeadlineOwner::timingDivides_data()
{
    QTest::addColumn<int>("divisor");
    QTest::addColumn<int>("nominal");
    QTest::addColumn<int>("expected");
    QTest::newRow("product") << 1 << WindowTiming::kScanConnectMs << 10000;
    QTest::newRow("write time-out") << 1 << WindowTiming::kWriteTimeoutMs << 5000;
    QTest::newRow("by 4") << 4 << WindowTiming::kModeSwitchMs << 5000;
    QTest::newRow("never below 1 ms") << 100000 << WindowTiming::kRoleStepMs << 1;
    QTest::newRow("divisor 0 is 1") << 0 << WindowTiming::kRoleStepMs << 15000;
    QTest::newRow("negative divisor is 1") << -3 << WindowTiming::kUpgradeRebootMs << 10000;
}

void TestDeadlineOwner::timingDivides()
{
    QFETCH(int, divisor);
    QFETCH(int, nominal);
    QFETCH(int, expected);
    WindowTiming timing;
    QCOMPARE(timing.divisor(), 1);
    timing.setDivisor(divisor);
    QCOMPARE(timing.ms(nominal), expected);
}

// --- deadlines ------------------------------------------------------------------

void TestDeadlineOwner::deadlineExpiresOnce()
{
    DeadlineOwner owner;
    QSignalSpy expired(&owner, &DeadlineOwner::expired);
    bool runningInHandler = true;
    connect(&owner, &DeadlineOwner::expired, this,
            [&](AwaitedOperation) { runningInHandler = owner.isRunning(AwaitedOperation::RoleStep); });
    owner.start(AwaitedOperation::RoleStep, 20);
    QVERIFY(owner.isRunning(AwaitedOperation::RoleStep));
    QVERIFY(owner.remainingMs(AwaitedOperation::RoleStep) <= 20);
    QTRY_COMPARE(expired.count(), 1);
    QCOMPARE(expired.first().first().value<AwaitedOperation>(), AwaitedOperation::RoleStep);
    QVERIFY(!runningInHandler);
    QVERIFY(!owner.isRunning(AwaitedOperation::RoleStep));
    QCOMPARE(owner.remainingMs(AwaitedOperation::RoleStep), -1);
    QTest::qWait(60);
    QCOMPARE(expired.count(), 1);
}

void TestDeadlineOwner::deadlineEndedDoesNotExpire()
{
    DeadlineOwner owner;
    QSignalSpy expired(&owner, &DeadlineOwner::expired);
    owner.start(AwaitedOperation::ScanConnect, 30);
    owner.end(AwaitedOperation::ScanConnect);
    owner.end(AwaitedOperation::ModeSwitch); // not running: nothing
    QTest::qWait(80);
    QCOMPARE(expired.count(), 0);
    // A restart replaces the running deadline.
    owner.start(AwaitedOperation::ScanConnect, 10000);
    owner.start(AwaitedOperation::ScanConnect, 20);
    QTRY_COMPARE(expired.count(), 1);
}

void TestDeadlineOwner::deadlinesIndependent()
{
    DeadlineOwner owner;
    QSignalSpy expired(&owner, &DeadlineOwner::expired);
    owner.start(AwaitedOperation::ModeSwitch, 10000);
    owner.start(AwaitedOperation::ScanConnect, 20);
    QVERIFY(owner.anyRunningBut(AwaitedOperation::ScanConnect));
    QVERIFY(owner.anyRunningBut(AwaitedOperation::UpgradeReboot));
    QTRY_COMPARE(expired.count(), 1);
    QCOMPARE(expired.first().first().value<AwaitedOperation>(), AwaitedOperation::ScanConnect);
    QVERIFY(owner.isRunning(AwaitedOperation::ModeSwitch));
    QVERIFY(!owner.anyRunningBut(AwaitedOperation::ModeSwitch));
}

void TestDeadlineOwner::extendOthersNeverShortens()
{
    DeadlineOwner owner;
    owner.start(AwaitedOperation::RoleStep, 5000);
    owner.start(AwaitedOperation::ModeSwitch, 50000);
    owner.start(AwaitedOperation::ScanConnect, 100);
    owner.extendOthers(AwaitedOperation::ScanConnect, 10000);
    QVERIFY(owner.remainingMs(AwaitedOperation::RoleStep) > 9000);
    QVERIFY(owner.remainingMs(AwaitedOperation::ModeSwitch) > 40000);
    // The excepted one and those not running are left alone.
    QVERIFY(owner.remainingMs(AwaitedOperation::ScanConnect) <= 100);
    QVERIFY(!owner.isRunning(AwaitedOperation::UpgradeReboot));
}

void TestDeadlineOwner::capOfEachOperation_data()
{
    QTest::addColumn<int>("nominal");
    QTest::addColumn<int>("cap");
    // The product's deadlines and the bounds no extension passes.
    QTest::newRow("mode switch") << WindowTiming::kModeSwitchMs << 60000;
    QTest::newRow("role step") << WindowTiming::kRoleStepMs << 45000;
    QTest::newRow("upgrade reboot") << WindowTiming::kUpgradeRebootMs << 30000;
    QTest::newRow("scan/connect") << WindowTiming::kScanConnectMs << 30000;
    QTest::newRow("negative") << -5 << 0;
    QTest::newRow("no overflow") << std::numeric_limits<int>::max() << std::numeric_limits<int>::max();
}

void TestDeadlineOwner::capOfEachOperation()
{
    QFETCH(int, nominal);
    QFETCH(int, cap);
    QCOMPARE(DeadlineOwner::capOf(nominal), cap);
    if (nominal <= 0 || nominal > 100000)
        return;
    DeadlineOwner owner;
    QCOMPARE(owner.capRemainingMs(AwaitedOperation::ModeSwitch), -1);
    owner.start(AwaitedOperation::ModeSwitch, nominal);
    QVERIFY(owner.capRemainingMs(AwaitedOperation::ModeSwitch) <= cap);
    QVERIFY(owner.capRemainingMs(AwaitedOperation::ModeSwitch) > cap - 1000);
    // However large, an extension stops at the cap.
    owner.extendOthers(AwaitedOperation::ScanConnect, 10 * cap);
    QVERIFY(owner.remainingMs(AwaitedOperation::ModeSwitch) <= cap);
    QVERIFY(owner.remainingMs(AwaitedOperation::ModeSwitch) > cap - 1000);
    owner.end(AwaitedOperation::ModeSwitch);
    QCOMPARE(owner.capRemainingMs(AwaitedOperation::ModeSwitch), -1);
}

void TestDeadlineOwner::extensionsStopAtTheCap()
{
    // A reconnect try every 20 ms, each giving 150 ms: without the cap the
    // 100 ms deadline would never expire. It expires once, at its cap.
    DeadlineOwner owner;
    QSignalSpy expired(&owner, &DeadlineOwner::expired);
    const int length = 100;
    const int cap = DeadlineOwner::capOf(length);
    QElapsedTimer clock;
    clock.start();
    owner.start(AwaitedOperation::UpgradeReboot, length);
    owner.start(AwaitedOperation::ScanConnect, 10000);
    qint64 expiredAt = -1;
    // The latest end any extension gave it, from the start.
    qint64 latestEnd = 0;
    QTimer tries;
    connect(&tries, &QTimer::timeout, this, [&] {
        owner.extendOthers(AwaitedOperation::ScanConnect, 150);
        const int left = owner.remainingMs(AwaitedOperation::UpgradeReboot);
        if (left >= 0)
            latestEnd = std::max(latestEnd, clock.elapsed() + left);
    });
    connect(&owner, &DeadlineOwner::expired, this, [&](AwaitedOperation operation) {
        if (operation == AwaitedOperation::UpgradeReboot && expiredAt < 0)
            expiredAt = clock.elapsed();
    });
    tries.start(20);
    QTRY_VERIFY_WITH_TIMEOUT(expiredAt >= 0, 5 * cap);
    // Well past the deadline's own end, never past its cap (the timer's
    // precision aside).
    QVERIFY2(expiredAt >= cap - 5, qPrintable(QString::number(expiredAt)));
    QVERIFY2(latestEnd <= cap + 25, qPrintable(QString::number(latestEnd)));
    // Further tries start nothing again.
    QTest::qWait(2 * length);
    tries.stop();
    QCOMPARE(expired.count(), 1);
    QVERIFY(!owner.isRunning(AwaitedOperation::UpgradeReboot));
    // The excepted one keeps its own end.
    QVERIFY(owner.isRunning(AwaitedOperation::ScanConnect));
}

void TestDeadlineOwner::restartTakesANewCap()
{
    // A new start is a new operation: its cap counts from there.
    DeadlineOwner owner;
    owner.start(AwaitedOperation::RoleStep, 100);
    QElapsedTimer since;
    since.start();
    QTRY_VERIFY(since.hasExpired(200));
    owner.start(AwaitedOperation::RoleStep, 100);
    owner.extendOthers(AwaitedOperation::ScanConnect, 10000);
    // A cap kept from the first start would leave at most 100 ms.
    QVERIFY(owner.remainingMs(AwaitedOperation::RoleStep) > 150);
    QVERIFY(owner.remainingMs(AwaitedOperation::RoleStep) <= 300);
}

void TestDeadlineOwner::progressKeepsADeadlineUpToItsCap()
{
    // Asked at each end: while the operation goes on the deadline runs its
    // length again, and expires at its cap at the latest.
    DeadlineOwner owner;
    QSignalSpy expired(&owner, &DeadlineOwner::expired);
    const int length = 60;
    int asked = 0;
    owner.extendOnProgress(AwaitedOperation::ScanConnect, [&] {
        ++asked;
        return true;
    });
    QElapsedTimer clock;
    clock.start();
    owner.start(AwaitedOperation::ScanConnect, length);
    QTRY_COMPARE_WITH_TIMEOUT(expired.count(), 1, 20 * length);
    const qint64 expiredAt = clock.elapsed();
    QVERIFY2(expiredAt >= DeadlineOwner::capOf(length) - 5, qPrintable(QString::number(expiredAt)));
    QVERIFY(asked >= 2);
    QVERIFY(!owner.isRunning(AwaitedOperation::ScanConnect));

    // Without progress it expires at its own end, asked once.
    asked = 0;
    owner.extendOnProgress(AwaitedOperation::ScanConnect, [&] {
        ++asked;
        return false;
    });
    owner.start(AwaitedOperation::ScanConnect, length);
    QTRY_COMPARE(expired.count(), 2);
    QCOMPARE(asked, 1);

    // Progress once, then none: one more length, then the end.
    asked = 0;
    owner.extendOnProgress(AwaitedOperation::ScanConnect, [&] { return ++asked == 1; });
    owner.start(AwaitedOperation::ScanConnect, length);
    QTRY_COMPARE(expired.count(), 3);
    QCOMPARE(asked, 2);

    // Only the operation asked for; the others expire at their end.
    owner.start(AwaitedOperation::RoleStep, length);
    QTRY_COMPARE(expired.count(), 4);
    QCOMPARE(expired.last().first().value<AwaitedOperation>(), AwaitedOperation::RoleStep);
    QCOMPARE(asked, 2);

    // An empty function asks nothing.
    owner.extendOnProgress(AwaitedOperation::ScanConnect, {});
    owner.start(AwaitedOperation::ScanConnect, length);
    QTRY_COMPARE(expired.count(), 5);
}

QTEST_GUILESS_MAIN(TestDeadlineOwner)
#include "tst_deadlineowner.moc"
