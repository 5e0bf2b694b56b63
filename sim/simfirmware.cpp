// simfirmware FILE MODEL [VERSION]: writes a firmware file that the
// simulated boards take, encrypted with the simulator's firmware key. MODEL
// is a board name of VELTRIX_SIM_BOARDS (double, single, plus, entry,
// factory); VERSION defaults to that model's version with its V number
// raised by one, so a board comes back from the upgrade visibly changed.
#include "firmwarefilebuilder.h"
#include "firmwareimage.h"
#include "simkeys.h"
#include "simulatedbus.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

namespace {

// "QM410_VJS_V213_20250519" gives "QM410_VJS_V214_20250519"; a text
// without a V number gets "_V1" appended.
QString nextVersion(const QString &version)
{
    QStringList parts = version.split(QLatin1Char('_'));
    static const QRegularExpression number(QStringLiteral("^V(\\d+)$"));
    for (int i = parts.size() - 1; i >= 0; --i) {
        const QRegularExpressionMatch m = number.match(parts.at(i));
        if (m.hasMatch()) {
            parts[i] = QLatin1Char('V') + QString::number(m.captured(1).toLongLong() + 1);
            return parts.join(QLatin1Char('_'));
        }
    }
    return version + QStringLiteral("_V1");
}

} // namespace

int main(int argc, char **argv)
{
    QTextStream err(stderr);
    if (argc < 3 || argc > 4) {
        err << "usage: simfirmware FILE MODEL [VERSION]\n"
               "  MODEL: double, single, plus, entry or factory\n";
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QString version;
    if (!SimulatedBus::presetByName(QString::fromLocal8Bit(argv[2]), nullptr, &version)) {
        err << "simfirmware: unknown model " << argv[2] << "\n";
        return 2;
    }
    version = argc == 4 ? QString::fromLocal8Bit(argv[3]) : nextVersion(version);

    const QByteArray image = FirmwareFileBuilder::simulatedImage(version, FirmwareImage::kCapacity);
    if (!FirmwareFileBuilder(version, image).write(path, SimKeys::keySet().kFirmwareFileKey)) {
        err << "simfirmware: cannot write " << path << "\n";
        return 1;
    }
    if (!path.contains(QLatin1String(".fenlark")))
        err << "simfirmware: the program loads only files whose path contains \".fenlark\"\n";
    QTextStream(stdout) << path << ": " << version << "\n";
    return 0;
}
