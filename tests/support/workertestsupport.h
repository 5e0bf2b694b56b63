#pragma once

// Shared pieces of the worker tests: a result recorder that receives like the
// window does (queued to the test thread), a thread-safe capture of the
// worker's diagnostics, distinctive board configurations and record checks.

#include "boardconfig.h"
#include "executeresult.h"
#include "hsvcolor.h"
#include "simkeys.h"
#include "simulatedboard.h"
#include "simulatedbus.h"
#include "usbhandlethread.h"

#include <QtTest>

#include <cstring>
#include <memory>
#include <mutex>

using BoardPtr = std::shared_ptr<SimulatedBoard>;
using WorkerPtr = std::unique_ptr<UsbHandleThread>;

Q_DECLARE_METATYPE(DeviceKind)

struct WorkerResult
{
    int code;
    int side;
    quint32 ticket;
};

// Lives in the test thread: a job's results arrive queued, in emission order,
// StopThread's at once, as in the window.
class ResultRecorder : public QObject
{
    Q_OBJECT

public:
    void watch(const UsbHandleThread *worker);
    QList<int> codes(int side = -1) const;
    int count(int code, int side = -1) const { return codes(side).count(code); }

    QList<WorkerResult> results;
    QList<int> shortFormCodes;

public slots:
    void onResult(quint8 code, quint8 side, quint32 ticket) { results.append({code, side, ticket}); }
    // The window's two-argument slot, connected by signature text.
    void onShortResult(quint8 code, quint8) { shortFormCodes.append(code); }
};

// Captures every debug line of the process, from any thread. Installed in
// initTestCase: QTest puts its own handler in place when it starts.
class MessageLog
{
public:
    static void install();
    static void uninstall();

    // Deep copies: a shared copy would let the handler's next append and
    // this thread's release of the copy race on the list's reference count.
    static QStringList lines();
    static int count(const QString &line) { return int(lines().count(line)); }
    static int countStartingWith(const QString &prefix);
    static void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);
    static std::mutex &mutex();
    static QStringList &storage();
    static QtMessageHandler s_previous;
};

namespace WorkerTest {

void resetBus();

// A configuration unlike the factory one and unlike a zeroed record. The
// two bytes of every global value differ, so a byte-order slip shows.
BoardConfig distinctiveConfig(DeviceKind kind, uint8_t role);

QByteArray bytes(const void *data, int size);
QByteArray wireOf(const HsvColor pair[2]);

WorkerPtr makeWorker(int side, int kind, const QString &path, ResultRecorder *recorder);
void startReconnect(UsbHandleThread *worker);

// A board and the worker serving it.
struct Connected
{
    BoardPtr board;
    WorkerPtr worker;
};

// One board of `kind` on the bus and a worker for it at side 0, not started.
Connected prepareBoard(DeviceKind kind, ResultRecorder *recorder);

// The commands the board received after the first `skip` frames, up to the
// first live-input poll.
QList<uint8_t> commandsUntilPoll(const BoardPtr &board, int skip = 0);

int pollCount(const BoardPtr &board);

} // namespace WorkerTest

// The lifecycle every worker test shares: diagnostics captured for the whole
// run, a fresh bus and log before each test, and no handle left open after it.
// QTest finds these slots through the derived test's meta-object.
class WorkerTestCase : public QObject
{
    Q_OBJECT

public:
    enum class BusAfterTest { Kept, Cleared };

protected:
    explicit WorkerTestCase(BusAfterTest busAfterTest = BusAfterTest::Kept) : m_busAfterTest(busAfterTest) {}

protected slots:
    void initTestCase();
    void cleanupTestCase();
    virtual void init();
    void cleanup();

private:
    BusAfterTest m_busAfterTest;
};
