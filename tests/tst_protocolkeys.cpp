/*
 * Checks how four protocol settings are turned into a key set: parsed from plain strings, loaded
 * from the user's settings, or injected by a caller. The load tests first rewrite the settings
 * through writeKeys and then ask ProtocolKeys, whose state is shared by the whole process, so init
 * resets it before each test and data row. Warnings go to a shared list while a test has its own
 * message handler installed.
 */
#include "protocolkeys.h"

#include <QtTest>

namespace {

const char kKey[] = "00112233445566778899aabbccddeeff";
// 80 hex digits for 40 bytes, each byte equal to its index, so byte 39 must parse to 0x27.
const char kBlock[] = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f2021222324252627";
const char kToken[] = "ABCDEFG";
// The bytes of kKey in reverse: the first byte is 0xFF here and 0x00 there, so a mix-up of the two
// keys shows in parse().
const char kFileKey[] = "ffeeddccbbaa99887766554433221100";

QStringList messages;

void collect(QtMsgType, const QMessageLogContext &, const QString &text) { messages << text; }

QSettings userSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("veltrixoptions"));
}

void writeKeys(const QString &key, const QString &block, const QString &token, const QString &fileKey)
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("veltrixoptions"));
    s.clear();
    s.beginGroup(QStringLiteral("protocol"));
    // A null string leaves its setting out altogether, after clear() has removed what an earlier
    // test stored.
    if (!key.isNull())
        s.setValue(QStringLiteral("handshakeKey"), key);
    if (!block.isNull())
        s.setValue(QStringLiteral("handshakeBlock"), block);
    if (!token.isNull())
        s.setValue(QStringLiteral("pollToken"), token);
    if (!fileKey.isNull())
        s.setValue(QStringLiteral("firmwareFileKey"), fileKey);
    s.endGroup();
    s.sync();
}

} // namespace

class TestProtocolKeys : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        ProtocolKeys::reset();
        messages.clear();
    }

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
        // Replacing one digit keeps the length at 32, so only the character itself can be the
        // reason for the refusal.
        QTest::newRow("key not hex") << QString(k).replace(0, 1, "g") << b << t << f << "handshakeKey";
        // All 32 digits are still present; a decoder that skips blanks, as QByteArray::fromHex
        // does, would still get 16 bytes.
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
        if (offending.isEmpty()) {
            QCOMPARE(int(keys.kHandshakeKey[0]), 0x00);
            QCOMPARE(int(keys.kHandshakeKey[15]), 0xFF);
            QCOMPARE(int(keys.kHandshakeBlock[39]), 0x27);
            QCOMPARE(QByteArray(keys.kPollToken.data(), 7), QByteArray(kToken));
            QCOMPARE(int(keys.kFirmwareFileKey[0]), 0xFF);
        } else {
            // The reason has to name the setting at fault, not merely say that parsing failed.
            QVERIFY2(why.contains(offending), qPrintable(why));
        }
    }

    void loadsFromUserSettings()
    {
        writeKeys(kKey, kBlock, kToken, kFileKey);
        QVERIFY(ProtocolKeys::configured());
        QCOMPARE(QByteArray(ProtocolKeys::keys().kPollToken.data(), 7), QByteArray(kToken));
    }

    // One warning naming the setting, never a value, and only once.
    void unconfiguredSaysSoOnceWithoutValues()
    {
        writeKeys(kKey, kBlock, "bad", kFileKey);
        // Installed only around the three calls and put back before the checks, so that QtTest
        // reports their failures through its own handler.
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        const bool first = ProtocolKeys::configured();
        const bool second = ProtocolKeys::configured();
        ProtocolKeys::keys();
        qInstallMessageHandler(previous);
        QVERIFY(!first);
        QVERIFY(!second);
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.first().contains("pollToken"));
        for (const char *secret : {kKey, kBlock, kFileKey})
            QVERIFY(!messages.first().contains(QLatin1String(secret), Qt::CaseInsensitive));
    }

    void missingSettingsLeaveItUnconfigured()
    {
        writeKeys(QString(), QString(), QString(), QString());
        // Must come before the call; QtTest also fails the test if the announced warning never
        // arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not configured"));
        QVERIFY(!ProtocolKeys::configured());
    }

    void injectionNeverWritesTheSettingsFile()
    {
        const QString file = userSettings().fileName();
        // The file has to be absent beforehand, or the last check could not tell whether injection
        // created it.
        QFile::remove(file);
        ProtocolKeySet keys;
        // Differs from kToken, so a token loaded from settings of an earlier test could not pass
        // for the injected one.
        keys.kPollToken = {'Q', 'W', 'E', 'R', 'T', 'Y', 'U'};
        ProtocolKeys::inject(keys);
        QVERIFY(ProtocolKeys::configured());
        QCOMPARE(ProtocolKeys::keys().kPollToken, keys.kPollToken);
        QVERIFY(!QFile::exists(file));
    }
};

QTEST_GUILESS_MAIN(TestProtocolKeys)
#include "tst_protocolkeys.moc"
