/*
 * Builds a fixed-size firmware file in layers: decrypted() lays the header text and the image out
 * in one block, encrypted() ciphers that block and then adjusts its length, and write() stores the
 * result. The public fields are read only when these methods run, so a caller can alter them after
 * construction to get a file that is malformed in one chosen way. simulatedImage() puts a version
 * text at the front of an image and versionInImage() reads it back.
 */
#include "firmwarefilebuilder.h"

#include "aes.h"

#include <QFile>
#include <QJsonDocument>

FirmwareFileBuilder::FirmwareFileBuilder(const QString &version, const QByteArray &image)
    : header(headerText(standardHeader(version, image.size())))
    , image(image)
{
}

QJsonObject FirmwareFileBuilder::standardHeader(const QString &version, int imageLength)
{
    QJsonObject header;
    header.insert(QStringLiteral("Num"), 1);
    header.insert(QStringLiteral("bin_len"), QString::number(imageLength));
    header.insert(QStringLiteral("Version"), version);
    header.insert(QStringLiteral("CLog"), QStringLiteral("change log"));
    header.insert(QStringLiteral("ELog"), QStringLiteral("change log"));
    header.insert(QStringLiteral("JLog"), QStringLiteral("change log"));
    return header;
}

QByteArray FirmwareFileBuilder::headerText(const QJsonObject &header)
{
    return QJsonDocument(header).toJson(QJsonDocument::Compact);
}

QByteArray FirmwareFileBuilder::decrypted() const
{
    QByteArray bytes(kFileSize, '\0');
    if (terminateHeader) {
        // The text is cut so that its terminator still falls inside the header area.
        bytes.replace(0, qMin(header.size(), kImageOffset - 1), header.left(kImageOffset - 1));
    } else {
        // Spaces go in first, so that a header shorter than the area leaves no zero fill behind
        // it.
        bytes.replace(0, kImageOffset, QByteArray(kImageOffset, ' '));
        bytes.replace(0, qMin(header.size(), kImageOffset), header.left(kImageOffset));
    }
    const int imageRoom = kFileSize - kImageOffset;
    // Replacing a range by exactly as many bytes keeps the array at kFileSize; a longer
    // replacement would grow it.
    bytes.replace(kImageOffset, qMin(image.size(), imageRoom), image.left(imageRoom));
    return bytes;
}

QByteArray FirmwareFileBuilder::encrypted(const std::array<uint8_t, 16> &key) const
{
    QByteArray bytes = decrypted();
    AES(key.data()).Encrypt(reinterpret_cast<uint8_t *>(bytes.data()), kFileSize);
    // The length changes after encryption: a cut file holds the leading ciphertext, and padding is
    // plain zeros.
    if (fileSize < kFileSize)
        bytes.truncate(qMax(0, fileSize));
    else if (fileSize > kFileSize)
        bytes.append(QByteArray(fileSize - kFileSize, '\0'));
    return bytes;
}

bool FirmwareFileBuilder::write(const QString &path, const std::array<uint8_t, 16> &key) const
{
    const QByteArray bytes = encrypted(key);
    QFile file(path);
    // A short write counts as a failure too.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray FirmwareFileBuilder::patternImage(int length, uint8_t seed)
{
    QByteArray bytes(qMax(0, length), '\0');
    uint32_t state = seed;
    for (int i = 0; i < bytes.size(); ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = char(state >> 16);
    }
    return bytes;
}

QByteArray FirmwareFileBuilder::simulatedImage(const QString &version, int length)
{
    QByteArray bytes = QByteArray(kVersionMarker) + version.toUtf8() + '\0';
    const int head = bytes.size();
    // With a one-letter version head is 14 + 1 + 1 = 16. Length 16 keeps the text and adds no
    // pattern; length 15 loses the zero byte, and versionInImage() then returns an empty string.
    if (length <= head)
        return bytes.left(qMax(0, length));
    return bytes + patternImage(length - head);
}

QString FirmwareFileBuilder::versionInImage(const QByteArray &image)
{
    const QByteArray marker(kVersionMarker);
    if (!image.startsWith(marker))
        return QString();
    const int end = image.indexOf('\0', marker.size());
    if (end < 0)
        return QString();
    return QString::fromUtf8(image.mid(marker.size(), end - marker.size()));
}
