/*
 * Drives a LiveInputTracker by hand, with no board attached, and checks how it turns poll results
 * into event bits and into fields of a DeviceConfigRecord. A test builds a record, calls start()
 * and then plays a sequence of polls: payloads go in through inputPolled() or versionPolled(),
 * misses through the two failure calls. The failure calls take no record, so their counts belong
 * to the tracker, and one tracker and one record must serve a whole sequence. A test with a _data
 * twin runs once per row, each time with fresh objects.
 */
#include "deviceconfigrecord.h"
#include "devicekind.h"
#include "liveinputtracker.h"

#include <QtTest>

#include <array>
#include <cstring>

namespace {

using Payload = std::array<uint8_t, 61>;

// The braces in the body zero every byte; without them the array would hold arbitrary values. Zero
// also differs from the 0xFF that start() writes, so the first quiet poll after a start counts as
// a change.
Payload quietPayload()
{
    Payload p{};
    return p;
}

// The pointer borrows the buffer of the QByteArray and is valid only while that object lives
// unmodified, so callers pass a named array, not a temporary.
const uint8_t *textBytes(const QByteArray &text)
{
    return reinterpret_cast<const uint8_t *>(text.constData());
}

// Goes through storeText() with an explicit length, which leaves out the terminating zero of the
// QByteArray. Tests read the field back as a C string.
void storeFirmwareVersion(DeviceConfigRecord &record, const QByteArray &version)
{
    DeviceConfigRecord::storeText(record.firmwareVersion, textBytes(version), version.size());
}

} // namespace

Q_DECLARE_METATYPE(QVector<int>)

class TestLiveInput : public QObject
{
    Q_OBJECT

private slots:
    void startFillsAndClearsSyncOff();
    void holdCount_data();
    void holdCount();
    void changeOnlyInFirst32Bytes_data();
    void changeOnlyInFirst32Bytes();
    void firstPollAfterStart_data();
    void firstPollAfterStart();
    void boardFlags_data();
    void boardFlags();
    void supplyReading_data();
    void supplyReading();
    void failureLogging_data();
    void failureLogging();
    void factoryBoardLost_data();
    void factoryBoardLost();
    void failedVersionPollKeepsFactoryText();
};

// The failed poll before start() gives the tracker a count to lose: failures() must be 0
// afterwards. The sync flag likewise begins at 1, so its 0 can only come from start().
void TestLiveInput::startFillsAndClearsSyncOff()
{
    DeviceConfigRecord record;
    QCOMPARE(record.boardFlagSyncOff, uint8_t(1));
    LiveInputTracker tracker;
    tracker.inputPollFailed();
    tracker.start(record);
    QCOMPARE(record.boardFlagSyncOff, uint8_t(0));
    QCOMPARE(tracker.failures(), 0);
    for (int i = 0; i < DeviceConfigRecord::kLiveInputSize; ++i) {
        QCOMPARE(record.liveInput[i], uint8_t(0xFF));
        QCOMPARE(record.liveInputSent[i], uint8_t(0xFF));
        QCOMPARE(record.liveInputShown[i], uint8_t(0));  // the window's copy is not the poll's
    }
}

// Each motion value goes with the count expected right after that poll. Any nonzero motion adds
// one, up to 5, and going from 2 to 3 does not restart the count; a zero sets it back to 0. So 2,
// 2, 0, 3 gives 1, 2, 0, 1.
void TestLiveInput::holdCount_data()
{
    QTest::addColumn<QVector<int>>("motion");
    QTest::addColumn<QVector<int>>("counts");
    QTest::newRow("six turning polls") << QVector<int>{2, 3, 2, 2, 3, 2} << QVector<int>{1, 2, 3, 4, 5, 5};
    QTest::newRow("still resets") << QVector<int>{2, 2, 0, 3} << QVector<int>{1, 2, 0, 1};
    QTest::newRow("five then still") << QVector<int>{1, 1, 1, 1, 1, 1, 1, 0} << QVector<int>{1, 2, 3, 4, 5, 5, 5, 0};
    QTest::newRow("never moving") << QVector<int>{0, 0} << QVector<int>{0, 0};
}

void TestLiveInput::holdCount()
{
    QFETCH(QVector<int>, motion);
    QFETCH(QVector<int>, counts);
    DeviceConfigRecord record;
    LiveInputTracker tracker;
    tracker.start(record);
    for (int i = 0; i < motion.size(); ++i) {
        Payload p = quietPayload();
        p[LiveInputTracker::kMotionByte] = static_cast<uint8_t>(motion[i]);
        tracker.inputPolled(record, p.data(), int(p.size()));
        // Compared after every poll, not just at the end, so a count that goes wrong midway and
        // recovers still fails the row.
        QCOMPARE(record.turntableHoldCount, uint32_t(counts[i]));
    }
}

// Rows 31 and 32 sit on either side of the limit: a change in bytes 0 to 31 raises InputChanged,
// while one from byte 32 on is stored without being reported.
void TestLiveInput::changeOnlyInFirst32Bytes_data()
{
    QTest::addColumn<int>("byteIndex");
    QTest::addColumn<bool>("reported");
    QTest::newRow("key byte 0") << 0 << true;
    QTest::newRow("key byte 8") << 8 << true;
    QTest::newRow("weight level 30") << 30 << true;
    QTest::newRow("last compared 31") << 31 << true;
    QTest::newRow("first ignored 32") << 32 << false;
    QTest::newRow("supply 41") << 41 << false;
    QTest::newRow("last payload byte 60") << 60 << false;
}

void TestLiveInput::changeOnlyInFirst32Bytes()
{
    QFETCH(int, byteIndex);
    QFETCH(bool, reported);
    DeviceConfigRecord record;
    LiveInputTracker tracker;
    tracker.start(record);
    Payload p = quietPayload();
    // Two polls settle the tracker first. The zeros differ from the 0xFF of the start and are
    // reported, then the same payload again is not. Without this the start's own report would hide
    // whether the altered byte caused one.
    QVERIFY(tracker.inputPolled(record, p.data(), int(p.size())) & LiveInputTracker::InputChanged);
    QVERIFY(!(tracker.inputPolled(record, p.data(), int(p.size())) & LiveInputTracker::InputChanged));

    // 0x5A is neither the quiet 0 nor the start's 0xFF, so the checks below can tell a copied byte
    // from an untouched one.
    p[size_t(byteIndex)] = 0x5A;
    const unsigned events = tracker.inputPolled(record, p.data(), int(p.size()));
    QCOMPARE(bool(events & LiveInputTracker::InputChanged), reported);
    QCOMPARE(record.liveInput[byteIndex], uint8_t(0x5A));
    // liveInput takes the byte at any index, but liveInputSent follows only the first 32. From
    // index 32 on it still holds the 0xFF of start(), even after three polls.
    QCOMPARE(record.liveInputSent[byteIndex], uint8_t(byteIndex < 32 ? 0x5A : 0xFF));
    // Reported once: the same input again is no change.
    QVERIFY(!(tracker.inputPolled(record, p.data(), int(p.size())) & LiveInputTracker::InputChanged));
}

// The first reply is compared with the 0xFF fill, so a board that really sends 0xFF everywhere
// looks unchanged. Ten zero bytes are enough for a change, while an empty reply has nothing to
// compare.
void TestLiveInput::firstPollAfterStart_data()
{
    QTest::addColumn<int>("fill");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("reported");
    QTest::newRow("quiet board") << 0x00 << 61 << true;
    QTest::newRow("all 0xFF board") << 0xFF << 61 << false;
    QTest::newRow("short reply of zeros") << 0x00 << 10 << true;
    QTest::newRow("empty reply") << 0x00 << 0 << false;
}

void TestLiveInput::firstPollAfterStart()
{
    QFETCH(int, fill);
    QFETCH(int, length);
    QFETCH(bool, reported);
    DeviceConfigRecord record;
    LiveInputTracker tracker;
    tracker.start(record);
    Payload p;
    p.fill(uint8_t(fill));
    const unsigned events = tracker.inputPolled(record, p.data(), length);
    QCOMPARE(bool(events & LiveInputTracker::InputChanged), reported);
    // Bytes beyond a short reply keep the 0xFF of the start.
    for (int i = length; i < DeviceConfigRecord::kLiveInputSize; ++i)
        QCOMPARE(record.liveInput[i], uint8_t(0xFF));
}

// The flags sit in bytes 39 and 40, so a reply needs 41 bytes; one of 40 ends at index 39 and must
// leave both alone. Only the plus and entry kinds take them, and only while boardFlagSyncOff is 0.
void TestLiveInput::boardFlags_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("syncOff");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("taken");
    QTest::newRow("double") << int(DEV_DOUBLE) << 0 << 61 << false;
    QTest::newRow("plus") << int(DEV_KESTRELVOX_PLUS) << 0 << 61 << true;
    QTest::newRow("entry") << int(DEV_KESTRELVOX_ENTRY) << 0 << 61 << true;
    QTest::newRow("factory") << int(DEV_FACTORY) << 0 << 61 << false;
    QTest::newRow("single") << int(DEV_SINGLE) << 0 << 61 << false;
    QTest::newRow("plus, window changed the power") << int(DEV_KESTRELVOX_PLUS) << 1 << 61 << false;
    QTest::newRow("plus, reply ends before byte 40") << int(DEV_KESTRELVOX_PLUS) << 0 << 40 << false;
    QTest::newRow("plus, reply of 41 bytes") << int(DEV_KESTRELVOX_PLUS) << 0 << 41 << true;
}

void TestLiveInput::boardFlags()
{
    QFETCH(int, kind);
    QFETCH(int, syncOff);
    QFETCH(int, length);
    QFETCH(bool, taken);
    DeviceConfigRecord record;
    record.deviceKind = kind;
    // Both lights begin on. Byte 39 then carries a 0 that shows up if taken, while byte 40 agrees
    // with the record, so the button light must stay 1 in either case.
    record.turntableLightPower = 1;
    record.buttonLightPower = 1;
    LiveInputTracker tracker;
    // start() clears boardFlagSyncOff, so the row's value has to be set after this call. Set
    // before, the row with 1 would run as if it were 0.
    tracker.start(record);
    // The window switched a light off during the poll's exchange.
    record.boardFlagSyncOff = uint8_t(syncOff);

    Payload p = quietPayload();
    p[39] = 0;  // turntable light off on the board
    p[40] = 1;
    const unsigned events = tracker.inputPolled(record, p.data(), length);
    QCOMPARE(bool(events & LiveInputTracker::BoardFlags), taken);
    QCOMPARE(record.turntableLightPower, uint8_t(taken ? 0 : 1));
    QCOMPARE(record.buttonLightPower, uint8_t(1));

    // Reported once per change.
    QVERIFY(!(tracker.inputPolled(record, p.data(), length) & LiveInputTracker::BoardFlags));
}

// The reading spans bytes 40 and 41, so 42 bytes is the shortest reply that holds it. A 41-byte
// reply carrying 1525 after a full one with 2000 must not be half used: its high byte 5 with the
// old low byte 208 would give 1488.
void TestLiveInput::supplyReading_data()
{
    QTest::addColumn<QVector<int>>("lengths");   // one accepted reply each
    QTest::addColumn<QVector<int>>("readings");  // the reading each reply carries
    QTest::addColumn<int>("kept");
    QTest::newRow("full reply") << QVector<int>{61} << QVector<int>{2000} << 2000;
    QTest::newRow("42 bytes hold both") << QVector<int>{42} << QVector<int>{1525} << 1525;
    QTest::newRow("41 bytes keep the last") << QVector<int>{61, 41} << QVector<int>{2000, 1525} << 2000;
    QTest::newRow("empty reply keeps it") << QVector<int>{61, 0} << QVector<int>{2000, 99} << 2000;
    QTest::newRow("short before any") << QVector<int>{40} << QVector<int>{1800} << 0;
    // A reading of 0 in a full reply is a value like any other and replaces the 2000; it is not
    // taken for a missing one.
    QTest::newRow("latest wins") << QVector<int>{61, 61} << QVector<int>{2000, 0} << 0;
}

void TestLiveInput::supplyReading()
{
    QFETCH(QVector<int>, lengths);
    QFETCH(QVector<int>, readings);
    QFETCH(int, kept);
    DeviceConfigRecord record;
    LiveInputTracker tracker;
    tracker.start(record);
    for (int i = 0; i < lengths.size(); ++i) {
        Payload p = quietPayload();
        // High byte first; the cast keeps the low eight bits. 1525 becomes 5 and 245, since 5 *
        // 256 + 245 = 1525.
        p[40] = uint8_t(readings[i] >> 8);
        p[41] = uint8_t(readings[i]);
        tracker.inputPolled(record, p.data(), lengths[i]);
    }
    QCOMPARE(int(record.supplyReading), kept);
    // The poll's next start fills the live input, not the reading.
    tracker.start(record);
    QCOMPARE(int(record.supplyReading), kept);
}

void TestLiveInput::failureLogging_data()
{
    // s: a successful poll without change, c: a reported change, f: a failure
    QTest::addColumn<QString>("turns");
    QTest::addColumn<QString>("logged");
    QTest::newRow("two quiet") << "ff" << "..";
    QTest::newRow("from the third on") << "fffff" << "..LLL";
    // The failures at turns 0, 2 and 4 add up across the quiet successes, so the third one logs.
    QTest::newRow("success without change does not reset") << "fsfsf" << "....L";
    // The change at turn 2 throws away the two failures before it. Three more are needed, which
    // puts the L at turn 5.
    QTest::newRow("a change resets") << "ffcfff" << ".....L";
}

void TestLiveInput::failureLogging()
{
    QFETCH(QString, turns);
    QFETCH(QString, logged);
    DeviceConfigRecord record;
    LiveInputTracker tracker;
    tracker.start(record);
    Payload p = quietPayload();
    // Uses up the change against the 0xFF fill. Otherwise the first s of a row would come back as
    // InputChanged and fail the comparison in the loop.
    tracker.inputPolled(record, p.data(), int(p.size()));  // the start's report
    uint8_t key = 0;
    QString got;
    for (QChar turn : turns) {
        if (turn == QLatin1Char('f')) {
            got += (tracker.inputPollFailed() & LiveInputTracker::LogFailure) ? QLatin1Char('L') : QLatin1Char('.');
            continue;
        }
        // Byte 2 is among the compared bytes, and counting key up gives each c a value unlike the
        // last one sent. An s sends the payload as it stands.
        if (turn == QLatin1Char('c'))
            p[2] = ++key;
        const unsigned events = tracker.inputPolled(record, p.data(), int(p.size()));
        QCOMPARE(bool(events & LiveInputTracker::InputChanged), turn == QLatin1Char('c'));
        got += QLatin1Char('.');
    }
    QCOMPARE(got, logged);
}

// Failures are counted in total, not in a row: in fsfssf they fall on turns 0, 2 and 5, and the
// answers between them do not reset the count, so the loss is reported at 5.
void TestLiveInput::factoryBoardLost_data()
{
    // s: a version poll answered, f: one that failed
    QTest::addColumn<QString>("turns");
    QTest::addColumn<int>("lostAt");  // index of the turn that reports the loss, -1 none
    QTest::newRow("three in a row") << "fff" << 2;
    QTest::newRow("not in a row") << "fsfssf" << 5;
    QTest::newRow("two only") << "fsfsss" << -1;
}

void TestLiveInput::factoryBoardLost()
{
    QFETCH(QString, turns);
    QFETCH(int, lostAt);
    DeviceConfigRecord record;
    const QByteArray version("QM410_Z7FACTORY_V01");
    storeFirmwareVersion(record, version);
    LiveInputTracker tracker;
    tracker.start(record);
    // Precondition for the turns below: the stored text must mark the record as a factory board.
    // The answered polls repeat the same text and so keep it one.
    QVERIFY(LiveInputTracker::isFactoryBoard(record));
    int lost = -1;
    for (int i = 0; i < turns.size(); ++i) {
        if (turns[i] == QLatin1Char('s')) {
            tracker.versionPolled(record, textBytes(version), version.size());
        } else if ((tracker.versionPollFailed() & LiveInputTracker::DeviceLost) && lost < 0) {
            lost = i;
        }
    }
    QCOMPARE(lost, lostAt);
}

void TestLiveInput::failedVersionPollKeepsFactoryText()
{
    DeviceConfigRecord record;
    const QByteArray version("QM410_Z7FACTORY_V01");
    storeFirmwareVersion(record, version);
    LiveInputTracker tracker;
    tracker.start(record);
    tracker.versionPollFailed();
    // Still a factory board: it keeps being polled for its version and is
    // declared lost by the count, never mistaken for an ordinary board.
    QVERIFY(LiveInputTracker::isFactoryBoard(record));
    QCOMPARE(QByteArray(record.firmwareVersion), version);

    // Shorter than the factory text, so the comparison also fails if the tail of the old text
    // stays behind the new one. An answered poll may change what isFactoryBoard() says; a failed
    // one may not.
    const QByteArray other("QM410_VJS_V02");
    tracker.versionPolled(record, textBytes(other), other.size());
    QCOMPARE(QByteArray(record.firmwareVersion), other);
    QVERIFY(!LiveInputTracker::isFactoryBoard(record));
}

// Runs the tests without creating an application object, which suffices because nothing here needs
// an event loop.
QTEST_APPLESS_MAIN(TestLiveInput)
#include "tst_liveinput.moc"
