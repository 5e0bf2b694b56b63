#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// A file the program reads by a path the user controls. Only a regular file
// within a size cap is read: a FIFO, a device or a directory at the path is
// refused without blocking (the path is opened non-blocking and the opened
// descriptor is the one checked, so nothing can be swapped in between).
class RegularFile
{
public:
    enum class Status { Ok, Missing, Refused };

    // The cap for a settings or keys file: a few lines of text; anything
    // near this is no file of ours and would only hold up start-up.
    static constexpr qint64 kMaxSettingsSize = 1024 * 1024;

    explicit RegularFile(const QString &path);
    ~RegularFile();

    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;

    // Opens and checks: a regular file of at most maxSize bytes, or of
    // exactly exactSize bytes when that is not negative.
    Status open(qint64 maxSize, qint64 exactSize = -1);

    const QString &path() const { return m_path; }
    // Whether the path could be opened at all (a refusal by type or size).
    bool isOpen() const { return m_fd >= 0; }
    // Whether what was opened is a regular file: a refusal then was by size.
    bool isRegular() const { return m_regular; }
    // Why the file was refused or could not be read, for a warning.
    const QString &reason() const { return m_reason; }
    qint64 size() const { return m_size; }
    // The permission bits of the opened file.
    mode_t permissions() const { return m_mode; }

    // The whole file, as checked by open(); false (and reason()) when it
    // cannot be read or no longer has the size it had.
    bool readAll(QByteArray *out);
    // Reads exactly `length` bytes into `buffer`.
    bool readInto(char *buffer, qint64 length);

    // A name of the opened file for readers that take a path (QSettings):
    // it names this very file, whatever the path names by now.
    QString openedFileName() const;

private:
    QString m_path;
    QString m_reason;
    int m_fd = -1;
    qint64 m_size = 0;
    qint64 m_maxSize = 0;
    mode_t m_mode = 0;
    bool m_regular = false;
};
