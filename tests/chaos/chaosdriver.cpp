/*
 * Plays one plan against a fresh window and simulated boards, and judges the window whenever it
 * has come to rest. Actions collect in m_span; before a step that waits, runStep() lets the window
 * settle and judgeSpan() compares the tips, the worker's record and the controls with the boards,
 * then empties the span. Events and steps marked noWait skip that wait and so run into the span
 * already open. The latency and lock watchers can report at other times. All breaches go through
 * broke(), which keeps the first one in m_result and so ends the loop over the steps.
 */
#include "chaosdriver.h"

#include "controlswindowsupport.h"
#include "devicelayout.h"
#include "recordoracle.h"
#include "shippedpacksupport.h"

#include <QApplication>
#include <QMutexLocker>
#include <QProcessEnvironment>

using namespace Chaos;

namespace {

// A quiet window stays quiet this long before it is judged; after an
// outside event the contract gives it two seconds.
constexpr int kQuietMs = 250;
// Counted from the moment event() returned, on m_clock; kQuietMs comes on top of it.
constexpr int kAfterEventMs = 2000;
// No flow of the window runs longer than its cap: every wait ends by then.
constexpr int kSettleCapMs = 25000 * VELTRIX_TEST_SLOWDOWN;
// The LockWatcher's limit for a window locked by a flow with nothing on screen that explains it.
constexpr int kUnseenLockMs = 300 * VELTRIX_TEST_SLOWDOWN;

// judgeAnswer() files these keys with the action's own answer even when they come after a sync
// question. A flow tip missing from this set would be taken for an answer to that question.
bool flowAnswer(const QString &key)
{
    static const QSet<QString> keys = {TipKey::SwitchModeSuccess_hint, TipKey::SwitchModeFailure_hint, TipKey::SetBoardRole_hint3,
                                       TipKey::SetBoardRole_hint7,     TipKey::Upgrade_hint2,          TipKey::Upgrade_hint3,
                                       TipKey::UpgradeNotBack_hint};
    return keys.contains(key);
}

} // namespace

// onShown runs first, so the trace names the tip before the presenter handles it, and
// noteToldIncomplete() sees the workers as they are when the tip appears.
void ChaosTips::showTip(QWidget *parent, const Tip &tip)
{
    if (onShown)
        onShown(tip);
    TestTipPresenter::showTip(parent, tip);
}

// The base class replies with its one member `answer`, so questionAnswer is swapped in for this
// call and the old value put back. Questions and choices can thus be answered differently, and a
// question opened while another is held leaves the outer value intact.
int ChaosTips::askQuestion(QWidget *parent, const Tip &question)
{
    if (onShown)
        onShown(question);
    const int saved = answer;
    answer = questionAnswer;
    holdFor(holdMs);
    const int given = TestTipPresenter::askQuestion(parent, question);
    answer = saved;
    return given;
}

// Works like askQuestion(), but replies with choiceAnswer, which the SyncAnswer action sets.
int ChaosTips::askChoice(QWidget *parent, const Tip &question)
{
    if (onShown)
        onShown(question);
    const int saved = answer;
    answer = choiceAnswer;
    holdFor(holdMs);
    const int given = TestTipPresenter::askChoice(parent, question);
    answer = saved;
    return given;
}

// Must run just before the base call, because the clock starts here and applies to the next
// question only. With 0 nothing is set up and the question is not held by this code.
void ChaosTips::holdFor(int ms)
{
    if (ms <= 0)
        return;
    QElapsedTimer clock;
    clock.start();
    holdNextUntil([clock, ms] { return clock.elapsed() >= ms; });
}

// Steps in `dropped` are skipped without renumbering, so the indexes in the trace stay those of
// the full plan. The order matters at both ends: presenter, restarter and boards are ready before
// the window opens, and the watchers go before it closes.
ChaosDriver::Result ChaosDriver::play(const Plan &plan, const QSet<int> &dropped)
{
    m_plan = plan;
    m_result = Result();
    m_span.clear();
    // Nothing of the last seed's run: its timers went with its window.
    m_spanTips = 0;
    m_eventInSpan = false;
    // Negative means no event yet, and waitQuiet() then skips the wait after an event.
    m_lastEventAt = -1;
    m_pendingLater = 0;
    m_known.clear();
    const QString known = QProcessEnvironment::systemEnvironment().value(QStringLiteral("VELTRIX_CHAOS_KNOWN"));
    // A value such as "a, c" puts 'a' and 'c' in the set: each entry is trimmed and only its first
    // character counts.
    for (const QString &letter : known.split(QLatin1Char(','), Qt::SkipEmptyParts))
        m_known.insert(letter.trimmed().toLatin1().at(0));
    // Started before the first note(), which stamps each line with this clock.
    m_clock.start();
    m_tips = std::make_unique<ChaosTips>();
    m_toldIncomplete = {};
    m_tips->onShown = [this](const Tip &tip) {
        // A tip without a key is traced by its message in quotes, so it can still be told apart.
        note(QStringLiteral("   tip %1").arg(tip.key.isEmpty() ? QStringLiteral("\"%1\"").arg(tip.message) : tip.key));
        noteToldIncomplete(tip.key);
    };
    m_restarter = std::make_unique<RecordingRestarter>(true);
    m_picker = std::make_unique<ScriptedColourPicker>();
    m_validImage.clear();
    m_refusedImage = writeFile(QStringLiteral("other.fenlark"), QStringLiteral("QM410_OTHER_V1"));
    note(QStringLiteral("seed %1: %2 controller, run mode %3%4%5").arg(plan.seed).arg(nameOf(plan.boards)).arg(plan.runMode)
             .arg(plan.rolesSwapped ? QStringLiteral(", roles swapped") : QString())
             .arg(plan.rolesConflict ? QStringLiteral(", both 1P") : QString()));

    // The boards are on the bus before the window opens, so the first connection already meets
    // them.
    addBoardsOf(plan);
    // The shipped pack, so that there is a language to switch to.
    if (!ShippedPack::install())
        note(QStringLiteral("   the shipped language pack could not be installed"));
    TestWindow *w = openWindow();
    m_restarter->onRequest = [this, w] {
        note(QStringLiteral("  restart requested"));
        // The window is examined at the very moment of the request; an empty string means the
        // restart cut nothing off.
        const QString cut = Contract::restartBroken(*w);
        if (!cut.isEmpty())
            broke(Contract::Promise::NoRestartMidFlow, cut);
    };
    // Faults 'd' and 'e' are tolerated by a higher limit here instead of through knownFault():
    // with either listed, 4000 ms before the slowdown factor, otherwise 1000 ms.
    const int latencyLimit = (m_known.contains('d') || m_known.contains('e') ? 4000 : 1000) * VELTRIX_TEST_SLOWDOWN;
    m_latency = std::make_unique<Contract::LatencyWatcher>(latencyLimit);
    m_lock = std::make_unique<Contract::LockWatcher>(
        [w] { return w->flowBusy() && !byName<QWidget>(w, "centralwidget")->isEnabled(); },
        [this, w] {
            // Anything here tells the user why the window is locked: the loading form, the role
            // prompt, an open tip or question, or a modal dialog. A lock counts as unseen only
            // while none of them is up.
            return WindowWidgets::loadingForm(w)->isVisible() || WindowWidgets::rolePrompt(w) != nullptr ||
                   m_tips->openNow > 0 || QApplication::activeModalWidget() != nullptr;
        },
        kUnseenLockMs);
    m_latency->onBreak = [this](const QString &what) { broke(Contract::Promise::NoHang, what); };
    m_lock->onBreak = [this, w](const QString &what) {
        broke(Contract::Promise::NothingWaits, QStringLiteral("%1 (flow %2, pass %3, sides %4/%5)")
                                                   .arg(what).arg(w->flowBusy()).arg(w->scanPassRunning())
                                                   .arg(w->sidesStarted()).arg(w->sidesConnected()));
    };
    if (!waitQuiet(true))
        broke(Contract::Promise::NothingWaits, QStringLiteral("the first connection did not settle"));
    // The span is still empty, but this checks what the window shows after connecting and moves
    // m_spanTips past the connection's tips, so they are not taken for the first action's answer.
    judgeSpan();

    for (int i = 0; i < int(plan.steps.size()) && !m_result.broke; ++i) {
        if (!dropped.contains(i))
            runStep(i, plan.steps[size_t(i)]);
    }
    // A span is otherwise judged only when a later step waits, so the last one needs a wait and a
    // judgement of its own.
    if (!m_result.broke) {
        clearFaults();
        if (!waitQuiet(true))
            broke(Contract::Promise::NothingWaits, QStringLiteral("the window did not settle at the end"));
        else
            judgeSpan();
    }
    m_latency->check();
    note(QStringLiteral("worst timer latency %1 ms, longest unseen lock %2 ms")
             .arg(m_latency->worstMs()).arg(m_lock->longestUnseenMs()));

    // The watchers' callbacks use the window, so they must be gone before closeWindow(). The
    // presenter outlives the window, which may still show a tip while closing.
    m_lock.reset();
    m_latency.reset();
    closeWindow();
    m_picker.reset();
    m_restarter.reset();
    m_tips.reset();
    // Puts the fixture's own presenter back in place of the one just destroyed.
    TipPresenter::install(&tips);
    return m_result;
}

void ChaosDriver::addBoardsOf(const Plan &plan)
{
    static const DeviceKind kinds[] = {DEV_DOUBLE, DEV_SINGLE, DEV_KESTRELVOX_PLUS, DEV_KESTRELVOX_ENTRY, DEV_FACTORY};
    // The other board sets index the table directly, so its order must follow the BoardSet values.
    // DoubleAndSingle has no row of its own: it starts from the double preset and adds the single
    // one below.
    const DeviceKind first = plan.boards == BoardSet::DoubleAndSingle ? DEV_DOUBLE : kinds[int(plan.boards)];
    m_boards = SimulatedBus::instance().addPreset(first, uint8_t(plan.runMode));
    if (plan.boards == BoardSet::DoubleAndSingle)
        m_boards += SimulatedBus::instance().addPreset(DEV_SINGLE, uint8_t(plan.runMode));
    for (int i = 0; i < m_boards.size(); ++i) {
        BoardConfig config = m_boards[i]->config();
        // Only the first two boards of a double controller get paired roles: 0 and 1, or 1 and 0
        // when swapped. A conflict gives both 0 and wins over a swap. A single board added to the
        // double takes singleRole.
        if (first == DEV_DOUBLE && i < 2)
            config.runRole = plan.rolesConflict ? 0 : uint8_t(plan.rolesSwapped ? 1 - i : i);
        else
            config.runRole = uint8_t(plan.singleRole);
        // Each mode one step further within each parameter's range, as a
        // user leaves them: a mode's block read into another's shows.
        for (size_t m = 0; m < config.modeParam.size(); ++m) {
            // The mode's index is added and wrapped within the range. With limits 1 to 100 a value
            // of 100 in mode 1 becomes 1 + (99 + 1) % 100 = 1, while mode 0 keeps its value. A
            // parameter with only one possible value is left alone.
            for (size_t p = 0; p < config.modeParam[m].size(); ++p) {
                const int low = config.globalParamMin[p];
                const int span = config.globalParamMax[p] - low + 1;
                if (span > 1)
                    config.modeParam[m][p] = uint16_t(low + (config.modeParam[m][p] - low + int(m)) % span);
            }
        }
        m_boards[i]->setConfig(config);
        // Back soon after a restart, within the shortened settle wait.
        m_boards[i]->setRestartDelayMs(5);
    }
}

void ChaosDriver::runStep(int index, const Step &step)
{
    // Steps that wait close the previous span first. The injected faults are lifted before the
    // wait, so the window is given answering boards to settle on.
    if (!step.event && !step.noWait) {
        clearFaults();
        if (!waitQuiet(m_eventInSpan)) {
            broke(Contract::Promise::NothingWaits, QStringLiteral("the window did not settle within %1 ms").arg(kSettleCapMs));
            return;
        }
        judgeSpan();
        if (m_result.broke)
            return;
    }
    // The delay comes after the judgement, so whatever happens during it belongs to the new span.
    QTest::qWait(step.delayMs);
    note(QStringLiteral("%1: %2").arg(index).arg(describe(step)));
    if (step.event) {
        ++m_result.eventsTried[step.kind];
        m_eventInSpan = true;
        event(step);
        // Taken after event() returns, so time spent inside it does not shorten the wait that
        // follows.
        m_lastEventAt = m_clock.elapsed();
        return;
    }
    ++m_result.actionsTried[step.kind];
    SpanAction action;
    action.kind = Act(step.kind);
    // Appended before act() because intend() writes to m_span.last(). For the same reason
    // `accepted` is set on the list's element below and not on this local copy.
    m_span.append(action);
    const bool accepted = act(step);
    m_span.last().accepted = accepted;
    if (!accepted) {
        ++m_result.actionsRefused[step.kind];
        note(QStringLiteral("   refused (locked or nothing to act on)"));
    }
}

// Every kind of unfinished work must be absent at once. The last test asks that the sides
// connected are exactly the sides started, so a side still connecting is not quiet, while a window
// with no side started can be.
bool ChaosDriver::quietNow() const
{
    const TestWindow *w = window();
    const quint8 started = w->sidesStarted();
    return m_pendingLater == 0 && !w->writeTimeoutRunning() && !w->flowBusy() &&
           !w->scanPassRunning() && !w->awaitsUpgradeReboot() && !w->transferRunning() && m_tips->openNow == 0 &&
           QApplication::activeModalWidget() == nullptr && w->sidesConnected() == started;
}

// Polls until quietNow() has held for kQuietMs without a break; one busy poll starts the count
// again. Returns false at the cap, after tracing which condition was still open.
bool ChaosDriver::waitQuiet(bool afterEvent)
{
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer quietFor;
    bool quiet = false;
    while (clock.elapsed() < kSettleCapMs) {
        // The quiet count starts only once this holds. With an event at 5000 ms the count can
        // begin at 7000 ms, so the earliest return is at about 7250 ms.
        const bool eventSettled = !afterEvent || m_lastEventAt < 0 || m_clock.elapsed() - m_lastEventAt >= kAfterEventMs;
        if (quietNow() && eventSettled) {
            if (!quiet)
                quietFor.start();
            quiet = true;
            if (quietFor.elapsed() >= kQuietMs)
                return true;
        } else {
            quiet = false;
        }
        // The window's timers and queued signals run inside this wait; a plain sleep would stop
        // the very work being waited for.
        QTest::qWait(10);
    }
    const TestWindow *w = window();
    note(QStringLiteral("   not quiet: write timer %1, cycle %2, flow %3, pass %4, tips open %5, sides %6/%7/%8, later %9")
             .arg(w->writeTimeoutRunning()).arg(w->writeCycles().isOpen()).arg(w->flowBusy()).arg(w->scanPassRunning())
             .arg(m_tips->openNow).arg(w->sidesStarted()).arg(w->sidesConnected()).arg(w->sidesRefreshed())
             .arg(m_pendingLater)
         + QStringLiteral(", reboot %1, transfer %2, modal %3")
               .arg(w->awaitsUpgradeReboot()).arg(w->transferRunning())
               .arg(QApplication::activeModalWidget() ? QApplication::activeModalWidget()->metaObject()->className() : "none"));
    return false;
}

// Null when no board of the plan is on that side. Callers compare the returned pointers to notice
// that a side has changed boards.
BoardPtr ChaosDriver::boardOfSide(int side) const
{
    for (const BoardPtr &board : m_boards) {
        if (ControlsTest::sideOf(const_cast<TestWindow *>(window()), board) == side)
            return board;
    }
    return nullptr;
}

// Only these two tips excuse missing data. The worker's session is stored rather than a flag, so
// the excuse ends by itself when the side moves to a new session, and servedBoards() also drops it
// once the read is complete.
void ChaosDriver::noteToldIncomplete(const QString &tipKey)
{
    if (!window() || (tipKey != QLatin1String("ReadParam_hint1") && tipKey != QLatin1String("ConnectBoard_hint")))
        return;
    for (int side = 0; side < 2; ++side) {
        const UsbHandleThread *worker = window()->workerOf(quint8(side));
        if (!worker->readAllComplete.load())
            m_toldIncomplete[size_t(side)] = worker->currentSession();
    }
}

// Builds what the window ought to show for each occupied side, side 0 first. windowKind must not
// be null; it ends as the kind of the last side found, or DEV_NONE when both are empty.
QList<Contract::ShownBoard> ChaosDriver::servedBoards(int *windowKind) const
{
    QList<Contract::ShownBoard> served;
    *windowKind = DEV_NONE;
    for (int side = 0; side < 2; ++side) {
        const BoardPtr board = boardOfSide(side);
        if (!board)
            continue;
        const UsbHandleThread *worker = window()->workerOf(quint8(side));
        Contract::ShownBoard shown;
        shown.config = board->config();
        // A read told incomplete: what it missed shows what the record held.
        if (m_toldIncomplete[size_t(side)] == worker->currentSession() && !worker->readAllComplete.load())
            shown.config = RecordOracle::withUnreadFromRecord(*worker, shown.config);
        shown.version = board->version();
        shown.mainBoardVersion = board->mainBoardVersion();
        // Where the board's version has no weight levels, the expected ones come from the worker's
        // record, copied below.
        shown.levelsFromRecord = !DeviceLayout::hasWeightLevels(shown.version);
        {
            // The copy is made under the worker's own mutex, so the levels cannot be read halfway
            // through an update made under it.
            QMutexLocker lock(&worker->ioMutex);
            std::copy(std::begin(worker->turnableWeightLevel), std::end(worker->turnableWeightLevel),
                      shown.recordLevels.begin());
        }
        *windowKind = board->kind();
        served.append(shown);
    }
    return served;
}

// Judges everything since the last quiet point and then starts a new span. The tips are judged
// first, so when several promises break together the one about the answer is reported. Call it
// only after waitQuiet(), as a window still at work would differ from its boards for good reason.
void ChaosDriver::judgeSpan()
{
    TestWindow *w = window();
    m_latency->check();
    int windowKind = DEV_NONE;
    const QList<Contract::ShownBoard> served = servedBoards(&windowKind);
    judgeAnswer();
    bool failed = false;
    // A failure tip anywhere in the span is what allows known fault 'a' to excuse a difference
    // below.
    for (int i = m_spanTips; i < m_tips->shown.size(); ++i)
        failed = failed || Contract::kindOf(m_tips->shown.at(i).key) == Contract::TipKind::Failure;
    for (int side = 0; side < 2; ++side) {
        const BoardPtr board = boardOfSide(side);
        if (!board)
            continue;
        const UsbHandleThread &worker = *w->workerOf(quint8(side));
        const QString differs =
            RecordOracle::readBlocksDiffer(worker, Contract::withCopiedGlobals(board->config(), worker));
        // After a failed write the record keeps the value no board took.
        if (!differs.isEmpty() && !(failed && knownFault('a', differs)))
            broke(Contract::Promise::OwnReplies, QStringLiteral("side %1: %2").arg(side).arg(differs));
    }
    const QStringList shown = Contract::shownDiffers(w, served, windowKind);
    if (!shown.isEmpty()) {
        // At most six differences go into the message, to keep the report readable.
        const QString what = shown.mid(0, 6).join(QLatin1String("; "));
        // Known fault 'b' is considered only when the span ends in a mode switch that followed
        // another action.
        const bool editThenSwitch = m_span.size() > 1 && m_span.last().kind == Act::ModeSwitch;
        if (!(failed && knownFault('a', what)) && !(editThenSwitch && knownFault('b', what)))
            broke(Contract::Promise::ShowsBoards, what);
    }
    judgeFactoryEdits();
    m_span.clear();
    // The presenter's list keeps growing through the run, so the next span begins at its present
    // end.
    m_spanTips = m_tips->shown.size();
    m_eventInSpan = false;
}

// Looks only at a lone, accepted action with a stored intent. Any tip since the span began, of
// whatever kind, is enough to pass.
void ChaosDriver::judgeFactoryEdits()
{
    // The factory board's configuration is never read: an edit there has
    // nothing to show, so it must at least be told.
    if (m_plan.boards != BoardSet::Factory || m_span.size() != 1 || !m_span.first().accepted ||
        !m_span.first().intent || m_tips->shown.size() > m_spanTips)
        return;
    const QString what = QStringLiteral("an edit of %1 on a factory board ended without a word")
                             .arg(m_span.first().intent->property.constData());
    if (!knownFault('c', what))
        broke(Contract::Promise::OneAnswer, what);
}

void ChaosDriver::judgeAnswer()
{
    QStringList keys;
    for (int i = m_spanTips; i < m_tips->shown.size(); ++i)
        keys << m_tips->shown.at(i).key;
    if (!keys.isEmpty())
        note(QStringLiteral("   tips: %1").arg(keys.join(QLatin1Char(' '))));
    int accepted = 0;
    for (const SpanAction &action : qAsConst(m_span))
        accepted += action.accepted ? 1 : 0;
    if (m_span.isEmpty())
        return;
    // The sync question is an action of its own: the tips after each answer
    // to it answer that, the tips before the first one the span's actions.
    QList<QStringList> answers{QStringList()};
    // An empty key marks a question and opens a new group. A success tip, a question and another
    // success tip give two groups of one: the action's answer and the sync's. With a question
    // followed by TipKey::SwitchModeSuccess_hint, the hint goes back to the first group.
    for (const QString &key : qAsConst(keys)) {
        // A flow's answer (a switch, the role procedure, an upgrade) comes
        // after the question its boards' read asks; only the flow tells it.
        if (key.isEmpty())
            answers.append(QStringList());
        else if (flowAnswer(key))
            answers.first() << key;
        else
            answers.last() << key;
    }
    // With several actions in the span a later one's tips can follow a
    // question too: only the count of answers is judged below.
    for (int i = 1; m_span.size() == 1 && i < answers.size(); ++i) {
        Contract::Answer sync;
        sync.tipKeys = answers.at(i);
        const QString problem = Contract::oneAnswerBroken(sync);
        if (!problem.isEmpty())
            broke(Contract::Promise::OneAnswer, QStringLiteral("the sync answer: %1").arg(problem));
    }
    Contract::Answer answer;
    answer.tipKeys = answers.first();
    answer.accepted = accepted > 0;
    if (m_span.size() == 1 && accepted == 1) {
        // One action in the span: its answer is the span's tips.
        const SpanAction &action = m_span.first();
        answer.changeHeld = changeHeld(action);
        // Only a change found not to have held is dropped here; one that held, or could not be
        // checked, stays as it is.
        if (answer.changeHeld && !*answer.changeHeld && syncAskedAfterSuccess(keys)) {
            // The boards differed later and the sync's copy, the user's own
            // choice, may have written the other board's value over the change.
            note(QStringLiteral("   a sync question came after the success tip: the change is not judged"));
            answer.changeHeld.reset();
        }
        if (action.intent && servesOthers(action))
            note(QStringLiteral("   the edited boards %1/%2 are no longer served (now %3/%4): judged on them, %5")
                     .arg(m_boards.indexOf(action.targets[0])).arg(m_boards.indexOf(action.targets[1]))
                     .arg(m_boards.indexOf(boardOfSide(0))).arg(m_boards.indexOf(boardOfSide(1)))
                     .arg(answer.changeHeld ? (*answer.changeHeld ? "held" : "not held") : "unknown"));
    } else if (m_span.size() > 1) {
        // Several actions: only the count of answers is judged, each answer
        // to a sync question one more.
        int successes = 0;
        for (const QStringList &group : qAsConst(answers)) {
            for (const QString &key : group)
                successes += Contract::kindOf(key) == Contract::TipKind::Success ? 1 : 0;
        }
        // Each question added one group, so size() - 1 is the number of sync answers. Two accepted
        // actions and one question allow 2 + 2 - 1 = 3 success tips; a fourth is a breach. Fewer
        // are accepted, as one tip may answer several edits.
        const int answerable = accepted + int(answers.size()) - 1;
        if (successes > answerable)
            broke(Contract::Promise::OneAnswer,
                  QStringLiteral("%1 success tips for %2 accepted actions and sync answers").arg(successes).arg(answerable));
        return;
    }
    // Reached with a single action, accepted or refused; after a refusal changeHeld is left unset.
    const QString problem = Contract::oneAnswerBroken(answer);
    if (!problem.isEmpty())
        broke(Contract::Promise::OneAnswer, problem);
}

bool ChaosDriver::syncAskedAfterSuccess(const QStringList &keys)
{
    // A question is recorded with no key; a success tip told before the
    // first question answered the action before the boards were compared.
    const int question = int(keys.indexOf(QString()));
    // Without a question indexOf() gives -1, the loop does not run and the result is false, as it
    // is when the question came first.
    for (int i = 0; i < question; ++i) {
        if (Contract::kindOf(keys.at(i)) == Contract::TipKind::Success)
            return true;
    }
    return false;
}

// No value means it cannot be told, which is not the same as false. That is the result for actions
// that stored nothing to check, and for an edit whose control is now hidden or gone while the same
// boards are served.
std::optional<bool> ChaosDriver::changeHeld(const SpanAction &action) const
{
    if (action.intent && action.intent->widget) {
        // The window may serve another device by now (the edited one left):
        // its control shows that device, the edit was the targets'.
        if (servesOthers(action))
            return targetsHold(action);
        if (action.intent->widget->isVisible())
            return action.intent->widget->property(action.intent->property.constData()) == action.intent->value;
    }
    if (action.requestedMode >= 0) {
        // Every served board runs the mode.
        for (int side = 0; side < 2; ++side) {
            const BoardPtr board = boardOfSide(side);
            if (board && board->config().runMode != action.requestedMode)
                return false;
        }
        return true;
    }
    if (!action.imageVersion.isEmpty()) {
        // One board with the requested version is enough, and all boards of the plan are searched,
        // served or not.
        for (const BoardPtr &board : m_boards) {
            if (board->version() == action.imageVersion)
                return true;
        }
        return false;
    }
    return std::nullopt;
}

// Compares each side by pointer, so a board that left, arrived or changed sides counts as well as
// a different one.
bool ChaosDriver::servesOthers(const SpanAction &action) const
{
    return boardOfSide(0) != action.targets[0] || boardOfSide(1) != action.targets[1];
}

// Judges the edit on the boards themselves instead of the control. The action must have an intent
// whose widget still exists, because both are dereferenced; changeHeld() tests this before
// calling. Sides that were empty at the edit are skipped.
std::optional<bool> ChaosDriver::targetsHold(const SpanAction &action) const
{
    QList<Contract::ShownBoard> targets;
    for (const BoardPtr &board : action.targets) {
        if (!board)
            continue;
        Contract::ShownBoard target;
        target.config = board->config();
        target.version = board->version();
        target.mainBoardVersion = board->mainBoardVersion();
        target.levelsFromRecord = !DeviceLayout::hasWeightLevels(target.version);
        targets.append(target);
    }
    const Intent &intent = *action.intent;
    return Contract::boardsHold(targets, action.targetKind, intent.widget->objectName(), intent.property, intent.value);
}

// Every breach is traced, but only the first becomes the result, since later ones are often its
// consequences.
void ChaosDriver::broke(Contract::Promise promise, const QString &what)
{
    note(QStringLiteral("BROKEN: %1: %2").arg(Contract::nameOf(promise), what));
    if (m_result.broke)
        return;
    m_result.broke = true;
    m_result.promise = Contract::nameOf(promise);
    m_result.what = what;
}

// Has a side effect when the letter is listed, so the callers put it last in their conditions: a
// fault is recorded as tolerated only when the circumstances for it were met. The same text is
// kept once.
bool ChaosDriver::knownFault(char letter, const QString &what)
{
    if (!m_known.contains(letter))
        return false;
    const QString line = QStringLiteral("known (%1): %2").arg(QLatin1Char(letter)).arg(what);
    note(QStringLiteral("   ") + line);
    if (!m_result.tolerated.contains(line))
        m_result.tolerated << line;
    return true;
}

void ChaosDriver::note(const QString &line)
{
    // The time is padded to six characters so the lines of the trace align.
    m_result.trace << QStringLiteral("%1 ms %2").arg(m_clock.elapsed(), 6).arg(line);
    // As it happens: a run that crashes or hangs still shows how it got there.
    qInfo().noquote() << "chaos trace:" << m_result.trace.last();
}

// Resets every board's faults to the defaults except failOpen, which is carried over. A board set
// to refuse opening therefore stays so through the quiet point.
void ChaosDriver::clearFaults()
{
    for (const BoardPtr &board : qAsConst(m_boards)) {
        BoardFaults kept;
        kept.failOpen = board->faults().failOpen;
        board->clearFaults();
        board->setFaults(kept);
    }
}
