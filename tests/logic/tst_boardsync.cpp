/*
 * Pins down how two boards' configuration records are compared, copied and judged fit to compare,
 * and how a side is picked by role. The record tests start from fillAlike, which makes two records
 * equal apart from the role passed in, then alter chosen fields and check both what BoardSync
 * returns and what it logs. The expected lines are spelled out, so the exact text, spacing and
 * order of the log are fixed here. Records are local to a test function, so no state passes
 * between cases.
 */
#include "boardsync.h"
#include "deviceconfigrecord.h"
#include "readmask.h"
#include "usbhandlethread.h"

#include <QtTest>

#include <cstdio>

namespace {

// Which part of a record a row changes.
enum class Field { Global, ModeMask, ModeValue, Levels, Sleep, RunMode, KeyMap, Colour };

// Two identical boards: mode values, masks and levels that differ by index,
// so a copy of the wrong index shows.
void fillAlike(DeviceConfigRecord &r, uint8_t role)
{
    for (int i = 0; i < kGlobalParamCount; ++i)
        r.globalParam[i] = uint16_t(100 + i);
    for (int m = 0; m < kModeCount; ++m) {
        for (int i = 0; i < kGlobalParamCount; ++i) {
            // Mode 5, index 2 gets 1000 + 500 + 2 = 1502. The expected log texts below rely on
            // this formula, so they must change with it.
            r.modeParam[m][i] = uint16_t(1000 + 100 * m + i);
            r.modeParamMask[m][i] = uint8_t((m + i) % 2);
        }
        for (int k = 0; k < kKeyMapSize; ++k)
            r.modeKeyMap[m][k] = uint8_t(m + k);
    }
    for (int i = 0; i < kWeightLevelCount; ++i)
        r.turnableWeightLevel[i] = uint8_t(10 + i);
    r.SleepUint = 2;
    r.run_mod = 3;
    r.runRole = role;
    // Marks as read the blocks ThreadSetAllParam needs, plus the role. comparable() removes single
    // bits from this set, and its rows that expect true would fail if the role bit were missing.
    r.readMask = UsbHandleThread::readBlocksNeeded(&UsbHandleThread::ThreadSetAllParam, 0, 0) | ReadMask::kRunRole;
}

// Alters one spot so that a record differs from its twin. Sleep and RunMode ignore mode and index;
// Global, Levels and Colour ignore mode. The index is not range-checked.
void change(DeviceConfigRecord &r, Field field, int mode, int index)
{
    switch (field) {
    case Field::Global:
        r.globalParam[index] += 7;
        break;
    case Field::ModeMask:
        // Flips between 0 and 1, so a second call on the same cell would restore it.
        r.modeParamMask[mode][index] ^= 1;
        break;
    case Field::ModeValue:
        r.modeParam[mode][index] += 7;
        break;
    case Field::Levels:
        r.turnableWeightLevel[index] += 1;
        break;
    case Field::Sleep:
        // fillAlike leaves 2 here and 3 in run_mod, so the fixed values 0 and 5 are real
        // differences.
        r.SleepUint = 0;
        break;
    case Field::RunMode:
        r.run_mod = 5;
        break;
    case Field::KeyMap:
        r.modeKeyMap[mode][index] += 1;
        break;
    case Field::Colour:
        r.turntableColor[index][0].hue += 10.0f;
        break;
    }
}

// Written independently of the unit: "%02x" per byte, low byte first.
QString hexBlock(const DeviceConfigRecord &r)
{
    QStringList bytes;
    // Room for two hex digits and the terminating null. The mask and the shift below keep each
    // number within 0xFF, so nothing is cut off.
    char text[3];
    for (int i = 0; i < kGlobalParamCount; ++i) {
        std::snprintf(text, sizeof text, "%02x", r.globalParam[i] & 0xFF);
        bytes << QLatin1String(text);
        std::snprintf(text, sizeof text, "%02x", r.globalParam[i] >> 8);
        bytes << QLatin1String(text);
    }
    return bytes.join(QLatin1Char(' '));
}

uint32_t writeAllBlocks()
{
    return UsbHandleThread::readBlocksNeeded(&UsbHandleThread::ThreadSetAllParam, 0, 0);
}

} // namespace

// Lets Qt's meta-type system carry the enum in a test table. The macro specialises a Qt template,
// so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Field)

class TestBoardSync : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs private slots as test functions. One ending in _data fills the table first,
    // then its partner runs once per row.
    void oneDifference_data();
    void oneDifference();
    void globalLinesShowBothBlocks();
    void firstModeDifferenceOnly();
    void everyStepRuns();
    void copyChangesExactlyTheSet();
    void comparable_data();
    void comparable();
    void sourceSide_data();
    void sourceSide();
};

void TestBoardSync::oneDifference_data()
{
    QTest::addColumn<Field>("field");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("lines");   // empty: treated as equal

    // The global block's first line; the two dumps are checked on their own.
    QTest::newRow("global 0") << Field::Global << 0 << 0 << QStringList{" globalParam diff"};
    // Index 12 is the upper edge of what is compared: 13 is among the ignored rows further down.
    QTest::newRow("global 12") << Field::Global << 0 << 12 << QStringList{" globalParam diff"};
    for (int m : {0, 5}) {
        const QByteArray mode = QByteArray::number(m);
        // For mode 5 this is 1502, the unaltered value. change() adds 7, so the reporting board's
        // line is 1509.
        const QString value = QString::number(1000 + 100 * m + 2);
        QTest::newRow("mode " + mode + " reverse mask")
            << Field::ModeMask << m << 2 << QStringList{" e_TurntablReverseTimeInterval mask diff  " + QString::number(m)};
        QTest::newRow("mode " + mode + " resistance mask")
            << Field::ModeMask << m << 4 << QStringList{" e_TurntableResistanceHoldTime mask diff  " + QString::number(m)};
        // The reporting board's value, then the other's.
        QTest::newRow("mode " + mode + " reverse value")
            << Field::ModeValue << m << 2
            << QStringList{QString::number(1000 + 100 * m + 2 + 7), value, "e_TurntablReverseTimeInterval  diff"};
        // Index 3 logs neither the mode number nor the two values, unlike index 2.
        QTest::newRow("mode " + mode + " hold mask")
            << Field::ModeMask << m << 3 << QStringList{" e_TurntableHoldTime  mask diff"};
        QTest::newRow("mode " + mode + " hold value")
            << Field::ModeValue << m << 3 << QStringList{" e_TurntableHoldTime  diff"};
    }
    QTest::newRow("weight level 9") << Field::Levels << 0 << 9 << QStringList{" turnableWeightLevel  diff"};
    QTest::newRow("sleep") << Field::Sleep << 0 << 0 << QStringList{" SleepUint diff"};
    QTest::newRow("run mode") << Field::RunMode << 0 << 0 << QStringList{" run_mod diff"};

    // Not looked at.
    for (int i : {13, 14, 18, 24})
        QTest::newRow(qPrintable(QStringLiteral("global %1").arg(i))) << Field::Global << 0 << i << QStringList();
    // Index 4 counts only by its mask: a differing mask gives a line above, a differing value
    // gives none here.
    for (int m : {0, 3, 5}) {
        for (int i : {4, 9, 10, 11, 12, 15})
            QTest::newRow(qPrintable(QStringLiteral("mode %1 value %2").arg(m).arg(i)))
                << Field::ModeValue << m << i << QStringList();
        QTest::newRow(qPrintable(QStringLiteral("mode %1 mask 9").arg(m))) << Field::ModeMask << m << 9 << QStringList();
        QTest::newRow(qPrintable(QStringLiteral("mode %1 key map").arg(m))) << Field::KeyMap << m << 7 << QStringList();
    }
    QTest::newRow("light colour") << Field::Colour << 0 << 2 << QStringList();
}

void TestBoardSync::oneDifference()
{
    QFETCH(Field, field);
    QFETCH(int, mode);
    QFETCH(int, index);
    QFETCH(QStringList, lines);

    DeviceConfigRecord reporting;
    DeviceConfigRecord other;
    // The roles differ in every row, so the rows that expect no lines also show that a role is not
    // reported as a difference.
    fillAlike(reporting, 1);
    fillAlike(other, 0);
    change(reporting, field, mode, index);

    QStringList logged;
    // compare() returns true when it finds a difference. A row without lines expects false, and
    // the last check then demands an empty log too.
    QCOMPARE(BoardSync::compare(reporting, other, &logged), !lines.isEmpty());
    // A global difference logs its message and two dumps, but the row holds only the message, so
    // the dumps are counted and then dropped.
    if (field == Field::Global && !lines.isEmpty()) {
        QCOMPARE(logged.size(), 3);
        logged = logged.mid(0, 1);
    }
    QCOMPARE(logged, lines);
}

void TestBoardSync::globalLinesShowBothBlocks()
{
    DeviceConfigRecord reporting;
    DeviceConfigRecord other;
    fillAlike(reporting, 0);
    fillAlike(other, 1);
    // Unequal high and low bytes make the byte order visible. This is also the compared difference
    // that causes the dumps to be logged at all.
    reporting.globalParam[0] = 0x1234;
    reporting.globalParam[24] = 0xABCD;   // not compared, but dumped

    QStringList logged;
    QVERIFY(BoardSync::compare(reporting, other, &logged));
    QCOMPARE(logged.size(), 3);
    QCOMPARE(logged.at(1), hexBlock(reporting));
    QCOMPARE(logged.at(2), hexBlock(other));
    // Index 1 still holds 101, which is 0x0065, hence 65 00 after the altered element. Literal
    // text also catches a mistake that hexBlock and the unit might share.
    QVERIFY(logged.at(1).startsWith(QLatin1String("34 12 65 00 ")));
    QVERIFY(logged.at(1).endsWith(QLatin1String(" cd ab")));
    // 25 elements of two bytes give 50 bytes, each with two digits and a space except after the
    // last: 149 characters.
    QCOMPARE(logged.at(1).size(), 50 * 3 - 1);
}

void TestBoardSync::firstModeDifferenceOnly()
{
    DeviceConfigRecord reporting;
    DeviceConfigRecord other;
    fillAlike(reporting, 0);
    fillAlike(other, 1);
    // Mode 1: a hold value; within mode 1 the reverse value comes first.
    change(reporting, Field::ModeValue, 1, 3);
    change(reporting, Field::ModeValue, 1, 2);
    change(reporting, Field::ModeMask, 3, 2);

    QStringList logged;
    QVERIFY(BoardSync::compare(reporting, other, &logged));
    // Index 2 of mode 1 starts as 1000 + 100 + 2 = 1102 and becomes 1109. The hold value and the
    // mask in mode 3 stay out of the log.
    QCOMPARE(logged, (QStringList{"1109", "1102", "e_TurntablReverseTimeInterval  diff"}));
}

void TestBoardSync::everyStepRuns()
{
    DeviceConfigRecord reporting;
    DeviceConfigRecord other;
    fillAlike(reporting, 0);
    fillAlike(other, 1);
    change(reporting, Field::Global, 0, 5);
    change(reporting, Field::ModeMask, 2, 3);
    change(reporting, Field::Levels, 0, 0);
    change(reporting, Field::Sleep, 0, 0);
    change(reporting, Field::RunMode, 0, 0);

    QStringList logged;
    QVERIFY(BoardSync::compare(reporting, other, &logged));
    // Three global lines, one for the mode and one each for levels, sleep and run mode make 7. A
    // find in one group must not keep the later groups from being checked.
    QCOMPARE(logged.size(), 7);
    QCOMPARE(logged.at(0), QStringLiteral(" globalParam diff"));
    QCOMPARE(logged.mid(3), (QStringList{" e_TurntableHoldTime  mask diff", " turnableWeightLevel  diff",
                                         " SleepUint diff", " run_mod diff"}));
}

void TestBoardSync::copyChangesExactlyTheSet()
{
    DeviceConfigRecord source;
    DeviceConfigRecord destination;
    fillAlike(source, 0);
    fillAlike(destination, 1);
    // Every field of the source differs from the destination's.
    for (int i = 0; i < kGlobalParamCount; ++i)
        source.globalParam[i] += 1;
    for (int m = 0; m < kModeCount; ++m) {
        for (int i = 0; i < kGlobalParamCount; ++i) {
            source.modeParam[m][i] += 1;
            source.modeParamMask[m][i] ^= 1;
        }
        for (int k = 0; k < kKeyMapSize; ++k)
            source.modeKeyMap[m][k] += 1;
    }
    for (auto &level : source.turnableWeightLevel)
        level += 1;
    source.SleepUint = 1;
    source.run_mod = 0;
    // fillAlike leaves the colours and extParam alone, so the checks for 0 below rely on a new
    // record starting with zeros there.
    source.turntableColor[1][1].value = 0.5f;
    source.lightBarColor[0].hue = 20.0f;
    source.extParam[0] = 9;

    BoardSync::copyShared(source, &destination);

    // Stands for the destination before the copy, which has overwritten the real one. It needs the
    // same role to be a true twin.
    DeviceConfigRecord untouched;
    fillAlike(untouched, 1);
    // At index 12 the source's 100 + 12 + 1 = 113 must arrive; at 13 the destination keeps its own
    // 113 and must not take 114.
    for (int i = 0; i < kGlobalParamCount; ++i)
        QCOMPARE(destination.globalParam[i], i <= 12 ? source.globalParam[i] : untouched.globalParam[i]);
    for (int m = 0; m < kModeCount; ++m) {
        for (int i = 0; i < kGlobalParamCount; ++i) {
            const bool shared = i >= 2 && i <= 4;
            QCOMPARE(destination.modeParam[m][i], shared ? source.modeParam[m][i] : untouched.modeParam[m][i]);
            QCOMPARE(destination.modeParamMask[m][i],
                     shared ? source.modeParamMask[m][i] : untouched.modeParamMask[m][i]);
        }
        for (int k = 0; k < kKeyMapSize; ++k)
            QCOMPARE(destination.modeKeyMap[m][k], untouched.modeKeyMap[m][k]);
    }
    for (int i = 0; i < kWeightLevelCount; ++i)
        QCOMPARE(destination.turnableWeightLevel[i], source.turnableWeightLevel[i]);
    QCOMPARE(destination.SleepUint, source.SleepUint);
    QCOMPARE(destination.run_mod, source.run_mod);
    // The role must stay: taking the source's 0 would leave both boards with one role, a pair that
    // comparable() has to refuse.
    QCOMPARE(destination.runRole, uint8_t(1));
    QCOMPARE(destination.turntableColor[1][1].value, 0.0f);
    QCOMPARE(destination.lightBarColor[0].hue, 0.0f);
    QCOMPARE(destination.extParam[0], uint8_t(0));

    // Afterwards the two compare equal.
    QStringList logged;
    // Globals from 13 up and the key maps still differ. The result is equal only because compare()
    // looks at nothing that copyShared() leaves behind; otherwise a copy would not settle the
    // difference.
    QVERIFY(!BoardSync::compare(destination, source, &logged));
    QVERIFY(logged.isEmpty());
}

void TestBoardSync::comparable_data()
{
    QTest::addColumn<int>("roleA");
    QTest::addColumn<int>("roleB");
    QTest::addColumn<bool>("roleReadA");
    QTest::addColumn<quint32>("missingB");   // blocks B lacks
    QTest::addColumn<bool>("expected");

    QTest::newRow("0 and 1") << 0 << 1 << true << 0u << true;
    QTest::newRow("1 and 0") << 1 << 0 << true << 0u << true;
    QTest::newRow("both 0") << 0 << 0 << true << 0u << false;
    QTest::newRow("both 1") << 1 << 1 << true << 0u << false;
    // Differing roles are not enough: 7 is neither 0 nor 1.
    QTest::newRow("role 7") << 7 << 0 << true << 0u << false;
    QTest::newRow("role not read") << 0 << 1 << false << 0u << false;
    // The cast matters because Qt Test wants a row's value to have exactly its column's type.
    QTest::newRow("mode 4 block not read") << 0 << 1 << true << quint32(ReadMask::modeParam(4)) << false;
    QTest::newRow("levels not read") << 0 << 1 << true << quint32(ReadMask::kLevels) << false;
    QTest::newRow("run mode not read") << 0 << 1 << true << quint32(ReadMask::kRunMode) << false;
    QTest::newRow("key map not read") << 0 << 1 << true << quint32(ReadMask::keyMap(2)) << true;
}

void TestBoardSync::comparable()
{
    QFETCH(int, roleA);
    QFETCH(int, roleB);
    QFETCH(bool, roleReadA);
    QFETCH(quint32, missingB);
    QFETCH(bool, expected);

    DeviceConfigRecord a;
    DeviceConfigRecord b;
    fillAlike(a, uint8_t(roleA));
    fillAlike(b, uint8_t(roleB));
    if (!roleReadA)
        a.readMask = a.readMask.load() & ~ReadMask::kRunRole;
    // The key map bit is added before the missing blocks are cleared, so the last row surely lacks
    // it. The other order would put it back.
    b.readMask = (b.readMask.load() | ReadMask::keyMap(2)) & ~missingB;
    QCOMPARE(BoardSync::comparable(a, b, writeAllBlocks()), expected);
    // Only a can lack its role and only b its blocks, so swapping them tries each refusal in both
    // positions.
    QCOMPARE(BoardSync::comparable(b, a, writeAllBlocks()), expected);
}

// The arguments are the wanted role, then the roles of side 0 and side 1. The result is the index
// of the first side with that role, or -1, which must not be used as an index.
void TestBoardSync::sourceSide_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("side0");
    QTest::addColumn<int>("side1");
    QTest::addColumn<int>("source");
    QTest::newRow("1P on side 0") << 0 << 0 << 1 << 0;
    QTest::newRow("1P on side 1") << 0 << 1 << 0 << 1;
    QTest::newRow("2P on side 0") << 1 << 1 << 0 << 0;
    QTest::newRow("2P on side 1") << 1 << 0 << 1 << 1;
    QTest::newRow("both 1P, side 0 first") << 0 << 0 << 0 << 0;
    QTest::newRow("nobody") << 1 << 0 << 0 << -1;
}

void TestBoardSync::sourceSide()
{
    QFETCH(int, role);
    QFETCH(int, side0);
    QFETCH(int, side1);
    QFETCH(int, source);
    QCOMPARE(BoardSync::sourceSide(uint8_t(role), uint8_t(side0), uint8_t(side1)), source);
}

// Runs with a QCoreApplication and no GUI. The moc include that follows is needed because a
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBoardSync)
#include "tst_boardsync.moc"
