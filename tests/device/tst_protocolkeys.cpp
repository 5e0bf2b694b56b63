/*
 * Tests where ProtocolKeys takes its keys from, how it validates them and what it says when they
 * are unusable. Keys come from the keys file, from the [protocol] group of the older settings file
 * if the keys file has none, or from inject(). The first call to configured() loads and may warn;
 * later calls reuse that outcome, so files must be written before it and init() has to reset the
 * state between tests. Messages are caught by a handler and searched for key values.
 */
#include "protocolkeys.h"

#include <QtTest>

namespace {

// The lengths matter: 32 hex digits make the 16 bytes of each key, 80 make the 40 bytes of the
// block, and the token is seven capital letters. The two keys begin with different bytes, so
// swapping them is noticed.
const char kKey[] = "00112233445566778899aabbccddeeff";
const char kBlock[] = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f2021222324252627";
const char kToken[] = "ABCDEFG";
const char kFileKey[] = "ffeeddccbbaa99887766554433221100";

// Filled only while collect() is installed and emptied by init(), so a count of messages covers a
// single test or row.
QStringList messages;

// Qt takes a plain function pointer as message handler, which is why the list it appends to lives
// at namespace level.
void collect(QtMsgType, const QMessageLogContext &, const QString &text) { messages << text; }

// The settings file the program writes (UseDpi), where the keys used to be.
QSettings userSettings()
{
    // QSettings cannot be copied or moved, so the object is built right in the return statement.
    // Returning a named local would not compile.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("veltrixoptions"));
}

// Writes the [protocol] group of `file`; a null text leaves that key out.
void writeGroup(const QString &file, const QString &key, const QString &block, const QString &token,
                const QString &fileKey)
{
    QSettings s(file, QSettings::IniFormat);
    // Drops what an earlier write left in the file; otherwise a key left out through a null text
    // could still be there with its old value. An empty but non-null text is written as an empty
    // value.
    s.clear();
    s.beginGroup(QStringLiteral("protocol"));
    if (!key.isNull())
        s.setValue(QStringLiteral("handshakeKey"), key);
    if (!block.isNull())
        s.setValue(QStringLiteral("handshakeBlock"), block);
    if (!token.isNull())
        s.setValue(QStringLiteral("pollToken"), token);
    if (!fileKey.isNull())
        s.setValue(QStringLiteral("firmwareFileKey"), fileKey);
    s.endGroup();
    // Puts the file on disk before returning, since callers go on to set its permissions or read
    // its bytes.
    s.sync();
}

// The permissions come last because the file must exist by then. Tests that expect no message, or
// exactly one, rely on them: a file others can read would add a warning.
void writeKeys(const QString &key, const QString &block, const QString &token, const QString &fileKey)
{
    writeGroup(ProtocolKeys::keysFilePath(), key, block, token, fileKey);
    // Private, as the keys file should be; others' reading is warned about.
    QFile::setPermissions(ProtocolKeys::keysFilePath(), QFile::ReadOwner | QFile::WriteOwner);
}

// Returns an empty array when the file cannot be opened, so an absent file and an empty one look
// the same to the caller.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the directory first, as open() does not. A failed check returns from this helper only;
// the test is marked as failed but its next lines still run.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// No secret of the valid ones appears in any message.
void verifyNoValues(const QStringList &texts)
{
    for (const QString &text : texts) {
        // Case is ignored because hex digits printed in capitals would reveal a key just as well.
        for (const char *secret : {kKey, kBlock, kFileKey, kToken})
            QVERIFY2(!text.contains(QLatin1String(secret), Qt::CaseInsensitive), qPrintable(text));
    }
}

} // namespace

class TestProtocolKeys : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before every test function and every data row. Without the reset, keys
    // loaded or injected earlier would still be in use and the once-only warning would already be
    // spent. Removing a file that does not exist just returns false, which is fine here.
    void init()
    {
        ProtocolKeys::reset();
        messages.clear();
        QFile::remove(ProtocolKeys::keysFilePath());
        QFile::remove(ProtocolKeys::legacySettingsPath());
    }

    // Each invalid row spoils one value and names the setting that the error text has to mention,
    // so a message blaming another setting fails.
    void parse_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("fileKey");
        QTest::addColumn<QString>("offending");  // empty: valid

        const QString k = kKey, b = kBlock, t = kToken, f = kFileKey;
        QTest::newRow("valid") << k << b << t << f << "";
        QTest::newRow("upper-case hex") << k.toUpper() << b << t << f << "";
        QTest::newRow("key too short") << k.left(30) << b << t << f << "handshakeKey";
        QTest::newRow("key not hex") << QString(k).replace(0, 1, "g") << b << t << f << "handshakeKey";
        // The blank leaves all 32 hex digits in place. A decoder that skips such characters, as
        // QByteArray::fromHex does, would still produce 16 bytes, so the text itself has to be
        // checked.
        QTest::newRow("key with blanks inside") << QString(k).insert(4, " ") << b << t << f << "handshakeKey";
        QTest::newRow("block too long") << k << b + "00" << t << f << "handshakeBlock";
        QTest::newRow("token lower-case") << k << b << "abcdefg" << f << "pollToken";
        QTest::newRow("token six letters") << k << b << "ABCDEF" << f << "pollToken";
        QTest::newRow("token digit") << k << b << "ABC1EFG" << f << "pollToken";
        QTest::newRow("file key missing") << k << b << t << QString() << "firmwareFileKey";
    }

    void parse()
    {
        QFETCH(QString, key);
        QFETCH(QString, block);
        QFETCH(QString, token);
        QFETCH(QString, fileKey);
        QFETCH(QString, offending);
        ProtocolKeySet keys;
        QString why;
        QCOMPARE(ProtocolKeys::parse(key, block, token, fileKey, &keys, &why), offending.isEmpty());
        // The key set is looked at only after a successful parse. Checking the first and last
        // bytes catches a shifted or shortened conversion, and the token is read with an explicit
        // length of 7 so that no terminating zero is needed.
        if (offending.isEmpty()) {
            QCOMPARE(int(keys.kHandshakeKey[0]), 0x00);
            QCOMPARE(int(keys.kHandshakeKey[15]), 0xFF);
            QCOMPARE(int(keys.kHandshakeBlock[39]), 0x27);
            QCOMPARE(QByteArray(keys.kPollToken.data(), 7), QByteArray(kToken));
            QCOMPARE(int(keys.kFirmwareFileKey[0]), 0xFF);
        } else {
            QVERIFY2(why.contains(offending), qPrintable(why));
        }
    }

    void loadsFromKeysFile()
    {
        // The keys file follows XDG_CONFIG_HOME and falls back to .config in the home directory,
        // so that variable decides which file these tests write and remove. Absolute paths are
        // compared so that the spelling of the path does not matter.
        QCOMPARE(QFileInfo(ProtocolKeys::keysFilePath()).absoluteFilePath(),
                 QFileInfo(qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + "/.config")
                           + "/veltrixoptions/protocol.conf").absoluteFilePath());
        writeKeys(kKey, kBlock, kToken, kFileKey);
        QVERIFY(ProtocolKeys::configured());
        QCOMPARE(QByteArray(ProtocolKeys::keys().kPollToken.data(), 7), QByteArray(kToken));
        QVERIFY(!QFileInfo::exists(ProtocolKeys::legacySettingsPath()));
    }

    // A file typed by hand: comments, blank lines, a line without "=",
    // other groups. The keys are read and not a byte of it changes.
    void handEditedKeysFileIsReadAndKeptByteForByte()
    {
        // Mixes spaces around the equals sign, comments, a foreign group and a malformed line.
        // Saving through QSettings would lose the comments, so the byte comparison at the end
        // shows any write during loading.
        const QByteArray content = QByteArray("; keys for my controller\n\n[other]\nnote=kept\n[protocol]\n")
            + "# handshake first\nhandshakeKey = " + kKey + "\nhandshakeBlock=" + kBlock
            + "\nthis line has no equals sign\npollToken=" + kToken + "\nfirmwareFileKey=" + kFileKey + "\n";
        writeBytes(ProtocolKeys::keysFilePath(), content);
        QVERIFY(ProtocolKeys::configured());
        QCOMPARE(ProtocolKeys::keys().kHandshakeBlock[39], uint8_t(0x27));
        QCOMPARE(readBytes(ProtocolKeys::keysFilePath()), content);
    }

    // Keys only in the old group still work; one warning says where to move
    // them, names both files and no value, and the old file is not touched.
    void legacyGroupIsReadWithOneWarning()
    {
        writeGroup(ProtocolKeys::legacySettingsPath(), kKey, kBlock, kToken, kFileKey);
        // Taken before the first load, so that any change made while reading the old group shows
        // in the later comparison.
        const QByteArray legacyBytes = readBytes(ProtocolKeys::legacySettingsPath());
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        const bool first = ProtocolKeys::configured();
        const bool second = ProtocolKeys::configured();
        // The previous handler goes back before the checks start, since a failing QVERIFY returns
        // at once and would leave collect() installed.
        qInstallMessageHandler(previous);
        QVERIFY(first);
        QVERIFY(second);
        QCOMPARE(QByteArray(ProtocolKeys::keys().kPollToken.data(), 7), QByteArray(kToken));
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(ProtocolKeys::legacySettingsPath()), qPrintable(messages.first()));
        QVERIFY2(messages.first().contains(ProtocolKeys::keysFilePath()), qPrintable(messages.first()));
        QVERIFY(messages.first().contains("move"));
        verifyNoValues(messages);
        QCOMPARE(readBytes(ProtocolKeys::legacySettingsPath()), legacyBytes);
        QVERIFY(!QFileInfo::exists(ProtocolKeys::keysFilePath()));
    }

    // Once the keys file holds the group, the old one is not looked at.
    void keysFileWinsOverLegacyGroup_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("configured");
        QTest::newRow("valid keys file") << kToken << true;
        QTest::newRow("invalid keys file") << "bad" << false;
    }

    // Both files are present and the old group is valid, but with a different token. In the valid
    // row the token tells which file was used; in the invalid row falling back to the old group
    // would make configured() true.
    void keysFileWinsOverLegacyGroup()
    {
        QFETCH(QString, token);
        QFETCH(bool, configured);
        writeKeys(kKey, kBlock, token, kFileKey);
        writeGroup(ProtocolKeys::legacySettingsPath(), kKey, kBlock, "OLDTOKN", kFileKey);
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        QCOMPARE(ProtocolKeys::configured(), configured);
        qInstallMessageHandler(previous);
        if (configured) {
            QVERIFY(messages.isEmpty());
            QCOMPARE(QByteArray(ProtocolKeys::keys().kPollToken.data(), 7), QByteArray(kToken));
        } else {
            QCOMPARE(messages.size(), 1);
            QVERIFY(messages.first().contains("not configured"));
            QVERIFY(!messages.first().contains(ProtocolKeys::legacySettingsPath()));
        }
    }

    // One warning naming the setting, never a value, and only once.
    void unconfiguredSaysSoOnceWithoutValues()
    {
        writeKeys(kKey, kBlock, "bad", kFileKey);
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        const bool first = ProtocolKeys::configured();
        const bool second = ProtocolKeys::configured();
        // Asking for the keys while unconfigured is allowed and must not add a second warning to
        // the one from the first call.
        ProtocolKeys::keys();
        qInstallMessageHandler(previous);
        QVERIFY(!first);
        QVERIFY(!second);
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.first().contains("pollToken"));
        // Says where the keys belong.
        QVERIFY2(messages.first().contains(ProtocolKeys::keysFilePath()), qPrintable(messages.first()));
        verifyNoValues(messages);
    }

    void missingSettingsLeaveItUnconfigured()
    {
        // Four null texts mean that no setting is stored at all. init() has removed the old
        // settings file too, so there is nothing to fall back on.
        writeKeys(QString(), QString(), QString(), QString());
        // Has to be registered before the call that warns. It also works as a check, because
        // QtTest fails the test if the expected message never arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not configured"));
        QVERIFY(!ProtocolKeys::configured());
    }

    void injectionNeverWritesTheSettingsFile()
    {
        // The temporary object serves only to get the path, and nothing is set on it. With neither
        // file present, the keys read below can only come from inject().
        const QString file = userSettings().fileName();
        QCOMPARE(file, ProtocolKeys::legacySettingsPath());
        QFile::remove(file);
        ProtocolKeySet keys;
        keys.kPollToken = {'Q', 'W', 'E', 'R', 'T', 'Y', 'U'};
        ProtocolKeys::inject(keys);
        QVERIFY(ProtocolKeys::configured());
        QCOMPARE(ProtocolKeys::keys().kPollToken, keys.kPollToken);
        QVERIFY(!QFile::exists(file));
        QVERIFY(!QFile::exists(ProtocolKeys::keysFilePath()));
    }
};

QTEST_GUILESS_MAIN(TestProtocolKeys)
#include "tst_protocolkeys.moc"
