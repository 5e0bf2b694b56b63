#pragma once

#include "protocolsizes.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The checks of the two small board tables the window edits as text: the
// ten turntable weight levels and the debug parameters.
namespace EditedTables {

constexpr uint kMaxWeightLevel = 100;
constexpr int kDebugParamCount = 8;

using WeightLevels = std::array<quint8, kWeightLevelCount>;

// The literal texts of the refusal tip (no language pack key).
constexpr const char *kInvalidText = "Invalid parameter";
constexpr const char *kInvalidButton = "error";

// Each text as an unsigned decimal number, 0 when it is not one. None when
// any value is above 100 (or the count is not ten): nothing is stored then,
// so no record ends up half changed.
std::optional<WeightLevels> weightLevels(const QStringList &texts);

// A debug parameter is one byte: none above 255 rather than its low byte.
std::optional<quint8> debugParam(const QString &text);

} // namespace EditedTables
