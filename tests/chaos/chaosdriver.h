#pragma once

// The randomized checker's driver: one seeded plan (chaosplan.h) played on
// the real window, its workers and scan thread against the simulated bus,
// with the contract (contractoracle.h) judged at every quiet point and by
// watchers throughout.
//
// Which file holds what:
//   chaosdriver.cpp   the run: boards, steps, quiet points, the judgement of a span
//   chaosactions.cpp  user actions, each through a visible widget
//   chaosevents.cpp   outside events: boards leaving, late, missing and refused replies
//
// Faults known and mended elsewhere can be tolerated while their mends are
// on their way: VELTRIX_CHAOS_KNOWN lists their letters (see knownFault()).

#include "chaosplan.h"
#include "colourpickertestsupport.h"
#include "contractoracle.h"
#include "firmwarewindowfixture.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSet>
#include <QVariant>

#include <array>
#include <memory>

// Tips and questions as the fixture's presenter records them; a question
// or the sync choice stays open a while when asked, so events land inside it.
class ChaosTips : public TestTipPresenter
{
public:
    void showTip(QWidget *parent, const Tip &tip) override;
    int askQuestion(QWidget *parent, const Tip &question) override;
    int askChoice(QWidget *parent, const Tip &question) override;

    // Told of every tip and question as it opens.
    std::function<void(const Tip &)> onShown;

    int questionAnswer = 1;
    int choiceAnswer = 1;
    int holdMs = 0;

private:
    void holdFor(int ms);
};

class ChaosDriver : public FirmwareWindowTest
{
public:
    struct Result
    {
        bool broke = false;
        QString promise;
        QString what;
        QStringList trace;
        QStringList tolerated;   // known faults met, with the letter
        int actionsTried[int(Chaos::Act::Count)] = {};
        int actionsRefused[int(Chaos::Act::Count)] = {};
        int eventsTried[int(Chaos::Ev::Count)] = {};
    };

    // Plays `plan` without the steps in `dropped`.
    Result play(const Chaos::Plan &plan, const QSet<int> &dropped);

private:
    // --- chaosdriver.cpp --------------------------------------------------------
    void addBoardsOf(const Chaos::Plan &plan);
    void runStep(int index, const Chaos::Step &step);
    bool waitQuiet(bool afterEvent);
    bool quietNow() const;
    void judgeSpan();
    void judgeAnswer();
    void judgeFactoryEdits();
    struct SpanAction;
    std::optional<bool> changeHeld(const SpanAction &action) const;
    // In the span's tips, a sync question came after the action's success.
    static bool syncAskedAfterSuccess(const QStringList &keys);
    // The window no longer serves the boards the action was made for.
    bool servesOthers(const SpanAction &action) const;
    std::optional<bool> targetsHold(const SpanAction &action) const;
    QList<Contract::ShownBoard> servedBoards(int *windowKind) const;
    BoardPtr boardOfSide(int side) const;
    void broke(Contract::Promise promise, const QString &what);
    // A known fault `letter` is tolerated: recorded, not failed.
    bool knownFault(char letter, const QString &what);
    void note(const QString &line);
    void clearFaults();

    // --- chaosactions.cpp -------------------------------------------------------
    bool act(const Chaos::Step &step);
    template <typename T>
    QList<T *> shown(const std::function<bool(const T *)> &filter = {}) const;
    bool slider(const Chaos::Step &step, bool drag);
    bool combo(const Chaos::Step &step, bool lightStyle);
    bool box(const Chaos::Step &step, bool globe);
    bool weightLevel(const Chaos::Step &step);
    bool keyBinding(const Chaos::Step &step, bool clear);
    bool colour(const Chaos::Step &step);
    bool lightPower(const Chaos::Step &step);
    bool restore(const Chaos::Step &step);
    bool roleProcedure(const Chaos::Step &step);
    bool roleButton(const Chaos::Step &step);
    bool modeSwitch(const Chaos::Step &step);
    bool firmware(const Chaos::Step &step);
    bool language(const Chaos::Step &step);
    bool dpi(const Chaos::Step &step);
    bool page(const Chaos::Step &step);
    // The edited control and what the user set on it, judged at the quiet point.
    void intend(QWidget *widget, const char *property);

    // --- chaosevents.cpp --------------------------------------------------------
    void event(const Chaos::Step &step);
    void later(int ms, std::function<void()> what);
    BoardPtr someBoard(uint32_t draw) const;
    // Reads of a mode block answered later than the next request waits for them.
    void lateModeRead(const Chaos::Step &step, const BoardPtr &board, int boardIndex);

    struct Intent
    {
        QPointer<QWidget> widget;
        QByteArray property;
        QVariant value;
    };
    struct SpanAction
    {
        Chaos::Act kind;
        bool accepted = false;
        std::optional<Intent> intent;
        int requestedMode = -1;
        QString imageVersion;
        // The boards served at the edit, by side, and the window's kind then.
        std::array<BoardPtr, 2> targets;
        int targetKind = 0;
    };

    Chaos::Plan m_plan;
    QList<BoardPtr> m_boards;
    // Per side, the session whose read the window told incomplete (0: none):
    // its unread blocks may show the record's, as the tip says.
    std::array<quint16, 2> m_toldIncomplete{};
    void noteToldIncomplete(const QString &tipKey);
    Result m_result;
    std::unique_ptr<ChaosTips> m_tips;
    std::unique_ptr<RecordingRestarter> m_restarter;
    std::unique_ptr<ScriptedColourPicker> m_picker;
    std::unique_ptr<Contract::LatencyWatcher> m_latency;
    std::unique_ptr<Contract::LockWatcher> m_lock;
    QElapsedTimer m_clock;
    QList<SpanAction> m_span;
    int m_spanTips = 0;
    bool m_eventInSpan = false;
    qint64 m_lastEventAt = -1;
    int m_pendingLater = 0;
    QString m_validImage;
    QString m_refusedImage;
    QSet<char> m_known;
};
