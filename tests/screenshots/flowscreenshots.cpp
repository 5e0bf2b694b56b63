// Renders the two-board flows of the real main window into PNG files for a
// person to look at, with the simulated input script playing on a
// simulated double controller (its key presses pick the boards in the role
// procedure): the comparison's question when the boards differ, the 1P and
// 2P prompts of the role procedure and its tip, and the mode switch with
// its overlay, its tip and the window in the new mode.
//   flowscreenshots DIR

#include "mainwindowtestsupport.h"
#include "screenshotsupport.h"

#include "alertdialog.h"
#include "confirmdialog.h"
#include "inputscriptplayer.h"
#include "loadingform.h"
#include "messageboxes.h"
#include "simulatedbus.h"
#include "tipkeys.h"
#include "tippresenter.h"
#include "ui_veltrixoptions.h"
#include "usbhandlethread.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

#include <functional>

using namespace WindowWidgets;

namespace {

using Screenshots::over;
using Screenshots::Shooter;
using Screenshots::waitFor;

// Shows every tip and the comparison's question as the real dialogs, takes
// their picture over the window and closes them; the question is answered
// "1P".
class PicturedTips : public TipPresenter
{
public:
    PicturedTips(QWidget *window, Shooter *shooter) : m_window(window), m_shooter(shooter) { install(this); }

    void showTip(QWidget *parent, const Tip &tip) override
    {
        confirmDialog dialog(parent, tip.message, tip.button, false, tip.popup);
        dialog.show();
        m_shooter->save(over(m_window, &dialog), QStringLiteral("tip-") + tip.key);
        keys << tip.key;
        dialog.close();
    }

    int askQuestion(QWidget *, const Tip &) override { return 1; }

    int askChoice(QWidget *parent, const Tip &question) override
    {
        AlertDialog dialog(parent, question.message, question.button, question.cancel);
        dialog.setAnswerRequired(true);
        dialog.show();
        m_shooter->save(over(m_window, &dialog), QStringLiteral("sync-question"));
        keys << QStringLiteral("sync-question");
        dialog.findChild<QPushButton *>(QStringLiteral("BtnDefaultKeyMouse_12"))->click();
        return 1;
    }

    QStringList keys;

private:
    QWidget *m_window;
    Shooter *m_shooter;
};

bool connected(const TestWindow &window)
{
    return window.sidesStarted() == 3 && window.sidesRefreshed() == 3 && !window.scanPassRunning()
        && !window.flowBusy();
}

// Takes each role prompt's picture as it is shown: the script's keys may
// pick a board a few milliseconds later.
class PromptShots : public QObject
{
public:
    PromptShots(TestWindow *window, Shooter *shooter) : m_window(window), m_shooter(shooter)
    {
        qApp->installEventFilter(this);
    }
    ~PromptShots() override { qApp->removeEventFilter(this); }
    int taken = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !qobject_cast<confirmDialog *>(watched))
            return false;
        confirmDialog *prompt = rolePrompt(m_window);
        if (watched == prompt) {
            const bool first = m_window->roleStepState(0) == RoleWaitKey;
            if (m_shooter->save(over(m_window, prompt),
                                first ? QStringLiteral("role-1p-prompt") : QStringLiteral("role-2p-prompt")))
                ++taken;
        }
        return false;
    }

private:
    TestWindow *m_window;
    Shooter *m_shooter;
};

// The role procedure runs inside the click, the script's keys pick.
bool roleProcedure(TestWindow &window, Shooter &shooter, PicturedTips &tips)
{
    PromptShots prompts(&window, &shooter);
    byName<QPushButton>(&window, "BtnSet1p2P")->click();
    return prompts.taken == 2 && tips.keys.contains(QLatin1String(TipKey::SetBoardRole_hint3));
}

bool modeSwitch(TestWindow &window, Shooter &shooter, PicturedTips &tips)
{
    byName<QComboBox>(&window, "comboBox")->setCurrentIndex(4);
    byName<QPushButton>(&window, "BtnChangeModeBtn")->click();
    if (!loadingForm(&window)->isVisible() || !shooter.save(over(&window, nullptr), QStringLiteral("switch-overlay")))
        return false;
    if (!waitFor([&] { return tips.keys.contains(QLatin1String(TipKey::SwitchModeSuccess_hint)) && connected(window); }))
        return false;
    return shooter.save(over(&window, nullptr), QStringLiteral("switched-window"));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QDir dir;
    int exitCode = 0;
    if (!Screenshots::outputDir(argc, argv, "flowscreenshots", &dir, &exitCode))
        return exitCode;
    Screenshots::startSimulated();
    SimulatedBus &bus = SimulatedBus::instance();

    // The 2P board keeps other turntable times: the first read asks.
    const QList<std::shared_ptr<SimulatedBoard>> boards = bus.addPreset(DEV_DOUBLE);
    BoardConfig config = boards.at(1)->config();
    config.globalParam[2] += 20;
    boards.at(1)->setConfig(config);
    InputScriptPlayer player(boards);
    player.start();

    TestWindow window(QStringLiteral("1"), false);
    window.timing().setDivisor(4);
    Shooter shooter(dir);
    PicturedTips tips(&window, &shooter);
    window.show();

    bool ok = waitFor([&] { return tips.keys.contains(QStringLiteral("sync-question")) && connected(window); });
    ok = ok && waitFor([&] { return tips.keys.contains(QLatin1String(TipKey::SetParam_hint)); });
    ok = ok && roleProcedure(window, shooter, tips);
    ok = ok && waitFor([&] { return connected(window); });
    ok = ok && modeSwitch(window, shooter, tips);
    player.stop();
    if (!ok)
        QTextStream(stderr) << "flowscreenshots: a state was not reached (tips: " << tips.keys.join(',') << ")\n";
    return ok ? 0 : 1;
}
