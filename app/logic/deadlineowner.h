#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

#include <array>
#include <functional>

// What the window waits for with a deadline of its own. Each flow that
// awaits a board adds its operation here and its branch to the window's
// one handler of expired deadlines (SetRoleTimeout).
enum class AwaitedOperation : int {
    ScanConnect,     // a scan pass or a user's choice until every started side connected
    RoleStep,        // one step of the 1P/2P procedure
    ModeSwitch,      // a run-mode change until the boards show it
    UpgradeReboot,   // a board restarting after its firmware upgrade
};

// One deadline per awaited operation, independent of each other and of the
// busy overlay, which only shows that something is awaited. A deadline
// ends when its operation is done (end) or expires (expired, once).
//
// Each deadline has an upper bound that no extension passes: its cap,
// kCapFactor times the length it was started with, counted from that
// start. Extensions (a scan start, a reconnect try) keep an operation
// waiting while its boards come back, but a board that is listed and never
// opened can no longer hold it open for ever: at the cap it expires like
// at its own end.
class DeadlineOwner : public QObject
{
    Q_OBJECT

public:
    static constexpr int kOperationCount = 4;
    // The mode switch's 20 s end at 60 s at the latest, a role step's 15 s
    // at 45 s, the upgrade reboot's 10 s at 30 s.
    static constexpr int kCapFactor = 3;

    explicit DeadlineOwner(QObject *parent = nullptr);

    // Starts the deadline of `operation` `ms` from now, replacing one
    // running, with its cap kCapFactor * ms from now.
    void start(AwaitedOperation operation, int ms);
    // Ends it without expiry; nothing when it is not running.
    void end(AwaitedOperation operation);
    bool isRunning(AwaitedOperation operation) const;
    // Milliseconds left; -1 when it is not running.
    int remainingMs(AwaitedOperation operation) const;
    // Milliseconds left until its cap; -1 when it is not running.
    int capRemainingMs(AwaitedOperation operation) const;
    // Every running deadline but `except` gets at least `ms` from now, or
    // what is left until its cap when that is less; none is shortened and
    // none is started.
    void extendOthers(AwaitedOperation except, int ms);
    bool anyRunningBut(AwaitedOperation except) const;

    // Asked when the deadline of `operation` runs out: true (the operation
    // went on since it was last asked) lets it run the length it was
    // started with once more instead of expiring, never past its cap. Kept
    // for later starts; an empty function (the default) asks nothing.
    void extendOnProgress(AwaitedOperation operation, std::function<bool()> progressed);

    // The cap of a deadline started with `ms` (never below 0).
    static int capOf(int ms);

signals:
    // After the deadline has stopped, so the handler may start it again.
    void expired(AwaitedOperation operation);

private:
    QTimer &timerOf(AwaitedOperation operation);
    const QTimer &timerOf(AwaitedOperation operation) const;
    void ranOut(AwaitedOperation operation);

    std::array<QTimer, kOperationCount> m_timers;
    std::array<QDeadlineTimer, kOperationCount> m_caps;
    std::array<int, kOperationCount> m_lengths{};
    std::array<std::function<bool()>, kOperationCount> m_progressed;
};
