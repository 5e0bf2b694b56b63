// The colour conversions and the colour buttons' sheet, without widgets.

#include "colourconversion.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

using Rgb = std::array<int, 3>;

// The bytes start as 1, 2, 3, which no row expects, so a conversion that wrote nothing would fail.
Rgb toRgb(float h, float s, float v)
{
    const HsvColor colour{h, s, v};
    quint8 rgb[3] = {1, 2, 3};
    HsvToRgb(&colour, 1, rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

// No row expects -1, so a field left unwritten shows.
HsvColor toHsv(int r, int g, int b)
{
    const quint8 rgb[3] = {quint8(r), quint8(g), quint8(b)};
    HsvColor colour{-1.0f, -1.0f, -1.0f};
    RgbToHsv(rgb, 1, &colour);
    return colour;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

} // namespace

// The alias is needed here: the comma in std::array<int, 3> would split the macro's argument in
// two.
Q_DECLARE_METATYPE(Rgb)

class TestColourConversion : public QObject
{
    Q_OBJECT

private slots:
    void hsvToRgb_data();
    void hsvToRgb();
    void hsvToRgbWritesEveryColour();
    void rgbToHsv_data();
    void rgbToHsv();
    void roundTrip_data();
    void roundTrip();
    void buttonSheet();
};

void TestColourConversion::hsvToRgb_data()
{
    QTest::addColumn<float>("h");
    QTest::addColumn<float>("s");
    QTest::addColumn<float>("v");
    QTest::addColumn<Rgb>("rgb");

    QTest::newRow("white") << 0.0f << 0.0f << 1.0f << Rgb{255, 255, 255};
    QTest::newRow("green") << 120.0f << 1.0f << 1.0f << Rgb{0, 255, 0};
    QTest::newRow("red") << 0.0f << 1.0f << 1.0f << Rgb{255, 0, 0};
    QTest::newRow("blue") << 240.0f << 1.0f << 1.0f << Rgb{0, 0, 255};
    QTest::newRow("black") << 200.0f << 0.5f << 0.0f << Rgb{0, 0, 0};
    // 90 / 60 = 1.5, so the hue is halfway through sector 1 and red is 0.5. 0.5 * 255 = 127.5 must
    // come out as 127: the fraction is dropped, not rounded.
    QTest::newRow("sector 1") << 90.0f << 1.0f << 1.0f << Rgb{127, 255, 0};
    QTest::newRow("sector 3") << 210.0f << 1.0f << 1.0f << Rgb{0, 127, 255};
    QTest::newRow("sector 4") << 270.0f << 1.0f << 1.0f << Rgb{127, 0, 255};
    QTest::newRow("sector 5") << 330.0f << 1.0f << 1.0f << Rgb{255, 0, 127};
    // Outside the board's ranges: wrapped, clamped or taken as 0.
    QTest::newRow("360 is 0") << 360.0f << 1.0f << 1.0f << Rgb{255, 0, 0};
    QTest::newRow("720 is 0") << 720.0f << 1.0f << 1.0f << Rgb{255, 0, 0};
    QTest::newRow("-30 is 330") << -30.0f << 1.0f << 1.0f << Rgb{255, 0, 127};
    QTest::newRow("-360 is 0") << -360.0f << 1.0f << 1.0f << Rgb{255, 0, 0};
    // In float, -1e-6 + 360 rounds to exactly 360, so a wrapped hue can land on the upper end and
    // must still count as 0.
    QTest::newRow("tiny negative hue") << -1e-6f << 1.0f << 1.0f << Rgb{255, 0, 0};
    QTest::newRow("NaN hue") << kNaN << 1.0f << 1.0f << Rgb{255, 0, 0};
    QTest::newRow("infinite hue") << kInf << 1.0f << 1.0f << Rgb{255, 0, 0};
    // Saturation taken as 0 gives white at full value, whatever the hue.
    QTest::newRow("NaN saturation") << 120.0f << kNaN << 1.0f << Rgb{255, 255, 255};
    QTest::newRow("NaN value") << 120.0f << 1.0f << kNaN << Rgb{0, 0, 0};
    QTest::newRow("saturation above 1") << 120.0f << 3.0f << 1.0f << Rgb{0, 255, 0};
    QTest::newRow("saturation below 0") << 120.0f << -2.0f << 1.0f << Rgb{255, 255, 255};
    QTest::newRow("value above 1") << 0.0f << 1.0f << 2.0f << Rgb{255, 0, 0};
    QTest::newRow("value below 0") << 0.0f << 1.0f << -1.0f << Rgb{0, 0, 0};
    QTest::newRow("infinite value") << 0.0f << 1.0f << -kInf << Rgb{0, 0, 0};
}

void TestColourConversion::hsvToRgb()
{
    QFETCH(float, h);
    QFETCH(float, s);
    QFETCH(float, v);
    QFETCH(Rgb, rgb);
    QCOMPARE(toRgb(h, s, v), rgb);
}

void TestColourConversion::hsvToRgbWritesEveryColour()
{
    // A turntable pair converts together: six bytes, the first colour first.
    const HsvColor pair[2] = {{0.0f, 1.0f, 1.0f}, {240.0f, 1.0f, 1.0f}};
    // The seventh byte is a guard: it must still be 9, which shows that two colours write six
    // bytes and no more.
    quint8 rgb[7] = {9, 9, 9, 9, 9, 9, 9};
    HsvToRgb(pair, 2, rgb);
    const quint8 expected[7] = {255, 0, 0, 0, 0, 255, 9};
    // The lengths are given because the data contains zero bytes, at which a plain C string would
    // end.
    QCOMPARE(QByteArray(reinterpret_cast<char *>(rgb), 7), QByteArray(reinterpret_cast<const char *>(expected), 7));
}

void TestColourConversion::rgbToHsv_data()
{
    QTest::addColumn<Rgb>("rgb");
    QTest::addColumn<float>("h");
    QTest::addColumn<float>("s");
    QTest::addColumn<float>("v");

    // Equal channels leave no spread to derive a hue from, so hue and saturation are both expected
    // as 0.
    QTest::newRow("grey 128") << Rgb{128, 128, 128} << 0.0f << 0.0f << 128.0f / 255.0f;
    QTest::newRow("white") << Rgb{255, 255, 255} << 0.0f << 0.0f << 1.0f;
    // The largest channel is 0 here, so saturation cannot be found by dividing by it and must
    // still come out as 0.
    QTest::newRow("black") << Rgb{0, 0, 0} << 0.0f << 0.0f << 0.0f;
    QTest::newRow("red") << Rgb{255, 0, 0} << 0.0f << 1.0f << 1.0f;
    QTest::newRow("green") << Rgb{0, 255, 0} << 120.0f << 1.0f << 1.0f;
    QTest::newRow("blue") << Rgb{0, 0, 255} << 240.0f << 1.0f << 1.0f;
    // From -30.12 + 360.
    QTest::newRow("pink") << Rgb{255, 0, 128} << 329.88235f << 1.0f << 1.0f;
    QTest::newRow("dark cyan") << Rgb{0, 100, 100} << 180.0f << 1.0f << 100.0f / 255.0f;
}

void TestColourConversion::rgbToHsv()
{
    QFETCH(Rgb, rgb);
    QFETCH(float, h);
    QFETCH(float, s);
    QFETCH(float, v);
    const HsvColor colour = toHsv(rgb[0], rgb[1], rgb[2]);
    // Hue gets an absolute tolerance because it is the result of several float steps. QCOMPARE
    // below is tighter: it allows a small relative error, and none when 0 is expected.
    QVERIFY2(std::fabs(colour.hue - h) < 1e-3f, qPrintable(QString::number(colour.hue)));
    QCOMPARE(colour.saturation, s);
    QCOMPARE(colour.value, v);
}

void TestColourConversion::roundTrip_data()
{
    QTest::addColumn<Rgb>("rgb");
    QTest::addColumn<Rgb>("back");
    // Exact arithmetic would return 128. The float result falls just short of it, and dropping the
    // fraction leaves 127.
    QTest::newRow("pink loses one") << Rgb{255, 0, 128} << Rgb{255, 0, 127};
    QTest::newRow("red") << Rgb{255, 0, 0} << Rgb{255, 0, 0};
    QTest::newRow("grey 128") << Rgb{128, 128, 128} << Rgb{128, 128, 128};
    // The smallest step above black must survive: 1 / 255 * 255 may not drop to 0.
    QTest::newRow("grey 1") << Rgb{1, 1, 1} << Rgb{1, 1, 1};
    QTest::newRow("black") << Rgb{0, 0, 0} << Rgb{0, 0, 0};
    QTest::newRow("white") << Rgb{255, 255, 255} << Rgb{255, 255, 255};
}

void TestColourConversion::roundTrip()
{
    QFETCH(Rgb, rgb);
    QFETCH(Rgb, back);
    const quint8 bytes[3] = {quint8(rgb[0]), quint8(rgb[1]), quint8(rgb[2])};
    HsvColor colour;
    RgbToHsv(bytes, 1, &colour);
    QCOMPARE(toRgb(colour.hue, colour.saturation, colour.value), back);
}

void TestColourConversion::buttonSheet()
{
    const QString sheet = colourButtonStyleSheet(12, 0, 255);
    // The fourth number is the alpha, which alone tells the three button states apart: 222 normal,
    // 255 hover, 200 pressed.
    QCOMPARE(sheet.count(QStringLiteral("rgba(12,0,255,222)")), 1);
    QCOMPARE(sheet.count(QStringLiteral("rgba(12,0,255,255)")), 1);
    QCOMPARE(sheet.count(QStringLiteral("rgba(12,0,255,200)")), 1);
    // A place marker left unfilled by QString::arg would show as a percent sign.
    QVERIFY(!sheet.contains(QLatin1Char('%')));
    for (const char *declaration : {"padding:0px 0px;", "border-radius:11px;", "font-size: 9pt;", "color: #222222;"})
        QCOMPARE(sheet.count(QLatin1String(declaration)), 1);
    const int normal = sheet.indexOf(QLatin1String("QPushButton {"));
    const int hover = sheet.indexOf(QLatin1String("QPushButton:hover {"));
    const int pressed = sheet.indexOf(QLatin1String("QPushButton:pressed {"));
    // indexOf gives -1 for a missing block, which breaks this chain of comparisons, so presence
    // and order are checked together.
    QVERIFY(normal >= 0 && normal < hover && hover < pressed);
    QVERIFY(sheet.indexOf(QLatin1String(",222)")) < hover);
    // The closing bracket matters: blue is 255 too, but a comma follows it, so only the alpha
    // matches.
    QVERIFY(sheet.indexOf(QLatin1String(",255)")) > hover && sheet.indexOf(QLatin1String(",255)")) < pressed);
    // Black checks that zeros are written as digits in all three states.
    QCOMPARE(colourButtonStyleSheet(0, 0, 0).count(QStringLiteral("rgba(0,0,0,")), 3);
}

// No application object is created, so tests added here must not depend on one.
QTEST_APPLESS_MAIN(TestColourConversion)
#include "tst_colourconversion.moc"
