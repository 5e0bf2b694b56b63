#include "contractoracle.h"

#include "keycodes.h"
#include "refreshexpectations.h"
#include "rolesteps.h"
#include "tipkeys.h"
#include "usbhandlethread.h"
#include "veltrixoptions.h"

#include <QComboBox>
#include <QMutexLocker>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace Contract {

QString nameOf(Promise promise)
{
    switch (promise) {
    case Promise::OneAnswer: return QStringLiteral("one answer per action");
    case Promise::ShowsBoards: return QStringLiteral("the window shows the boards");
    case Promise::NothingWaits: return QStringLiteral("nothing waits for ever, nothing waits unseen");
    case Promise::NoRestartMidFlow: return QStringLiteral("no restart mid-flow");
    case Promise::OwnReplies: return QStringLiteral("a record holds only its own replies");
    case Promise::NoHang: return QStringLiteral("no crash, no hang");
    }
    return QString();
}

TipKind kindOf(const QString &key)
{
    static const QSet<QString> success = {TipKey::SetParam_hint, TipKey::SwitchModeSuccess_hint, TipKey::Upgrade_hint2,
                                          TipKey::SetBoardRole_hint3};
    // A read that missed blocks says so beside any answer (it is no
    // action's failure), as do a failed connection and the role conflicts.
    static const QSet<QString> failure = {TipKey::SetParam_hint1, TipKey::SwitchModeFailure_hint,
                                          TipKey::Upgrade_hint3, TipKey::SetBoardRole_hint7,
                                          TipKey::UpgradeNotBack_hint};
    static const QSet<QString> questions = {TipKey::SetDefault_hint1, TipKey::SetDefault_hint4,
                                            TipKey::SetTurntableWeight_hint1};
    if (success.contains(key))
        return TipKind::Success;
    if (failure.contains(key))
        return TipKind::Failure;
    // The sync question carries no key.
    if (questions.contains(key) || key.isEmpty())
        return TipKind::Question;
    return TipKind::Other;
}

QString oneAnswerBroken(const Answer &answer)
{
    int successes = 0;
    int failures = 0;
    for (const QString &key : answer.tipKeys) {
        successes += kindOf(key) == TipKind::Success ? 1 : 0;
        failures += kindOf(key) == TipKind::Failure ? 1 : 0;
    }
    const QString keys = answer.tipKeys.join(QLatin1Char(' '));
    if (!answer.accepted && successes > 0)
        return QStringLiteral("a locked control told as saved (%1)").arg(keys);
    if (successes > 1)
        return QStringLiteral("%1 success tips for one action (%2)").arg(successes).arg(keys);
    if (successes > 0 && failures > 0)
        return QStringLiteral("a success and a failure tip for one action (%1)").arg(keys);
    if (successes > 0 && answer.changeHeld == false)
        return QStringLiteral("a success tip while a target board does not hold the change (%1)").arg(keys);
    return QString();
}

namespace {

RefreshExpectations::DistinctiveBoard asDistinctive(const BoardConfig &c)
{
    RefreshExpectations::DistinctiveBoard b;
    b.globalParam = c.globalParam;
    b.globalParamMin = c.globalParamMin;
    b.globalParamMax = c.globalParamMax;
    for (int k = 0; k < 6; ++k) {
        std::copy(c.modeParam[k].begin(), c.modeParam[k].end(), b.modeParam[k]);
        std::copy(c.modeParamMask[k].begin(), c.modeParamMask[k].end(), b.modeParamMask[k]);
        std::copy(c.modeKeyMap[k].begin(), c.modeKeyMap[k].end(), b.modeKeyMap[k]);
    }
    std::copy(c.weightLevels.begin(), c.weightLevels.end(), b.weightLevels);
    b.sleep = c.sleep;
    b.buttonLightPower = c.buttonLightPower;
    b.turntableLightPower = c.turntableLightPower;
    b.runMode = c.runMode;
    b.runRole = c.runRole;
    // The colours of the stored style and bar slot, as the buttons paint them.
    const int style = std::clamp(int(c.globalParam[13]), 0, kLightStyleCount - 1);
    HsvColor pair[2];
    HsvColor::pairFromWire(c.turntableColor[size_t(style)].data(), pair);
    quint8 rgb[6];
    HsvToRgb(pair, 2, rgb);
    b.turntableRgb[0] = {rgb[0], rgb[1], rgb[2]};
    b.turntableRgb[1] = {rgb[3], rgb[4], rgb[5]};
    // The light-bar colour button is judged by lightBarDiffers().
    return b;
}

// Exceptions to "every control shows what its board holds":
// - a control that is not visible is not judged: hidden pages and widgets
//   are set when they are shown, not per report;
// - which widgets show is layout, not a board's value ("hidden", the tab bar);
// - a double controller's global controls show the board that reported
//   last: the boards may differ until the sync question is answered;
// - a board that keeps no weight levels: the edits show the worker's record;
// - a key's edit shows "none" from its clear button until its board's next
//   refresh, which names usage 0 "No value...";
// - boards in conflicting roles are told to be set again: nothing is judged;
// - a factory board's configuration is never read: nothing is judged.
// - a read the window told incomplete ("ReadParam_hint1", "ConnectBoard_hint"):
//   the blocks it missed show the record's, as the tip says (the checker
//   passes such a board with RecordOracle::withUnreadFromRecord).
bool judged(const QWidget *window, const RefreshExpectations::Expectation &e)
{
    if (e.property == "hidden" || e.property == "tabBarEnabled")
        return false;
    const QWidget *widget = window->findChild<const QWidget *>(e.widget);
    return widget && widget->isVisible();
}

// The background colour of a colour button's sheet, as three components.
std::optional<std::array<int, 3>> sheetColour(const QString &sheet)
{
    static const QRegularExpression colour(QStringLiteral("background-color:\\s*rgba?\\((\\d+),\\s*(\\d+),\\s*(\\d+)"));
    const QRegularExpressionMatch match = colour.match(sheet);
    if (!match.hasMatch())
        return std::nullopt;
    return std::array<int, 3>{match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()};
}

// A colour button painted from the colour the user picked, where its
// board keeps it as HSV: a refresh from the board may paint each component
// one lower (the conversion truncates).
QString colourDiffers(const QWidget *window, const RefreshExpectations::Expectation &e)
{
    const QWidget *widget = window->findChild<const QWidget *>(e.widget);
    const auto shown = sheetColour(widget->styleSheet());
    const auto held = sheetColour(e.value.toString());
    if (!shown || !held)
        return RefreshExpectations::mismatch(window, e);
    for (int i = 0; i < 3; ++i) {
        if (std::abs((*shown)[size_t(i)] - (*held)[size_t(i)]) > 1) {
            return QStringLiteral("%1.colour: %2,%3,%4, expected %5,%6,%7")
                .arg(e.widget).arg((*shown)[0]).arg((*shown)[1]).arg((*shown)[2])
                .arg((*held)[0]).arg((*held)[1]).arg((*held)[2]);
        }
    }
    return QString();
}

// The light-bar colour button where its style combo shows (a board with a
// light bar, its page shown): hidden for the styles without a colour of
// their own ("1P", "2P"), else painted from the stored slot. A stored value
// outside the two slots while the combo names a style with a colour has no
// settled colour: not judged.
QString lightBarDiffers(const QWidget *window, const QList<ShownBoard> &served)
{
    const auto *combo = window->findChild<const QComboBox *>(QStringLiteral("ComboBoxLightBar"));
    const auto *button = window->findChild<const QWidget *>(QStringLiteral("Btn1pLeftColor_2"));
    if (!combo || !button || !combo->isVisible())
        return QString();
    const auto bar = std::find_if(served.begin(), served.end(), [](const ShownBoard &board) {
        return board.version.contains(QLatin1String("KESTRELVOX+"));
    });
    if (bar == served.end())
        return QString();
    const int slot = bar->config.globalParam[14];
    const int item = slot - int(bar->config.globalParamMin[14]);
    const bool hasColour = item == 0 || item == 1;
    if (hasColour && (slot < 0 || slot >= kLightBarSlotCount))
        return QString();
    if (button->isVisible() != hasColour) {
        return QStringLiteral("Btn1pLeftColor_2.hidden: %1, expected %2 (bar style %3)")
            .arg(button->isVisible() ? "shown" : "hidden", hasColour ? "shown" : "hidden").arg(slot);
    }
    if (!hasColour)
        return QString();
    const HsvColor colour = HsvColor::fromWire(bar->config.lightBarColor.data() + HsvColor::kWireSize * slot);
    quint8 rgb[3];
    HsvToRgb(&colour, 1, rgb);
    return colourDiffers(window, {QStringLiteral("Btn1pLeftColor_2"), "styleSheet",
                                  RefreshExpectations::sheetOf({rgb[0], rgb[1], rgb[2]})});
}

bool clearedKey(const QWidget *window, const RefreshExpectations::Expectation &e)
{
    const auto *edit = window->findChild<const QLineEdit *>(e.widget);
    return edit && e.property == "text" && e.value == KeyNameFromUsage(0) && edit->text() == QLatin1String("none");
}

QStringList differsInOrder(const QWidget *window, const QList<ShownBoard> &served, int windowKind)
{
    QVector<RefreshExpectations::Report> reports;
    for (const ShownBoard &board : served)
        reports.append({asDistinctive(board.config), board.version, board.mainBoardVersion});
    QStringList failures;
    for (RefreshExpectations::Expectation e : RefreshExpectations::expectations(reports, windowKind)) {
        if (e.widget == QLatin1String("Btn1pLeftColor_2") || !judged(window, e))
            continue;
        if (e.widget.startsWith(QLatin1String("lineEditTurnableWeightLevel_")) && served.first().levelsFromRecord)
            e.value = QString::number(served.first().recordLevels[size_t(e.widget.section(QLatin1Char('_'), 1).toInt() - 1)]);
        // A byte that names no item of its combo shows none.
        if (const auto *combo = window->findChild<const QComboBox *>(e.widget); combo && e.property == "currentIndex") {
            if (e.value.toInt() < 0 || e.value.toInt() >= combo->count())
                e.value = -1;
        }
        const QString problem =
            e.property == "styleSheet" ? colourDiffers(window, e) : RefreshExpectations::mismatch(window, e);
        if (!problem.isEmpty() && !clearedKey(window, e))
            failures << problem;
    }
    if (const QString bar = lightBarDiffers(window, served); !bar.isEmpty())
        failures << bar;
    return failures;
}

} // namespace

QStringList shownDiffers(const QWidget *window, const QList<ShownBoard> &served, int windowKind)
{
    if (served.isEmpty())
        return {};
    if (served.size() == 2 && served.at(0).config.runRole == served.at(1).config.runRole)
        return {};
    if (windowKind == DEV_FACTORY)
        return {};
    const QStringList inOrder = differsInOrder(window, served, windowKind);
    if (served.size() < 2 || inOrder.isEmpty())
        return inOrder;
    // Either board may have reported last.
    const QStringList reversed = differsInOrder(window, {served.at(1), served.at(0)}, windowKind);
    QStringList both;
    for (const QString &line : inOrder) {
        const QString control = line.section(QLatin1Char(':'), 0, 0);
        if (std::any_of(reversed.begin(), reversed.end(),
                        [&](const QString &other) { return other.section(QLatin1Char(':'), 0, 0) == control; }))
            both << line;
    }
    return both;
}

std::optional<bool> boardsHold(const QList<ShownBoard> &targets, int windowKind, const QString &widget,
                               const QByteArray &property, const QVariant &value)
{
    // The exceptions of shownDiffers, and a colour, which a refresh may
    // paint one lower, and levels a board does not keep.
    if (targets.isEmpty() || windowKind == DEV_FACTORY || property == "styleSheet")
        return std::nullopt;
    if (targets.size() == 2 && targets.at(0).config.runRole == targets.at(1).config.runRole)
        return std::nullopt;
    if (widget.startsWith(QLatin1String("lineEditTurnableWeightLevel_")) &&
        std::any_of(targets.begin(), targets.end(), [](const ShownBoard &b) { return b.levelsFromRecord; }))
        return std::nullopt;
    QList<QList<ShownBoard>> orders{targets};
    // Either board may report last; a change made for both is held in both orders.
    if (targets.size() == 2)
        orders.append({targets.at(1), targets.at(0)});
    std::optional<bool> held;
    for (const QList<ShownBoard> &order : qAsConst(orders)) {
        QVector<RefreshExpectations::Report> reports;
        for (const ShownBoard &board : order)
            reports.append({asDistinctive(board.config), board.version, board.mainBoardVersion});
        for (const RefreshExpectations::Expectation &e : RefreshExpectations::expectations(reports, windowKind)) {
            if (e.widget == widget && e.property == property)
                held = held.value_or(true) && e.value == value;
        }
    }
    return held;
}

BoardConfig withCopiedGlobals(const BoardConfig &board, const UsbHandleThread &worker)
{
    // The families of the global turntable combos: resolution, start,
    // resistance and reverse dead zones, rotation weight.
    static const int kCopied[] = {9, 10, 11, 12, 15};
    BoardConfig seen = board;
    QMutexLocker lock(&worker.ioMutex);
    const int mode = worker.run_mod;
    if (mode < 0 || mode >= kModeCount)
        return seen;
    for (int index : kCopied) {
        if (worker.modeParam[mode][index] == worker.globalParam[index])
            seen.modeParam[size_t(mode)][size_t(index)] = worker.modeParam[mode][index];
    }
    return seen;
}

LockWatcher::LockWatcher(std::function<bool()> locked, std::function<bool()> explained, int limitMs)
    : m_locked(std::move(locked))
    , m_explained(std::move(explained))
    , m_limitMs(limitMs)
{
    connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
    m_timer.start(20);
}

void LockWatcher::poll()
{
    if (!m_locked() || m_explained()) {
        m_unseen = false;
        m_reported = false;
        return;
    }
    if (!m_unseen) {
        m_unseen = true;
        m_since.start();
        return;
    }
    const int ms = int(m_since.elapsed());
    m_longestMs = std::max(m_longestMs, ms);
    if (ms > m_limitMs && !m_reported) {
        m_reported = true;
        m_breaks << QStringLiteral("the window was locked for over %1 ms with nothing on screen saying why").arg(m_limitMs);
        if (onBreak)
            onBreak(m_breaks.last());
    }
}

QString restartBroken(const VELTRIXoptions &w)
{
    QStringList running;
    // A cycle told as failed stays open for a late confirmation: it runs
    // while it waits for a side within its time-out.
    if (w.writeCycles().isOpen() && w.writeCycles().expectedMask() != 0 && w.writeTimeoutRunning())
        running << QStringLiteral("a write cycle");
    if (w.transferRunning())
        running << QStringLiteral("a firmware transfer");
    if (w.awaitsUpgradeReboot())
        running << QStringLiteral("an upgrade's reboot wait");
    if (w.modeSwitchReadsAwaited() != 0)
        running << QStringLiteral("a mode switch");
    if (w.roleStepState(0) != RoleIdle || w.roleStepState(1) != RoleIdle)
        running << QStringLiteral("the role procedure");
    if (w.flowBusy() && running.isEmpty())
        running << QStringLiteral("a flow");
    return running.isEmpty() ? QString() : QStringLiteral("a restart during %1").arg(running.join(QLatin1String(", ")));
}

LatencyWatcher::LatencyWatcher(int limitMs)
    : m_limitMs(limitMs)
{
    m_last.start();
    connect(&m_timer, &QTimer::timeout, this, [this] { check(); });
    m_timer.start(50);
}

void LatencyWatcher::check()
{
    const int gap = int(m_last.restart());
    m_worstMs = std::max(m_worstMs, gap);
    if (gap > m_limitMs) {
        m_breaks << QStringLiteral("the GUI thread answered a timer %1 ms late").arg(gap);
        if (onBreak)
            onBreak(m_breaks.last());
    }
}

} // namespace Contract
