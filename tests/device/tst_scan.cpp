// The scan pass against the simulated bus, and the pairing of double
// controllers. The passes' real waits are shortened through the timing
// object; what the pass asked for is read back from it.

#include "devicemodels.h"
#include "devicepairing.h"
#include "protocolkeys.h"
#include "signalcount.h"
#include "simulatedbus.h"
#include "usbmonitorthread.h"
#include "workertestsupport.h"

#include <QtTest>

#include <atomic>

namespace {

// Divides a pass's real waits so the tests run fast. lastSettleMs() still gives the undivided
// figure, which is why it can be compared with the ScanTiming constants directly.
constexpr int kShortening = 50;

// Entries from a pattern such as "DSD": D a double controller's interface,
// S a single board, path "p<index>".
QList<DeviceEntry> entriesOf(const QString &pattern)
{
    // Every letter other than D counts as a single board. The number in the path is the position
    // in the pattern, so a path in a result still tells where its entry stood before pairing.
    QList<DeviceEntry> entries;
    for (int i = 0; i < pattern.size(); ++i) {
        DeviceEntry e;
        e.model = pattern.at(i) == QLatin1Char('D') ? DEV_DOUBLE : DEV_SINGLE;
        e.path = QStringLiteral("p%1").arg(i);
        entries.append(e);
    }
    return entries;
}

// "p0+p1 p2": each entry's path, with its paired path after a '+'.
QString describe(const QList<DeviceEntry> &entries)
{
    QStringList parts;
    // An empty pairedPath marks an entry that stands alone, either a single board or a double
    // controller's interface left without a partner.
    for (const DeviceEntry &e : entries)
        parts << (e.pairedPath.isEmpty() ? e.path : e.path + QLatin1Char('+') + e.pairedPath);
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Tests the pairing as a plain function first, then whole passes run by a UsbmonitorThread. Each
// pass test builds its own thread object, while the simulated bus is one instance shared by all of
// them.
class TestScan : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row too, so boards added for one row are not on the bus
    // for the next.
    void init()
    {
        WorkerTest::resetBus();
    }

    void pairing_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << "" << "";
        QTest::newRow("AB") << "DD" << "p0+p1";
        QTest::newRow("ABCD") << "DDDD" << "p0+p1 p2+p3";
        // With an odd number of interfaces the last one keeps its own entry instead of being
        // dropped.
        QTest::newRow("ABC") << "DDD" << "p0+p1 p2";
        // The partner is the next D, even across a single board. The pair takes the place of its
        // first half, so p0+p2 comes before p1.
        QTest::newRow("A S B") << "DSD" << "p0+p2 p1";
        QTest::newRow("S A S B S") << "SDSDS" << "p0 p1+p3 p2 p4";
        QTest::newRow("singles only") << "SS" << "p0 p1";
        QTest::newRow("A alone") << "D" << "p0";
        QTest::newRow("fourteen") << "DDDDDDDDDDDDDD"
                                  << "p0+p1 p2+p3 p4+p5 p6+p7 p8+p9 p10+p11 p12+p13";
        QTest::newRow("fifteen") << "DDDDDDDDDDDDDDD"
                                 << "p0+p1 p2+p3 p4+p5 p6+p7 p8+p9 p10+p11 p12+p13 p14";
    }

    void pairing()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(describe(pairDoubleControllers(entriesOf(pattern))), expected);
    }

    void pairingKeepsTheSecondUid()
    {
        // "DSDD": the second interface's identity goes with its path.
        QList<DeviceEntry> entries = entriesOf(QStringLiteral("DSDD"));
        // The fills are 0x10, 0x11, 0x12 and 0x13, all different and none zero, so a copied
        // identity shows its source and can't be mistaken for an unset one.
        for (int i = 0; i < entries.size(); ++i)
            entries[i].deviceUid.fill(uint8_t(0x10 + i));
        const QList<DeviceEntry> paired = pairDoubleControllers(entries);
        // p0 and p2 merge, leaving p0+p2, p1 and p3: four entries become three.
        QCOMPARE(paired.size(), 3);
        QCOMPARE(paired.at(0).deviceUid, entries.at(0).deviceUid);
        // The identity must come from index 2, the partner, and not from index 1, the single board
        // in between.
        QCOMPARE(paired.at(0).pairedDeviceUid, entries.at(2).deviceUid);
        QCOMPARE(paired.at(1).pairedDeviceUid, (std::array<uint8_t, 64>{}));
        QCOMPARE(paired.at(2).pairedDeviceUid, (std::array<uint8_t, 64>{}));
    }

    void passAnnouncesAndPublishes_data()
    {
        QTest::addColumn<QString>("boards");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("no board") << "" << QStringList();
        QTest::newRow("double and single")
            << "double,single" << QStringList{DeviceDisplayNames.at(DEV_DOUBLE), DeviceDisplayNames.at(DEV_SINGLE)};
        QTest::newRow("plus, entry, factory")
            << "plus,entry,factory"
            << QStringList{DeviceDisplayNames.at(DEV_KESTRELVOX_PLUS), DeviceDisplayNames.at(DEV_KESTRELVOX_ENTRY),
                           DeviceDisplayNames.at(DEV_FACTORY)};
    }

    void passAnnouncesAndPublishes()
    {
        QFETCH(QString, boards);
        QFETCH(QStringList, names);
        SimulatedBus &bus = SimulatedBus::instance();
        if (!boards.isEmpty())
            QVERIFY(bus.addBoardsFromText(boards));
        const QList<SimulatedDevice> devices = bus.devices();

        UsbmonitorThread scan;
        scan.timing().setDivisor(kShortening);
        QStringList order;
        // Starts with one dummy entry, so the row without boards passes only if the slot really
        // replaced it with an empty list.
        QList<DeviceEntry> atAnnouncement{DeviceEntry()};
        connect(&scan, &UsbmonitorThread::ScanDeviceStart, this, [&] { order << "start"; });
        // With the test object as context this slot is queued to the test thread and runs only
        // while events are processed there.
        connect(&scan, &UsbmonitorThread::SendDeviceList, this, [&] {
            order << "list";
            atAnnouncement = scan.deviceList();
        });
        QVERIFY(scan.deviceList().isEmpty());
        scan.start();
        // QTRY_COMPARE processes events while it waits. A bare wait() would block this thread and
        // leave both queued slots undelivered.
        QTRY_COMPARE(order, (QStringList{"start", "list"}));
        // The thread must have ended before the handles are counted and before scan is destroyed,
        // since destroying a running QThread aborts the program.
        QVERIFY(scan.wait(10000));

        QCOMPARE(atAnnouncement.size(), names.size());
        QStringList shown;
        for (const DeviceEntry &e : atAnnouncement) {
            shown << e.displayName;
            QCOMPARE(e.displayName2, e.displayName);
            // A model number doubles as the index of its name in DeviceDisplayNames, so the two
            // must stay in step.
            QCOMPARE(e.model, DeviceDisplayNames.indexOf(e.displayName));
        }
        QCOMPARE(shown, names);
        // The double controller takes two bus devices, 0 and 1, and the single board is device 2.
        // Three devices thus give two entries.
        if (boards.startsWith("double")) {
            QCOMPARE(atAnnouncement.at(0).path, devices.at(0).path);
            QCOMPARE(atAnnouncement.at(0).pairedPath, devices.at(1).path);
            const auto uidOf = [](const std::array<uint8_t, 64> &uid) {
                // Only the first 12 of the 64 bytes are compared with the board's identity.
                return QByteArray(reinterpret_cast<const char *>(uid.data()), 12);
            };
            QCOMPARE(uidOf(atAnnouncement.at(0).deviceUid), devices.at(0).board->identity());
            QCOMPARE(uidOf(atAnnouncement.at(0).pairedDeviceUid), devices.at(1).board->identity());
            QCOMPARE(atAnnouncement.at(1).path, devices.at(2).path);
            QVERIFY(atAnnouncement.at(1).pairedPath.isEmpty());
        }
        QCOMPARE(bus.openHandleCount(), 0);
    }

    void longerWaitOnlyAfterUpgrade()
    {
        UsbmonitorThread scan;
        scan.timing().setDivisor(kShortening);
        QCOMPARE(scan.timing().lastSettleMs(), 0);

        scan.afterUpgrade = true;
        scan.start();
        QVERIFY(scan.wait(10000));
        QCOMPARE(scan.timing().lastSettleMs(), ScanTiming::kSettleAfterUpgradeMs);
        // The pass clears the flag itself, which is why the second pass below falls back to the
        // normal wait.
        QVERIFY(!scan.afterUpgrade);

        scan.start();
        QVERIFY(scan.wait(10000));
        QCOMPARE(scan.timing().lastSettleMs(), ScanTiming::kSettleMs);
    }

    void startDuringPassIsDropped()
    {
        SimulatedBus &bus = SimulatedBus::instance();
        QVERIFY(bus.addBoardsFromText("single"));
        UsbmonitorThread scan;
        scan.timing().setDivisor(kShortening);
        SignalCount started(&scan, &UsbmonitorThread::ScanDeviceStart);
        SignalCount listed(&scan, &UsbmonitorThread::SendDeviceList);
        SignalCount finished(&scan, &QThread::finished);

        scan.start();
        QVERIFY(scan.isRunning());
        // QThread::start() does nothing on a running thread, so this request is neither queued nor
        // made up for later.
        scan.start();
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(scan.wait(10000));
        QCOMPARE(started.count(), 1);
        QCOMPARE(listed.count(), 1);
        QCOMPARE(scan.deviceList().size(), 1);
    }

    void upgradeFlagDuringPass_data()
    {
        QTest::addColumn<bool>("beforeSettle");
        QTest::addColumn<int>("passes");
        // Set as the pass announces itself: this pass waits longer and clears it.
        QTest::newRow("before the settle wait") << true << 1;
        // Set once the list is out, as the window does after an upgrade whose
        // start was ignored: it stays, and one more pass follows by itself.
        QTest::newRow("after the settle wait") << false << 2;
    }

    void upgradeFlagDuringPass()
    {
        QFETCH(bool, beforeSettle);
        QFETCH(int, passes);
        QVERIFY(SimulatedBus::instance().addBoardsFromText("single"));
        UsbmonitorThread scan;
        scan.timing().setDivisor(kShortening);
        SignalCount started(&scan, &UsbmonitorThread::ScanDeviceStart);
        SignalCount listed(&scan, &UsbmonitorThread::SendDeviceList);
        SignalCount finished(&scan, &QThread::finished);
        std::atomic<bool> set{false};
        const auto setOnce = [&scan, &set] {
            // The signal comes again in a second pass. Without this guard that pass would set the
            // flag anew and passes would follow without end.
            if (!set.exchange(true)) {
                scan.afterUpgrade = true;
                scan.start();   // ignored: the pass runs
            }
        };
        // In the scan thread, at the point of the pass that the row names.
        if (beforeSettle)
            connect(&scan, &UsbmonitorThread::ScanDeviceStart, &scan, setOnce, Qt::DirectConnection);
        else
            connect(&scan, &UsbmonitorThread::SendDeviceList, &scan, setOnce, Qt::DirectConnection);

        scan.start();
        // finished comes once even in the row with two passes, because the extra pass runs inside
        // the same thread run.
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(scan.wait(10000));
        QCOMPARE(started.count(), passes);
        QCOMPARE(listed.count(), passes);
        QCOMPARE(scan.timing().lastSettleMs(), ScanTiming::kSettleAfterUpgradeMs);
        QVERIFY(!scan.afterUpgrade);
        QCOMPARE(scan.deviceList().size(), 1);
    }

    void nothingListedWithoutKeys()
    {
        QVERIFY(SimulatedBus::instance().addBoardsFromText("single"));
        ProtocolKeys::reset();
        UsbmonitorThread scan;
        scan.timing().setDivisor(kShortening);
        SignalCount listed(&scan, &UsbmonitorThread::SendDeviceList);
        scan.start();
        // A pass without keys still sends its list, an empty one, although a board is on the bus.
        QTRY_COMPARE_WITH_TIMEOUT(listed.count(), 1, 10000);
        QVERIFY(scan.deviceList().isEmpty());
        QVERIFY(scan.wait(10000));
    }

    void nothingListedSaidOnce_data()
    {
        QTest::addColumn<QString>("boards"); // per pass, "-" for none
        QTest::addColumn<bool>("keys");
        QTest::addColumn<int>("lines");
        QTest::newRow("none, twice") << "-,-" << true << 1;
        // A board listed in between does not make the message due again.
        QTest::newRow("none, then a board, then none") << "-,single,-" << true << 1;
        QTest::newRow("a board") << "single" << true << 0;
        // That is said once already, by the keys.
        QTest::newRow("none, without keys") << "-" << false << 0;
    }

    void nothingListedSaidOnce()
    {
        QFETCH(QString, boards);
        QFETCH(bool, keys);
        QFETCH(int, lines);
        if (!keys)
            ProtocolKeys::reset();
        MessageLog::install();
        MessageLog::clear();
        // One object serves all passes of a row, as the message is expected once over the whole
        // row.
        UsbmonitorThread scan;
        scan.timing().setDivisor(kShortening);
        SimulatedBus &bus = SimulatedBus::instance();
        for (const QString &pass : boards.split(QLatin1Char(','))) {
            // Takes the previous pass's board away, so each pass sees just what its own item
            // names.
            bus.clear();
            if (pass != QLatin1String("-"))
                QVERIFY(bus.addBoardsFromText(pass));
            scan.start();
            QVERIFY(scan.wait(10000));
            QCOMPARE(scan.deviceList().isEmpty(), pass == QLatin1String("-"));
        }
        const int said = MessageLog::countStartingWith(QStringLiteral("No controller board listed"));
        // Comes before the comparison because a failing QCOMPARE returns at once and would leave
        // the log installed.
        MessageLog::uninstall();
        QCOMPARE(said, lines);
    }
};

// Creates a QCoreApplication, enough for queued signals without a display. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestScan)
#include "tst_scan.moc"
