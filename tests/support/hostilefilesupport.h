#pragma once

// Hostile files and a full disk for the tests of what the program reads and
// writes: special files at a path, and a file size limit that makes every
// write past it fail as on a full disk, without mounting anything.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

namespace HostileFiles {

// What a test puts where the program expects a regular file. The two last
// are for a path where even a link to a regular file is none of ours.
enum class Kind { Fifo, DevZeroLink, Directory, OverCap, DanglingLink, FileLink };

inline void addKindRows()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO") << int(Kind::Fifo) << "not a regular file";
    QTest::newRow("/dev/zero through a link") << int(Kind::DevZeroLink) << "not a regular file";
    QTest::newRow("directory") << int(Kind::Directory) << "a directory";
    QTest::newRow("over the cap") << int(Kind::OverCap) << "larger than";
}

// Makes the entry at `path`; an over-cap file is sparse, `cap` + 1 bytes.
inline bool make(Kind kind, const QString &path, qint64 cap)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case Kind::Fifo:
        return ::mkfifo(name.constData(), 0600) == 0;
    case Kind::DevZeroLink:
        return QFile::link(QStringLiteral("/dev/zero"), path);
    case Kind::Directory:
        return QDir().mkpath(path);
    case Kind::OverCap: {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(cap + 1);
    }
    case Kind::DanglingLink:
        return QFile::link(path + QStringLiteral(".nowhere"), path);
    case Kind::FileLink: {
        QFile target(path + QStringLiteral(".target"));
        return target.open(QIODevice::WriteOnly) && QFile::link(target.fileName(), path);
    }
    }
    return false;
}

// While it lives, a file of this process cannot grow past `bytes`: a write
// past the limit fails with EFBIG, as one on a full disk fails with ENOSPC.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit saved {};
    void (*previousHandler)(int) = SIG_DFL;
};

} // namespace HostileFiles
