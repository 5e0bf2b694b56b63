#pragma once

#include <QByteArray>
#include <QString>

// Replaces the bytes of a file the program owns (settings, language pack)
// so that a full disk or any other failure leaves the old file as it was.
// The new bytes go unbuffered into a temporary file beside it, every
// write's count is checked and the temporary file's size is compared with
// what was meant before it takes the old file's place: a buffered flush
// that fails at the end is not noticed by QSaveFile::commit, which would
// rename a short or empty file over the old one. The file is synced before
// the rename, and the temporary file is removed on any failure.
//
// The new file keeps the old one's permission bits; a file that did not
// exist gets 0666 less the umask. A file its user may not write is not
// replaced, and neither is a directory, a FIFO or a device at the path.
//
// A symbolic link is followed only to an existing regular file, which is
// replaced while the link stays; nothing is created through a dangling link.
// In a sticky folder others may write to, a link another user made there is
// not followed at all.
namespace AtomicFileWriter {

bool replace(const QString &path, const QByteArray &bytes, QString *reason);

} // namespace AtomicFileWriter
