// The firmware upgrade of the boards that restart before they are told of
// it (kinds 1 and 2), through the real window on the simulated bus: the
// overlay and the tip once the board is back, told by the version it
// reports, in time or after the wait for it ended; a board slow to open
// again, another board connected first, a board that never returns; and
// pictures of the flow for a person to look at.

#include "firmwarewindowfixture.h"
#include "screenshotsupport.h"

#include "loadingform.h"

#include <QDir>
#include <QElapsedTimer>

using namespace WindowWidgets;

using namespace FirmwareTest;

namespace {

// An image the KESTRELVOX+ board accepts, newer than what it runs.
const QString kNextPlusVersion = QStringLiteral("QM410_KESTRELVOX_KESTRELVOX+_V107_20250601");

// When the upgraded board connects again: within the wait for it, or only
// after that wait has ended.
enum class Return { InTime, AfterTheWait };

} // namespace

Q_DECLARE_METATYPE(Return)

class TestFirmwareReboot : public FirmwareWindowTest
{
    Q_OBJECT

private slots:
    void rebootingBoardTipsWhenBack();
    void answerByTheReturnedVersion_data();
    void answerByTheReturnedVersion();
    void rebootingBoardSlowToOpen();
    void rebootingBoardOtherBoardFirst();
    void rebootingBoardNeverBack();
    void rebootingBoardHeldOpenEndsAtTheCap();
    void screenshotsWhenAsked();
};

// --- boards that reboot before they report (kinds 1 and 2) -------------------------------

void TestFirmwareReboot::rebootingBoardTipsWhenBack()
{
    const BoardPtr board = connectAndAccept(DEV_KESTRELVOX_PLUS, kPlusVersion);
    QVERIFY(board);
    TestWindow *w = window();
    bool okSeen = false;
    bool overlayAtOk = false;
    bool pendingAtOk = false;
    QObject context;
    connect(w->workerOf(0), &UsbHandleThread::SendExecuteResult, &context, [&](quint8 code, quint8, quint32) {
        if (code == EXEC_UPGRADE_OK) {
            okSeen = true;
            overlayAtOk = loadingForm(w)->isVisible();
            pendingAtOk = w->awaitsUpgradeReboot();
        }
    });
    clickStart();
    QVERIFY(waitTransferEnded());
    // The window and this test each hear the report through a queued call
    // of their own: the window's can end the transfer before this one runs.
    QTRY_VERIFY_WITH_TIMEOUT(okSeen, kWaitMs);
    QVERIFY(overlayAtOk);
    QVERIFY(pendingAtOk);
    QCOMPARE(tips.shown.size(), 0);   // not before the board is back

    QVERIFY(waitPassesListed(2));
    QVERIFY(waitConnected());
    QCOMPARE(tips.keys(), QStringList{TipKey::Upgrade_hint2});
    QVERIFY(!w->awaitsUpgradeReboot());
    QVERIFY(!w->awaitedDeadlines().isRunning(AwaitedOperation::UpgradeReboot));
    QVERIFY(!loadingForm(w)->isVisible());
    QCOMPARE(byName<QLabel>(w, "labelMapA_3")->text(), kPlusVersion);
}

void TestFirmwareReboot::answerByTheReturnedVersion_data()
{
    QTest::addColumn<Return>("comesBack");
    QTest::addColumn<bool>("runsImage");
    QTest::addColumn<QStringList>("told");
    const QString upgraded = englishTipText(TipKey::Upgrade_hint2);
    const QString failed = failureText("1P");
    const QString notBack = notBackText("1P");
    QTest::newRow("in time, the image's version") << Return::InTime << true << QStringList{upgraded};
    QTest::newRow("in time, the old version") << Return::InTime << false << QStringList{failed};
    QTest::newRow("after the wait, the image's version") << Return::AfterTheWait << true << QStringList{notBack, upgraded};
    QTest::newRow("after the wait, the old version") << Return::AfterTheWait << false << QStringList{notBack, failed};
}

void TestFirmwareReboot::answerByTheReturnedVersion()
{
    // The board reports the image's version once it runs it; one that kept
    // its old firmware reports the old one. Whenever it comes back, the
    // upgrade is answered by what it reports, once.
    QFETCH(Return, comesBack);
    QFETCH(bool, runsImage);
    QFETCH(QStringList, told);
    const BoardPtr board = connectAndAccept(DEV_KESTRELVOX_PLUS, kNextPlusVersion);
    QVERIFY(board);
    if (!runsImage)
        board->setVersionAfterUpdate(kPlusVersion);
    TestWindow *w = window();
    QObject context;
    connect(w->workerOf(0), &UsbHandleThread::SendExecuteResult, &context, [&](quint8 code, quint8, quint32) {
        if (code == EXEC_UPGRADE_OK && comesBack == Return::AfterTheWait)
            SimulatedBus::instance().unplug(board); // away until plugged again
    });
    clickStart();
    QVERIFY(waitTransferEnded());
    if (comesBack == Return::AfterTheWait) {
        // The wait ends and unlocks the window, saying only that the board
        // is not back yet.
        QTRY_VERIFY_WITH_TIMEOUT(!w->awaitsUpgradeReboot(), kWaitMs);
        QCOMPARE(tipMessages(), QStringList{notBackText("1P")});
        QVERIFY(!loadingForm(w)->isVisible());
        QVERIFY(dpiSwitch(w)->isEnabled());
        SimulatedBus::instance().plug(board);
    }
    QTRY_COMPARE_WITH_TIMEOUT(tipMessages().size(), told.size(), kWaitMs);
    QVERIFY(waitConnected());
    QCOMPARE(tipMessages(), told);
    QCOMPARE(byName<QLabel>(w, "labelMapA_3")->text(), runsImage ? kNextPlusVersion : kPlusVersion);
    QVERIFY(!w->awaitsUpgradeReboot());
    QVERIFY(!w->awaitedDeadlines().isRunning(AwaitedOperation::UpgradeReboot));
    QVERIFY(!loadingForm(w)->isVisible());

    // Answered once: a later connection of the same board says nothing.
    QVERIFY(passAfter([w] { w->UsbPlugIn(QString()); }));
    QVERIFY(waitConnected());
    QCOMPARE(tipMessages(), told);
}

void TestFirmwareReboot::rebootingBoardSlowToOpen()
{
    const BoardPtr board = connectAndAccept(DEV_KESTRELVOX_ENTRY,
                                            QStringLiteral("QM410_KESTRELVOX-Entry-Model_V106_20250519"));
    QVERIFY(board);
    TestWindow *w = window();
    std::unique_ptr<HeldDeviceOpen> held;
    QObject context;
    connect(w->workerOf(0), &UsbHandleThread::SendExecuteResult, &context, [&](quint8 code, quint8, quint32) {
        if (code == EXEC_UPGRADE_OK)
            held = std::make_unique<HeldDeviceOpen>();
    });
    clickStart();
    QVERIFY(waitTransferEnded());
    // Taken in this test's own queued call of the report, which may run
    // after the window's.
    QTRY_VERIFY_WITH_TIMEOUT(held, kWaitMs);
    const int rebootMs = w->timing().ms(WindowTiming::kUpgradeRebootMs);
    QElapsedTimer sinceOk;
    sinceOk.start();

    // The reconnect tries outlast the first reboot deadline; each one
    // brings it back to its full length.
    QVERIFY(waitPassesListed(2));
    const int begins = recorder(0).count(EXEC_RECONNECT_BEGIN);
    QTRY_VERIFY_WITH_TIMEOUT(sinceOk.elapsed() > rebootMs + 500 && recorder(0).count(EXEC_RECONNECT_BEGIN) > begins + 1,
                             kWaitMs);
    // The scan's own deadline may have told that the board did not connect
    // in time; the upgrade's has not failed it.
    QVERIFY(w->awaitsUpgradeReboot());
    QCOMPARE(tips.count(TipKey::Upgrade_hint2), 0);
    held->release();
    QVERIFY(waitConnected());
    QCOMPARE(tips.count(TipKey::Upgrade_hint2), 1);
    QVERIFY(!w->awaitsUpgradeReboot());
    for (const Tip &tip : qAsConst(tips.shown))
        QVERIFY(tip.message != failureText("1P"));
}

void TestFirmwareReboot::rebootingBoardOtherBoardFirst()
{
    // The upgraded board restarts slowly; the pass after the upgrade finds
    // only the other board and connects it.
    const BoardPtr board = addBoard(DEV_KESTRELVOX_PLUS);
    const BoardPtr other = addBoard(DEV_SINGLE);
    board->setRestartDelayMs(1500);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QVERIFY(waitPassesListed(1));
    QCOMPARE(w->workerOf(0)->devicePath, pathOf(board));
    choose(writeFile(QStringLiteral("plus.fenlark"), kPlusVersion));
    QVERIFY(byName<QPushButton>(w, "BtnStartUpdate")->isEnabled());
    clickStart();
    QVERIFY(waitTransferEnded());
    QVERIFY(waitPassesListed(2));
    QVERIFY(waitConnected());
    QCOMPARE(w->workerOf(0)->devicePath, pathOf(other));
    QVERIFY(w->awaitsUpgradeReboot());
    QCOMPARE(tips.shown.size(), 0);

    // Back on the bus, chosen in the selector: now it is told.
    QTRY_VERIFY_WITH_TIMEOUT(byName<QComboBox>(w, "comboBox_3")->count() == 2 && !w->scanPassRunning(), kWaitMs);
    const int index = byName<QComboBox>(w, "comboBox_3")->findData(pathOf(board));
    QVERIFY(index >= 0);
    byName<QComboBox>(w, "comboBox_3")->setCurrentIndex(index);
    QVERIFY(waitConnected());
    QCOMPARE(w->workerOf(0)->devicePath, pathOf(board));
    QCOMPARE(tips.keys(), QStringList{TipKey::Upgrade_hint2});
    QVERIFY(!w->awaitsUpgradeReboot());
}

void TestFirmwareReboot::rebootingBoardNeverBack()
{
    const BoardPtr board = connectAndAccept(DEV_KESTRELVOX_PLUS, kPlusVersion);
    QVERIFY(board);
    TestWindow *w = window();
    QObject context;
    connect(w->workerOf(0), &UsbHandleThread::SendExecuteResult, &context, [&](quint8 code, quint8, quint32) {
        if (code == EXEC_UPGRADE_OK)
            SimulatedBus::instance().unplug(board);   // its return is cancelled
    });
    clickStart();
    QVERIFY(waitTransferEnded());
    QVERIFY(waitPassesListed(2));
    QCOMPARE(byName<QComboBox>(w, "comboBox_3")->count(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!w->awaitsUpgradeReboot(), kWaitMs);
    // Not a failure: the board may still come back with the new firmware.
    QCOMPARE(tips.shown.size(), 1);
    QCOMPARE(tips.shown.first().message, notBackText("1P"));
    QCOMPARE(tips.shown.first().button, englishTipText(TipKey::SwitchModeSuccess_hint_btn));
    QVERIFY(tips.shown.first().popup);
    QVERIFY(!loadingForm(w)->isVisible());
    // Nothing else follows, not even the scan's own deadline.
    QTRY_VERIFY_WITH_TIMEOUT(!w->awaitedDeadlines().isRunning(AwaitedOperation::ScanConnect), kWaitMs);
    QCOMPARE(tips.shown.size(), 1);
}

void TestFirmwareReboot::rebootingBoardHeldOpenEndsAtTheCap()
{
    // The upgraded board is listed again but never opens: each reconnect
    // try brings the reboot wait back to its length, so only its cap ends
    // it, saying the board is not back. Once it opens it is told upgraded.
    const BoardPtr board = connectAndAccept(DEV_KESTRELVOX_PLUS, kPlusVersion);
    QVERIFY(board);
    TestWindow *w = window();
    std::unique_ptr<HeldDeviceOpen> held;
    QElapsedTimer sinceOk;
    QObject context;
    connect(w->workerOf(0), &UsbHandleThread::SendExecuteResult, &context, [&](quint8 code, quint8, quint32) {
        if (code == EXEC_UPGRADE_OK && !held) {
            held = std::make_unique<HeldDeviceOpen>();
            sinceOk.start();
        }
    });
    clickStart();
    QVERIFY(waitTransferEnded());
    // Taken in this test's own queued call of the report, which may run
    // after the window's.
    QTRY_VERIFY_WITH_TIMEOUT(held, kWaitMs);
    const int rebootMs = w->timing().ms(WindowTiming::kUpgradeRebootMs);
    const int capMs = DeadlineOwner::capOf(rebootMs);
    QVERIFY(w->timing().ms(WindowTiming::kReconnectGraceMs) > 3500);

    QTRY_VERIFY_WITH_TIMEOUT(!w->awaitsUpgradeReboot(), capMs + 5000);
    const qint64 endedAt = sinceOk.elapsed();
    QVERIFY2(endedAt > rebootMs + 2000, qPrintable(QString::number(endedAt)));
    QVERIFY2(endedAt <= capMs + 1000, qPrintable(QString::number(endedAt)));
    QVERIFY(recorder(0).count(EXEC_RECONNECT_BEGIN) >= 3);
    QVERIFY(!w->awaitedDeadlines().isRunning(AwaitedOperation::UpgradeReboot));
    // The scan's own deadline may have told that the board did not connect.
    QVERIFY(!tipMessages().contains(failureText("1P")));
    QCOMPARE(tipMessages().count(notBackText("1P")), 1);
    QCOMPARE(tips.count(TipKey::Upgrade_hint2), 0);
    held->release();
    QVERIFY(waitConnected());
    QCOMPARE(byName<QLabel>(w, "labelMapA_3")->text(), kPlusVersion);
    QTRY_COMPARE_WITH_TIMEOUT(tips.count(TipKey::Upgrade_hint2), 1, kWaitMs);
    QVERIFY(!tipMessages().contains(failureText("1P")));
}

// --- pictures for a person to look at --------------------------------------------------

void TestFirmwareReboot::screenshotsWhenAsked()
{
    const QString dir = Screenshots::askedPictureDir("VELTRIX_FIRMWARE_SHOTS_DIR");
    if (dir.isEmpty())
        QSKIP("VELTRIX_FIRMWARE_SHOTS_DIR not set");
    const auto save = [&dir](const QPixmap &picture, const char *name) {
        QVERIFY(picture.save(QDir(dir).filePath(QString::fromLatin1(name) + QStringLiteral(".png"))));
    };

    // A double controller: the file accepted, the transfer half way, the tip.
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    quickRestart(boards);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QVERIFY(waitPassesListed(1));
    choose(writeFile(QStringLiteral("simulated-double.fenlark"), kDoubleVersion, 100 * 52));
    QApplication::processEvents();
    save(w->grab(), "firmware-accepted");
    for (const BoardPtr &board : boards)
        slowUpdates(board, 5);
    PicturedTips pictured(w);
    TipPresenter::install(&pictured);
    clickStart();
    QTRY_VERIFY_WITH_TIMEOUT(byName<QProgressBar>(w, "progressBar")->value() >= 45, kWaitMs);
    QApplication::processEvents();
    save(w->grab(), "firmware-transfer");
    QVERIFY(waitTransferEnded());
    QCOMPARE(pictured.pictures.size(), 1);
    save(pictured.pictures.first(), "firmware-success-tip");
    TipPresenter::install(&tips);
    QVERIFY(waitPassesListed(2));
    QVERIFY(waitConnected());
    save(w->grab(), "firmware-boards-back");

    // A KESTRELVOX+ board: the overlay while it restarts.
    closeWindow();
    SimulatedBus::instance().clear();
    const BoardPtr plus = addBoard(DEV_KESTRELVOX_PLUS);
    plus->setRestartDelayMs(1000);
    w = openWindow();
    QVERIFY(waitConnected());
    QVERIFY(waitPassesListed(1));
    choose(writeFile(QStringLiteral("simulated-plus.fenlark"), kPlusVersion));
    QElapsedTimer sinceOk;
    QObject context;
    connect(w->workerOf(0), &UsbHandleThread::SendExecuteResult, &context, [&](quint8 code, quint8, quint32) {
        if (code == EXEC_UPGRADE_OK)
            sinceOk.start();
    });
    clickStart();
    QVERIFY(waitTransferEnded());
    // A few of the overlay's own repaints, so that its dots have faded in;
    // the board is still away.
    QTRY_VERIFY_WITH_TIMEOUT(sinceOk.isValid() && sinceOk.elapsed() > 300, kWaitMs);
    QVERIFY(w->awaitsUpgradeReboot());
    QVERIFY(loadingForm(w)->isVisible());
    save(w->grab(), "firmware-reboot-overlay");
}

QTEST_MAIN(TestFirmwareReboot)
#include "tst_windowfirmwarereboot.moc"
