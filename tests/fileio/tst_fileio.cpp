// Reading only regular files of a bounded size, without blocking on what
// else a path may hold; replacing a file only with bytes known to be on disk.

#include "atomicfilewriter.h"
#include "freshsettings.h"
#include "hostilefilesupport.h"
#include "privatedirectory.h"
#include "regularfile.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

using namespace HostileFiles;

// Each test works on one path, filePath(), inside a temporary folder of its own. The readers are
// given files that are regular, special, wrongly sized or swapped; the writer is checked for what
// it leaves behind, both in the file and in the folder around it.
class TestFileIo : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before each test function and again before each data row, so no row sees
    // files from another.
    void init();
    void readsRegularFile();
    void refusesWithoutBlocking_data();
    void refusesWithoutBlocking();
    void exactSize_data();
    void exactSize();
    void openedNameOutlivesPath();
    void replaces();
    void replacementKeepsPermissions_data();
    void replacementKeepsPermissions();
    void specialFileNotReplaced_data();
    void specialFileNotReplaced();
    void fullDiskKeepsOldFile_data();
    void fullDiskKeepsOldFile();
    void followsLinkToRegularFileOnly();
    void privateDirectoryUnderAFile();
    void settingsReadAfresh_data();
    void settingsReadAfresh();

private:
    QString filePath() const { return dir->filePath(QStringLiteral("file")); }
    // Assigning a new folder destroys the previous QTemporaryDir, which deletes its folder with
    // all contents.
    std::unique_ptr<QTemporaryDir> dir;
};

namespace {

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // The file is closed when the function returns, so buffered bytes have been handed to the
    // system before a test opens the path again.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened also reads as empty, so a comparison with non-empty bytes
    // covers both existence and content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestFileIo::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void TestFileIo::readsRegularFile()
{
    QVERIFY(writeBytes(filePath(), "[General]\nUseDpi=1\n"));
    // Set explicitly so that the umask of the test run does not matter: owner read and write plus
    // group read make the 0640 expected below.
    QVERIFY(QFile::setPermissions(filePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    RegularFile file(filePath());
    QCOMPARE(file.open(64), RegularFile::Status::Ok);
    // 10 bytes for the section line and 9 for the setting, newlines included, well under the limit
    // of 64.
    QCOMPARE(file.size(), 19);
    QCOMPARE(file.permissions(), mode_t(0640));
    QByteArray bytes;
    QVERIFY(file.readAll(&bytes));
    QCOMPARE(bytes, QByteArray("[General]\nUseDpi=1\n"));

    RegularFile missing(dir->filePath(QStringLiteral("missing")));
    // An absent file has a status of its own, so a caller can tell it from one that exists but was
    // refused.
    QCOMPARE(missing.open(64), RegularFile::Status::Missing);
}

void TestFileIo::refusesWithoutBlocking_data()
{
    addKindRows();
}

// A FIFO with no writer would block a plain open for ever; /dev/zero never ends.
void TestFileIo::refusesWithoutBlocking()
{
    QFETCH(int, kind);
    QFETCH(QString, reason);
    QVERIFY(make(Kind(kind), filePath(), 1024));
    QElapsedTimer clock;
    // Started after the file has been made, so the one-second limit covers just the open and its
    // refusal.
    clock.start();
    RegularFile file(filePath());
    QCOMPARE(file.open(1024), RegularFile::Status::Refused);
    QVERIFY2(file.reason().contains(reason), qPrintable(file.reason()));
    QVERIFY(clock.elapsed() < 1000);
}

void TestFileIo::exactSize_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("exact") << 4096 << true;
    QTest::newRow("one short") << 4095 << false;
    QTest::newRow("one over") << 4097 << false;
}

void TestFileIo::exactSize()
{
    QFETCH(int, size);
    QFETCH(bool, accepted);
    QVERIFY(writeBytes(filePath(), QByteArray(size, 'x')));
    RegularFile file(filePath());
    // The second argument demands an exact size: 4095 bytes stay under the maximum and are refused
    // all the same.
    QCOMPARE(file.open(4096, 4096) == RegularFile::Status::Ok, accepted);
    if (accepted) {
        // Filled with other bytes than the file holds, so a read that stops early would show in
        // the comparison.
        QByteArray buffer(4096, '\0');
        QVERIFY(file.readInto(buffer.data(), buffer.size()));
        QCOMPARE(buffer, QByteArray(4096, 'x'));
    } else {
        QVERIFY2(file.reason().contains(QLatin1String("not 4096")), qPrintable(file.reason()));
    }
}

// What was checked is what a reader by name gets, whatever the path holds later.
void TestFileIo::openedNameOutlivesPath()
{
    QVERIFY(writeBytes(filePath(), "checked"));
    RegularFile file(filePath());
    QCOMPARE(file.open(64), RegularFile::Status::Ok);
    QVERIFY(QFile::remove(filePath()));
    // A reader that went back to the path would now block on a FIFO without a writer. The name
    // from the open file still leads to the removed file, whose data lives on while a descriptor
    // to it is open, so the RegularFile has to outlive the read.
    QVERIFY(make(Kind::Fifo, filePath(), 0));
    QCOMPARE(readBytes(file.openedFileName()), QByteArray("checked"));
}

void TestFileIo::replaces()
{
    QVERIFY(writeBytes(filePath(), "old"));
    QVERIFY(QFile::setPermissions(filePath(), QFile::ReadOwner | QFile::WriteOwner));
    QString reason;
    QVERIFY(AtomicFileWriter::replace(filePath(), QByteArray(100000, 'n'), &reason));
    QCOMPARE(readBytes(filePath()), QByteArray(100000, 'n'));
    // On Unix, Qt reports the current user's rights next to the owner's, so mode 0600 comes back
    // as four flags.
    QCOMPARE(QFile::permissions(filePath()), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QVERIFY(AtomicFileWriter::replace(filePath(), QByteArray(), &reason));
    QCOMPARE(QFileInfo(filePath()).size(), 0);
}

void TestFileIo::replacementKeepsPermissions_data()
{
    QTest::addColumn<int>("oldMode"); // -1: no file yet
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("expected");
    QTest::newRow("0640 kept under umask 022") << 0640 << 022 << 0640;
    QTest::newRow("0604 kept under umask 077") << 0604 << 077 << 0604;
    // Creating a file with 0666 under umask 022 would give 0644, so this row passes only if the
    // old mode is set explicitly after creation.
    QTest::newRow("0666 kept under umask 022") << 0666 << 022 << 0666;
    QTest::newRow("0700 kept") << 0700 << 022 << 0700;
    // Without an old file the usual rule applies: 0666 less the umask, which is 0644 for 022 and
    // 0640 for 027.
    QTest::newRow("new file under umask 022") << -1 << 022 << 0644;
    QTest::newRow("new file under umask 027") << -1 << 027 << 0640;
}

// The temporary file is created private and gets the old bits only then: a
// umask must neither widen nor narrow them.
void TestFileIo::replacementKeepsPermissions()
{
    QFETCH(int, oldMode);
    QFETCH(int, umask);
    QFETCH(int, expected);
    const QByteArray name = QFile::encodeName(filePath());
    if (oldMode >= 0) {
        QVERIFY(writeBytes(filePath(), "old"));
        // chmod ignores the umask, so the old file has exactly the mode of the row.
        QCOMPARE(::chmod(name.constData(), mode_t(oldMode)), 0);
    }
    // The umask belongs to the whole process. The result is kept in a variable and the umask put
    // back before any check, because a failing check returns at once and would leave it changed
    // for later tests. The global scope is needed as the local variable hides the function.
    const mode_t saved = ::umask(mode_t(umask));
    QString reason;
    const bool replaced = AtomicFileWriter::replace(filePath(), "new", &reason);
    ::umask(saved);
    QVERIFY2(replaced, qPrintable(reason));
    struct stat info = {};
    QCOMPARE(::stat(name.constData(), &info), 0);
    // The mask keeps the setuid, setgid and sticky bits too, so an extra one would fail the
    // comparison.
    QCOMPARE(int(info.st_mode & 07777), expected);
    QCOMPARE(readBytes(filePath()), QByteArray("new"));
    // Hidden files are listed as well, so a temporary file left behind under a dot name would be
    // noticed.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("file")});
}

void TestFileIo::specialFileNotReplaced_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO") << int(Kind::Fifo) << "not a regular file";
    QTest::newRow("directory") << int(Kind::Directory) << "a directory";
    QTest::newRow("/dev/zero through a link") << int(Kind::DevZeroLink) << "does not lead to a regular file";
}

// Neither opened (a FIFO with no reader would block) nor renamed over.
void TestFileIo::specialFileNotReplaced()
{
    QFETCH(int, kind);
    QFETCH(QString, reason);
    QVERIFY(make(Kind(kind), filePath(), 0));
    const QFileInfo before(filePath());
    QString why;
    QVERIFY(!AtomicFileWriter::replace(filePath(), "new", &why));
    QVERIFY2(why.contains(reason), qPrintable(why));
    const QFileInfo after(filePath());
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isDir(), before.isDir());
    // isFile() follows links, so this also holds for the link to /dev/zero, a character device.
    QVERIFY(!after.isFile());
    // QDir::System is needed for the FIFO to be listed at all. The single entry shows that the
    // refusal left no temporary file.
    QCOMPARE(QDir(dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("file")});
}

void TestFileIo::fullDiskKeepsOldFile_data()
{
    QTest::addColumn<int>("room");
    QTest::addColumn<int>("size");
    QTest::newRow("no room") << 0 << 100;
    // The write can fail at different moments: at the first byte, after 50 of 100, or in the
    // middle of a long run. With buffered output a small write may report its error as late as the
    // flush.
    QTest::newRow("small file, room for part") << 50 << 100;
    QTest::newRow("larger than a buffer") << 20000 << 300000;
}

void TestFileIo::fullDiskKeepsOldFile()
{
    QFETCH(int, room);
    QFETCH(int, size);
    QVERIFY(writeBytes(filePath(), "the old bytes"));
    QString reason;
    bool replaced = true;
    {
        // The limit is confined to this block, so it covers the replacement and not the checks
        // that follow.
        const FileSizeLimit limit{rlim_t(room)};
        replaced = AtomicFileWriter::replace(filePath(), QByteArray(size, 'n'), &reason);
    }
    QVERIFY(!replaced);
    QVERIFY(!reason.isEmpty());
    // The error has to be noticed before the rename; afterwards the old bytes would be gone.
    QCOMPARE(readBytes(filePath()), QByteArray("the old bytes"));
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("file")});
}

void TestFileIo::followsLinkToRegularFileOnly()
{
    const QString target = dir->filePath(QStringLiteral("target"));
    QVERIFY(writeBytes(target, "old"));
    QVERIFY(QFile::link(target, filePath()));
    QString reason;
    QVERIFY(AtomicFileWriter::replace(filePath(), "new", &reason));
    // The link stays a link and its target gets the new bytes. Renaming over the link itself would
    // have left the target with the old ones.
    QVERIFY(QFileInfo(filePath()).isSymLink());
    QCOMPARE(readBytes(target), QByteArray("new"));

    const QString dangling = dir->filePath(QStringLiteral("dangling"));
    QVERIFY(QFile::link(dir->filePath(QStringLiteral("nowhere")), dangling));
    QVERIFY(!AtomicFileWriter::replace(dangling, "new", &reason));
    // Writing through a dangling link would create the file it points to, so the refusal must come
    // before anything is created.
    QVERIFY(!QFileInfo::exists(dir->filePath(QStringLiteral("nowhere"))));
}

// A file where a folder belongs: no folder is made below it or in its place.
void TestFileIo::privateDirectoryUnderAFile()
{
    QVERIFY(writeBytes(filePath(), "a file"));
    QString reason;
    QVERIFY(!PrivateDirectory::make(filePath() + QStringLiteral("/below"), &reason));
    // Compared with strerror's own text instead of a literal, because the wording depends on the C
    // library and the locale.
    QCOMPARE(reason, QString::fromLocal8Bit(std::strerror(ENOTDIR)));
    QVERIFY(!PrivateDirectory::make(filePath(), &reason));
    QCOMPARE(reason, QString::fromLocal8Bit(std::strerror(ENOTDIR)));
    QCOMPARE(readBytes(filePath()), QByteArray("a file"));
    // An existing folder counts as success.
    QVERIFY(PrivateDirectory::make(dir->path(), &reason));
}

void TestFileIo::settingsReadAfresh_data()
{
    QTest::addColumn<bool>("samePath");
    QTest::newRow("the file rewritten") << true;
    QTest::newRow("another file behind the same descriptor") << false;
}

void TestFileIo::settingsReadAfresh()
{
    QFETCH(bool, samePath);
    const QString first = filePath();
    const QString second = samePath ? first : dir->filePath(QStringLiteral("other"));
    QVERIFY(writeBytes(first, "UseDpi=2\n"));
    struct stat before = {};
    QCOMPARE(::stat(QFile::encodeName(first).constData(), &before), 0);
    {
        // The block ends the first file's life before the second is opened. POSIX hands out the
        // lowest free descriptor, so the second can get the same number and thus the same name by
        // descriptor.
        RegularFile file(first);
        QCOMPARE(file.open(RegularFile::kMaxSettingsSize), RegularFile::Status::Ok);
        QCOMPARE(FreshSettings(file).value(QStringLiteral("UseDpi")).toString(), QStringLiteral("2"));
    }
    // Same size and the old time put back: a rewrite within one tick of the
    // kernel's coarse clock, or another file that happens to look alike.
    QVERIFY(writeBytes(second, "UseDpi=0\n"));
    // utimensat expects the access time first and the modification time second.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(second).constData(), times, 0), 0);
    RegularFile file(second);
    QCOMPARE(file.open(RegularFile::kMaxSettingsSize), RegularFile::Status::Ok);
    const FreshSettings settings(file);
    QCOMPARE(settings.status(), QSettings::NoError);
    QCOMPARE(settings.value(QStringLiteral("UseDpi")).toString(), QStringLiteral("0"));
}

// No test needs a window, so a QCoreApplication is enough and no display is required.
QTEST_GUILESS_MAIN(TestFileIo)
#include "tst_fileio.moc"
