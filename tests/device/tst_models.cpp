#include "devicemodels.h"
#include "supporteddevices.h"

#include <QtTest>

class TestModels : public QObject
{
    Q_OBJECT
private slots:
    void lookup_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<int>("model");
        QTest::newRow("double") << "QM410_VJD-QXV V4.9" << int(DEV_DOUBLE);
        QTest::newRow("plus") << "QM410_KESTRELVOX_ V2.1" << int(DEV_KESTRELVOX_PLUS);
        QTest::newRow("entry is not plus") << "QM410_KESTRELVOX-Entry-Model V1" << int(DEV_KESTRELVOX_ENTRY);
        QTest::newRow("factory") << "QM410_Z7FACTORY BOOT" << int(DEV_FACTORY);
        QTest::newRow("single") << "QM410_VJS V3.0" << int(DEV_SINGLE);
        QTest::newRow("first fragment wins") << "QM410_VJS QM410_VJD-QXV" << int(DEV_DOUBLE);
        QTest::newRow("case matters") << "qm410_vjs" << -1;
        QTest::newRow("unknown") << "SomeOtherPad" << -1;
        QTest::newRow("empty") << "" << -1;
    }

    void lookup()
    {
        QFETCH(QString, product);
        QFETCH(int, model);
        QCOMPARE(deviceModelOf(product), model);
        QCOMPARE(isKnownDeviceModel(product), model >= 0);
        QVERIFY(deviceModelOf(product) != DEV_NONE);
    }

    void tablesAligned()
    {
        QCOMPARE(DeviceDisplayNames.size(), 5);
        QCOMPARE(DeviceDisplayNames, DeviceDisplayNames2);
        QCOMPARE(DeviceProductKeys.size(), 5);
        QCOMPARE(DeviceProductKeys.at(DEV_FACTORY), QString::fromLatin1(kFactoryProductKey));
    }

    void supportedDevice_data()
    {
        QTest::addColumn<int>("vid");
        QTest::addColumn<int>("pid");
        QTest::addColumn<int>("interfaceNumber");
        QTest::addColumn<bool>("found");
        QTest::newRow("first entry") << 0x1CCF << 0x8048 << 3 << true;
        QTest::newRow("last entry") << 0x0E8F << 0xFF01 << 1 << true;
        QTest::newRow("wrong interface") << 0x1CCF << 0x8048 << 2 << false;
        QTest::newRow("interface -1") << 0x0E8F << 0xFF01 << -1 << false;
        QTest::newRow("interface 65535 is not -1") << 0x0E8F << 0xFF01 << 65535 << false;
        QTest::newRow("unknown ids") << 0x1234 << 0x5678 << 1 << false;
    }

    void supportedDevice()
    {
        QFETCH(int, vid);
        QFETCH(int, pid);
        QFETCH(int, interfaceNumber);
        QFETCH(bool, found);
        QCOMPARE(findSupportedDevice(uint16_t(vid), uint16_t(pid), interfaceNumber) != nullptr, found);
    }
};

QTEST_GUILESS_MAIN(TestModels)
#include "tst_models.moc"
