// The randomized checker's actions that start a flow: roles, the mode
// switch, the firmware upgrade, the language and the DPI switch, pages.

#include "chaosdriver.h"

#include <QComboBox>
#include <QTabWidget>

using namespace Chaos;
using namespace WindowWidgets;

namespace {

// A key on the board, pressed and released a little later.
void pressOn(const BoardPtr &board, int byte)
{
    // The release needs no context object, since the lambda holds its own copy of the board
    // pointer: the key goes up after 150 ms even if the step that pressed it has ended.
    board->setKey(byte, true);
    QTimer::singleShot(150, [board, byte] { board->setKey(byte, false); });
}

} // namespace

bool ChaosDriver::roleProcedure(const Step &step)
{
    QPushButton *button = byName<QPushButton>(window(), "BtnSet1p2P");
    if (!button->isVisible() || !button->isEnabled())
        return false;
    TestWindow *w = window();
    // The user presses a key on one board at the 1P prompt, on the other at
    // the 2P prompt, each after a while; sometimes dismisses a prompt instead
    // (Escape), as the prompt waits for a key however long it takes.
    const int first = int(step.a % 2);
    // One draw in eight dismisses: 16 does, 17 does not. The choice holds for both prompts of the
    // procedure.
    const bool dismiss = step.b % 8 == 0;
    const int holdMs = int(step.d % 1200);
    QTimer poll;
    QElapsedTimer shownFor;
    // The last role whose prompt was answered, -1 for none, so that a prompt still on screen at
    // the next poll is not answered twice.
    int answered = -1;
    // The timer is local, so it fires only while click() below runs an event loop, and the
    // captured locals are alive whenever it does.
    connect(&poll, &QTimer::timeout, &poll, [&] {
        for (int role = 0; role < 2; ++role) {
            if (answered >= role || !rolePromptShown(w, role))
                continue;
            if (!shownFor.isValid())
                shownFor.start();
            // Each prompt is held for its own time: the clock starts when the prompt is first seen
            // and is invalidated once it is answered.
            if (shownFor.elapsed() < holdMs)
                return;
            // With first = 1, board 1 answers the 1P prompt and board 0 the 2P prompt. A lone
            // board has no partner, so one of the prompts gets no key.
            const int index = role == 0 ? first : 1 - first;
            if (dismiss)
                QTest::keyClick(rolePrompt(w), Qt::Key_Escape);
            else if (index < m_boards.size())
                pressOn(m_boards.at(index), int(step.c % 7));
            answered = role;
            shownFor.invalidate();
        }
    });
    // Must run before the click, as the prompts appear during it.
    poll.start(5);
    button->click();
    return true;
}

bool ChaosDriver::roleButton(const Step &step)
{
    QPushButton *button = byName<QPushButton>(window(), step.a % 2 ? "BtnSet2P" : "BtnSet1P");
    note(QStringLiteral("   %1").arg(button->objectName()));
    if (!button->isVisible() || !button->isEnabled())
        return false;
    button->click();
    // A second click soon after, sometimes: the last one's role must win.
    if (step.b % 3 == 0) {
        // Events run during this wait, so the other button's state is asked only afterwards.
        // Whether or not it can be clicked, the step counts as taken for the first click.
        QTest::qWait(int(step.c % 300));
        QPushButton *other = byName<QPushButton>(window(), step.a % 2 ? "BtnSet1P" : "BtnSet2P");
        if (other->isVisible() && other->isEnabled()) {
            note(QStringLiteral("   then %1").arg(other->objectName()));
            other->click();
        }
    }
    return true;
}

bool ChaosDriver::modeSwitch(const Step &step)
{
    QComboBox *modes = byName<QComboBox>(window(), "comboBox");
    QPushButton *button = byName<QPushButton>(window(), "BtnChangeModeBtn");
    if (!modes->isVisible() || !modes->isEnabled() || modes->count() < 2)
        return false;
    const int mode = int(step.a % uint32_t(modes->count()));
    // The selection stays changed even when the button then refuses the step.
    modes->setCurrentIndex(mode);
    note(QStringLiteral("   to mode %1").arg(mode));
    if (!button->isVisible() || !button->isEnabled())
        return false;
    button->click();
    // Noted only after a click, so a refused switch leaves no mode to be expected.
    m_span.last().requestedMode = mode;
    return true;
}

bool ChaosDriver::firmware(const Step &step)
{
    QPushButton *select = byName<QPushButton>(window(), "BtnSelectFile");
    if (!select->isVisible())
        return false;
    // Side 0 is preferred, side 1 stands in for it. With neither, the refused file is chosen
    // whatever the draw.
    const BoardPtr board = boardOfSide(0) ? boardOfSide(0) : boardOfSide(1);
    const bool valid = step.a % 3 != 0 && board;
    QString version;
    if (valid) {
        // The next version of the board's own firmware.
        version = board->version();
        const QRegularExpression number(QStringLiteral("_V(\\d+)_"));
        const QRegularExpressionMatch match = number.match(version);
        // "_V214_" becomes "_V215_". A version without such a number is kept as it is.
        if (match.hasMatch())
            version.replace(match.capturedStart(1), match.capturedLength(1), QString::number(match.captured(1).toInt() + 1));
        m_validImage = writeFile(QStringLiteral("image.fenlark"), version);
    }
    note(QStringLiteral("   %1 file %2").arg(valid ? "valid" : "refused", version));
    if (!select->isVisible() || !select->isEnabled())
        return false;
    // Set before the click, which asks the chooser for its file.
    chooser.answer = valid ? m_validImage : m_refusedImage;
    select->click();
    QPushButton *start = byName<QPushButton>(window(), "BtnStartUpdate");
    // The file was picked, so the step counts as taken even if no upgrade can be started from it.
    if (!start->isVisible() || !start->isEnabled())
        return true;
    note(QStringLiteral("   start"));
    start->click();
    if (valid)
        m_span.last().imageVersion = version;
    return true;
}

bool ChaosDriver::language(const Step &step)
{
    QComboBox *languages = byName<QComboBox>(window(), "comboBox_2");
    if (!languages->isVisible() || languages->count() < 2)
        return false;
    // The offset runs from 1 to count - 1, so the current language is not drawn. With three items,
    // the last one current and a = 4: (2 + 1 + 0) % 3 = 0.
    const int item = (languages->currentIndex() + 1 + int(step.a % uint32_t(languages->count() - 1))) % languages->count();
    note(QStringLiteral("   to %1").arg(languages->itemText(item)));
    if (!languages->isEnabled())
        return false;
    languages->setCurrentIndex(item);
    return true;
}

bool ChaosDriver::dpi(const Step &)
{
    ElaToggleSwitch *dpiToggle = dpiSwitch(window());
    if (!dpiToggle->isVisible() || !dpiToggle->isEnabled())
        return false;
    dpiToggle->setToggled(!dpiToggle->isToggled());
    return true;
}

bool ChaosDriver::page(const Step &step)
{
    QTabWidget *tabs = byName<QTabWidget>(window(), "tabWidgetGlobal");
    if (!tabs->isVisible() || !tabs->isEnabled())
        return false;
    // The draw may land on the page already shown; the step still counts as taken.
    tabs->setCurrentIndex(int(step.a % uint32_t(tabs->count())));
    note(QStringLiteral("   page %1").arg(tabs->currentIndex()));
    return true;
}
