// The comparison of a double controller's two boards and their sync,
// through the real window, its workers and the simulated boards: the
// question and its answers with the 1P board on either side, what is
// copied and what each board keeps, and the reads that are not compared.

#include "connectedwindowfixture.h"

#include "commandframe.h"
#include "devicekind.h"
#include "globalparamindex.h"
#include "messageboxes.h"
#include "ui_veltrixoptions.h"

#include <QComboBox>
#include <QSlider>

using namespace WindowWidgets;

namespace {

constexpr int kMode = 4;
// The restore button of the weight levels: the board restores only them
// and reads its whole configuration back.
constexpr int kWeightLevelsRestore = 7;

// The settings the two boards keep alike, as one byte string.
QByteArray sharedOf(const BoardConfig &c)
{
    QByteArray b;
    const auto add = [&b](int value) { b.append(char(value & 0xFF)).append(char(value >> 8)); };
    for (int i = 0; i <= e_TurnTableRotation; ++i)
        add(c.globalParam[i]);
    for (int m = 0; m < 6; ++m) {
        for (int i : {2, 3, 4}) {
            add(c.modeParam[m][i]);
            add(c.modeParamMask[m][i]);
        }
    }
    for (uint8_t level : c.weightLevels)
        add(level);
    add(c.sleep);
    add(c.runMode);
    return b;
}

// Everything else a sync must leave as it is.
QByteArray keptOf(const BoardConfig &c)
{
    QByteArray b;
    const auto add = [&b](int value) { b.append(char(value & 0xFF)).append(char(value >> 8)); };
    for (int i = e_TurntableLightStyle; i < 25; ++i)
        add(c.globalParam[i]);
    for (int m = 0; m < 6; ++m) {
        for (int i = 0; i < 25; ++i) {
            if (i < 2 || i > 4) {
                add(c.modeParam[m][i]);
                add(c.modeParamMask[m][i]);
            }
        }
        b.append(reinterpret_cast<const char *>(c.modeKeyMap[m].data()), 50);
    }
    for (const auto &pair : c.turntableColor)
        b.append(reinterpret_cast<const char *>(pair.data()), 24);
    b.append(reinterpret_cast<const char *>(c.lightBarColor.data()), 24);
    add(c.runRole);
    return b;
}

// Unlike the other board everywhere a sync looks and everywhere it must not
// touch; the run mode stays, so no board restarts.
void makeUnlike(BoardConfig &c)
{
    for (int i = 0; i < 25; ++i) {
        if (c.globalParam[i] < c.globalParamMax[i])
            c.globalParam[i] += 1;
    }
    for (int m = 0; m < 6; ++m) {
        for (int i = 0; i < 25; ++i) {
            if (c.modeParam[m][i] < c.globalParamMax[i])
                c.modeParam[m][i] += 1;
            c.modeParamMask[m][i] ^= 1;
        }
        for (uint8_t &key : c.modeKeyMap[m])
            key += 3;
    }
    for (auto &pair : c.turntableColor)
        pair[1] ^= 0x40;
    c.lightBarColor[2] ^= 0x40;
    for (uint8_t &level : c.weightLevels)
        level += 1;
    c.sleep = uint8_t((c.sleep + 1) % 4);
}

// Write requests (payload byte 0 is 1) and saves a board received.
int writeRequests(const BoardPtr &board)
{
    int n = 0;
    for (const LoggedFrame &frame : board->frameLog()) {
        const QByteArray payload = frame.payload();
        n += frame.command() == CMD_SAVE_PARAM
                || (frame.command() != CMD_POLL_INPUT && !payload.isEmpty() && payload.at(0) == 1)
            ? 1
            : 0;
    }
    return n;
}

} // namespace

class TestWindowSync : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void rescanInsideTheQuestion();
    void questionWithoutAnAnswer();
    void lateWindowAsksOnce();
    void bothBoardsOneP();
    void roleChangedSinceTheConnection();
    void incompleteReadIsNotCompared();
    void runModeCopyRestartsTheOtherBoard_data();
    void runModeCopyRestartsTheOtherBoard();
    void controlsAfterASync();

private:
    // A double controller whose 1P board is on `onePSide`, every board in
    // mode kMode; the 2P board made unlike the 1P board.
    QList<BoardPtr> unlikeBoards(int onePSide);
    // The comparison is over and open again: board 1's sleep changes, a
    // rescan reads both boards, and the question is asked once more.
    bool askedAgainAfterARescan(const QList<BoardPtr> &boards);
};

QList<BoardPtr> TestWindowSync::unlikeBoards(int onePSide)
{
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    for (int side = 0; side < 2; ++side) {
        BoardConfig config = boards.at(side)->config();
        config.runMode = kMode;
        config.runRole = uint8_t(side == onePSide ? 0 : 1);
        if (config.runRole == 1)
            makeUnlike(config);
        boards.at(side)->setConfig(config);
    }
    return boards;
}

bool TestWindowSync::askedAgainAfterARescan(const QList<BoardPtr> &boards)
{
    const int choices = tips.choices;
    BoardConfig config = boards.at(1)->config();
    config.sleep = uint8_t((config.sleep + 1) % 4);
    boards.at(1)->setConfig(config);
    window()->UsbPlugIn(QString());
    return QTest::qWaitFor([&] { return tips.choices > choices; }, kWaitMs);
}

void TestWindowSync::answers_data()
{
    QTest::addColumn<int>("onePSide");
    QTest::addColumn<int>("answer");
    QTest::newRow("1P on side 0, 1P kept") << 0 << 1;
    QTest::newRow("1P on side 0, 2P kept") << 0 << 0;
    QTest::newRow("1P on side 1, 1P kept") << 1 << 1;
    QTest::newRow("1P on side 1, 2P kept") << 1 << 0;
}

void TestWindowSync::answers()
{
    QFETCH(int, onePSide);
    QFETCH(int, answer);
    const QList<BoardPtr> boards = unlikeBoards(onePSide);
    const int source = answer == 1 ? onePSide : 1 - onePSide;
    const BoardConfig before[2] = {boards.at(0)->config(), boards.at(1)->config()};

    tips.answer = answer;
    openWindow();
    QTRY_VERIFY_WITH_TIMEOUT(tips.count(TipKey::SetParam_hint) == 1, kWaitMs);

    // One question, with the literal texts; Escape means nothing in it.
    QCOMPARE(tips.choices, 1);
    QCOMPARE(tips.questions, 0);
    const Tip &question = tips.shown.first();
    QCOMPARE(question.message, QStringLiteral("need sync param"));
    QCOMPARE(question.button, QStringLiteral("1P"));
    QCOMPARE(question.cancel, QStringLiteral("2P"));
    QVERIFY(!question.popup);
    QCOMPARE(tips.keys(), (QStringList{QString(), TipKey::SetParam_hint}));
    QCOMPARE(MessageLog::count(QStringLiteral(" globalParam diff")), 1);
    QCOMPARE(MessageLog::count(QStringLiteral(" turnableWeightLevel  diff")), 1);
    QCOMPARE(MessageLog::count(QStringLiteral(" SleepUint diff")), 1);

    // Both boards hold the kept side's shared settings and their own rest.
    for (int side = 0; side < 2; ++side) {
        const BoardConfig now = boards.at(side)->config();
        QCOMPARE(sharedOf(now), sharedOf(before[source]));
        QCOMPARE(keptOf(now), keptOf(before[side]));
        QCOMPARE(boards.at(side)->receivedCommands().count(CMD_SAVE_PARAM), 1);
        QCOMPARE(boards.at(side)->restartCount(), 0);
    }
    QVERIFY(askedAgainAfterARescan(boards));
}

void TestWindowSync::rescanInsideTheQuestion()
{
    const QList<BoardPtr> boards = unlikeBoards(0);
    // While the question is open a scan stops both boards; meanwhile they
    // come to agree, so the read after the scan asks nothing.
    bool scanned = false;
    TestWindow *w = nullptr;
    tips.holdNextUntil([&] {
        if (!scanned) {
            scanned = true;
            BoardConfig config = boards.at(1)->config();
            const BoardConfig first = boards.at(0)->config();
            config.globalParam = first.globalParam;
            config.modeParam = first.modeParam;
            config.modeParamMask = first.modeParamMask;
            config.weightLevels = first.weightLevels;
            config.sleep = first.sleep;
            boards.at(1)->setConfig(config);
            w->UsbPlugIn(QString());
        }
        return passes->listed >= 2 && w->sidesRefreshed() == 3;
    });
    w = openWindow();
    QVERIFY(waitPassesListed(2));
    QVERIFY(waitConnected());
    QTRY_COMPARE(tips.openNow, 0);

    QCOMPARE(tips.choices, 1);
    QCOMPARE(tips.keys(), QStringList{QString()});
    for (const BoardPtr &board : boards)
        QCOMPARE(writeRequests(board), 0);
    QVERIFY(askedAgainAfterARescan(boards));
}

void TestWindowSync::questionWithoutAnAnswer()
{
    // The question ended without a button (the application quits): nothing
    // is copied or written, and the read is handled as any other.
    const QList<BoardPtr> boards = unlikeBoards(0);
    const BoardConfig before[2] = {boards.at(0)->config(), boards.at(1)->config()};
    tips.answer = kNoAnswer;
    openWindow();
    QVERIFY(waitConnected());
    QCOMPARE(tips.choices, 1);
    for (int side = 0; side < 2; ++side) {
        QCOMPARE(writeRequests(boards.at(side)), 0);
        QVERIFY(boards.at(side)->config() == before[side]);
    }
    QVERIFY(askedAgainAfterARescan(boards));
}

void TestWindowSync::lateWindowAsksOnce()
{
    // The window is late: the second board is read before the window has
    // handled the first one's read. It is compared once its own connection
    // is handled, so the question is asked once.
    const QList<BoardPtr> boards = unlikeBoards(0);
    const BoardConfig before[2] = {boards.at(0)->config(), boards.at(1)->config()};
    tips.answer = kNoAnswer;
    HeldDeviceOpen held;
    TestWindow *w = openWindow();
    QVERIFY(waitPassesListed(1));
    bool otherRead = false;
    QObject hook;
    for (int side = 0; side < 2; ++side) {
        connect(w->workerOf(quint8(side)), &UsbHandleThread::SendExecuteResult, &hook,
                [&, side](quint8 code, quint8, quint32) {
                    if (code != EXEC_CONNECTED || w->sidesConnected() != (1 << side))
                        return;
                    const UsbHandleThread *other = w->workerOf(quint8(1 - side));
                    QElapsedTimer clock;
                    clock.start();
                    while (!(other->isConnected == 1 && other->readAllComplete.load()) && clock.elapsed() < kWaitMs)
                        QThread::msleep(1);
                    otherRead = other->isConnected == 1;
                });
    }
    held.release();
    QVERIFY(waitConnected());
    QVERIFY(otherRead);
    QCOMPARE(tips.choices, 1);
    for (int side = 0; side < 2; ++side) {
        QCOMPARE(writeRequests(boards.at(side)), 0);
        QVERIFY(boards.at(side)->config() == before[side]);
    }
}

void TestWindowSync::bothBoardsOneP()
{
    const QList<BoardPtr> boards = unlikeBoards(0);
    BoardConfig config = boards.at(1)->config();
    config.runRole = 0;
    boards.at(1)->setConfig(config);
    openWindow();
    QVERIFY(waitPassesListed(1));
    QTRY_COMPARE(tips.count(TipKey::Tips_1P_Conflict), 1);
    QTRY_COMPARE(recorder(1).count(EXEC_PARAMS_READ), 1);

    QCOMPARE(tips.choices, 0);
    QCOMPARE(tips.keys(), QStringList{TipKey::Tips_1P_Conflict});
    for (const BoardPtr &board : boards)
        QCOMPARE(writeRequests(board), 0);
}

void TestWindowSync::roleChangedSinceTheConnection()
{
    // Alike at the connection; then the 2P board turns 1P and unlike, and
    // both boards are read again after a restore of their weight levels,
    // without a reconnection (so no role check ran).
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QCOMPARE(tips.choices, 0);

    BoardConfig config = boards.at(1)->config();
    makeUnlike(config);
    config.runRole = 0;
    boards.at(1)->setConfig(config);
    const int reads[2] = {recorder(0).count(EXEC_PARAMS_READ), recorder(1).count(EXEC_PARAMS_READ)};
    tips.answer = 1;
    defaultButton(w, kWeightLevelsRestore)->click();
    for (int side = 0; side < 2; ++side)
        QTRY_COMPARE(recorder(side).count(EXEC_PARAMS_READ), reads[side] + 1);
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);

    // The restore's question and its success: no comparison, no role tip,
    // and nothing written but the restore (whose byte 0 is its selector).
    QCOMPARE(tips.choices, 0);
    QCOMPARE(tips.keys(), (QStringList{TipKey::SetTurntableWeight_hint1, TipKey::SetParam_hint}));
    for (const BoardPtr &board : boards) {
        QCOMPARE(board->receivedCommands().count(CMD_SET_DEFAULT), 1);
        QCOMPARE(writeRequests(board), 0);
    }
    QCOMPARE(recorder(0).count(EXEC_CONNECTED) + recorder(1).count(EXEC_CONNECTED), 2);
}

void TestWindowSync::incompleteReadIsNotCompared()
{
    // The 2P board takes writes but refuses to send its mode blocks.
    const QList<BoardPtr> boards = unlikeBoards(0);
    ReplyFault refused;
    refused.noReply = true;
    refused.readsOnly = true;
    boards.at(1)->setReplyFault(CMD_SYNC_GBLOBAL_MODE_PARAM, refused);
    openWindow();
    QVERIFY(waitConnected());

    QCOMPARE(tips.choices, 0);
    QCOMPARE(tips.keys(), QStringList{TipKey::ReadParam_hint1});
    for (const BoardPtr &board : boards)
        QCOMPARE(writeRequests(board), 0);
}

void TestWindowSync::runModeCopyRestartsTheOtherBoard_data()
{
    QTest::addColumn<int>("lateSide");    // -1: every reply in time
    QTest::addColumn<int>("lateCommand"); // its write whose reply comes late

    QTest::newRow("as it comes") << -1 << 0;
    // The 2P board takes its run mode and leaves at once; its worker
    // confirms only after the restart's scan has stopped it.
    QTest::newRow("2P confirms after its stop") << 1 << int(CMD_SYNC_RUN_MODE);
    // The 1P board answers its sleep setting only after that stop: its
    // save never goes out.
    QTest::newRow("1P stopped before its save") << 0 << int(CMD_SYNC_SLEEP);
}

void TestWindowSync::runModeCopyRestartsTheOtherBoard()
{
    QFETCH(int, lateSide);
    QFETCH(int, lateCommand);

    // Alike but for the run mode: keeping 1P's mode restarts the 2P board,
    // which is found again and then agrees.
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    for (int side = 0; side < 2; ++side) {
        BoardConfig config = boards.at(side)->config();
        config.runMode = uint8_t(side == 0 ? 2 : kMode);
        boards.at(side)->setConfig(config);
    }
    boards.at(1)->setRestartDelayMs(50);
    // The frames each board had received when the question was asked; the
    // late reply, if any, from then on.
    int asked[2] = {-1, -1};
    tips.holdNextUntil([&] {
        for (int side = 0; side < 2; ++side)
            asked[side] = boards.at(side)->frameLog().size();
        if (lateSide >= 0) {
            ReplyFault late;
            late.delayMs = 400; // within the worker's read time-out
            boards.at(lateSide)->setReplyFault(lateCommand, late);
        }
        return true;
    });
    tips.answer = 1;
    TestWindow *w = openWindow();
    QTRY_VERIFY_WITH_TIMEOUT(boards.at(1)->restartCount() == 1, kWaitMs);
    // A pass may list the boards while the 2P board is away, and connect the
    // 1P board alone: the one that matters serves the 2P board where it came back.
    QTRY_VERIFY_WITH_TIMEOUT(!pathOf(boards.at(1)).isEmpty() && w->workerOf(1)->devicePath == pathOf(boards.at(1)), kWaitMs);
    QVERIFY(waitPassesListed(2));
    QVERIFY(waitConnected());
    const auto cycleTips = [this] { return tips.count(TipKey::SetParam_hint) + tips.count(TipKey::SetParam_hint1); };
    QTRY_VERIFY_WITH_TIMEOUT(cycleTips() >= 1, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!w->writeTimeoutRunning(), kWaitMs);
    QVERIFY2(cycleTips() == 1, qPrintable(tips.keys().join(QLatin1Char(' '))));

    // The restart's scan may stop the 1P board's write before it has sent
    // everything: the tip says what the boards took, a save and then the
    // run mode each.
    QVERIFY(asked[0] >= 0 && asked[1] >= 0);
    const auto tookTheCopy = [](const BoardPtr &board, int from) {
        const QList<LoggedFrame> log = board->frameLog();
        bool saved = false;
        for (int i = from; i < log.size(); ++i) {
            const LoggedFrame &frame = log.at(i);
            if (frame.command() == CMD_SAVE_PARAM)
                saved = true;
            else if (saved && frame.command() == CMD_SYNC_RUN_MODE && frame.payload().startsWith(QByteArray("\x01\x02")))
                return true;
        }
        return false;
    };
    QVERIFY(tookTheCopy(boards.at(1), asked[1]));
    const bool onePSaved = tookTheCopy(boards.at(0), asked[0]);
    QCOMPARE(tips.count(TipKey::SetParam_hint), onePSaved ? 1 : 0);
    QCOMPARE(tips.count(TipKey::SetParam_hint1), onePSaved ? 0 : 1);

    QCOMPARE(tips.choices, 1);
    QCOMPARE(MessageLog::count(QStringLiteral(" run_mod diff")), 1);
    for (const BoardPtr &board : boards)
        QCOMPARE(board->config().runMode, uint8_t(2));
    QCOMPARE(boards.at(0)->restartCount(), 0);
    QCOMPARE(w->workerOf(1)->devicePath, pathOf(boards.at(1)));
    QCOMPARE(byName<QComboBox>(w, "comboBox")->currentIndex(), 2);
}

void TestWindowSync::controlsAfterASync()
{
    // The 2P board reports last; 1P's values are kept. The controls show
    // the written records: 1P's globals, the 2P board's own 2P column.
    const QList<BoardPtr> boards = unlikeBoards(0);
    for (const BoardPtr &board : boards) {
        BoardConfig config = board->config();
        config.modeParamMask[kMode][e_TurntableDeadZone] = 0;
        board->setConfig(config);
    }
    const BoardConfig onePBoard = boards.at(0)->config();
    const BoardConfig twoPBoard = boards.at(1)->config();
    QVERIFY(onePBoard.globalParam[e_ReleaseTime] != twoPBoard.globalParam[e_ReleaseTime]);
    QVERIFY(onePBoard.modeParam[kMode][e_TurntableDeadZone] != twoPBoard.modeParam[kMode][e_TurntableDeadZone]);
    tips.answer = 1;
    TestWindow *w = openWindow();
    QTRY_VERIFY_WITH_TIMEOUT(tips.count(TipKey::SetParam_hint) == 1, kWaitMs);

    QCOMPARE(byName<QSlider>(w, "horizontalSliderReleaseTime")->value(), int(onePBoard.globalParam[e_ReleaseTime]));
    QCOMPARE(deadZoneCombo(w, kMode + 6)->currentIndex(),
             int(twoPBoard.modeParam[kMode][e_TurntableDeadZone] - twoPBoard.globalParamMin[e_TurntableDeadZone]));
    QCOMPARE(deadZoneCombo(w, kMode)->currentIndex(),
             int(onePBoard.modeParam[kMode][e_TurntableDeadZone] - onePBoard.globalParamMin[e_TurntableDeadZone]));
    QCOMPARE(byName<QComboBox>(w, "comboBox")->currentIndex(), kMode);
}

QTEST_MAIN(TestWindowSync)
#include "tst_windowsync.moc"
