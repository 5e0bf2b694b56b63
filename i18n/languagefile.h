#pragma once

#include <QByteArray>
#include <QString>

// Byte-level access to the language pack file. Reads tell a missing file
// apart from one that is there but unusable, and read only a regular file
// within the cap, checked on the opened descriptor without blocking (a FIFO
// at the path is refused, not waited on); writes are atomic and follow
// a symbolic link only to an existing regular file, so a failed or refused
// write leaves the file as it was and nothing is created through a
// dangling link.
class LanguageFile
{
public:
    enum class Status { Ok, Missing, NotReadable, TooLarge, ReadError };

    struct Content
    {
        Status status = Status::Missing;
        QByteArray bytes;
        QString reason; // why the file could not be read
    };

    // A pack with every text of the form in a few languages is a few
    // hundred kilobytes; a larger file is no pack, and parsing it would only
    // hold up start-up.
    static constexpr qint64 kMaxSize = 4 * 1024 * 1024;

    explicit LanguageFile(const QString &path);

    const QString &path() const { return filePath; }

    Content read() const;
    bool write(const QByteArray &bytes, QString *reason) const;

private:
    QString filePath;
};
