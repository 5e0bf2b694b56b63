/*
 * Checks the plain data side of the device layer, with no board, thread or event loop: how a new
 * configuration record starts, how numbers and colours are laid out as bytes, how a reply text is
 * stored, and which bit stands for which block that was read. Each test works on its own local
 * values, so they share no state and may run in any order. The byte layouts are compared with
 * literal bytes as well as read back, because a writer and a reader with the same mistake would
 * still agree with each other.
 */
#include "deviceconfigrecord.h"
#include "hsvcolor.h"
#include "littleendian.h"
#include "readmask.h"

#include <QtTest>

#include <cstring>
#include <set>

class TestWorkerRecord : public QObject
{
    Q_OBJECT

private slots:
    void freshRecordIsZero();
    void littleEndianOnTheWire();
    void colourPairOnTheWire();
    void storeText_data();
    void storeText();
    void readMaskBitsAreDistinct();
};

namespace {

// Takes a size in bytes. The callers pass sizeof of array members, which covers all rows of a
// two-dimensional block in one call.
bool allZero(const void *data, size_t size)
{
    const auto *p = static_cast<const uint8_t *>(data);
    for (size_t i = 0; i < size; ++i) {
        if (p[i] != 0)
            return false;
    }
    return true;
}

} // namespace

void TestWorkerRecord::freshRecordIsZero()
{
    DeviceConfigRecord r;
    // The exception among the checked fields: it starts at 1, so the light power bytes are held
    // back until a poll starts and clears it.
    QCOMPARE(r.boardFlagSyncOff, uint8_t(1));
    QCOMPARE(r.deviceKind, 0);
    QVERIFY(r.devicePath.isEmpty());
    QCOMPARE(int(r.isConnected), 0);
    QCOMPARE(int(r.isLinked), 0);
    QCOMPARE(r.holdCountShown, 0u);
    QCOMPARE(r.turntableHoldCount, 0u);
    QCOMPARE(r.defaultSelector, uint8_t(0));
    QCOMPARE(r.run_mod, uint8_t(0));
    QCOMPARE(r.runRole, uint8_t(0));
    QCOMPARE(r.SleepUint, uint8_t(0));
    QCOMPARE(r.turntableLightPower, uint8_t(0));
    QCOMPARE(r.buttonLightPower, uint8_t(0));
    QCOMPARE(r.readMask.load(), 0u);
    QVERIFY(!r.readAllComplete.load());
    QCOMPARE(r.jobCycle, uint16_t(0));
    QVERIFY(allZero(r.liveInput, sizeof r.liveInput));
    QVERIFY(allZero(r.liveInputSent, sizeof r.liveInputSent));
    QVERIFY(allZero(r.liveInputShown, sizeof r.liveInputShown));
    QVERIFY(allZero(r.sessionKey, sizeof r.sessionKey));
    QVERIFY(allZero(r.globalParam, sizeof r.globalParam));
    QVERIFY(allZero(r.modeParamMask, sizeof r.modeParamMask));
    QVERIFY(allZero(r.modeParam, sizeof r.modeParam));
    QVERIFY(allZero(r.globalParamMax, sizeof r.globalParamMax));
    QVERIFY(allZero(r.globalParamMin, sizeof r.globalParamMin));
    QVERIFY(allZero(r.turnableWeightLevel, sizeof r.turnableWeightLevel));
    QVERIFY(allZero(r.modeKeyMap, sizeof r.modeKeyMap));
    QVERIFY(allZero(r.firmwareVersion, sizeof r.firmwareVersion));
    QVERIFY(allZero(r.mainBoardVersion, sizeof r.mainBoardVersion));
    QVERIFY(allZero(r.extParam, sizeof r.extParam));
    // Colours are compared member by member as numbers, so a negative zero would pass as well,
    // which a check of the bytes would reject.
    for (const auto &style : r.turntableColor) {
        for (const HsvColor &c : style)
            QVERIFY(c.hue == 0.0f && c.saturation == 0.0f && c.value == 0.0f);
    }
    for (const HsvColor &c : r.lightBarColor)
        QVERIFY(c.hue == 0.0f && c.saturation == 0.0f && c.value == 0.0f);
}

void TestWorkerRecord::littleEndianOnTheWire()
{
    // 0x00FF and 0xFF00 are each other's byte swap, so a swapped order shows up in both: the first
    // must give FF 00 and the second 00 FF.
    const uint16_t values[3] = {0x1234, 0x00FF, 0xFF00};
    uint8_t wire[6] = {};
    LittleEndian::writeU16Array(wire, values, 3);
    const uint8_t expected[6] = {0x34, 0x12, 0xFF, 0x00, 0x00, 0xFF};
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(wire), 6),
             QByteArray(reinterpret_cast<const char *>(expected), 6));
    uint16_t back[3] = {};
    LittleEndian::readU16Array(wire, back, 3);
    QVERIFY(std::memcmp(back, values, sizeof values) == 0);

    uint8_t u32[4];
    LittleEndian::writeU32(u32, 0x0A0B0C0Du);
    QCOMPARE(u32[0], uint8_t(0x0D));
    QCOMPARE(u32[3], uint8_t(0x0A));
    QCOMPARE(LittleEndian::readU32(u32), 0x0A0B0C0Du);
}

void TestWorkerRecord::colourPairOnTheWire()
{
    const HsvColor pair[2] = {{360.0f, 1.0f, 0.5f}, {0.0f, 0.25f, 1.0f}};
    uint8_t wire[24] = {};
    HsvColor::pairToWire(pair, wire);
    // 1.0f is 0x3F800000: saturation of the first colour at bytes 4..7.
    const uint8_t one[4] = {0x00, 0x00, 0x80, 0x3F};
    QVERIFY(std::memcmp(wire + 4, one, 4) == 0);
    // A colour takes 12 bytes: hue, saturation, value, 4 bytes each. The second one starts at 12,
    // so its value of 1.0f lies at 12 + 8 = 20.
    QVERIFY(std::memcmp(wire + 20, one, 4) == 0);
    HsvColor back[2];
    HsvColor::pairFromWire(wire, back);
    // A hue of 360 must come back as 360 and not be folded to 0.
    QCOMPARE(back[0].hue, 360.0f);
    QCOMPARE(back[0].value, 0.5f);
    QCOMPARE(back[1].saturation, 0.25f);
}

void TestWorkerRecord::storeText_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("plain") << QByteArray("QM410_VJS_V12") << QByteArray("QM410_VJS_V12");
    // The length is given because the constructor would otherwise stop at the NUL itself and the
    // row would test nothing but "AB".
    QTest::newRow("ends at NUL") << QByteArray("AB\0CD", 5) << QByteArray("AB");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("61 bytes") << QByteArray(61, 'x') << QByteArray(61, 'x');
    // The longest text that is kept has 63 bytes; the byte after it must still be the terminator.
    QTest::newRow("cut at 63") << QByteArray(80, 'y') << QByteArray(63, 'y');
}

void TestWorkerRecord::storeText()
{
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, stored);
    char field[DeviceConfigRecord::kTextSize];
    std::memset(field, 'z', sizeof field);  // an older, longer text
    DeviceConfigRecord::storeText(field, reinterpret_cast<const uint8_t *>(reply.constData()), reply.size());
    QCOMPARE(QByteArray(field), stored);
    // The field was filled with 'z', so a remainder of the older text left behind the new one
    // would be found here.
    QVERIFY(allZero(field + stored.size(), sizeof field - size_t(stored.size())));
}

void TestWorkerRecord::readMaskBitsAreDistinct()
{
    // A set drops duplicates, so two blocks sharing a bit would make it smaller than 8 + 18 + 5 =
    // 31.
    std::set<uint32_t> bits{ReadMask::kGlobal, ReadMask::kLowerBounds, ReadMask::kUpperBounds,
                            ReadMask::kLightBar, ReadMask::kLevels, ReadMask::kSleep,
                            ReadMask::kRunMode, ReadMask::kRunRole};
    for (int m = 0; m < 6; ++m) {
        bits.insert(ReadMask::modeParam(m));
        bits.insert(ReadMask::modeMask(m));
        bits.insert(ReadMask::keyMap(m));
    }
    for (int s = 0; s < 5; ++s)
        bits.insert(ReadMask::colourStyle(s));
    QCOMPARE(int(bits.size()), 8 + 18 + 5);
    uint32_t all = 0;
    for (uint32_t b : bits) {
        // One bit per mask, and 31 bits in the union of 31 masks: together these show that no two
        // overlap.
        QCOMPARE(qPopulationCount(b), 1u);
        all |= b;
    }
    QCOMPARE(qPopulationCount(all), 31u);

    // Modes run from 0 to 5 and styles from 0 to 4. An index outside gives an empty mask instead
    // of a shift into another block's bit.
    QCOMPARE(ReadMask::modeParam(6), 0u);
    QCOMPARE(ReadMask::colourStyle(-1), 0u);
    QVERIFY(!ReadMask::covers(all, 0));  // an out-of-range block is never "read"
    QVERIFY(ReadMask::covers(all, ReadMask::modeParam(2) | ReadMask::modeMask(2)));
    // One of two required bits is not enough: covers wants all of them.
    QVERIFY(!ReadMask::covers(ReadMask::modeParam(2), ReadMask::modeParam(2) | ReadMask::modeMask(2)));
}

QTEST_APPLESS_MAIN(TestWorkerRecord)
#include "tst_workerrecord.moc"
