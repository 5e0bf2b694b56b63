#pragma once

// The connected-window fixture: the real main window with its real workers
// and scan thread on the simulated bus, for the window tests of every flow.
//
//   class TestMyFlow : public ConnectedWindowTest
//   {
//       Q_OBJECT
//   private slots:
//       void something();
//   };
//
//   void TestMyFlow::something()
//   {
//       const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);  // before the window
//       openWindow();                  // built and shown; its first pass lists and connects
//       QVERIFY(waitConnected());      // every started side connected and refreshed
//       ... drive widgets of window()->ui, read window()->workerOf(side) ...
//       QCOMPARE(tips.count(TipKey::SetParam_hint), 1);
//       QCOMPARE(recorder(0).count(EXEC_WRITE_OK), 1);   // what worker 0 reported
//       ... boards.first()->frameLog() ...               // what the board received
//   }
//
// For each test (init and cleanup; a test class that overrides them calls
// these first, respectively last):
// - a fresh bus with instant time-outs and the simulated keys; boards added
//   with addBoards/addBoard before openWindow are listed by the first pass;
// - scan passes shortened by kScanDivisor (settle 20 ms, tail 10 ms) and the
//   window's deadlines and write time-out by kTimingDivisor; a test passes
//   others to openWindow (a larger timing divisor lets deadlines expire);
// - a ResultRecorder per worker, connected after the window, so each result
//   is recorded after the window has handled it, and results() with both
//   workers' results in the order the window handled them;
// - `tips`, the installed TestTipPresenter: every tip and question is
//   recorded and returns at once, or stays open in a nested event loop (as
//   a modal dialog does) until a scripted condition holds
//   (tips.holdNextUntil); questions are answered with tips.answer;
// - `passes` counts the scan passes the window has handled;
// - HeldDeviceOpen keeps every worker from opening a board while it lives
//   (a worker's try then ends and is retried), so a test can act between a
//   pass's list and the connection; HeldExchange keeps a pass from
//   enumerating, so a test can act between a pass's start and its list;
//   HeldPassTail acts between a pass's list and its end.
// The window is destroyed in cleanup, before the bus is cleared.

#ifndef VELTRIX_TEST_SLOWDOWN
#define VELTRIX_TEST_SLOWDOWN 1
#endif

#include "mainwindowtestsupport.h"
#include "workertestsupport.h"

#include "boardconfig.h"
#include "commandframe.h"
#include "deviceopenmutex.h"
#include "elaapplication.h"
#include "exchangegate.h"
#include "executeresult.h"
#include "rolesteps.h"
#include "tipkeys.h"
#include "tippresenter.h"
#include "usbhandlethread.h"
#include "usbmonitorthread.h"
#include "waitloop.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QSemaphore>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

// Records every tip and question; each returns at once unless a condition
// was scripted for it, then it stays open until that condition holds.
class TestTipPresenter : public TipPresenter
{
public:
    static constexpr int kHoldLimitMs = 60000;

    TestTipPresenter() { install(this); }

    void showTip(QWidget *, const Tip &tip) override
    {
        shown.append(tip);
        holdOpen();
    }

    int askQuestion(QWidget *, const Tip &question) override
    {
        shown.append(question);
        ++questions;
        holdOpen();
        return answer;
    }

    // Answered like askQuestion; counted apart, since Escape means nothing here.
    int askChoice(QWidget *, const Tip &question) override
    {
        shown.append(question);
        ++choices;
        holdOpen();
        return answer;
    }

    // The next tip or question stays open until `condition` holds.
    void holdNextUntil(std::function<bool()> condition) { m_conditions.append(std::move(condition)); }

    int count(const QString &key) const
    {
        int n = 0;
        for (const Tip &tip : shown)
            n += tip.key == key ? 1 : 0;
        return n;
    }
    int count(const char *key) const { return count(QString::fromLatin1(key)); }
    QStringList keys() const
    {
        QStringList list;
        for (const Tip &tip : shown)
            list << tip.key;
        return list;
    }
    void clear()
    {
        shown.clear();
        questions = 0;
        choices = 0;
        // A test that answers Cancel must not leave it to the next one.
        answer = 1;
        m_conditions.clear();
        heldTooLong = false;
    }

    QList<Tip> shown;
    int questions = 0;
    int choices = 0;
    int answer = 1;
    int openNow = 0;           // tips open at this moment (nested)
    bool heldTooLong = false;  // a condition did not hold within kHoldLimitMs

private:
    void holdOpen()
    {
        if (m_conditions.isEmpty())
            return;
        const std::function<bool()> condition = m_conditions.takeFirst();
        ++openNow;
        QEventLoop loop;
        QTimer poll;
        QElapsedTimer clock;
        clock.start();
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (clock.elapsed() > kHoldLimitMs)
                heldTooLong = true;
            if (heldTooLong || condition())
                loop.quit();
        });
        poll.start(5);
        if (!condition())
            loop.exec();
        --openNow;
    }

    QList<std::function<bool()>> m_conditions;
};

// Keeps every worker from opening a board while it lives.
class HeldDeviceOpen
{
public:
    HeldDeviceOpen() { deviceOpenMutex.lock(); }
    ~HeldDeviceOpen() { release(); }
    void release()
    {
        if (m_held)
            deviceOpenMutex.unlock();
        m_held = false;
    }

private:
    bool m_held = true;
};

// Holds the exchange gate while it lives, so no scan pass enumerates
// meanwhile. As one exchange, the workers' exchanges wait behind a pass
// that waits to enumerate; as a transfer, they go on, and the pass waits
// for its end and then settles as after an upgrade.
class HeldExchange
{
public:
    enum Kind { Exchange, Transfer };
    explicit HeldExchange(Kind kind = Exchange)
        : m_kind(kind)
        , m_held(kind == Transfer ? ExchangeGate::instance().tryBeginTransfer(30000)
                                  : ExchangeGate::instance().tryEnterExchange(30000))
    {
    }
    ~HeldExchange() { release(); }
    bool held() const { return m_held; }
    void release()
    {
        if (m_held && m_kind == Transfer)
            ExchangeGate::instance().endTransfer();
        else if (m_held)
            ExchangeGate::instance().leaveExchange();
        m_held = false;
    }

private:
    Kind m_kind;
    bool m_held;
};

// Holds the scan thread right after its next pass published its list,
// before the pass's tail, until the GUI thread has handled that list and
// run `atList`: what `atList` does lands after the enumeration and before
// the pass's end (and the window's handling of it).
class HeldPassTail : public QObject
{
public:
    static constexpr int kHoldLimitMs = 30000;

    HeldPassTail(const UsbmonitorThread *scan, std::function<void()> atList)
        : m_atList(std::move(atList))
    {
        // Queued first: the thread waits in the slot below, after this is posted.
        connect(scan, &UsbmonitorThread::SendDeviceList, this, [this] {
            if (m_done)
                return;
            m_done = true;
            m_atList();
            m_released.release();
        });
        connect(scan, &UsbmonitorThread::SendDeviceList, this, [this] {
            if (m_armed.exchange(false))
                m_released.tryAcquire(1, kHoldLimitMs);
        }, Qt::DirectConnection);
    }
    ~HeldPassTail() override
    {
        if (!m_done)
            m_released.release();
    }
    bool done() const { return m_done; }

private:
    std::function<void()> m_atList;
    std::atomic<bool> m_armed{true};
    QSemaphore m_released;
    bool m_done = false;
};

// Runs each step's action once its condition holds, in order, from a timer
// that also fires inside nested event loops: a flow that runs inside a
// click's slot (the role procedure) is driven from there. A flow still
// running long after is interrupted, so a failing test ends instead of
// hanging.
class FlowStepDriver : public QObject
{
public:
    static constexpr int kWatchdogMs = 30000 * VELTRIX_TEST_SLOWDOWN;

    FlowStepDriver()
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            while (!m_steps.isEmpty() && m_steps.first().first()) {
                const std::function<void()> act = m_steps.takeFirst().second;
                act();
            }
        });
        m_poll.start(5);
        m_watchdog.setSingleShot(true);
        connect(&m_watchdog, &QTimer::timeout, this, [] { WaitLoop::interruptAll(); });
        m_watchdog.start(kWatchdogMs);
    }
    void then(std::function<bool()> when, std::function<void()> act) { m_steps.append({std::move(when), std::move(act)}); }
    bool done() const { return m_steps.isEmpty(); }

private:
    QList<QPair<std::function<bool()>, std::function<void()>>> m_steps;
    QTimer m_poll;
    QTimer m_watchdog;
};

// The role procedure's step of `role` (0 the 1P step, 1 the 2P step) waits
// for a key with its prompt showing.
inline bool rolePromptShown(const VELTRIXoptions *w, int role)
{
    const confirmDialog *prompt = WindowWidgets::rolePrompt(w);
    return w->roleStepState(role) == RoleWaitKey && prompt && prompt->isVisible();
}

// The scan passes the window has handled: counted after the window's own
// slots ran, in the GUI thread.
class PassCounter : public QObject
{
public:
    // The window starts its first pass in its constructor, so that pass's
    // start signal may be emitted before this connects: it is counted here.
    // No other pass starts before the first list is handled (queued signals
    // of one thread arrive in order), so a start that arrives while nothing
    // is listed is that first one.
    void watch(const UsbmonitorThread *scan)
    {
        started = 1;
        connect(scan, &UsbmonitorThread::ScanDeviceStart, this, [this] {
            if (listed > 0)
                ++started;
        });
        connect(scan, &UsbmonitorThread::SendDeviceList, this, [this] { ++listed; });
    }
    int started = 0;
    int listed = 0;
};

// What the window shows at one moment, for a state that later results
// change: per widget its own enabled flag (whatever its parents say),
// whether it is enabled and hidden, its sheet and its caption (a label's
// text, a box's title, a button's text); the page of tabWidget.
class WindowLook
{
public:
    WindowLook() = default;
    explicit WindowLook(const QWidget *window)
        : m_window(window)
    {
        for (const QWidget *widget : window->findChildren<QWidget *>()) {
            m_states.insert(widget, {!widget->testAttribute(Qt::WA_ForceDisabled), widget->isEnabled(),
                                     widget->isHidden(), widget->styleSheet(), captionOf(widget)});
        }
        m_tabIndex = byName<QTabWidget>(window, "tabWidget")->currentIndex();
    }

    bool ownEnabled(const QWidget *widget) const { return m_states.value(widget).ownEnabled; }
    bool ownEnabled(const char *name) const { return ownEnabled(widget(name)); }
    bool enabled(const char *name) const { return m_states.value(widget(name)).enabled; }
    bool hidden(const char *name) const { return m_states.value(widget(name)).hidden; }
    QString sheet(const QWidget *widget) const { return m_states.value(widget).sheet; }
    QString sheet(const char *name) const { return sheet(widget(name)); }
    QString caption(const char *name) const { return m_states.value(widget(name)).caption; }
    int tabIndex() const { return m_tabIndex; }

private:
    struct State
    {
        bool ownEnabled = false;
        bool enabled = false;
        bool hidden = false;
        QString sheet;
        QString caption;
    };
    static QString captionOf(const QWidget *widget)
    {
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            return label->text();
        if (const auto *box = qobject_cast<const QGroupBox *>(widget))
            return box->title();
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            return button->text();
        return QString();
    }
    const QWidget *widget(const char *name) const { return byName<QWidget>(m_window, name); }

    const QWidget *m_window = nullptr;
    QHash<const QWidget *, State> m_states;
    int m_tabIndex = -1;
};

// The window's look right after it handled a worker's next result `code`:
// connected after the window, so this runs after the window's handler (at
// once for a stop, which reports in the GUI thread).
class LookAfter : public QObject
{
public:
    LookAfter(const QWidget *window, const UsbHandleThread *worker, quint8 code)
    {
        connect(worker, &UsbHandleThread::SendExecuteResult, this, [this, window, code](quint8 result, quint8, quint32) {
            if (result == code && !m_taken) {
                m_look = WindowLook(window);
                m_taken = true;
            }
        });
    }
    bool taken() const { return m_taken; }
    const WindowLook &look() const { return m_look; }

private:
    WindowLook m_look;
    bool m_taken = false;
};

class ConnectedWindowTest : public QObject
{
    Q_OBJECT

public:
    static constexpr int kScanDivisor = 100;
    static constexpr int kTimingDivisor = 2;
    // Longer under ThreadSanitizer, which slows the workers and the window alike.
    static constexpr int kWaitMs = 30000 * VELTRIX_TEST_SLOWDOWN;

protected:
    // --- boards, on the bus before or while the window runs -------------------------
    QList<BoardPtr> addBoards(DeviceKind kind) { return SimulatedBus::instance().addPreset(kind); }
    // One single board of `kind` that reports `role`.
    BoardPtr addBoard(DeviceKind kind, uint8_t role = 0)
    {
        const BoardPtr board = addBoards(kind).first();
        BoardConfig config = board->config();
        config.runRole = role;
        board->setConfig(config);
        return board;
    }
    static QString pathOf(const BoardPtr &board) { return SimulatedBus::instance().pathOf(board); }

    // --- the window --------------------------------------------------------------------
    TestWindow *openWindow(int scanDivisor = kScanDivisor, int timingDivisor = kTimingDivisor)
    {
        // The first pass, started by the constructor, enumerates only once
        // the counter below watches it, so its list is never missed.
        HeldExchange held;
        ScanTiming::setInitialDivisor(scanDivisor);
        m_window = std::make_unique<TestWindow>(QStringLiteral("1"), false);
        ScanTiming::setInitialDivisor(1);
        m_window->timing().setDivisor(timingDivisor);
        m_results = std::make_unique<ResultRecorder>();
        for (int side = 0; side < 2; ++side) {
            m_recorders[side] = std::make_unique<ResultRecorder>();
            m_recorders[side]->watch(m_window->workerOf(side));
            m_results->watch(m_window->workerOf(side));
        }
        passes = std::make_unique<PassCounter>();
        passes->watch(m_window->scanThread());
        held.release();
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            qWarning("ConnectedWindowTest: the window was not exposed");
        return m_window.get();
    }
    void closeWindow()
    {
        m_window.reset();
        for (auto &recorder : m_recorders)
            recorder.reset();
        m_results.reset();
        passes.reset();
    }
    TestWindow *window() const { return m_window.get(); }
    ResultRecorder &recorder(int side) { return *m_recorders[side]; }
    ResultRecorder &results() { return *m_results; }

    // Every side the last connect started has connected and been refreshed.
    bool waitConnected(int timeoutMs = kWaitMs)
    {
        TestWindow *w = m_window.get();
        return QTest::qWaitFor(
            [w] { return w->sidesStarted() && (w->sidesRefreshed() & w->sidesStarted()) == w->sidesStarted(); },
            timeoutMs);
    }
    // At least `atLeast` passes have been listed, and the window has handled
    // the end of the last one (it has queued no follow-up).
    bool waitPassesListed(int atLeast, int timeoutMs = kWaitMs)
    {
        TestWindow *w = m_window.get();
        PassCounter *p = passes.get();
        return QTest::qWaitFor([w, p, atLeast] { return p->listed >= atLeast && !w->scanPassRunning(); },
                               timeoutMs);
    }
    // Opens the window and takes its look right after it handled the
    // EXEC_CONNECTED of worker `side`, before that board's read and live
    // input change the controls and the turntable labels; then every
    // started side is connected and refreshed.
    bool openLookingAtConnection(int side, WindowLook *look)
    {
        HeldDeviceOpen held;
        TestWindow *w = openWindow();
        if (!waitPassesListed(1))
            return false;
        const LookAfter connected(w, w->workerOf(quint8(side)), EXEC_CONNECTED);
        held.release();
        if (!waitConnected() || !connected.taken())
            return false;
        *look = connected.look();
        return true;
    }
    // `change` runs (a board plugged or unplugged, a hot-plug event), then
    // the pass it causes has listed.
    bool passAfter(const std::function<void()> &change)
    {
        const int listed = passes->listed;
        change();
        return waitPassesListed(listed + 1);
    }
    // The commands a board received from the frame at `from` on.
    static QList<uint8_t> commandsFrom(const BoardPtr &board, int from)
    {
        return board->receivedCommands().mid(from);
    }

    // Starts a connection with `start` (openWindow, or a hot-plug pass of a
    // window already open) and waits until its pass has listed the boards and
    // every started side is refreshed. With a double controller's two boards
    // the side `first` is refreshed first: until then the other board names
    // no known model to its worker (the pass's own read of it is answered),
    // so that worker's tries fail and are retried.
    bool connectInOrder(const std::function<void()> &start, const QList<BoardPtr> &boards, int first = 0)
    {
        BoardPtr later;
        if (boards.size() == 2) {
            later = boards.at(1 - first);
            BoardFaults faults;
            faults.versionChangeFrom = later->receivedCommands().count(CMD_SYNC_VERSION) + 2;
            faults.changedVersion = QStringLiteral("QM410_UNKNOWN_V01");
            later->setFaults(faults);
        }
        const int listedBefore = passes ? passes->listed : 0;
        start();
        // Until the pass has listed the boards, the sides are the last connection's.
        if (!QTest::qWaitFor([this, listedBefore] { return passes->listed > listedBefore; }, kWaitMs))
            return false;
        if (later) {
            const quint8 firstBit = quint8(1u << first);
            const bool firstDone = QTest::qWaitFor(
                [this, firstBit] { return (m_window->sidesRefreshed() & firstBit) != 0; }, kWaitMs);
            later->setFaults(BoardFaults());
            if (!firstDone)
                return false;
        }
        return waitConnected();
    }
    // The sides whose configuration reads the window handled, in order.
    QList<int> paramsReadOrder()
    {
        QList<int> sides;
        for (const WorkerResult &result : qAsConst(m_results->results)) {
            if (result.code == EXEC_PARAMS_READ)
                sides << result.side;
        }
        return sides;
    }

    TestTipPresenter tips;
    std::unique_ptr<PassCounter> passes;

protected slots:
    void initTestCase()
    {
        MessageLog::install();
        ElaApplication::instance()->init();
    }
    void cleanupTestCase() { MessageLog::uninstall(); }
    void init()
    {
        WorkerTest::resetBus();
        MessageLog::clear();
        tips.clear();
    }
    void cleanup()
    {
        closeWindow();
        SimulatedBus::instance().clear();
        QTRY_COMPARE(SimulatedBus::instance().openHandleCount(), 0);
        QVERIFY(!tips.heldTooLong);
    }

private:
    std::unique_ptr<TestWindow> m_window;
    std::unique_ptr<ResultRecorder> m_recorders[2];
    std::unique_ptr<ResultRecorder> m_results;
};
