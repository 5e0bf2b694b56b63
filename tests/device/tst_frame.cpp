/*
 * Pins the byte layout of a request frame and the test a reply has to pass, using plain arrays and
 * no device. Byte 0 holds the payload length plus 2, byte 1 the command, byte 2 a byte chosen by
 * the caller, the payload starts at byte 3, and byte 63 is the checksum. Qt Test runs a slot once
 * for every row that its _data partner adds.
 */
#include "checksum.h"
#include "commandframe.h"

#include <QtTest>

#include <cstring>

class TestFrame : public QObject
{
    Q_OBJECT
private slots:
    void buildRequest_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("no payload") << 0 << true;
        QTest::newRow("one byte") << 1 << true;
        // 60 payload bytes fill bytes 3 to 62, which leaves byte 63 for the checksum.
        QTest::newRow("largest") << 60 << true;
        QTest::newRow("too long") << 61 << false;
        QTest::newRow("negative") << -1 << false;
    }

    void buildRequest()
    {
        QFETCH(int, length);
        QFETCH(bool, accepted);
        uint8_t payload[64];
        for (int i = 0; i < 64; ++i)
            payload[i] = static_cast<uint8_t>(0xA0 + i);
        uint8_t frame[kFrameSize];
        // A non-zero fill shows both that a refused call writes nothing and that an accepted one
        // zeroes the unused bytes.
        std::memset(frame, 0x55, sizeof frame);
        // The leading :: is needed because the slot of the same name hides the free function.
        QCOMPARE(::buildRequest(CMD_SYNC_KEY_MAP, payload, length, 0x7E, frame), accepted);
        if (!accepted) {
            for (uint8_t b : frame)
                QCOMPARE(int(b), 0x55);  // untouched
            return;
        }
        QCOMPARE(int(frame[0]), length + 2);
        QCOMPARE(int(frame[1]), int(CMD_SYNC_KEY_MAP));
        QCOMPARE(int(frame[2]), 0x7E);
        QCOMPARE(std::memcmp(frame + 3, payload, static_cast<size_t>(length)), 0);
        for (int i = 3 + length; i < 63; ++i)
            QCOMPARE(int(frame[i]), 0);
        QCOMPARE(int(frame[63]), int(Checksum8(frame + 1, length + 2)));
    }

    void replyMatches_data()
    {
        QTest::addColumn<int>("byte0");
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("matches");
        const int lengths[] = {0, 1, 2, 63, 64, 255};
        for (int l : lengths) {
            // 2 stands for an empty payload, just command and random byte.
            const bool inRange = l >= 2 && l <= 63;
            QTest::addRow("len %d right cmd", l) << l << int(CMD_SYNC_GLOBAL_PARAM) << inRange;
            QTest::addRow("len %d wrong cmd", l) << l << int(CMD_SYNC_KEY_MAP) << false;
        }
    }

    void replyMatches()
    {
        QFETCH(int, byte0);
        QFETCH(int, command);
        QFETCH(bool, matches);
        uint8_t frame[kFrameSize] = {};
        frame[0] = static_cast<uint8_t>(byte0);
        frame[1] = static_cast<uint8_t>(command);
        QCOMPARE(::replyMatches(frame, CMD_SYNC_GLOBAL_PARAM), matches);
    }

    // The host checks neither the reply's random byte nor its checksum.
    void replyRandomAndChecksumIgnored()
    {
        uint8_t frame[kFrameSize] = {};
        QVERIFY(::buildRequest(CMD_SYNC_SLEEP, nullptr, 0, 0x11, frame));
        frame[2] = 0x99;
        frame[63] ^= 0xFF;
        QVERIFY(::replyMatches(frame, CMD_SYNC_SLEEP));
    }

    void onlyPollTravelsPlain()
    {
        // The counter is an int because a uint8_t would wrap at 255 and the loop would not end.
        for (int id = 0; id < 256; ++id)
            QCOMPARE(isPlainCommand(static_cast<uint8_t>(id)), id == CMD_POLL_INPUT);
    }
};

QTEST_GUILESS_MAIN(TestFrame)
#include "tst_frame.moc"
