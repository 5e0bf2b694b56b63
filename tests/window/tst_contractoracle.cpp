// The contract's judgements on cases made by hand: answers, locks, timer
// gaps, and a real window whose board is changed behind its back.

#include "connectedwindowfixture.h"
#include "contractoracle.h"

#include "colourconversion.h"
#include "globalparamindex.h"
#include "tipkeys.h"

#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QThread>

using namespace Contract;

// Feeds hand-made cases to the contract checks and compares each verdict with the expected one, so
// a check that misses a break, or objects to a sound case, fails here. The first cases drive an
// answer record, a lock watcher and a latency watcher directly, without a window. The later ones
// open a real window on simulated boards, wait for the connection and compare what it shows with
// ShownBoard copies; a change to the board, a widget or a copy makes the difference to be found.
// The last judges such copies alone. The metatype lets std::optional<bool> travel through the
// QTest data columns.
Q_DECLARE_METATYPE(std::optional<bool>)

class TestContractOracle : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void lockSeenOrNot_data();
    void lockSeenOrNot();
    void blockedGuiThread();
    void windowShowsItsBoard();
    void lightBarColourJudged_data();
    void lightBarColourJudged();
    void exceptionsAreNotJudged_data();
    void exceptionsAreNotJudged();
    void restartDuringASwitch();
    void editedBoardsJudged_data();
    void editedBoardsJudged();
};

void TestContractOracle::answers_data()
{
    QTest::addColumn<QStringList>("tips");
    QTest::addColumn<bool>("accepted");
    // Three states: held, not held, or nothing known. Rows leave it unset where the tips and the
    // accepted flag alone must decide.
    QTest::addColumn<std::optional<bool>>("held");
    QTest::addColumn<QString>("broken");   // a part of the break's text; empty: none

    const QString saved = TipKey::SetParam_hint;
    const QString failed = TipKey::SetParam_hint1;
    // The next row drops the tip and must pass as well: silence about a change that is held is no
    // break.
    QTest::newRow("saved and held") << QStringList{saved} << true << std::optional<bool>(true) << QString();
    QTest::newRow("silent, held") << QStringList() << true << std::optional<bool>(true) << QString();
    QTest::newRow("failure told") << QStringList{failed} << true << std::optional<bool>(false) << QString();
    QTest::newRow("refused with a tip") << QStringList{TipKey::SetBoardRole_hint2} << false << std::optional<bool>()
                                        << QString();
    QTest::newRow("saved, not held") << QStringList{saved} << true << std::optional<bool>(false)
                                     << QStringLiteral("does not hold");
    // The change is held here, so the repeated tip is the one thing to object to.
    QTest::newRow("saved twice") << QStringList{saved, saved} << true << std::optional<bool>(true)
                                 << QStringLiteral("2 success tips");
    QTest::newRow("saved and failed") << QStringList{saved, failed} << true << std::optional<bool>()
                                      << QStringLiteral("a success and a failure");
    QTest::newRow("mode switched and timed out")
        << QStringList{TipKey::SwitchModeSuccess_hint, TipKey::SwitchModeFailure_hint} << true << std::optional<bool>()
        << QStringLiteral("a success and a failure");
    QTest::newRow("locked, told as saved") << QStringList{saved} << false << std::optional<bool>()
                                           << QStringLiteral("locked");
    // The read tip does not count as the failure half of a pair, so this stays one success and
    // passes.
    QTest::newRow("saved, then a read missed blocks") << QStringList{saved, TipKey::ReadParam_hint1} << true
                                                     << std::optional<bool>(true) << QString();
    // Two different keys, yet judged as a success with a failure and not as two successes.
    QTest::newRow("upgrade told twice") << QStringList{TipKey::Upgrade_hint2, TipKey::Upgrade_hint3} << true
                                        << std::optional<bool>() << QStringLiteral("a success and a failure");
}

void TestContractOracle::answers()
{
    QFETCH(QStringList, tips);
    QFETCH(bool, accepted);
    QFETCH(std::optional<bool>, held);
    QFETCH(QString, broken);

    Answer answer;
    answer.tipKeys = tips;
    answer.accepted = accepted;
    answer.changeHeld = held;
    // An empty text means a sound answer. For a broken one only a part is compared, so the wording
    // around it may change without touching the rows.
    const QString problem = oneAnswerBroken(answer);
    if (broken.isEmpty())
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    else
        QVERIFY2(problem.contains(broken), qPrintable(problem));
}

void TestContractOracle::lockSeenOrNot_data()
{
    QTest::addColumn<bool>("explained");
    QTest::newRow("an overlay says why") << true;
    QTest::newRow("nothing says why") << false;
}

void TestContractOracle::lockSeenOrNot()
{
    QFETCH(bool, explained);

    bool locked = true;
    // Both states are asked for through callbacks that capture by reference, so the assignment to
    // locked further down is noticed without telling the watcher.
    LockWatcher watcher([&] { return locked; }, [&] { return explained; }, 100);
    int told = 0;
    watcher.onBreak = [&](const QString &) { ++told; };
    // Four times the 100 given to the watcher, which leaves room for late timers. qWait keeps the
    // event loop running; a plain sleep would stop it.
    QTest::qWait(400);
    locked = false;
    QTest::qWait(60);
    // One long unexplained lock is one break, not one for each look at it, and the callback must
    // have run as often as breaks were stored.
    QCOMPARE(watcher.breaks().size(), explained ? 0 : 1);
    QCOMPARE(told, watcher.breaks().size());
}

void TestContractOracle::blockedGuiThread()
{
    LatencyWatcher watcher(250);
    // Time spent in a running loop must not count, or the watcher would also object to an idle
    // program.
    QTest::qWait(200);
    QVERIFY(watcher.breaks().isEmpty());
    // The GUI thread does not return to its loop for a while.
    QThread::msleep(500);
    // Called before the event loop gets a turn, so the gap of at least 500 ms is still open. It is
    // over the limit of 250 and gives exactly one break.
    watcher.check();
    QCOMPARE(watcher.breaks().size(), 1);
    QVERIFY(watcher.worstMs() >= 500);
}

void TestContractOracle::windowShowsItsBoard()
{
    const BoardPtr board = addBoard(DEV_SINGLE);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    // Reads the board anew at each call, so the second comparison gets the changed configuration
    // while the window still shows the old one.
    const auto served = [&] {
        ShownBoard shown;
        shown.config = board->config();
        shown.version = board->version();
        shown.mainBoardVersion = board->mainBoardVersion();
        return QList<ShownBoard>{shown};
    };
    QCOMPARE(shownDiffers(w, served(), DEV_SINGLE), QStringList());

    // Changed behind the window's back: the slider no longer shows it, once
    // its page is shown (a hidden page is not judged).
    QTabWidget *pages = byName<QTabWidget>(w, "tabWidgetGlobal");
    QSlider *slider = byName<QSlider>(w, "horizontalSliderReleaseTime");
    // Turns the tabs until the slider is visible, so the test does not depend on the index of its
    // page.
    for (int i = 0; i < pages->count() && !slider->isVisible(); ++i)
        pages->setCurrentIndex(i);
    QVERIFY(slider->isVisible());
    BoardConfig config = board->config();
    config.globalParam[e_ReleaseTime] = quint16(config.globalParam[e_ReleaseTime] + 3);
    // No wait stands between this change and the comparison, so the window gets no time to read
    // the new value.
    board->setConfig(config);
    const QStringList differs = shownDiffers(w, served(), DEV_SINGLE);
    QVERIFY2(!differs.isEmpty(), "a changed board is seen");
    // Only the first entry is looked at; it has to open with the widget's name and property.
    QVERIFY2(differs.first().startsWith(QLatin1String("horizontalSliderReleaseTime.value")), qPrintable(differs.first()));
}

void TestContractOracle::lightBarColourJudged_data()
{
    QTest::addColumn<int>("minimum");    // the board's lowest bar style
    QTest::addColumn<int>("stored");     // its stored bar style
    QTest::addColumn<bool>("forceShown"); // the button shown behind the window's back
    QTest::addColumn<QString>("sheet");  // and painted so; empty: as the window painted it
    QTest::addColumn<QString>("differs");
    const QString red = colourButtonStyleSheet(255, 0, 0);
    const QString blue = colourButtonStyleSheet(0, 0, 255);
    // Stored 1 with minimum 0 is position 1 in the range, a style for which the button belongs on
    // the page. Nothing is touched, so nothing may differ.
    QTest::newRow("keys, its slot's colour") << 0 << 1 << false << QString() << QString();
    QTest::newRow("keys, another slot's colour") << 0 << 1 << false << red << "Btn1pLeftColor_2.colour";
    // Stored 3 with minimum 0 is position 3, a style for which the button stays hidden.
    QTest::newRow("2P, hidden") << 0 << 3 << false << QString() << QString();
    // Painted as a slot clamped into the block would be: still a fault.
    QTest::newRow("2P, shown") << 0 << 3 << true << blue << "Btn1pLeftColor_2.hidden";
    // The combo names "按键", the stored value lies outside the two slots.
    QTest::newRow("keys at slot 3, shown") << 2 << 3 << true << red << QString();
}

void TestContractOracle::lightBarColourJudged()
{
    QFETCH(int, minimum);
    QFETCH(int, stored);
    QFETCH(bool, forceShown);
    QFETCH(QString, sheet);
    QFETCH(QString, differs);
    const BoardPtr board = addBoard(DEV_KESTRELVOX_PLUS);
    BoardConfig config = board->config();
    config.globalParamMin[e_LightBarStyle] = quint16(minimum);
    // The range spans four styles wherever it starts: a minimum of 2 gives 2 to 5. All three
    // values are set before the window opens, so it reads them when it connects.
    config.globalParamMax[e_LightBarStyle] = quint16(minimum + 3);
    config.globalParam[e_LightBarStyle] = quint16(stored);
    board->setConfig(config);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    // Hidden pages are not judged, so without this a forced button or colour could go unreported.
    byName<QTabWidget>(w, "tabWidgetGlobal")->setCurrentWidget(byName<QWidget>(w, "tab_2"));
    QPushButton *button = byName<QPushButton>(w, "Btn1pLeftColor_2");
    // Forced only after the connection, since the window sets the button's state itself when it
    // takes over the board's values.
    if (forceShown)
        button->show();
    if (!sheet.isEmpty())
        button->setStyleSheet(sheet);
    ShownBoard shown;
    shown.config = board->config();
    shown.version = board->version();
    shown.mainBoardVersion = board->mainBoardVersion();

    const QStringList found = shownDiffers(w, {shown}, DEV_KESTRELVOX_PLUS);
    if (differs.isEmpty()) {
        QCOMPARE(found, QStringList());
    } else {
        // Exactly one entry: a button that should be hidden is reported for that, and not for its
        // colour as well.
        QCOMPARE(found.size(), 1);
        QVERIFY2(found.first().startsWith(differs), qPrintable(found.first()));
    }
}

void TestContractOracle::exceptionsAreNotJudged_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("conflict");
    QTest::newRow("a factory board") << int(DEV_FACTORY) << false;
    QTest::newRow("two boards both 1P") << int(DEV_DOUBLE) << true;
}

// The copies are altered on purpose, while the window reads the unaltered boards. An empty result
// then shows that the case was left out of judgement.
void TestContractOracle::exceptionsAreNotJudged()
{
    QFETCH(int, kind);
    QFETCH(bool, conflict);

    QList<ShownBoard> served;
    for (const BoardPtr &board : addBoards(DeviceKind(kind))) {
        ShownBoard shown;
        shown.config = board->config();
        shown.config.globalParam[e_ReleaseTime] = 199;
        // Gives both copies role 0, which makes the conflict in the data handed to the check; the
        // boards keep their own roles.
        if (conflict)
            shown.config.runRole = 0;
        shown.version = board->version();
        served << shown;
    }
    TestWindow *w = openWindow();
    // One connected side is enough here, whichever it is.
    QVERIFY(QTest::qWaitFor([w] { return w->sidesConnected() != 0; }, kWaitMs));
    QCOMPARE(shownDiffers(w, served, kind), QStringList());
}

void TestContractOracle::restartDuringASwitch()
{
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QCOMPARE(restartBroken(*w), QString());
    QComboBox *modes = byName<QComboBox>(w, "comboBox");
    // Takes the next mode and wraps at the end, so the click asks for a change whatever mode is
    // current.
    modes->setCurrentIndex((modes->currentIndex() + 1) % modes->count());
    byName<QPushButton>(w, "BtnChangeModeBtn")->click();
    // Asked straight after the click, while the switch is still under way. The idle window above
    // gave an empty text.
    QVERIFY(restartBroken(*w).contains(QLatin1String("a mode switch")));
    // Lets the switch end inside the test, so it does not run on into the cleanup.
    QTRY_VERIFY_WITH_TIMEOUT(!w->flowBusy(), kWaitMs);
}

void TestContractOracle::editedBoardsJudged_data()
{
    QTest::addColumn<bool>("first");    // what the first board keeps for mode 1's resolution box
    QTest::addColumn<bool>("second");
    QTest::addColumn<QString>("control");
    QTest::addColumn<std::optional<bool>>("held");

    const QString box = QStringLiteral("checkBoxResolution_2");
    QTest::newRow("both boards hold it") << true << true << box << std::optional<bool>(true);
    // An edit counts as held only when both boards have it: 1 and 0 give false.
    QTest::newRow("one board missed it") << true << false << box << std::optional<bool>(false);
    QTest::newRow("neither holds it") << false << false << box << std::optional<bool>(false);
    // Mode 1 runs: the page of mode 3 is not shown, nothing names its box.
    QTest::newRow("another mode's box") << true << true << QStringLiteral("checkBoxResolution_4") << std::optional<bool>();
}

void TestContractOracle::editedBoardsJudged()
{
    QFETCH(bool, first);
    QFETCH(bool, second);
    QFETCH(QString, control);
    QFETCH(std::optional<bool>, held);

    // The boards an edit was made for, judged on what they keep, not on a
    // window that may serve another device by now.
    QList<ShownBoard> targets;
    for (const BoardPtr &board : SimulatedBus::instance().addPreset(DEV_DOUBLE, 1)) {
        ShownBoard target;
        target.config = board->config();
        // The list is empty on the first pass, which takes first; the second pass takes second.
        // With true and false the masks become 1 and 0.
        target.config.modeParamMask[1][e_TurntableResolution] = (targets.isEmpty() ? first : second) ? 1 : 0;
        target.version = board->version();
        targets << target;
    }
    QCOMPARE(targets.size(), 2);
    // Compares optionals, so the row for another mode needs an unset result; false would fail it.
    QCOMPARE(boardsHold(targets, DEV_DOUBLE, control, "checked", true), held);
}

QTEST_MAIN(TestContractOracle)
#include "tst_contractoracle.moc"
