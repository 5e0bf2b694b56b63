/*
 * Converts a supply reading to volts, picks a colour band and builds the rich text. text and
 * unfedText share formatted, so both follow the same bands.
 */
#include "supplyvoltage.h"

#include "devicelayout.h"

namespace SupplyVoltage {

namespace {

const QString kLowFormat = QStringLiteral("<font color=#FF594B>%1</font>");
const QString kMiddleFormat = QStringLiteral("<font color=#FFBF00>%1</font>");
const QString kHighFormat = QStringLiteral("<font color=#00BBA0>%1</font>");

QString formatted(float value)
{
    // The band uses the unrounded value: 7.96 reads "8.0V" but keeps the low colour.
    const QString &format = band(value) == Band::Low ? kLowFormat
        : band(value) == Band::Middle                ? kMiddleFormat
                                                     : kHighFormat;
    return format.arg(QString::number(double(value), 'f', 1) + QLatin1Char('V'));
}

} // namespace

float volts(uint16_t reading)
{
    const float fraction = float(reading) * 0.000244140625f;
    // Evaluated left to right in double, so 5 / 3 is never an integer division. A reading of 2048
    // gives 0.5, then 1.6, 8, 2.667 and finally about 10.747 V.
    return float(double(fraction) * 3.2 * 5 / 3 * 133 / 33);
}

Band band(float volts)
{
    const double v = volts;
    if (v <= 7.999999)
        return Band::Low;
    if (v >= 8.0 && v <= 10.9999)
        return Band::Middle;
    return Band::High;
}

QString text(uint16_t reading)
{
    return formatted(volts(reading));
}

QString unfedText()
{
    return formatted(0.0f);
}

ReadOut readOutOf(int runRole, int deviceKind)
{
    if (runRole == 0 || DeviceLayout::isSingleBoardKind(deviceKind))
        return ReadOut::Left;
    return runRole == 1 ? ReadOut::Right : ReadOut::None;
}

} // namespace SupplyVoltage
