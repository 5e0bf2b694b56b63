// The mode pages of the key-test view: a page that is not shown is left
// alone while the input moves, and when it is shown it shows what a window
// that had it shown all along shows.

#include "connectedwindowfixture.h"

#include "scantiming.h"

#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>

#include <cstring>
#include <memory>

using namespace WindowWidgets;

namespace {

constexpr int kControllerPage = 3;

// The board's live input the window has shown: the report of this input
// has been handled.
bool shows(const UsbHandleThread *worker, const BoardPtr &board)
{
    const auto input = board->liveInput();
    QMutexLocker lock(&worker->ioMutex);
    return std::memcmp(worker->liveInputShown, input.data(), 32) == 0;
}

bool bothShow(const QList<VELTRIXoptions *> &windows, const QList<BoardPtr> &boards)
{
    for (const VELTRIXoptions *w : windows) {
        for (int side = 0; side < 2; ++side) {
            if (!w->workerOf(quint8(side)) || !shows(w->workerOf(quint8(side)), boards[side]))
                return false;
        }
    }
    return true;
}

class StyleChanges : public QObject
{
public:
    explicit StyleChanges(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::StyleChange ? 1 : 0;
        return false;
    }
};

struct Step
{
    int page; // the first window's page while the step's input comes
    uint8_t motion;
    uint8_t position;
    bool key;
};

} // namespace

class TestLiveInputPages : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    void aPageShownLaterShowsTheLastReport();
};

void TestLiveInputPages::aPageShownLaterShowsTheLastReport()
{
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    TestWindow *switched = openWindow();
    QVERIFY(waitConnected());
    // A second window on the same boards (every handle gets their input)
    // has the Controller page shown all along.
    ScanTiming::setInitialDivisor(kScanDivisor);
    auto allAlong = std::make_unique<TestWindow>(QStringLiteral("1"), false);
    ScanTiming::setInitialDivisor(1);
    allAlong->timing().setDivisor(kTimingDivisor);
    allAlong->show();
    QVERIFY(QTest::qWaitForWindowExposed(allAlong.get()));
    QTRY_VERIFY_WITH_TIMEOUT(allAlong->sidesStarted() == 3 && allAlong->sidesRefreshed() == 3, kWaitMs);
    QTRY_VERIFY(bothShow({switched, allAlong.get()}, boards));
    auto *switchedTabs = byName<QTabWidget>(switched, "tabWidget");
    byName<QTabWidget>(allAlong.get(), "tabWidget")->setCurrentIndex(kControllerPage);
    QCOMPARE(switchedTabs->currentIndex(), 0);

    const QList<const char *> names = {"label1PTurntableControllerMode", "label2PTurntableControllerMode"};
    QList<std::shared_ptr<StyleChanges>> hiddenRestyles;
    for (const char *name : names)
        hiddenRestyles.append(std::make_shared<StyleChanges>(byName<QLabel>(switched, name)));

    // A turn each way, held, stopped and started again, a key with it; the
    // first window goes through the other pages meanwhile.
    const QList<Step> steps = {{0, 3, 10, true},  {1, 3, 20, false}, {2, 2, 30, true},
                               {4, 0, 30, false}, {5, 2, 40, true},  {5, 2, 50, false}};
    for (const Step &step : steps) {
        switchedTabs->setCurrentIndex(step.page);
        for (const BoardPtr &board : boards) {
            board->setKey(2, step.key);
            board->setTurntable(step.motion, step.position);
        }
        QTRY_VERIFY(bothShow({switched, allAlong.get()}, boards));
    }
    for (const auto &restyles : hiddenRestyles)
        QCOMPARE(restyles->count, 0);

    switchedTabs->setCurrentIndex(kControllerPage);
    for (const char *name : names) {
        const QLabel *shownLate = byName<QLabel>(switched, name);
        const QLabel *shown = byName<QLabel>(allAlong.get(), name);
        QCOMPARE(shownLate->styleSheet(), shown->styleSheet());
        QCOMPARE(shownLate->text(), shown->text());
        QCOMPARE(shown->text(), QStringLiteral("50"));
    }
    for (const char *name : {"progressBarController1P", "progressBarController2P"}) {
        QCOMPARE(byName<QProgressBar>(switched, name)->value(), byName<QProgressBar>(allAlong.get(), name)->value());
        QCOMPARE(byName<QProgressBar>(switched, name)->value(), 50);
    }
    // What the page's turntable boxes paint.
    for (const char *box : {"groupBox_37", "groupBox_38"})
        QCOMPARE(byName<QWidget>(switched, box)->grab().toImage(), byName<QWidget>(allAlong.get(), box)->grab().toImage());
}

QTEST_MAIN(TestLiveInputPages)
#include "tst_windowliveinputpages.moc"
