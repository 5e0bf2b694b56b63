// What the program reads and writes under hostile conditions: a full disk
// while the language pack or the settings file is rewritten; a FIFO, a
// device, a directory or a huge file where the settings file, the keys
// file, the single-instance lock or a firmware file belongs, and a symbolic
// link at the lock; keys that others may reach; a pack that another user's
// link stands for in a shared folder.

#include "generalsettingline.h"
#include "hostilefilesupport.h"
#include "languagepack.h"
#include "languagepacktestsupport.h"
#include "platformtestsupport.h"
#include "protocolkeys.h"
#include "regularfile.h"
#include "singleinstanceguard.h"
#include "usbhandlethread.h"
#include "usedpisetting.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace HostileFiles;
using LanguagePackTest::MessageLog;
using LanguagePackTest::readBytes;
using LanguagePackTest::writeBytes;

// A test here puts one bad condition in place, calls the program's own reader or writer, then
// checks the result, the bytes left on disk and the warnings MessageLog caught. A refusal has to
// be reported as well as survived, hence the exact counts of warnings.
class TestHostileFiles : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fullDiskKeepsPackAtStart_data();
    void fullDiskKeepsPackAtStart();
    void fullDiskKeepsPackOnSwitch();
    void settingLine_data();
    void settingLine();
    void dpiWriteKeepsOtherBytes();
    void fullDiskKeepsSettings_data();
    void fullDiskKeepsSettings();
    void specialSettingsFile_data();
    void specialSettingsFile();
    void specialKeysFile_data();
    void specialKeysFile();
    void keysFileMode_data();
    void keysFileMode();
    void specialLockPath_data();
    void specialLockPath();
    void specialFirmwareFile_data();
    void specialFirmwareFile();
    void packLinkInSharedFolder_data();
    void packLinkInSharedFolder();

private:
    std::unique_ptr<QTemporaryDir> dir;
};

namespace {

// Serves both as a whole keys file and as the old group in the settings file. keysFileMode()
// searches the warnings for the beginnings of these values, so a value changed here must be
// changed there too.
const QByteArray kKeys = "[protocol]\nhandshakeKey=00112233445566778899aabbccddeeff\n"
                         "handshakeBlock=000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f2021222324252627\n"
                         "pollToken=ABCDEFG\nfirmwareFileKey=ffeeddccbbaa99887766554433221100\n";

// Builds a pack of one language whose 40 tip attributes make it 1850 bytes long, so that a limit
// of half its size, 925, cuts a write in the middle. The missing default attribute is what makes
// LanguagePack write at load.
QByteArray packWithoutDefault()
{
    QByteArray pack = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<language>\n<type name=\"English\">\n<Tips";
    for (int i = 0; i < 40; ++i)
        pack += " SetParam_hint" + QByteArray::number(i) + "=\"a tip text of some length\"";
    return pack + "/>\n</type>\n</language>\n";
}

// Both conditions must hold for the same line. An empty part is contained in every line, so
// specialKeysFile() passes one to check the start alone.
bool warned(const MessageLog &log, const QString &start, const QString &part)
{
    for (const QString &line : log.warnings) {
        if (line.startsWith(start) && line.contains(part))
            return true;
    }
    return false;
}

} // namespace

// Runs before each data row as well as each plain test. The reset keeps keys that an earlier row
// read or injected out of the next.
void TestHostileFiles::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    ProtocolKeys::reset();
}

void TestHostileFiles::cleanup()
{
    // Two removals, because a row may have left a file or a directory at this path: remove() fails
    // on a directory, and removeRecursively() then deletes it.
    QFile::remove(ProtocolKeys::legacySettingsPath());
    QDir(ProtocolKeys::legacySettingsPath()).removeRecursively();
    QDir(QFileInfo(ProtocolKeys::keysFilePath()).path()).removeRecursively();
    ProtocolKeys::reset();
}

// --- a full disk --------------------------------------------------------------

void TestHostileFiles::fullDiskKeepsPackAtStart_data()
{
    // Bytes a file may grow to while the pack is written: with 0 the first byte fails, with 925
    // the write starts and then breaks off.
    QTest::addColumn<int>("room");
    QTest::newRow("no room") << 0;
    QTest::newRow("room for half") << packWithoutDefault().size() / 2;
}

// A pack without a default gets it inserted at start; a write that fails
// must leave the pack as it was, not empty.
void TestHostileFiles::fullDiskKeepsPackAtStart()
{
    QFETCH(int, room);
    const QString path = dir->filePath(QStringLiteral("languagepack.xml"));
    QVERIFY(writeBytes(path, packWithoutDefault()));
    MessageLog log;
    std::unique_ptr<LanguagePack> pack;
    {
        // Plays the full disk: a write past room bytes fails with EFBIG, whose text is the "File
        // too large" expected below. The block ends the limit before any check, since it holds for
        // the whole process and would also stop test output that goes to a file.
        const FileSizeLimit limit{rlim_t(room)};
        pack = std::make_unique<LanguagePack>(path);
    }
    QCOMPARE(readBytes(path), packWithoutDefault());
    QCOMPARE(log.warnings.size(), 1);
    QVERIFY2(warned(log, QStringLiteral("Failed to open file for writing:"), QStringLiteral("File too large")),
             qPrintable(log.warnings.join(QLatin1Char('\n'))));
    // The program goes on with the pack it read.
    QCOMPARE(pack->defaultLanguage, QStringLiteral("English"));
    QCOMPARE(pack->languageRecords.size(), 1);
    QCOMPARE(pack->languageRecords.first().tipTexts.size(), 40);
}

// Here the failing write is the switch, not the load: the pack already has a default, so loading
// it needs no insertion. The new language still counts in memory although the file keeps the old
// one, and although the pack has no entry of that name.
void TestHostileFiles::fullDiskKeepsPackOnSwitch()
{
    const QString path = dir->filePath(QStringLiteral("languagepack.xml"));
    QByteArray content = packWithoutDefault();
    content.replace("<language>", "<language default=\"English\">");
    QVERIFY(writeBytes(path, content));
    LanguagePack pack(path);
    MessageLog log;
    {
        const FileSizeLimit limit{0};
        pack.SetDefaultLanguage(QStringLiteral("Deutsch"));
    }
    QCOMPARE(readBytes(path), content);
    QCOMPARE(log.warnings.size(), 1);
    QVERIFY(warned(log, QStringLiteral("Failed to open file for writing:"), QStringLiteral("File too large")));
    QCOMPARE(pack.defaultLanguage, QStringLiteral("Deutsch"));
}

// The rules for one key in the General group: an existing line is replaced where it stands, a
// missing one goes directly below the group line, and a missing group is put at the top, with an
// empty line after it if anything follows.
void TestHostileFiles::settingLine_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("empty") << QByteArray() << QByteArray("[General]\nUseDpi=0\n");
    QTest::newRow("replaced") << QByteArray("[General]\nUseDpi=1\n") << QByteArray("[General]\nUseDpi=0\n");
    // The group name is matched without regard to case and the line keeps its CRLF, but its
    // indentation and the spaces around the equals sign go: "  UseDpi = 1" becomes "UseDpi=0".
    QTest::newRow("spaces and CRLF kept around it")
        << QByteArray("; mine\r\n[general]\r\n  UseDpi = 1\r\nOther=x\r\n") << QByteArray("; mine\r\n[general]\r\nUseDpi=0\r\nOther=x\r\n");
    QTest::newRow("another group's key untouched")
        << QByteArray("[protocol]\nUseDpi=1\n") << QByteArray("[General]\nUseDpi=0\n\n[protocol]\nUseDpi=1\n");
    QTest::newRow("into an existing group")
        << QByteArray("[protocol]\nk=v\n\n[General]\nOther=x\n") << QByteArray("[protocol]\nk=v\n\n[General]\nUseDpi=0\nOther=x\n");
    // The last line has no line end, so one must be added first; otherwise the key would run on
    // from "[General]".
    QTest::newRow("group line ends the file")
        << QByteArray("[protocol]\nk=v\n[General]") << QByteArray("[protocol]\nk=v\n[General]\nUseDpi=0\n");
    // QSettings counts keys ahead of the first group as General keys, so this line is the one to
    // replace and no group is added.
    QTest::newRow("before any group")
        << QByteArray("UseDpi=2\n[protocol]\nk=v\n") << QByteArray("UseDpi=0\n[protocol]\nk=v\n");
    QTest::newRow("a longer key is another key")
        << QByteArray("[General]\nUseDpiX=1\n") << QByteArray("[General]\nUseDpi=0\nUseDpiX=1\n");
}

void TestHostileFiles::settingLine()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const QByteArray written = GeneralSettingLine::withValue(before, "UseDpi", "0");
    QCOMPARE(written, after);
    // QSettings reads what was meant, and every other value it read before.
    const QString path = dir->filePath(QStringLiteral("s.conf"));
    QVERIFY(writeBytes(path, before));
    const QSettings old(path, QSettings::IniFormat);
    QVERIFY(writeBytes(dir->filePath(QStringLiteral("t.conf")), written));
    const QSettings updated(dir->filePath(QStringLiteral("t.conf")), QSettings::IniFormat);
    QCOMPARE(updated.value(QStringLiteral("UseDpi")).toString(), QStringLiteral("0"));
    // QSettings lists General keys without a group prefix, so only that UseDpi is skipped;
    // "protocol/UseDpi" is still compared.
    for (const QString &key : old.allKeys()) {
        if (key != QLatin1String("UseDpi"))
            QCOMPARE(updated.value(key), old.value(key));
    }
}

// An old [protocol] group, comments and layout keep every byte.
void TestHostileFiles::dpiWriteKeepsOtherBytes()
{
    const QString path = ProtocolKeys::legacySettingsPath();
    QCOMPARE(path, PlatformTest::settingsFile());
    QDir().mkpath(QFileInfo(path).path());
    const QByteArray before = "; written by hand\n" + kKeys + "\n[General]\nUseDpi=1\n";
    QVERIFY(writeBytes(path, before));
    QVERIFY(UseDpiSetting::write(QStringLiteral("0")));
    // The text occurs once in the file, so the expected result differs from the old content by a
    // single byte.
    QByteArray after = before;
    after.replace("UseDpi=1", "UseDpi=0");
    QCOMPARE(readBytes(path), after);
    QCOMPARE(UseDpiSetting::read(), QStringLiteral("0"));
}

void TestHostileFiles::fullDiskKeepsSettings_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("file with a legacy group") << true;
    QTest::newRow("no file yet") << false;
}

void TestHostileFiles::fullDiskKeepsSettings()
{
    QFETCH(bool, exists);
    const QString path = ProtocolKeys::legacySettingsPath();
    QDir().mkpath(QFileInfo(path).path());
    const QByteArray before = kKeys + "\n[General]\nUseDpi=1\n";
    if (exists)
        QVERIFY(writeBytes(path, before));
    MessageLog log;
    bool written = true;
    {
        const FileSizeLimit limit{0};
        written = UseDpiSetting::write(QStringLiteral("0"));
    }
    QVERIFY(!written);
    QCOMPARE(log.warnings.size(), 1);
    QVERIFY(warned(log, QStringLiteral("Cannot write UseDpi to ") + path, QStringLiteral("File too large")));
    if (exists)
        QCOMPARE(readBytes(path), before);
    // Hidden files are listed too, so a temporary file left by the failed write would show. Where
    // there was no settings file before, the folder must stay empty.
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden),
             exists ? QStringList{QFileInfo(path).fileName()} : QStringList());
}

// --- special files ------------------------------------------------------------

void TestHostileFiles::specialSettingsFile_data()
{
    addKindRows();
}

void TestHostileFiles::specialSettingsFile()
{
    QFETCH(int, kind);
    QFETCH(QString, reason);
    const QString path = ProtocolKeys::legacySettingsPath();
    // The size is the cap for the row with a huge file, which make() exceeds by one byte, as the
    // 307201 in specialFirmwareFile() shows.
    QVERIFY(make(Kind(kind), path, RegularFile::kMaxSettingsSize));
    QElapsedTimer clock;
    clock.start();
    {
        MessageLog log;
        QCOMPARE(UseDpiSetting::read(), QStringLiteral("1"));
        QCOMPARE(log.warnings.size(), 1);
        QVERIFY2(warned(log, QStringLiteral("Settings file ") + path, reason), qPrintable(log.warnings.join('\n')));
    }
    {
        MessageLog log;
        QVERIFY(!UseDpiSetting::write(QStringLiteral("0")));
        QCOMPARE(log.warnings.size(), 1);
        QVERIFY(warned(log, QStringLiteral("Cannot write UseDpi to ") + path, reason));
    }
    {
        // The old place of the keys is the same file.
        MessageLog log;
        QVERIFY(!ProtocolKeys::configured());
        // The count is left open here, because configured() also warns that no keys are
        // configured.
        QVERIFY(warned(log, QStringLiteral("Protocol keys not read from ") + path, reason));
    }
    // Opening a FIFO for reading normally blocks until there is a writer, and a device may never
    // reach its end; a reader that tried either would not get here within the second.
    QVERIFY(clock.elapsed() < 1000);
}

void TestHostileFiles::specialKeysFile_data()
{
    addKindRows();
}

void TestHostileFiles::specialKeysFile()
{
    QFETCH(int, kind);
    QFETCH(QString, reason);
    const QString path = ProtocolKeys::keysFilePath();
    QVERIFY(make(Kind(kind), path, RegularFile::kMaxSettingsSize));
    QElapsedTimer clock;
    clock.start();
    MessageLog log;
    QVERIFY(!ProtocolKeys::configured());
    QVERIFY(clock.elapsed() < 1000);
    // One warning for the refused file and one for the outcome; the absent settings file adds
    // none.
    QCOMPARE(log.warnings.size(), 2);
    QVERIFY(warned(log, QStringLiteral("Protocol keys not read from ") + path, reason));
    QVERIFY(warned(log, QStringLiteral("Protocol keys are not configured"), QString()));
}

void TestHostileFiles::keysFileMode_data()
{
    QTest::addColumn<bool>("legacy"); // the keys in the settings file's old group
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("warning"); // what the warning names; empty: none
    QTest::newRow("0600") << false << 0600 << QString();
    QTest::newRow("0400") << false << 0400 << QString();
    QTest::newRow("0640") << false << 0640 << "(mode 0640)";
    QTest::newRow("0604") << false << 0604 << "(mode 0604)";
    QTest::newRow("0644") << false << 0644 << "(mode 0644)";
    // Any permission of group or others, not only reading.
    QTest::newRow("0622") << false << 0622 << "(mode 0622)";
    QTest::newRow("0610") << false << 0610 << "(mode 0610)";
    QTest::newRow("0601") << false << 0601 << "(mode 0601)";
    // The old place is checked as well; its warning says where to move them.
    QTest::newRow("legacy group, 0644") << true << 0644 << "(mode 0644)";
    QTest::newRow("legacy group, 0620") << true << 0620 << "(mode 0620)";
    // A private mode does not silence the old place. The warning then asks for the move and names
    // no mode.
    QTest::newRow("legacy group, 0600") << true << 0600 << "move that group";
}

// As ssh does for a private key: the mode is named, no value ever.
void TestHostileFiles::keysFileMode()
{
    QFETCH(bool, legacy);
    QFETCH(int, mode);
    QFETCH(QString, warning);
    const QString path = legacy ? ProtocolKeys::legacySettingsPath() : ProtocolKeys::keysFilePath();
    QDir().mkpath(QFileInfo(path).path());
    QVERIFY(writeBytes(path, kKeys));
    // Set after the write, so the umask cannot change it and 0400 does not keep the test itself
    // from writing.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
    MessageLog log;
    QVERIFY(ProtocolKeys::configured());
    // The second call must add no warning, which the count of one below checks. The keys are
    // usable in every mode tested: a loose one is reported, not refused.
    QVERIFY(ProtocolKeys::configured());
    if (warning.isEmpty()) {
        QVERIFY2(log.warnings.isEmpty(), qPrintable(log.warnings.join('\n')));
        return;
    }
    QCOMPARE(log.warnings.size(), 1);
    const QString start = legacy ? QStringLiteral("Protocol keys read from the [protocol] group of ") + path
                                 : QStringLiteral("Protocol keys file ") + path;
    QVERIFY2(warned(log, start, warning), qPrintable(log.warnings.first()));
    // A mode is named only when group or others have a permission: 0640 & 077 is 040, while 0600 &
    // 077 is 0.
    QCOMPARE(log.warnings.first().contains(QLatin1String("(mode ")), (mode & 077) != 0);
    QVERIFY(log.warnings.first().contains(QStringLiteral("chmod 600 ") + ProtocolKeys::keysFilePath()));
    // Beginnings of the four values in kKeys, so that even a shortened value in the warning is
    // found.
    for (const char *value : {"00112233", "ABCDEFG", "ffeeddcc", "000102"})
        QVERIFY(!log.warnings.first().contains(QLatin1String(value)));
}

void TestHostileFiles::specialLockPath_data()
{
    addKindRows();
    // QLockFile can neither create a lock through one nor take it over.
    QTest::newRow("dangling link") << int(Kind::DanglingLink) << "a symbolic link";
    QTest::newRow("link to a regular file") << int(Kind::FileLink) << "a symbolic link";
}

// Not a false "already running", no hang, no spin: the program runs unguarded.
void TestHostileFiles::specialLockPath()
{
    QFETCH(int, kind);
    QFETCH(QString, reason);
    SingleInstanceGuard guard(dir->path());
    QVERIFY(make(Kind(kind), guard.lockFilePath(), 64 * 1024));
    QElapsedTimer clock;
    clock.start();
    MessageLog log;
    QCOMPARE(guard.acquire(), SingleInstanceGuard::Result::Unguarded);
    QVERIFY(clock.elapsed() < 1000);
    QCOMPARE(log.warnings.size(), 1);
    QVERIFY(warned(log, QStringLiteral("Cannot use the single-instance lock ") + guard.lockFilePath(), reason));
    QVERIFY(log.warnings.first().endsWith(QLatin1String("starting without the guard")));
}

void TestHostileFiles::specialFirmwareFile_data()
{
    addKindRows();
}

// Chosen in the window, loaded in the GUI thread under the worker's lock.
void TestHostileFiles::specialFirmwareFile()
{
    QFETCH(int, kind);
    QFETCH(QString, reason);
    ProtocolKeySet keys;
    // Injected so that the load does not add a warning about missing keys to the one counted
    // below.
    ProtocolKeys::inject(keys);
    const QString path = dir->filePath(QStringLiteral("image.fenlark"));
    QVERIFY(make(Kind(kind), path, 307200));
    // 307200 is the exact size a firmware file must have, not an upper limit, so this row is
    // refused with both sizes named instead of the reason from the table.
    if (Kind(kind) == Kind::OverCap)
        reason = QStringLiteral("307201 bytes, not 307200");
    UsbHandleThread worker(nullptr);
    QElapsedTimer clock;
    clock.start();
    MessageLog log;
    QVERIFY(!worker.LoadFirmwareFile(path));
    // A load that blocked would freeze the window and keep the worker's lock.
    QVERIFY(clock.elapsed() < 1000);
    QCOMPARE(log.warnings.size(), 1);
    QVERIFY2(warned(log, QStringLiteral("Firmware file ") + path + QStringLiteral(" refused: "), reason),
             qPrintable(log.warnings.join('\n')));
    QVERIFY(worker.firmwareImages.isEmpty());
}

// Refusal takes both conditions, a sticky folder and a link of another user; with either one
// missing the link is followed and its target rewritten.
void TestHostileFiles::packLinkInSharedFolder_data()
{
    QTest::addColumn<bool>("sticky");     // the folder: 01777, else 0777
    QTest::addColumn<bool>("othersLink"); // the link is another user's
    QTest::addColumn<bool>("followed");
    QTest::newRow("another user's link in a sticky folder") << true << true << false;
    QTest::newRow("the user's own link in a sticky folder") << true << false << true;
    QTest::newRow("another user's link in a folder without the sticky bit") << false << true << true;
}

// Started in a folder such as /tmp: a pack there that is a link another
// user planted is not rewritten through it, whatever the kernel's
// protected_symlinks says; the program goes on with the language picked.
void TestHostileFiles::packLinkInSharedFolder()
{
    QFETCH(bool, sticky);
    QFETCH(bool, othersLink);
    QFETCH(bool, followed);
    // The two rows with a foreign link need lchown() to another owner; the row with the user's own
    // link runs for anyone.
    if (othersLink && ::geteuid() != 0)
        QSKIP("only root can make a link that another user owns");
    const QString shared = dir->filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkpath(shared));
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), sticky ? 01777 : 0777) == 0);
    const QString target = dir->filePath(QStringLiteral("victim.xml"));
    QByteArray content = packWithoutDefault();
    content.replace("<language>", "<language default=\"English\">");
    QVERIFY(writeBytes(target, content));
    const QString path = shared + QStringLiteral("/languagepack.xml");
    QVERIFY(QFile::link(target, path));
    // lchown() changes the link itself; chown() would follow it and change the target's owner.
    if (othersLink)
        QVERIFY(::lchown(QFile::encodeName(path).constData(), 65534, 65534) == 0);

    // The default is already in the content, so loading has none to insert and the log below holds
    // what the switch alone caused.
    LanguagePack pack(path);
    MessageLog log;
    pack.SetDefaultLanguage(QStringLiteral("Deutsch"));
    QCOMPARE(pack.defaultLanguage, QStringLiteral("Deutsch"));
    // Holds for followed links as well: replacing the path by a rename would leave a plain file in
    // the shared folder and the target untouched.
    QVERIFY(QFileInfo(path).isSymLink());
    if (followed) {
        QVERIFY2(log.warnings.isEmpty(), qPrintable(log.warnings.join('\n')));
        QVERIFY(readBytes(target).contains("<language default=\"Deutsch\">"));
        return;
    }
    QCOMPARE(readBytes(target), content);
    QCOMPARE(log.warnings.size(), 1);
    QVERIFY2(warned(log, QStringLiteral("Failed to open file for writing:"), QStringLiteral("another user")),
             qPrintable(log.warnings.first()));
    QCOMPARE(QDir(shared).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"languagepack.xml"});
}

QTEST_GUILESS_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
