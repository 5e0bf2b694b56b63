#include "devicemodels.h"

// Built in this order before main; nothing changes them afterwards.
const QStringList DeviceDisplayNames2 = {
    QStringLiteral("Prime Series Double - QXV"),
    QStringLiteral("KESTRELVOX+ QXW Classic"),
    QStringLiteral("KESTRELVOX Entry Model"),
    QStringLiteral("DeviceQM410Factory"),
    QStringLiteral("Prime Series Single - QXV"),
};

const QStringList DeviceDisplayNames = DeviceDisplayNames2;

const QStringList DeviceProductKeys = {
    QStringLiteral("QM410_VJD-QXV"),
    QStringLiteral("QM410_KESTRELVOX_"),
    QStringLiteral("QM410_KESTRELVOX-Entry-Model"),
    QStringLiteral("QM410_Z7FACTORY"),
    QStringLiteral("QM410_VJS"),
};

const char kFactoryProductKey[] = "QM410_Z7FACTORY";

int deviceModelOf(const QString &productString)
{
    for (int i = 0; i < DeviceProductKeys.size(); ++i) {
        if (productString.indexOf(DeviceProductKeys.at(i), 0, Qt::CaseSensitive) >= 0)
            return i;
    }
    return -1;
}
