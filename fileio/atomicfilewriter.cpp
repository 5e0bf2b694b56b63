#include "atomicfilewriter.h"

#include <QFileInfo>
#include <QSaveFile>

namespace AtomicFileWriter {

namespace {

bool fail(QString *reason, const QString &why)
{
    if (reason)
        *reason = why;
    return false;
}

} // namespace

bool replace(const QString &path, const QByteArray &bytes, QString *reason)
{
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink()) {
        target = info.canonicalFilePath();
        if (target.isEmpty() || !QFileInfo(target).isFile())
            return fail(reason, QStringLiteral("symbolic link does not lead to a regular file"));
    }

    QSaveFile file(target);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(reason, file.errorString());
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) {
            const QString why = file.errorString();
            file.cancelWriting();
            return fail(reason, why);
        }
        written += n;
    }
    // What the file system holds, not what the writes claimed.
    if (file.size() != bytes.size()) {
        file.cancelWriting();
        return fail(reason, QStringLiteral("only %1 of %2 bytes were written").arg(file.size()).arg(bytes.size()));
    }
    if (!file.commit())
        return fail(reason, file.errorString());
    return true;
}

} // namespace AtomicFileWriter
