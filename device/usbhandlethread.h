#pragma once

#include "aes.h"
#include "chidio2.h"
#include "commandframe.h"
#include "deviceconfigrecord.h"
#include "firmwareimage.h"
#include "inputsnapshot.h"
#include "readmask.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QThread>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

// The per-side device worker. The object lives in the GUI thread; its thread
// runs only the job loop (no event loop). The GUI thread writes the record
// (the DeviceConfigRecord base) and selects the next job with SetState; jobs
// report through SendExecuteResult, queued to the window.
//
// Jobs are members without arguments. Adding one means writing the member
// (in a file of its own theme, usbhandlethread_<theme>.cpp) and giving it an
// id in the job table (usbhandlethread_jobs.cpp).
//
// Which file holds what:
//   usbhandlethread.cpp              construction, run loop, StopThread, tickets, input snapshots
//   usbhandlethread_jobs.cpp         job table, hand-over (SetState), read gate
//   usbhandlethread_command.cpp      exchange gate, SendCommand and its late replies
//   usbhandlethread_connect.cpp      connect and reconnect jobs, model test
//   usbhandlethread_readall.cpp      the read-all
//   usbhandlethread_poll.cpp         the idle poll and the lost board
//   usbhandlethread_singlewrite.cpp  write jobs that send one block with one command
//   usbhandlethread_multiwrite.cpp   write jobs of several commands (mode parameters, whole record, defaults)
//   usbhandlethread_firmware.cpp     firmware file and upgrade
class UsbHandleThread : public QThread, public DeviceConfigRecord
{
    Q_OBJECT

public:
    using StateFunction = void (UsbHandleThread::*)();

    // Throws what CHidIO2's constructor throws when the HID layer cannot start.
    explicit UsbHandleThread(QObject *owner);
    // Never destroys a running thread: selects the idle poll, stops, waits.
    ~UsbHandleThread() override;

    // --- hand-over (GUI thread) --------------------------------------------------
    // Makes `job` current. The record writes made before the call are visible
    // to the job. Takes jobCycle as the job's cycle number and resets it.
    void SetState(StateFunction job);
    StateFunction currentJob() const;
    // Stops the thread and waits for it: every wait of a job on the board
    // (a reply, a late reply, a handshake step, a pause) ends within one
    // StoppableWait slice and nothing more is sent; only a firmware transfer
    // runs to its end. Then closes the device and reports EXEC_DISCONNECTED
    // at once. What the ended run sent just before may still be queued
    // behind that report, with the ended run's session.
    void StopThread();

    // --- tickets -------------------------------------------------------------------
    // Every result carries a ticket: the worker's session in the upper 16
    // bits (raised when the thread starts and by StopThread, whose own report
    // already carries the new session), the job's cycle number (or, for
    // EXEC_INPUT_CHANGED, the report's own sequence number) in the lower 16
    // bits. A result whose session is not currentSession() is stale.
    quint16 currentSession() const { return m_session.load(std::memory_order_acquire); }
    static quint16 ticketSession(quint32 ticket) { return quint16(ticket >> 16); }
    static quint16 ticketCycle(quint32 ticket) { return quint16(ticket & 0xFFFF); }
    // The cycle number of the last result a numbered job sent, 0 before
    // any. Once StopThread has returned, a result it names is queued to the
    // window behind the stop's own report.
    quint16 lastReportedCycle() const { return m_reportedCycle.load(std::memory_order_acquire); }
    // The live input an EXEC_INPUT_CHANGED reported; false once the ticket's
    // copy is no longer kept (the last eight are) or never existed.
    bool inputSnapshot(quint32 ticket, InputSnapshot *out) const;
    static constexpr int kKeptInputSnapshots = 8;

    // The path of the other side's device, stored by its connect job.
    QString secondPath() const;

    // --- the record from the GUI thread ---------------------------------------------
    // Runs `fn` under ioMutex and returns its result: the one form in which
    // the window stores into the record (editRecord) or reads it
    // (readRecord), so no lock is held longer than `fn`. The jobs take the
    // same step to copy (and test the read mask of) the fields they send.
    template <typename Fn>
    auto editRecord(Fn &&fn)
    {
        QMutexLocker lock(&ioMutex);
        return fn();
    }
    template <typename Fn>
    auto readRecord(Fn &&fn) const
    {
        QMutexLocker lock(&ioMutex);
        return fn();
    }

    // --- read gate -------------------------------------------------------------------
    // The ReadMask blocks a write job sends that the window edits only in
    // part, for the run mode and turntable light style it would send: the
    // job refuses (EXEC_WRITE_FAIL) unless each came from this board.
    // 0 for jobs that send only values the window chose whole. An index out
    // of range needs kNeverRead, so such a job is always refused.
    static uint32_t readBlocksNeeded(StateFunction job, int runMode, int lightStyle);
    static constexpr uint32_t kNeverRead = 1u << 31;
    // The gate for the record as it stands; call under ioMutex, in the same
    // locked step in which the job copies what it sends.
    bool readGateOpen(StateFunction job) const;

    // --- command exchange (worker thread) ------------------------------------------
    // One request, up to three 500 ms reads (ended by a stop) for a reply echoing `command`
    // (and, for the mode blocks, naming the requested mode: ReplyBlock).
    // On a match the payload (byte 0 - 2 bytes, at most 61) is copied to
    // `reply`, which must hold 61 bytes; on failure nothing is copied.
    // Holds the exchange gate for the exchange (waiting for a scan's
    // enumeration, and failing when a stop comes meanwhile). First waits
    // out a late reply to the command's last unanswered request (at most
    // 1.5 s after it gave up) and drops what the handle already holds.
    bool SendCommand(uint8_t command, const uint8_t *payload, uint8_t length,
                     int32_t *replyLength = nullptr, uint8_t *reply = nullptr);
    // The last SendCommand's request reached the device, answered or not:
    // what counts for a request a board may leave unanswered (the save while
    // it writes its flash, a run mode that restarts it).
    bool lastRequestWentOut() const { return m_requestWentOut; }

    // --- jobs ---------------------------------------------------------------------------
    void ThreadConnectUsb();
    void ThreadReconnectUsb();
    void ThreadDisconnectUsb();   // the idle poll
    void ThreadUsbLost();
    // Reads the whole configuration of the open board again, reports
    // EXEC_PARAMS_READ and returns to the idle poll.
    void ThreadReadAllParam();
    void ThreadSetDefault();
    void ThreadSetKeyMap();
    void ThreadSetRgb();
    void ThreadSetLightBarColor();
    void ThreadSetSleep();
    void ThreadSetRunMode();
    void ThreadSetAllParam();
    void ThreadSetRunRole();
    void ThreadSetExtParam();
    void ThreadSetModeParam();
    void ThreadSetGlobalParam();
    void ThreadSetTurntableLevel();
    void ThreadUpdateFirmware();

    // The model test: the board's version text names a supported model.
    bool CheckDeviceModel();
    // The read-all. False only when a stop cut it short; failed reads are
    // logged and leave their fields as they were (see readMask).
    bool ThreadGetAllParam();

    // GUI thread, under ioMutex.
    bool LoadFirmwareFile(const QString &path);
    // 2 transferred and finished, 1 a command failed or the finish was not
    // taken (see finishTaken), 0 the image is for another family.
    int UpgradeFirmware();

    // --- members after the record ---------------------------------------------------------
    uint32_t role = 0;
    std::atomic<bool> stopRequested{false};
    // Guards the poll's live-input fields, the light-power bytes with
    // boardFlagSyncOff, the version texts and the configuration blocks while
    // a job stores or copies them; never held across HID I/O.
    mutable QMutex ioMutex;
    QObject *owner = nullptr;
    QList<FirmwareImage> firmwareImages;

signals:
    void SendExecuteResult(quint8 t = 0, quint8 role = 0, quint32 ticket = 0);
    void SendUpgradeProcess(uint t);
    void RefreshLog(QString line_log);

protected:
    void run() override;

private:
    // --- helpers for jobs -----------------------------------------------------------------
    // Emits `code` with role and the running job's ticket.
    void report(quint8 code);
    // Ends a job that returns to the idle poll, or to the connect job when
    // no board is connected (a job selected during a connect retry): swaps
    // it in only while the selection the job started with is still current,
    // so a job selected meanwhile (the same one included) runs next. True
    // when swapped.
    bool finishJob();
    // A job that finds no connected board sends nothing: logs, reports
    // `failure` (none when negative) and finishes. True when refused.
    bool refusedWhileUnconnected(const char *job, int failure);
    // The running job hands over to `next` while `self` is still current.
    bool handOverIfCurrent(StateFunction self, StateFunction next);
    bool isCurrent(StateFunction job) const;
    bool stopping() const { return stopRequested.load(std::memory_order_acquire); }
    // Every bit of `required` (not empty) was set by an accepted read.
    bool blocksRead(uint32_t required) const { return ReadMask::covers(readMask.load(std::memory_order_acquire), required); }
    // Why a write job sends nothing of what it copied.
    enum class Refusal { None, NotRead, RunModeOutOfRange, LightStyleOutOfRange };
    // One log line per cause; `value` is the mode or style that was out of range.
    static void logRefusal(const char *job, Refusal refusal, int value);
    // The end of a write job that copied a block only when it was read from
    // this board: logs a refusal or sends, then reports the write's outcome.
    void sendUnlessRefused(Refusal refusal, int value, const char *job, uint8_t command, const uint8_t *payload,
                           uint8_t length);

    // The finish of an upgrade reached a board that took it: echoed, or
    // the board left the bus after the request went out (it restarted).
    bool finishTaken(bool echoed) const;

    // --- exchange gate (usbhandlethread_command.cpp) ----------------------------------
    enum class GateUse { Exchange, Transfer };
    // Waits for the gate in short steps; false once a stop is requested.
    bool enterGate(GateUse use);
    void leaveGate(GateUse use);
    // Holds the gate for its scope when it got it.
    class GateTurn
    {
    public:
        GateTurn(UsbHandleThread &worker, GateUse use) : m_worker(worker), m_use(use), m_held(worker.enterGate(use)) {}
        ~GateTurn()
        {
            if (m_held)
                m_worker.leaveGate(m_use);
        }
        GateTurn(const GateTurn &) = delete;
        GateTurn &operator=(const GateTurn &) = delete;
        bool held() const { return m_held; }

    private:
        UsbHandleThread &m_worker;
        GateUse m_use;
        bool m_held;
    };
    bool exchangeFrame(uint8_t *frame, uint8_t command, ReplyBlock block, bool plain, int32_t *replyLength, uint8_t *reply);
    // Late replies. An exchange that gave up on its reply opens a window
    // for that command: until it ends, or the late reply is seen, the next
    // request of the command first reads (and drops) what comes, so that
    // the late reply never answers it. Worker thread only.
    using LateClock = std::chrono::steady_clock;
    void awaitLateReply(uint8_t command);
    // Drops what the handle holds, noting the late replies among it.
    void dropStaleInput();
    // A decrypted frame that answers none of this exchange: if it is the
    // late reply of its command, that command no longer waits for it.
    void noteStrayReply(const uint8_t *frame);
    // A new session: the old session's replies never reach the new handle.
    void forgetLateReplies();
    // sessionKey expanded once per session (takeOpenedDevice); worker thread only.
    AES m_sessionCipher{sessionKey};

    // --- connect ------------------------------------------------------------------------------
    void registerSide();
    bool lockDeviceOpen(std::unique_lock<QMutex> &lock);
    void takeOpenedDevice();
    void copyPathToOtherSide();
    void connectReadAndReport(bool pathFirst);

    // --- poll ----------------------------------------------------------------------------------
    quint32 keepInputSnapshotLocked();

    // --- job table (usbhandlethread_jobs.cpp) ---------------------------------------------
    static uint8_t jobIdOf(StateFunction job);
    static StateFunction jobOf(uint8_t id);
    // The selection word: job id in bits 0..7, cycle in bits 8..23, a
    // counter raised by every selection in bits 24..63.
    static uint8_t wordJob(uint64_t word) { return uint8_t(word & 0xFF); }
    static uint16_t wordCycle(uint64_t word) { return uint16_t((word >> 8) & 0xFFFF); }
    void select(uint8_t id, uint16_t cycle);
    quint32 ticketFor(quint16 low) const { return (quint32(currentSession()) << 16) | low; }

    static QMutex &workersMutex();

    std::atomic<uint64_t> currentState{0};
    std::atomic<uint8_t> previousState{0};
    uint64_t m_dispatched = 0;   // the selection the running job started with (worker thread)
    std::atomic<quint16> m_session{0};
    std::atomic<quint16> m_reportedCycle{0};
    quint16 m_inputSequence = 0;
    std::array<InputSnapshot, kKeptInputSnapshots> m_inputSnapshots{};
    int m_nextSnapshot = 0;
    bool m_transferHoldsGate = false;   // worker thread: the running transfer holds the gate
    bool m_requestWentOut = false;      // worker thread: see lastRequestWentOut
    // Per command id, when its late-reply window ends (worker thread).
    std::array<LateClock::time_point, 256> m_lateReplyUntil{};
    CHidIO2 hidIo;

};

// The two workers by side; lets a worker reach the other side's worker.
// Written by each worker for its own slot, cleared by the destructor, both
// under the lock that also guards the other side's secondPath.
extern UsbHandleThread *workersBySide[kSideCount];
