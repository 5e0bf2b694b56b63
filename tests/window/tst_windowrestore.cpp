// Restore defaults, the turntable weight levels and the debug parameters
// through the real window, its workers and the simulated boards: the
// question and what each answer sends, the read-back shown, and the values
// refused before any record changes.

#include "connectedwindowfixture.h"
#include "controlswindowsupport.h"

#include "alertdialog.h"
#include "devicekind.h"
#include "elalineedit.h"
#include "globalparamindex.h"
#include "tiptext.h"
#include "ui_veltrixoptions.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMutexLocker>
#include <QPushButton>
#include <QSlider>

#include <array>

using namespace WindowWidgets;

namespace {

using ControlsTest::writesOf;

using Levels = std::array<uint8_t, 10>;

// Collects the first payload byte of each restore command in the board's log, in log order, so
// comparing with a one-entry list also proves that a single restore arrived. Frames with an empty
// payload are skipped.
QList<int> restoreSelectors(const BoardPtr &board)
{
    QList<int> list;
    for (const LoggedFrame &frame : board->frameLog()) {
        // The byte goes through uint8_t because char may be signed: selector 255 would otherwise
        // be listed as -1.
        if (frame.command() == CMD_SET_DEFAULT && !frame.payload().isEmpty())
            list << int(uint8_t(frame.payload().at(0)));
    }
    return list;
}

// Copies the levels out under the worker's ioMutex, as the worker thread shares this record.
// Callers compare the returned copy with no lock held.
Levels recordLevels(const UsbHandleThread *worker)
{
    QMutexLocker lock(&worker->ioMutex);
    Levels levels{};
    // std::copy checks no bounds, so Levels must have room for every element of the worker's
    // array.
    std::copy(std::begin(worker->turnableWeightLevel), std::end(worker->turnableWeightLevel), levels.begin());
    return levels;
}

quint8 recordSelector(const UsbHandleThread *worker)
{
    QMutexLocker lock(&worker->ioMutex);
    return worker->defaultSelector;
}

// The length is passed explicitly, so a level of 0 does not end the data early, and the QByteArray
// owns its copy.
QByteArray bytesOf(const Levels &levels)
{
    return QByteArray(reinterpret_cast<const char *>(levels.data()), int(levels.size()));
}

// Boards that differ from their factory state where a restore shows it.
void changeFromDefaults(const BoardPtr &board)
{
    // The whole configuration is fetched, changed and set back, which keeps the other fields.
    // Callers do this before opening the window, so the first read already delivers the 55 they
    // look for in the weight fields.
    BoardConfig config = board->config();
    config.weightLevels.fill(55);
    config.globalParam[e_ReleaseTime] = 20;
    board->setConfig(config);
}

// Answers the product's question dialog with Escape once it is shown.
class EscapeQuestion : public QObject
{
public:
    // Has to exist before the click that opens the question: the click does not return while the
    // dialog is open, and only the dialog's own event loop lets this timer fire.
    EscapeQuestion()
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<AlertDialog *>(QApplication::activeModalWidget());
            // Keeps polling until the active modal widget is a visible AlertDialog, so a key is
            // never sent to some other window.
            if (!dialog || !dialog->isVisible())
                return;
            // Stopped before the key is sent, so later timer events cannot press Escape a second
            // time.
            m_poll.stop();
            asked = true;
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        m_poll.start(5);
    }
    // Tells a dismissed question from one that never appeared; in both cases nothing would be
    // sent.
    bool asked = false;

private:
    QTimer m_poll;
};

} // namespace

class TestWindowRestore : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    // Every question is answered OK unless a test says otherwise.
    void init()
    {
        // This slot hides the fixture's init() and Qt Test calls only this one, before each test
        // function and each data row, so the fixture is set up only through this call.
        ConnectedWindowTest::init();
        tips.answer = 1;
    }

    void restoreEverythingOnBothBoards();
    void restoreRows_data();
    void restoreRows();
    void cancelledRestoreSendsNothing_data();
    void cancelledRestoreSendsNothing();
    void lockedWindowAsksNothing();
    void refusedRestoreKeepsRecord();
    void weightLevelsWithEnter();
    void emptyWeightLevelIsZero();
    void weightAbove100StoresNothing();
    void debugParameter();
};

void TestWindowRestore::restoreEverythingOnBothBoards()
{
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    for (const BoardPtr &board : boards)
        changeFromDefaults(board);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QCOMPARE(weightLevelEdit(w, 0)->text(), QStringLiteral("55"));
    // Connecting has already caused reads, so the restore's read-back is measured as one more than
    // these counts.
    const int reads[2] = {recorder(0).count(EXEC_PARAMS_READ), recorder(1).count(EXEC_PARAMS_READ)};

    defaultButton(w, 0)->click();
    QCOMPARE(tips.questions, 1);
    // Refers into the list of shown tips, so it is used up before the waits below, where another
    // tip may be appended.
    const Tip &question = tips.shown.first();
    QCOMPARE(question.key, QString::fromLatin1(TipKey::SetDefault_hint1));
    // The sandbox's pack has no tips: the built-in English texts.
    QCOMPARE(question.message, builtInTipText(QString::fromLatin1(TipKey::SetDefault_hint1)));
    QCOMPARE(question.button, builtInTipText(QString::fromLatin1(TipKey::SetDefault_hint_btn1)));
    QCOMPARE(question.cancel, builtInTipText(QString::fromLatin1(TipKey::SetDefault_hint_btn2)));
    // The comparisons above would also pass if both sides were empty; this rules that out.
    QVERIFY(!question.message.isEmpty() && !question.button.isEmpty() && !question.cancel.isEmpty());
    // Checked before the test waits for anything: one click marks the records of both workers with
    // 255, ahead of the boards' answers.
    for (const UsbHandleThread *worker : {w->workerOf(0), w->workerOf(1)})
        QCOMPARE(int(recordSelector(worker)), 255);

    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);
    for (int side = 0; side < 2; ++side)
        QTRY_COMPARE(recorder(side).count(EXEC_PARAMS_READ), reads[side] + 1);
    for (const BoardPtr &board : boards) {
        QCOMPARE(restoreSelectors(board), QList<int>{255});
        QCOMPARE(board->config().weightLevels, board->defaults().weightLevels);
    }
    // The read-backs are shown.
    QCOMPARE(weightLevelEdit(w, 0)->text(), QString::number(boards[0]->defaults().weightLevels[0]));
    QCOMPARE(byName<QSlider>(w, "horizontalSliderReleaseTime")->value(), int(boards[0]->defaults().globalParam[e_ReleaseTime]));
    // Counted again after both read-backs, since a second success tip for the other board could
    // have come after the first wait ended.
    QCOMPARE(tips.count(TipKey::SetParam_hint), 1);
    QCOMPARE(tips.count(TipKey::SetParam_hint1), 0);
}

// "entry" picks the button through defaultButton() and "selector" is the byte the board must
// receive. They are equal in these rows, yet checked separately from the question shown.
void TestWindowRestore::restoreRows_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("selector");
    QTest::newRow("weight levels") << 7 << QString::fromLatin1(TipKey::SetTurntableWeight_hint1) << 7;
    QTest::newRow("LR2 page") << 3 << QString::fromLatin1(TipKey::SetDefault_hint4) << 3;
    QTest::newRow("lights") << 10 << QString::fromLatin1(TipKey::SetDefault_hint4) << 10;
}

void TestWindowRestore::restoreRows()
{
    QFETCH(int, entry);
    QFETCH(QString, question);
    QFETCH(int, selector);

    const BoardPtr board = addBoard(DEV_SINGLE);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    defaultButton(w, entry)->click();
    // value(0) gives an empty string when no tip was shown, so the comparison fails instead of
    // reading past the end of the list.
    QCOMPARE(tips.keys().value(0), question);
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);
    QCOMPARE(restoreSelectors(board), QList<int>{selector});
    QCOMPARE(int(board->lastDefaultSelector()), selector);
}

void TestWindowRestore::cancelledRestoreSendsNothing_data()
{
    QTest::addColumn<bool>("realDialog");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Escape on the question") << true;
}

void TestWindowRestore::cancelledRestoreSendsNothing()
{
    QFETCH(bool, realDialog);

    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    // Establishes that no time-out runs beforehand, so one found running after the click could
    // only come from the cancelled restore.
    QVERIFY(!w->writeTimeoutRunning());
    const Levels levels = recordLevels(w->workerOf(0));

    if (realDialog) {
        // Without the recording presenter the click opens the real dialog. The recorder is put
        // back before any check can leave the function early.
        TipPresenter::install(nullptr);
        EscapeQuestion escape;
        defaultButton(w, 0)->click();
        TipPresenter::install(&tips);
        QVERIFY(escape.asked);
    } else {
        tips.answer = 0;
        defaultButton(w, 0)->click();
        QCOMPARE(tips.questions, 1);
    }

    // Selector 0 is the state with no restore requested, unlike the 255 an accepted full restore
    // leaves here.
    for (const UsbHandleThread *worker : {w->workerOf(0), w->workerOf(1)})
        QCOMPARE(int(recordSelector(worker)), 0);
    QCOMPARE(recordLevels(w->workerOf(0)), levels);
    QVERIFY(!w->writeTimeoutRunning());
    for (const BoardPtr &board : boards)
        QVERIFY(restoreSelectors(board).isEmpty());
}

void TestWindowRestore::lockedWindowAsksNothing()
{
    // A game-mode switch whose board is still restarting keeps the window
    // locked, from the click until the board is found again.
    const BoardPtr board = addBoard(DEV_SINGLE);
    // Ten times the usual wait, so the board cannot come back and unlock the window while the test
    // is still checking.
    board->setRestartDelayMs(10 * kWaitMs);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    byName<QComboBox>(w, "comboBox")->setCurrentIndex(4);
    byName<QPushButton>(w, "BtnChangeModeBtn")->click();
    QCOMPARE(w->modeSwitchReadsAwaited(), 1);
    // Emitted directly because click() does nothing on a disabled button; the signal still reaches
    // the slot, whose own refusal is tested. It is repeated below once the board has begun to
    // restart.
    emit defaultButton(w, 0)->clicked();
    QTRY_COMPARE(board->restartCount(), 1);
    emit defaultButton(w, 0)->clicked();
    QCOMPARE(w->modeSwitchReadsAwaited(), 1);

    QCOMPARE(tips.questions, 0);
    QCOMPARE(int(recordSelector(w->workerOf(0))), 0);
    QVERIFY(!w->writeTimeoutRunning());
    QVERIFY(restoreSelectors(board).isEmpty());
}

void TestWindowRestore::refusedRestoreKeepsRecord()
{
    const BoardPtr board = addBoard(DEV_SINGLE);
    changeFromDefaults(board);
    // Only the restore command goes unanswered, so the connection and the later read-back still
    // work.
    ReplyFault noReply;
    noReply.noReply = true;
    board->setReplyFault(CMD_SET_DEFAULT, noReply);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    const Levels levels = recordLevels(w->workerOf(0));
    const int reads = recorder(0).count(EXEC_PARAMS_READ);

    defaultButton(w, 1)->click();
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint1), 1);
    // The window's time-out can tell the failure before the worker's own
    // report arrives; that report then adds no second tip.
    QTRY_COMPARE(recorder(0).count(EXEC_WRITE_FAIL), 1);
    QCOMPARE(tips.count(TipKey::SetParam_hint1), 1);
    // Read once more after the failure: the board kept its values.
    QTRY_COMPARE(recorder(0).count(EXEC_PARAMS_READ), reads + 1);
    // The counted read-back does not by itself show that the window's flow has ended, so this is
    // awaited before the record and the field are compared.
    QTRY_VERIFY(!w->flowBusy());
    QCOMPARE(recordLevels(w->workerOf(0)), levels);
    QCOMPARE(weightLevelEdit(w, 0)->text(), QStringLiteral("55"));
    QCOMPARE(tips.count(TipKey::SetParam_hint), 0);
}

void TestWindowRestore::weightLevelsWithEnter()
{
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    // Ten different values, so a level stored or sent at the wrong index would show.
    const Levels falling{100, 90, 80, 70, 60, 50, 40, 30, 20, 10};
    for (int j = 0; j < 10; ++j)
        weightLevelEdit(w, j)->setText(QString::number(falling[size_t(j)]));

    // Enter in one field submits all ten: the records and the payload below hold the whole row,
    // not just level index 6.
    QTest::keyClick(weightLevelEdit(w, 6), Qt::Key_Return);
    for (const UsbHandleThread *worker : {w->workerOf(0), w->workerOf(1)})
        QCOMPARE(recordLevels(worker), falling);
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);
    for (const BoardPtr &board : boards) {
        // QByteArray(1, 1) is a single byte of value 1, so the expected payload is eleven bytes:
        // 1, then 100, 90 and so on down to 10.
        QCOMPARE(writesOf(board, CMD_SYC_TURNTABLE_LEVEL), QList<QByteArray>{QByteArray(1, 1) + bytesOf(falling)});
        QCOMPARE(board->config().weightLevels, falling);
    }
}

void TestWindowRestore::emptyWeightLevelIsZero()
{
    const BoardPtr board = addBoard(DEV_SINGLE);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    // Starts from the board's own levels, so the test also proves that clearing field 3 leaves the
    // other nine unchanged.
    Levels expected = board->config().weightLevels;
    expected[3] = 0;
    weightLevelEdit(w, 3)->clear();

    byName<QPushButton>(w, "BtnDefaultKeyMouse_14")->click();
    QCOMPARE(recordLevels(w->workerOf(0)), expected);
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);
    QCOMPARE(board->config().weightLevels, expected);
}

// A board's own 150 in level 5 and a typed-in 101: the tip, and neither
// record nor board changes.
void TestWindowRestore::weightAbove100StoresNothing()
{
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    for (const BoardPtr &board : boards) {
        BoardConfig config = board->config();
        // Set on the board itself, which bypasses the window's check and brings a value above 100
        // into the field by reading.
        config.weightLevels[4] = 150;
        board->setConfig(config);
    }
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QCOMPARE(weightLevelEdit(w, 4)->text(), QStringLiteral("150"));
    const Levels before[2] = {recordLevels(w->workerOf(0)), recordLevels(w->workerOf(1))};
    QVERIFY(!w->writeTimeoutRunning());

    // Enter is pressed in field 0, which was not edited; the refusal comes from the 150 in field
    // 4, so the whole row is checked, not only the field in use.
    QTest::keyClick(weightLevelEdit(w, 0), Qt::Key_Return);
    QCOMPARE(tips.shown.size(), 1);
    QCOMPARE(tips.shown.last().message, QStringLiteral("Invalid parameter"));
    QCOMPARE(tips.shown.last().button, QStringLiteral("error"));
    QVERIFY(tips.shown.last().popup);

    // Replaces the 150 with a valid value, leaving 101, the first number above the limit, as the
    // only reason for the second refusal.
    weightLevelEdit(w, 4)->setText(QStringLiteral("50"));
    weightLevelEdit(w, 9)->setText(QStringLiteral("101"));
    byName<QPushButton>(w, "BtnDefaultKeyMouse_14")->click();
    QCOMPARE(tips.shown.size(), 2);
    QCOMPARE(tips.shown.last().message, QStringLiteral("Invalid parameter"));

    // The valid 50 typed into field 4 must not be stored either: one bad level refuses the whole
    // row.
    for (int side = 0; side < 2; ++side)
        QCOMPARE(recordLevels(w->workerOf(side)), before[side]);
    // With no time-out running no write is being awaited, so the empty logs below are not just a
    // matter of looking too early.
    QVERIFY(!w->writeTimeoutRunning());
    for (const BoardPtr &board : boards)
        QVERIFY(writesOf(board, CMD_SYC_TURNTABLE_LEVEL).isEmpty());
}

void TestWindowRestore::debugParameter()
{
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    ElaLineEdit *edit = debugParamEdit(w, 3);

    edit->setText(QStringLiteral("7"));
    QTest::keyClick(edit, Qt::Key_Return);
    for (const UsbHandleThread *worker : {w->workerOf(0), w->workerOf(1)}) {
        // Held for one loop pass only, and released by its destructor even when QCOMPARE fails and
        // returns from the function.
        QMutexLocker lock(&worker->ioMutex);
        QCOMPARE(int(worker->extParam[3]), 7);
    }
    QTRY_COMPARE(tips.count(TipKey::SetParam_hint), 1);
    // The entire table is sent, not just the changed entry: sixteen bytes, all 0 except index 3,
    // after a leading 1. This relies on the boards starting with zeros in the other entries.
    QByteArray table(16, 0);
    table[3] = 7;
    for (const BoardPtr &board : boards) {
        QCOMPARE(writesOf(board, CMD_SYNC_EXT_PARAM), QList<QByteArray>{QByteArray(1, 1) + table});
        QCOMPARE(int(board->config().extParam[3]), 7);
    }

    // Not one byte: refused, not cut to 44.
    QVERIFY(!w->writeTimeoutRunning());
    edit->setText(QStringLiteral("300"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(tips.shown.last().message, QStringLiteral("Invalid parameter"));
    for (const UsbHandleThread *worker : {w->workerOf(0), w->workerOf(1)}) {
        QMutexLocker lock(&worker->ioMutex);
        QCOMPARE(int(worker->extParam[3]), 7);
    }
    QVERIFY(!w->writeTimeoutRunning());
    // The one write left in each log is the earlier 7; the refused 300 added none.
    for (const BoardPtr &board : boards)
        QCOMPARE(writesOf(board, CMD_SYNC_EXT_PARAM).size(), 1);
}

// The test class is declared in this .cpp, so its generated moc code has to be included after it,
// or the program would not link.
QTEST_MAIN(TestWindowRestore)
#include "tst_windowrestore.moc"
