/*
 * Checks the table of device models and the functions that read it. A product text is resolved to
 * a kind, the kind to its ModelTraits entry, and that entry is compared with the display name and
 * product key lists, which are indexed by the same kind. Kinds outside the table and the search
 * for a supported device by vid, pid and interface number are covered too. Adding a model means a
 * new row in traits_data() and new sizes in tablesAligned().
 */
#include "devicemodels.h"
#include "supporteddevices.h"

#include <QtTest>

// Makes both types usable with addColumn and QFETCH, which need types known to Qt's meta-type
// system. The macro has to stand outside any namespace or class.
Q_DECLARE_METATYPE(ModelTraits::FnKeys)
Q_DECLARE_METATYPE(ModelTraits::SideCaptions)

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
        // The plus key ends in an underscore where this text has a hyphen, so the shorter key is
        // not contained in it. Dropping that last character from the key would make the two models
        // overlap.
        QTest::newRow("entry is not plus") << "QM410_KESTRELVOX-Entry-Model V1" << int(DEV_KESTRELVOX_ENTRY);
        QTest::newRow("factory") << "QM410_Z7FACTORY BOOT" << int(DEV_FACTORY);
        QTest::newRow("single") << "QM410_VJS V3.0" << int(DEV_SINGLE);
        // The text holds two product keys, and the one standing second in it wins: position in the
        // text does not decide the match.
        QTest::newRow("first fragment wins") << "QM410_VJS QM410_VJD-QXV" << int(DEV_DOUBLE);
        QTest::newRow("case matters") << "qm410_vjs" << -1;
        QTest::newRow("unknown") << "SomeOtherPad" << -1;
        QTest::newRow("empty") << "" << -1;
    }

    // An unmatched text gives -1, not DEV_NONE, so callers test for a negative value. The last
    // check holds for every row, known or not.
    void lookup()
    {
        QFETCH(QString, product);
        QFETCH(int, model);
        QCOMPARE(deviceModelOf(product), model);
        QCOMPARE(isKnownDeviceModel(product), model >= 0);
        QVERIFY(deviceModelOf(product) != DEV_NONE);
    }

    // One row per model: what every layer that asks the table gets.
    void traits_data()
    {
        using M = ModelTraits;
        using Fn = ModelTraits::FnKeys;
        using Captions = ModelTraits::SideCaptions;
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("productKey");
        // A mask of trait bits, compared as a whole in traits(), so an extra bit fails a row just
        // as a missing one does.
        QTest::addColumn<unsigned>("traits");
        QTest::addColumn<Fn>("fnKeys");
        QTest::addColumn<Captions>("sideCaptions");
        QTest::newRow("double") << int(DEV_DOUBLE) << "Prime Series Double - QXV"
                                << "QM410_VJD-QXV" << unsigned(M::PairedInterfaces | M::WeightLevels | M::ReadsConfiguration)
                                << Fn::OfRole << Captions::Kept;
        QTest::newRow("plus") << int(DEV_KESTRELVOX_PLUS) << "KESTRELVOX+ QXW Classic"
                              << "QM410_KESTRELVOX_"
                              << unsigned(M::SingleBoard | M::LightBar | M::LightPowerBytes | M::RestartsAfterUpgrade |
                                          M::ReadsConfiguration)
                              << Fn::None << Captions::DroppedWhenConnected;
        QTest::newRow("entry") << int(DEV_KESTRELVOX_ENTRY) << "KESTRELVOX Entry Model"
                               << "QM410_KESTRELVOX-Entry-Model"
                               << unsigned(M::SingleBoard | M::LightPowerBytes | M::RestartsAfterUpgrade | M::ReadsConfiguration)
                               << Fn::None << Captions::Dropped;
        // No trait bits at all, ReadsConfiguration included, which makes this the one row where
        // skipsConfigurationRead() must return true.
        QTest::newRow("factory") << int(DEV_FACTORY) << "DeviceQM410Factory"
                                 << "QM410_Z7FACTORY" << 0u << Fn::None << Captions::Kept;
        QTest::newRow("single") << int(DEV_SINGLE) << "Prime Series Single - QXV"
                                << "QM410_VJS"
                                << unsigned(M::SingleBoard | M::WeightLevels | M::ReadsConfiguration | M::SingleExtras)
                                << Fn::Both << Captions::Kept;
    }

    void traits()
    {
        QFETCH(int, kind);
        QFETCH(QString, displayName);
        QFETCH(QString, productKey);
        QFETCH(unsigned, traits);
        QFETCH(ModelTraits::FnKeys, fnKeys);
        QFETCH(ModelTraits::SideCaptions, sideCaptions);
        // The result is null for a kind outside the table. QVERIFY leaves the test on failure, so
        // the pointer is not dereferenced then.
        const ModelTraits *model = modelTraits(kind);
        QVERIFY(model);
        QCOMPARE(QString::fromLatin1(model->displayName), displayName);
        QCOMPARE(QString::fromLatin1(model->productKey), productKey);
        QCOMPARE(model->traits, traits);
        QCOMPARE(model->fnKeys, fnKeys);
        QCOMPARE(model->sideCaptions, sideCaptions);
        // The lists the scan and the handshake use are the table's.
        QCOMPARE(DeviceDisplayNames.at(kind), displayName);
        QCOMPARE(DeviceDisplayNames2.at(kind), displayName);
        QCOMPARE(DeviceProductKeys.at(kind), productKey);
        // Closes the circle: the key taken from the entry, with a version appended, has to lead
        // back to the same kind. A key that also matched an earlier model would show up here.
        QCOMPARE(deviceModelOf(productKey + QStringLiteral(" V1.0")), kind);
        QCOMPARE(skipsConfigurationRead(kind), !(traits & ModelTraits::ReadsConfiguration));
    }

    void unknownKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("none") << int(DEV_NONE);
        QTest::newRow("past none") << int(DEV_NONE) + 1;
        QTest::newRow("negative") << -1;
    }

    // skipsConfigurationRead() cannot simply negate modelHas(): that returns false for an unknown
    // kind, and the negation would skip the read. Null has to be handled separately from a known
    // entry lacking the bit.
    void unknownKinds()
    {
        QFETCH(int, kind);
        QVERIFY(!modelTraits(kind));
        QVERIFY(!modelHas(kind, ModelTraits::SingleBoard));
        // A kind the table does not know is read like any board.
        QVERIFY(!skipsConfigurationRead(kind));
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
        // Only vid and pid are narrowed to 16 bits; the interface number is passed as an int. In
        // 16 bits -1 and 65535 would both be 0xFFFF, so the row keeps them apart.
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
