#pragma once

// What a right answer of the window is, judged from what a test can see:
// the tips shown, the simulated boards, the workers' records, the widgets,
// the restarts asked for and the GUI thread's answers to a timer.
//
//   1 one answer per action       oneAnswerBroken
//   2 the window shows the boards shownDiffers
//   3 nothing waits unseen        LockWatcher (and the driver's caps)
//   4 no restart mid-flow         restartBroken
//   5 a record holds its replies  RecordOracle::readBlocksDiffer
//   6 no hang                     LatencyWatcher

#include "boardconfig.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>

class QWidget;
class UsbHandleThread;
class VELTRIXoptions;

namespace Contract {

enum class Promise { OneAnswer = 1, ShowsBoards, NothingWaits, NoRestartMidFlow, OwnReplies, NoHang };

QString nameOf(Promise promise);

struct Break
{
    Promise promise;
    QString what;
};

// What a tip tells of the action it answers.
enum class TipKind { Success, Failure, Question, Other };
TipKind kindOf(const QString &tipKey);

// --- 1 ----------------------------------------------------------------------------
struct Answer
{
    QStringList tipKeys;              // shown from the action until the window was quiet again
    bool accepted = true;             // false: the control was locked
    std::optional<bool> changeHeld;   // the boards hold what the user set; unknown for some actions
};
// Empty when the action had one answer.
QString oneAnswerBroken(const Answer &answer);

// --- 2 ----------------------------------------------------------------------------
// A board the window serves, as the board holds it.
struct ShownBoard
{
    BoardConfig config;
    QString version;
    QString mainBoardVersion;
    // A board that keeps no weight levels: the edits show the record's.
    bool levelsFromRecord = false;
    std::array<quint8, 10> recordLevels{};
};
// What the window's visible controls show that no served board holds, one
// line per control; `windowKind` is the kind of the entry the window serves.
QStringList shownDiffers(const QWidget *window, const QList<ShownBoard> &served, int windowKind);

// --- 1 and 2 ------------------------------------------------------------------------
// Whether `targets`, the boards an edit was made for, hold `value` on the
// control `widget`'s `property`, judged as the window would show them served
// (`windowKind` as then): the answer to an edit whose boards the window no
// longer serves. Unknown when no view of the boards names the control.
std::optional<bool> boardsHold(const QList<ShownBoard> &targets, int windowKind, const QString &widget,
                               const QByteArray &property, const QVariant &value);

// --- 5 ----------------------------------------------------------------------------
// The board as the worker's record may hold it besides its reads: a global
// turntable combo's value copied into the run-mode block of the boards whose
// column follows it, sent with that block's next write. Takes the worker's lock.
BoardConfig withCopiedGlobals(const BoardConfig &board, const UsbHandleThread &worker);

// --- 3 ----------------------------------------------------------------------------
// Polls `locked`; a lock longer than `limitMs` during which `explained`
// never held is a break.
class LockWatcher : public QObject
{
public:
    LockWatcher(std::function<bool()> locked, std::function<bool()> explained, int limitMs);
    const QStringList &breaks() const { return m_breaks; }
    // Called at each break, when it is seen.
    std::function<void(const QString &)> onBreak;
    int longestUnseenMs() const { return m_longestMs; }

private:
    void poll();

    std::function<bool()> m_locked;
    std::function<bool()> m_explained;
    int m_limitMs;
    QTimer m_timer;
    QElapsedTimer m_since;
    bool m_unseen = false;
    bool m_reported = false;
    int m_longestMs = 0;
    QStringList m_breaks;
};

// --- 4 ----------------------------------------------------------------------------
// Empty when a restart may fire now, else what it would cut.
QString restartBroken(const VELTRIXoptions &window);

// --- 6 ----------------------------------------------------------------------------
// A timer of the GUI thread that must be answered within `limitMs`.
class LatencyWatcher : public QObject
{
public:
    explicit LatencyWatcher(int limitMs);
    int worstMs() const { return m_worstMs; }
    const QStringList &breaks() const { return m_breaks; }
    // Called at each break, when it is seen.
    std::function<void(const QString &)> onBreak;
    // Looks at the gap up to now (a block that has just ended).
    void check();

private:
    int m_limitMs;
    QTimer m_timer;
    QElapsedTimer m_last;
    int m_worstMs = 0;
    QStringList m_breaks;
};

} // namespace Contract
