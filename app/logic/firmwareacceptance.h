#pragma once

#include <QString>

// Whether a firmware file's image fits a board, from the two version texts
// alone: the board's CMD_SYNC_VERSION reply and the image's "Version".
namespace FirmwareAcceptance {

// The product key of a factory board, which takes an image of any model.
inline constexpr char kFactoryKey[] = "QM410_Z7FACTORY";

// Both texts split at every "_", empty parts kept: accepted when each has
// at least two parts and the first two are equal (case-sensitive), else
// only when the board's text contains kFactoryKey.
bool accepts(const QString &boardVersion, const QString &imageVersion);

} // namespace FirmwareAcceptance
