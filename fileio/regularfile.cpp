/*
 * Opens a path once and does every later check and read on that descriptor, which the destructor
 * closes. open() has to come first: it records the size and the cap that readAll() works with.
 * Both readers go on from the descriptor's current offset, so a second read does not start over. A
 * failure leaves its text in m_reason, and a refused file stays open until destruction.
 */
#include "regularfile.h"

#include "filereasons.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RegularFile::RegularFile(const QString &path)
    : m_path(path)
{
}

RegularFile::~RegularFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

RegularFile::Status RegularFile::open(qint64 maxSize, qint64 exactSize)
{
    const QByteArray name = QFile::encodeName(m_path);
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
    m_fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0) {
        // Copied first, since building the reason text may change errno before it is compared.
        const int error = errno;
        m_reason = FileReasons::systemError(error);
        return error == ENOENT ? Status::Missing : Status::Refused;
    }
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) {
        m_reason = FileReasons::systemError(errno);
        return Status::Refused;
    }
    if (!S_ISREG(info.st_mode)) {
        m_reason = FileReasons::notRegular(info.st_mode);
        return Status::Refused;
    }
    m_regular = true;
    m_size = qint64(info.st_size);
    m_mode = info.st_mode & 07777;
    // A negative exactSize skips this test; a file of the exact size must still pass the cap
    // below.
    if (exactSize >= 0 && m_size != exactSize) {
        m_reason = QStringLiteral("%1 bytes, not %2").arg(m_size).arg(exactSize);
        return Status::Refused;
    }
    if (m_size > maxSize) {
        m_reason = QStringLiteral("larger than %1 bytes").arg(maxSize);
        return Status::Refused;
    }
    m_maxSize = maxSize;
    // Reads of a regular file do not block; later reads need no flag. It
    // was the only status flag opened with, so no F_GETFL is needed.
    ::fcntl(m_fd, F_SETFL, 0);
    return Status::Ok;
}

bool RegularFile::readInto(char *buffer, qint64 length)
{
    qint64 done = 0;
    while (m_fd >= 0 && done < length) {
        const ssize_t n = ::read(m_fd, buffer + done, size_t(length - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            m_reason = FileReasons::systemError(errno);
            return false;
        }
        if (n == 0) {
            m_reason = QStringLiteral("shorter than it was when opened");
            return false;
        }
        done += n;
    }
    // When not open the loop is skipped: false for a length above 0, with the reason unchanged.
    return done == length;
}

bool RegularFile::readAll(QByteArray *out)
{
    out->clear();
    // One byte more than the file held tells a file that grew meanwhile.
    QByteArray bytes(int(m_size) + 1, Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        const ssize_t n = m_fd < 0 ? -1 : ::read(m_fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            m_reason = m_fd < 0 ? QStringLiteral("not open") : FileReasons::systemError(errno);
            return false;
        }
        if (n == 0)
            break;
        done += n;
        // A 10-byte file gets an 11-byte buffer, so filling it means the file grew. As open() held
        // the size to the cap, done exceeds the cap only if the file stood exactly at it.
        if (done == bytes.size()) {
            m_reason = done > m_maxSize ? QStringLiteral("larger than %1 bytes").arg(m_maxSize)
                                        : QStringLiteral("grew while it was read");
            return false;
        }
    }
    bytes.truncate(int(done));
    *out = bytes;
    return true;
}

QString RegularFile::openedFileName() const
{
    // The name resolves through this process's descriptor table, so it serves only while this
    // object lives.
    return m_fd < 0 ? QString() : QStringLiteral("/proc/self/fd/%1").arg(m_fd);
}
