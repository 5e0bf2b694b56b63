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

enum class ReadOut { None, Left, Right };
// The read-out a connected board feeds: the left (1P) one for role 0 and
// for a single board (ModelTraits::SingleBoard) whatever its role, as its column is
// the 1P one; the right (2P) one for role 1; none for any other role.
ReadOut readOutOf(int runRole, int deviceKind);

} // namespace SupplyVoltage
