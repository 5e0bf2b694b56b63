/*
 * Checks the AES class and Checksum8 against known answers, with no board or window involved. Both
 * directions of the cipher work in place on a buffer, so the tests encrypt a copy, compare it with
 * the expected cipher text, then decrypt the same buffer and expect the plain text back. Single
 * blocks come first, then a frame of four, then the rules for odd lengths. These matter because
 * the two directions treat a length of 0 differently. The checksum tests cover the wrap at one
 * byte and counts that differ from the data's size.
 */
#include "aes.h"
#include "checksum.h"

#include <QtTest>

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// data() detaches a shared array, so writing through this pointer leaves copies such as `plain`
// and `before` untouched.
uint8_t *bytes(QByteArray &a) { return reinterpret_cast<uint8_t *>(a.data()); }

} // namespace

class TestAes : public QObject
{
    Q_OBJECT
private slots:
    void knownBlocks_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        QTest::newRow("FIPS-197 C.1") << hex("000102030405060708090a0b0c0d0e0f")
                                      << hex("00112233445566778899aabbccddeeff")
                                      << hex("69c4e0d86a7b0430d8cdb78070b4c55a");
        QTest::newRow("FIPS-197 B") << hex("2b7e151628aed2a6abf7158809cf4f3c")
                                    << hex("3243f6a8885a308d313198a2e0370734")
                                    << hex("3925841d02dc09fbdc118597196a0b32");
    }

    void knownBlocks()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipher);
        AES aes(bytes(key));
        QByteArray block = plain;
        aes.EncryptBlock(bytes(block));
        QCOMPARE(block.toHex(), cipher.toHex());
        // The same object decrypts what it encrypted, so one key setup has to serve both
        // directions.
        aes.Decrypt(bytes(block), 16);
        QCOMPARE(block.toHex(), plain.toHex());
    }

    // The four ECB blocks of SP 800-38A F.1.1 as one 64-byte frame.
    void wholeFrame()
    {
        QByteArray key = hex("2b7e151628aed2a6abf7158809cf4f3c");
        const QByteArray plain = hex("6bc1bee22e409f96e93d7e117393172a" "ae2d8a571e03ac9c9eb76fac45af8e51"
                                     "30c81c46a35ce411e5fbc1191a0a52ef" "f69f2445df4f9b17ad2b417be66c3710");
        const QByteArray cipher = hex("3ad77bb40d7a3660a89ecaf32466ef97" "f5d3d58503b9699de785895a96fdbaaf"
                                      "43b1cd7f598ece23881b00e3ed030688" "7b0c785e27e8ad3f8223207104725dd4");
        QByteArray frame = plain;
        // Each direction gets a fresh object, so neither may depend on state left by the other.
        // The blocks are independent of each other, as ECB has no chaining.
        AES(bytes(key)).Encrypt(bytes(frame), 64);
        QCOMPARE(frame.toHex(), cipher.toHex());
        AES(bytes(key)).Decrypt(bytes(frame), 64);
        QCOMPARE(frame.toHex(), plain.toHex());
    }

    void lengthRules_data()
    {
        QTest::addColumn<bool>("encrypt");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("changedUpTo");  // bytes [0, changedUpTo) change, the rest stays

        // Length 0 makes Encrypt measure the text itself: "abc" and its terminator are 4 bytes,
        // which fill up to one block of 16.
        QTest::newRow("encrypt 0 = text plus terminator") << true << 0 << 16;
        QTest::newRow("encrypt 16") << true << 16 << 16;
        QTest::newRow("encrypt 17 rounds up") << true << 17 << 32;
        QTest::newRow("encrypt -1") << true << -1 << 0;
        // Decrypt has no such special case: 0 leaves the buffer alone, as a negative length does.
        QTest::newRow("decrypt 0") << false << 0 << 0;
        QTest::newRow("decrypt -5") << false << -5 << 0;
        QTest::newRow("decrypt 1 rounds up") << false << 1 << 16;
    }

    void lengthRules()
    {
        QFETCH(bool, encrypt);
        QFETCH(int, length);
        QFETCH(int, changedUpTo);
        QByteArray key = hex("000102030405060708090a0b0c0d0e0f");
        // Two blocks are just enough for the longest row, where 17 rounds up to 32. The zeros
        // after "abc" also end the text for the row with length 0.
        QByteArray buffer(32, '\0');
        buffer[0] = 'a';
        buffer[1] = 'b';
        buffer[2] = 'c';
        const QByteArray before = buffer;
        AES aes(bytes(key));
        uint8_t *result = encrypt ? aes.Encrypt(bytes(buffer), length) : aes.Decrypt(bytes(buffer), length);
        QCOMPARE(result, bytes(buffer));
        for (int block = 0; block < 2; ++block) {
            const bool changed = buffer.mid(16 * block, 16) != before.mid(16 * block, 16);
            // With changedUpTo = 16, block 0 must change (0 < 16) and block 1 must not (16 < 16 is
            // false).
            QCOMPARE(changed, 16 * block < changedUpTo);
        }
    }

    void checksum_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("sum");
        // 0xff + 0x02 + 0x00 = 0x101, of which the low byte 0x01 is kept.
        QTest::newRow("wraps") << hex("ff0200") << 3 << 0x01;
        QTest::newRow("empty") << QByteArray() << 0 << 0;
        QTest::newRow("negative count") << hex("ff0200") << -1 << 0;
        // Only the first two bytes count: 0x01 + 0x02 = 0x03.
        QTest::newRow("prefix only") << hex("0102030405") << 2 << 0x03;
    }

    void checksum()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, count);
        QFETCH(int, sum);
        QCOMPARE(int(Checksum8(reinterpret_cast<const uint8_t *>(data.constData()), count)), sum);
    }
};

QTEST_GUILESS_MAIN(TestAes)
#include "tst_aes.moc"
