// The supply read-outs' conversion and format over plain readings.

#include "supplyvoltage.h"

#include <QtTest>

class TestSupplyVoltage : public QObject
{
    Q_OBJECT

private slots:
    void readingToText_data();
    void readingToText();
    void bandEdges_data();
    void bandEdges();
    void unfedReadOut();
};

void TestSupplyVoltage::readingToText_data()
{
    QTest::addColumn<int>("reading");
    QTest::addColumn<double>("volts");
    QTest::addColumn<QString>("text");
    const QString low = QStringLiteral("<font color=#FF594B>%1</font>");
    const QString middle = QStringLiteral("<font color=#FFBF00>%1</font>");
    const QString high = QStringLiteral("<font color=#00BBA0>%1</font>");
    QTest::newRow("0") << 0 << 0.0 << low.arg("0.0V");
    // The colour follows the exact voltage and not the rounded text: 7.9976 and 8.0029 both print
    // as 8.0V, yet the first is low and the second middle.
    QTest::newRow("1524 just below 8") << 1524 << 7.9976 << low.arg("8.0V");
    QTest::newRow("1525 just above 8") << 1525 << 8.0029 << middle.arg("8.0V");
    QTest::newRow("2000") << 2000 << 10.4956 << middle.arg("10.5V");
    QTest::newRow("2048") << 2048 << 10.7475 << middle.arg("10.7V");
    QTest::newRow("2096 just below 11") << 2096 << 10.9994 << middle.arg("11.0V");
    QTest::newRow("2097 just above 11") << 2097 << 11.0046 << high.arg("11.0V");
    // The largest 16-bit reading; the result is not capped.
    QTest::newRow("65535") << 65535 << 343.914 << high.arg("343.9V");
}

void TestSupplyVoltage::readingToText()
{
    QFETCH(int, reading);
    QFETCH(double, volts);
    QFETCH(QString, text);
    // One count is about 0.0052 V (10.4956 / 2000), so this tolerance also catches a result that
    // is off by a single reading.
    QVERIFY(qAbs(double(SupplyVoltage::volts(uint16_t(reading))) - volts) < 0.0005);
    QCOMPARE(SupplyVoltage::text(uint16_t(reading)), text);
}

void TestSupplyVoltage::bandEdges_data()
{
    QTest::addColumn<float>("volts");
    QTest::addColumn<int>("band");
    // No reading falls between 7.999999 and 8.0 or between 10.9999 and 11.0.
    QTest::newRow("7.99") << 7.99f << int(SupplyVoltage::Band::Low);
    // A limit belongs to the band above it: exactly 8.0 is already Middle and exactly 11.0 already
    // High.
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
    // The same text as for a reading of 0, so a display without data looks like one at zero volts.
    QCOMPARE(SupplyVoltage::unfedText(), QStringLiteral("<font color=#FF594B>0.0V</font>"));
}

QTEST_APPLESS_MAIN(TestSupplyVoltage)
#include "tst_supplyvoltage.moc"
