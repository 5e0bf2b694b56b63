#include "languagefile.h"

#include "atomicfilewriter.h"
#include "regularfile.h"

#include <QFile>

#include <sys/stat.h>

namespace {

LanguageFile::Content unusable(LanguageFile::Status status, const QString &reason)
{
    LanguageFile::Content content;
    content.status = status;
    content.reason = reason;
    return content;
}

// The path could not be opened: a dangling link is still an entry of the
// directory, not a missing file. Only this rare case costs the extra stats.
LanguageFile::Content notOpened(const RegularFile &file)
{
    const QByteArray name = QFile::encodeName(file.path());
    struct stat info = {};
    if (::stat(name.constData(), &info) == 0) {
        return unusable(LanguageFile::Status::NotReadable,
                        S_ISREG(info.st_mode) ? file.reason() : QStringLiteral("not a regular file"));
    }
    if (::lstat(name.constData(), &info) == 0)
        return unusable(LanguageFile::Status::NotReadable, QStringLiteral("symbolic link to a missing file"));
    return unusable(LanguageFile::Status::Missing, QString());
}

} // namespace

LanguageFile::LanguageFile(const QString &path)
    : filePath(path)
{
}

// The opened descriptor is the one checked, so no FIFO can be swapped in
// between the check and the read.
LanguageFile::Content LanguageFile::read() const
{
    RegularFile file(filePath);
    if (file.open(kMaxSize) != RegularFile::Status::Ok) {
        if (!file.isOpen())
            return notOpened(file);
        if (file.isRegular())
            return unusable(Status::TooLarge, file.reason());
        return unusable(Status::NotReadable, QStringLiteral("not a regular file"));
    }
    Content content;
    // A file that grows or errs while it is read is not used as read so far.
    if (!file.readAll(&content.bytes))
        return unusable(Status::ReadError, file.reason());
    content.status = Status::Ok;
    return content;
}

bool LanguageFile::write(const QByteArray &bytes, QString *reason) const
{
    return AtomicFileWriter::replace(filePath, bytes, reason);
}
