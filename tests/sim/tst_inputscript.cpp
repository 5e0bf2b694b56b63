// The scripted live input of the simulated program: what one loop of the
// script shows on each board, and the player that puts it on the boards.

#include "devicekind.h"
#include "inputscript.h"
#include "inputscriptplayer.h"
#include "simulatedboard.h"
#include "supplyvoltage.h"

#include <QtTest>

#include <memory>
#include <set>

namespace {

// Long enough for every part of the script to come round more than once.
constexpr long kLoopTicks = 2400;

} // namespace

// Samples the script one tick at a time through InputScript::frameAt and gathers what it saw in
// sets and counters, so the checks after each loop speak of the whole run while those inside it
// speak of single ticks. The tests that take one board share the rows of everyButtonInTurn_data;
// boardsDiffer compares both boards at the same tick. The player test instead needs a running
// event loop, and the environment test changes a variable of the whole process and unsets it
// afterwards.
class TestInputScript : public QObject
{
    Q_OBJECT

private slots:
    void everyButtonInTurn_data();
    void everyButtonInTurn();
    void turntableBothWays_data();
    void turntableBothWays();
    void supplyThroughTheBands_data();
    void supplyThroughTheBands();
    void boardsDiffer();
    void playerPlaysAndStops();
    void environment_data();
    void environment();
};

void TestInputScript::everyButtonInTurn_data()
{
    QTest::addColumn<int>("board");
    QTest::newRow("first board") << 0;
    QTest::newRow("second board") << 1;
}

void TestInputScript::everyButtonInTurn()
{
    QFETCH(int, board);
    std::set<int> pressed;
    int releasedFrames = 0;
    for (long tick = 0; tick < kLoopTicks; ++tick) {
        const InputScript::Frame frame = InputScript::frameAt(tick, board);
        int down = 0;
        for (int i = 0; i < InputScript::kButtonCount; ++i) {
            if (frame.buttons[size_t(i)]) {
                pressed.insert(i);
                ++down;
            }
        }
        QVERIFY2(down <= 1, "one button at a time");
        releasedFrames += down == 0;
    }
    // The set holds only indices from 0 to kButtonCount - 1, so reaching that size proves that
    // each button was pressed at least once.
    QCOMPARE(int(pressed.size()), InputScript::kButtonCount);
    // Each press is released again before the next.
    QVERIFY(releasedFrames > 0);
}

void TestInputScript::turntableBothWays_data()
{
    // Reuses the two board rows; the column name there must stay the one QFETCH asks for here.
    everyButtonInTurn_data();
}

void TestInputScript::turntableBothWays()
{
    QFETCH(int, board);
    int rising = 0;
    int falling = 0;
    int still = 0;
    // Tick -1 gives tick 0 a predecessor to compare with, so frameAt has to accept a negative
    // tick.
    InputScript::Frame last = InputScript::frameAt(-1, board);
    for (long tick = 0; tick < kLoopTicks; ++tick) {
        const InputScript::Frame frame = InputScript::frameAt(tick, board);
        // Motion 3 demands a strict rise of position and counter since the previous tick, and 2 a
        // strict fall, so neither value may wrap around during the run.
        if (frame.motion == 3) {
            QVERIFY(frame.position > last.position);
            QVERIFY(frame.counter > last.counter);
            ++rising;
        } else if (frame.motion == 2) {
            QVERIFY(frame.position < last.position);
            QVERIFY(frame.counter < last.counter);
            ++falling;
        } else {
            QCOMPARE(int(frame.motion), 0);
            QCOMPARE(frame.position, last.position);
            ++still;
        }
        last = frame;
    }
    QVERIFY(rising > 0);
    // Equal counts also depend on where the run ends: stopping partway through a turn could leave
    // one direction ahead, so kLoopTicks cannot be changed freely.
    QCOMPARE(falling, rising);
    QVERIFY(still > 0);
}

void TestInputScript::supplyThroughTheBands_data()
{
    everyButtonInTurn_data();
}

void TestInputScript::supplyThroughTheBands()
{
    QFETCH(int, board);
    std::set<int> bands;
    for (long tick = 0; tick < kLoopTicks; ++tick)
        bands.insert(int(SupplyVoltage::band(SupplyVoltage::volts(InputScript::frameAt(tick, board).supply))));
    // Comparing whole sets fails on a band that was missed as well as on an unexpected one.
    QCOMPARE(bands, (std::set<int>{int(SupplyVoltage::Band::Low), int(SupplyVoltage::Band::Middle),
                                   int(SupplyVoltage::Band::High)}));
}

void TestInputScript::boardsDiffer()
{
    int opposite = 0;
    for (long tick = 0; tick < kLoopTicks; ++tick) {
        const InputScript::Frame a = InputScript::frameAt(tick, 0);
        const InputScript::Frame b = InputScript::frameAt(tick, 1);
        QVERIFY(a.supply != b.supply);
        const InputScript::Frame released;
        // Both boards may be released at the same tick; only while board 0 holds a button must
        // board 1 show something else.
        if (a.buttons != released.buttons)
            QVERIFY(a.buttons != b.buttons);
        opposite += (a.motion == 3 && b.motion == 2) || (a.motion == 2 && b.motion == 3);
    }
    // With 2400 ticks, at least 1201 must have the boards turning in opposite directions.
    QVERIFY(opposite > kLoopTicks / 2);
}

void TestInputScript::playerPlaysAndStops()
{
    auto first = std::make_shared<SimulatedBoard>(DEV_DOUBLE, 0, QByteArray("first"));
    auto second = std::make_shared<SimulatedBoard>(DEV_DOUBLE, 1, QByteArray("second"));
    InputScriptPlayer player({first, second}, 5);
    player.start();
    QVERIFY(player.isPlaying());
    // The turntable turns on both boards and their readings differ.
    QTRY_VERIFY(first->liveInput()[21] == 3 && second->liveInput()[21] == 2);
    // The bytes are compared as a pair, since two different readings may still share one of them.
    QVERIFY(first->liveInput()[40] != second->liveInput()[40]
            || first->liveInput()[41] != second->liveInput()[41]);
    player.stop();
    QVERIFY(!player.isPlaying());
    const long played = player.ticksPlayed();
    // A copy taken after the stop, so later changes on the board cannot alter it.
    const auto frozen = first->liveInput();
    // qWait keeps processing events, so a timer left running would get its chance to advance the
    // count.
    QTest::qWait(30);
    QCOMPARE(player.ticksPlayed(), played);
    QCOMPARE(first->liveInput(), frozen);
    // It plays again when asked.
    player.start();
    QTRY_VERIFY(player.ticksPlayed() > played);
}

void TestInputScript::environment_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("unset");
    QTest::addColumn<bool>("wanted");
    QTest::newRow("unset") << QByteArray() << true << true;
    QTest::newRow("none") << QByteArray("none") << false << false;
    QTest::newRow("None with blanks") << QByteArray(" None ") << false << false;
    // A variable that is set but empty counts like an unset one: the script is wanted.
    QTest::newRow("empty") << QByteArray("") << false << true;
    QTest::newRow("script") << QByteArray("script") << false << true;
}

void TestInputScript::environment()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, unset);
    QFETCH(bool, wanted);
    if (unset)
        qunsetenv(InputScriptPlayer::kInputVariable);
    else
        qputenv(InputScriptPlayer::kInputVariable, value);
    QCOMPARE(InputScriptPlayer::wantedByEnvironment(), wanted);
    qunsetenv(InputScriptPlayer::kInputVariable);
}

QTEST_GUILESS_MAIN(TestInputScript)
#include "tst_inputscript.moc"
