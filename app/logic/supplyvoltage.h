#pragma once

#include <QString>

#include <cstdint>

// The supply read-outs of the key-test view: a board's 16-bit supply
// reading in volts, coloured by band.
namespace SupplyVoltage {

enum class Band { Low, Middle, High };

// reading / 4096 in single precision, then x 3.2 x 5 / 3 x 133 / 33 in
// double precision, kept as a float: the board's divider and reference.
float volts(uint16_t reading);
// Low up to 7.999999 V, middle from 8.0 to 10.9999 V, high otherwise.
Band band(float volts);
// The rich text of a reading: its band's colour around the volts with one
// decimal and "V" (10.747 V: "10.7V").
QString text(uint16_t reading);
// What a read-out that no board feeds shows: 0.0V in the low colour.
QString unfedText();

} // namespace SupplyVoltage
