// The supply read-outs' conversion and format over plain readings.

#include "devicekind.h"
#include "supplyvoltage.h"

#include <QtTest>

// Follows a raw 16-bit supply reading through its conversion to volts, its colour band and the
// rich text shown, then checks which read-out a board's role and kind select. The table-driven
// slots get their rows from the matching _data slot and run once per row. Enum values travel
// through the tables as int and are cast on both sides of the comparison, so a new enum value
// needs the same cast.
class TestSupplyVoltage : public QObject
{
    Q_OBJECT

private slots:
    void readingToText_data();
    void readingToText();
    void bandEdges_data();
    void bandEdges();
    void unfedReadOut();
    void readOutByRoleAndKind_data();
    void readOutByRoleAndKind();
};

void TestSupplyVoltage::readingToText_data()
{
    QTest::addColumn<int>("reading");
    QTest::addColumn<double>("volts");
    QTest::addColumn<QString>("text");
    // One template per band; the text inside carries one decimal, while the colour comes from the
    // unrounded voltage.
    const QString low = QStringLiteral("<font color=#FF594B>%1</font>");
    const QString middle = QStringLiteral("<font color=#FFBF00>%1</font>");
    const QString high = QStringLiteral("<font color=#00BBA0>%1</font>");
    QTest::newRow("0") << 0 << 0.0 << low.arg("0.0V");
    // This row and the next both read 8.0V but differ in colour: 7.9976 is still low, 8.0029 is
    // middle. Choosing the band from the rounded text would break this row.
    QTest::newRow("1524 just below 8") << 1524 << 7.9976 << low.arg("8.0V");
    QTest::newRow("1525 just above 8") << 1525 << 8.0029 << middle.arg("8.0V");
    QTest::newRow("2000") << 2000 << 10.4956 << middle.arg("10.5V");
    QTest::newRow("2048") << 2048 << 10.7475 << middle.arg("10.7V");
    // The same split at the upper edge: 10.9994 rounds to 11.0V yet stays in the middle band.
    QTest::newRow("2096 just below 11") << 2096 << 10.9994 << middle.arg("11.0V");
    QTest::newRow("2097 just above 11") << 2097 << 11.0046 << high.arg("11.0V");
    QTest::newRow("65535") << 65535 << 343.914 << high.arg("343.9V");
}

void TestSupplyVoltage::readingToText()
{
    QFETCH(int, reading);
    QFETCH(double, volts);
    QFETCH(QString, text);
    // One step of the reading is about 0.00525 V, so this tolerance catches a result that is off
    // by a single count, yet allows for float rounding and the four decimals in the table.
    QVERIFY(qAbs(double(SupplyVoltage::volts(uint16_t(reading))) - volts) < 0.0005);
    QCOMPARE(SupplyVoltage::text(uint16_t(reading)), text);
}

void TestSupplyVoltage::bandEdges_data()
{
    QTest::addColumn<float>("volts");
    // The f suffix matters, as a double cell would not match the float column. Each edge belongs
    // to the band above it: 8.0 is middle and 11.0 is high.
    QTest::addColumn<int>("band");
    // No reading falls between 7.999999 and 8.0 or between 10.9999 and 11.0.
    QTest::newRow("7.99") << 7.99f << int(SupplyVoltage::Band::Low);
    QTest::newRow("8.0") << 8.0f << int(SupplyVoltage::Band::Middle);
    QTest::newRow("10.999") << 10.999f << int(SupplyVoltage::Band::Middle);
    QTest::newRow("11.0") << 11.0f << int(SupplyVoltage::Band::High);
    QTest::newRow("negative") << -1.0f << int(SupplyVoltage::Band::Low);
}

void TestSupplyVoltage::bandEdges()
{
    QFETCH(float, volts);
    QFETCH(int, band);
    QCOMPARE(int(SupplyVoltage::band(volts)), band);
}

void TestSupplyVoltage::unfedReadOut()
{
    // A read-out that no board feeds looks exactly like a reading of 0, low colour included.
    QCOMPARE(SupplyVoltage::unfedText(), QStringLiteral("<font color=#FF594B>0.0V</font>"));
}

void TestSupplyVoltage::readOutByRoleAndKind_data()
{
    using ReadOut = SupplyVoltage::ReadOut;
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("readOut");
    QTest::newRow("double, 1P") << 0 << int(DEV_DOUBLE) << int(ReadOut::Left);
    QTest::newRow("double, 2P") << 1 << int(DEV_DOUBLE) << int(ReadOut::Right);
    // A double board has read-outs for roles 0 and 1 only; another role selects none instead of
    // falling back to the left.
    QTest::newRow("double, role 2") << 2 << int(DEV_DOUBLE) << int(ReadOut::None);
    // A single board is served through the 1P column whatever its role.
    QTest::newRow("plus as 2P") << 1 << int(DEV_KESTRELVOX_PLUS) << int(ReadOut::Left);
    QTest::newRow("entry as 2P") << 1 << int(DEV_KESTRELVOX_ENTRY) << int(ReadOut::Left);
    QTest::newRow("single as 2P") << 1 << int(DEV_SINGLE) << int(ReadOut::Left);
    QTest::newRow("single, role 5") << 5 << int(DEV_SINGLE) << int(ReadOut::Left);
    QTest::newRow("single as 1P") << 0 << int(DEV_SINGLE) << int(ReadOut::Left);
    // The factory board keeps its role's read-out, as its controls do.
    QTest::newRow("factory as 2P") << 1 << int(DEV_FACTORY) << int(ReadOut::Right);
    // Unlike the single board with role 5, which still gets the left read-out, a factory board
    // with an unknown role gets none.
    QTest::newRow("factory, role 3") << 3 << int(DEV_FACTORY) << int(ReadOut::None);
}

void TestSupplyVoltage::readOutByRoleAndKind()
{
    QFETCH(int, role);
    QFETCH(int, kind);
    QFETCH(int, readOut);
    QCOMPARE(int(SupplyVoltage::readOutOf(role, kind)), readOut);
}

QTEST_APPLESS_MAIN(TestSupplyVoltage)
#include "tst_supplyvoltage.moc"
