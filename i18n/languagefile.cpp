#include "languagefile.h"

#include "atomicfilewriter.h"

#include <QFile>
#include <QFileInfo>

LanguageFile::LanguageFile(const QString &path)
    : filePath(path)
{
}

LanguageFile::Content LanguageFile::read() const
{
    Content content;
    const QFileInfo info(filePath);
    // exists() follows links; a dangling link is still an entry of the directory.
    if (!info.exists() && !info.isSymLink()) {
        content.status = Status::Missing;
        return content;
    }
    if (!info.exists()) {
        content.status = Status::NotReadable;
        content.reason = QStringLiteral("symbolic link to a missing file");
        return content;
    }
    if (!info.isFile()) {
        content.status = Status::NotReadable;
        content.reason = QStringLiteral("not a regular file");
        return content;
    }
    if (info.size() > kMaxSize) {
        content.status = Status::TooLarge;
        content.reason = QStringLiteral("larger than %1 bytes").arg(kMaxSize);
        return content;
    }

    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        content.status = Status::NotReadable;
        content.reason = file.errorString();
        return content;
    }
    // Reserves the file's size, not the cap. A file that grew since the
    // check is read on up to one byte over the cap, which tells it.
    content.bytes = file.read(info.size() + 1);
    if (content.bytes.size() > info.size() && file.error() == QFileDevice::NoError)
        content.bytes += file.read(kMaxSize + 1 - content.bytes.size());
    if (file.error() != QFileDevice::NoError) {
        content.status = Status::ReadError;
        content.reason = file.errorString();
        content.bytes.clear();
        return content;
    }
    if (content.bytes.size() > kMaxSize) {
        content.status = Status::TooLarge;
        content.reason = QStringLiteral("larger than %1 bytes").arg(kMaxSize);
        content.bytes.clear();
        return content;
    }
    content.status = Status::Ok;
    return content;
}

bool LanguageFile::write(const QByteArray &bytes, QString *reason) const
{
    return AtomicFileWriter::replace(filePath, bytes, reason);
}
