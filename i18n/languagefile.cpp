#include "languagefile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
    QString target = filePath;
    const QFileInfo info(filePath);
    if (info.isSymLink()) {
        // Replace the file the link leads to and keep the link.
        target = info.canonicalFilePath();
        if (target.isEmpty() || !QFileInfo(target).isFile()) {
            if (reason)
                *reason = QStringLiteral("symbolic link does not lead to a regular file");
            return false;
        }
    }

    QSaveFile file(target);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        if (reason)
            *reason = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}
