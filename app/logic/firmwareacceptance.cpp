/*
 * Compares the leading underscore-separated parts of two version texts, with a way past the match
 * for factory boards.
 */
#include "firmwareacceptance.h"

#include <QStringList>

namespace FirmwareAcceptance {

bool accepts(const QString &boardVersion, const QString &imageVersion)
{
    const QStringList board = boardVersion.split(QLatin1Char('_'));
    const QStringList image = imageVersion.split(QLatin1Char('_'));
    // Later parts are not compared: "A_B_1" fits "A_B_2" but not "A_C_1".
    if (board.size() >= 2 && image.size() >= 2 && board.at(0) == image.at(0) && board.at(1) == image.at(1))
        return true;
    return boardVersion.contains(QLatin1String(kFactoryKey));
}

} // namespace FirmwareAcceptance
