// The hot-plug watcher with the simulated and the udev device-change
// sources, and the udev rule that lets the user open the boards.

#include "simdevicechangesource.h"
#include "simulatedbus.h"
#include "supporteddevices.h"
#include "udevdevicechangesource.h"
#include "usbhotplugdelete.h"

#include <QtTest>

#include <QRegularExpression>
#include <QWidget>

#include <set>
#include <utility>

namespace {

// A source whose system notifications are not available.
class UnavailableSource : public DeviceChangeSource
{
public:
    bool start() override { return false; }
    // Reports an arrival although start() failed, so the test can check that the watcher does not
    // pass it on.
    void arrive(const QString &path) { emit deviceArrived(path); }
};

} // namespace

// Plays device changes through the watcher and compares its signals and its log lines.
// ignoreMessage() does more than hide a line: the test fails if the announced line does not come.
class TestHotPlug : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The bus is one instance for the whole program; without this, a board left plugged in by
        // one test would still be there in the next.
        SimulatedBus::instance().clear();
    }

    void plugAndUnplugBecomeSignals()
    {
        QWidget window;
        auto *watcher = new UsbHotPlugDelete(&window, new SimDeviceChangeSource);
        QCOMPARE(watcher->parentWidget(), &window);
        QTest::ignoreMessage(QtDebugMsg, "注册成功！");
        watcher->RegisterUsbNotification(window.winId());
        QSignalSpy in(watcher, &UsbHotPlugDelete::deviceIn);
        QSignalSpy out(watcher, &UsbHotPlugDelete::deviceOut);

        SimulatedBus &bus = SimulatedBus::instance();
        const auto board = bus.addPreset(DEV_SINGLE).first();
        const QString path = bus.pathOf(board);
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("deviceIn : \"%1\"").arg(path)));
        // wait() counts only signals that come while it runs the event loop, so the change must
        // reach the watcher later and not from within addPreset(). That also leaves time to
        // announce the log line after the board is added.
        QVERIFY(in.wait());
        // Taking the entry empties the spy, so the later count of 0 shows that unplugging raised
        // no second deviceIn.
        QCOMPARE(in.takeFirst().at(0).toString(), path);
        QCOMPARE(out.count(), 0);

        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("DEVICEREMOVE : \"%1\"").arg(path)));
        bus.unplug(board);
        QVERIFY(out.wait());
        QCOMPARE(out.takeFirst().at(0).toString(), path);
        QCOMPARE(in.count(), 0);
    }

    // Every device counts, supported board or not, and each event is
    // reported once, in the order it happened.
    void everyDeviceInOrder()
    {
        QWidget window;
        auto *watcher = new UsbHotPlugDelete(&window, new SimDeviceChangeSource);
        QTest::ignoreMessage(QtDebugMsg, "注册成功！");
        watcher->RegisterUsbNotification(window.winId());
        QStringList seen;
        connect(watcher, &UsbHotPlugDelete::deviceIn, this, [&](const QString &p) { seen << "in " + p; });
        connect(watcher, &UsbHotPlugDelete::deviceOut, this, [&](const QString &p) { seen << "out " + p; });
        // One announced line covers one message, so three events need three; the pattern leaves
        // their order to the comparison of seen.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^(deviceIn|DEVICEREMOVE) :"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^(deviceIn|DEVICEREMOVE) :"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^(deviceIn|DEVICEREMOVE) :"));

        SimulatedDevice keyboard;
        keyboard.vendorId = 0x046D;
        keyboard.productId = 0xC31C;
        keyboard.interfaceNumber = 0;
        SimulatedBus &bus = SimulatedBus::instance();
        bus.addDevice(keyboard);
        const QString keyboardPath = bus.devices().first().path;
        const auto board = bus.addPreset(DEV_SINGLE).first();
        const QString boardPath = bus.pathOf(board);
        bus.unplugPath(keyboardPath);

        // All three changes are made before the event loop runs, so they have to be queued in
        // order. The board stays plugged in, hence no fourth entry.
        QTRY_COMPARE(seen, (QStringList{"in " + keyboardPath, "in " + boardPath, "out " + keyboardPath}));
    }

    void failedRegistrationIsLoggedAndSilent_data()
    {
        QTest::addColumn<bool>("withSource");
        QTest::newRow("source unavailable") << true;
        QTest::newRow("no source") << false;
    }

    void failedRegistrationIsLoggedAndSilent()
    {
        QFETCH(bool, withSource);
        QWidget window;
        auto *source = withSource ? new UnavailableSource : nullptr;
        auto *watcher = new UsbHotPlugDelete(&window, source);
        QSignalSpy in(watcher, &UsbHotPlugDelete::deviceIn);
        QTest::ignoreMessage(QtDebugMsg, "注册设备失败!");
        watcher->RegisterUsbNotification(window.winId());
        if (source) {
            // The watcher takes over the source as its child.
            QCOMPARE(source->parent(), watcher);
            source->arrive(QStringLiteral("/sys/devices/usb1/1-1"));
        }
        QCOMPARE(in.count(), 0);
    }

    // Installed as the application's native event filter, the watcher never
    // takes a message from its window.
    void nativeMessagesGoOn()
    {
        QWidget window;
        auto *watcher = new UsbHotPlugDelete(&window, new SimDeviceChangeSource);
        qApp->installNativeEventFilter(watcher);
        // Any start value other than 0 would do: it shows whether the filter writes to the result.
        long result = 42;
        QVERIFY(!watcher->nativeEventFilter("xcb_generic_event_t", nullptr, &result));
        QCOMPARE(result, 42L);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        qApp->removeNativeEventFilter(watcher);
    }

    void signalOrderInTheMetaObject()
    {
        const QMetaObject &meta = UsbHotPlugDelete::staticMetaObject;
        // moc lists signals before other methods in the order of their declaration, so deviceOut
        // has to be declared first, then deviceIn.
        QCOMPARE(meta.method(meta.methodOffset()).methodSignature(), QByteArray("deviceOut(QString)"));
        QCOMPARE(meta.method(meta.methodOffset() + 1).methodSignature(), QByteArray("deviceIn(QString)"));
    }

    // udev may not be reachable in a sandbox; either way start() answers
    // consistently and the source tears down cleanly.
    void udevSourceStarts()
    {
        UdevDeviceChangeSource source;
        const bool started = source.start();
        // A repeated start() must give the first answer again.
        QCOMPARE(source.start(), started);
    }

    // The rule grants exactly the boards of the supported-device table.
    void udevRuleMatchesTheTable()
    {
        QFile file(QStringLiteral(VELTRIX_SOURCE_DIR "/resources/70-veltrixoptions.rules"));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        // Lower-case digits are required because sysfs prints the ids that way and udev compares
        // them as text: "046D" would not match a device showing "046d".
        const QRegularExpression rule(QString::fromLatin1(
            R"re(^SUBSYSTEM=="hidraw", ATTRS\{idVendor\}=="([0-9a-f]{4})", ATTRS\{idProduct\}=="([0-9a-f]{4})", TAG\+="uaccess"$)re"));
        std::set<std::pair<int, int>> granted;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QRegularExpressionMatch m = rule.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            // emplace() reports whether the pair was new, so a board granted twice fails here
            // rather than vanishing in the set.
            QVERIFY2(granted.emplace(m.captured(1).toInt(nullptr, 16), m.captured(2).toInt(nullptr, 16)).second,
                     qPrintable("duplicate: " + line));
        }
        std::set<std::pair<int, int>> supported;
        for (const SupportedDevice &d : kSupportedDevices)
            supported.emplace(d.vendorId, d.productId);
        // Equality fails both for a supported board without a rule and for a rule without a
        // supported board.
        QVERIFY(granted == supported);
    }
};

QTEST_MAIN(TestHotPlug)
#include "tst_hotplug.moc"
