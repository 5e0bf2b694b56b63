// User actions of the randomized checker, each through a widget the user
// can see; a control that is locked counts as refused.

#include "chaosdriver.h"

#include "keybindingtestsupport.h"
#include "sliderhand.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>

using namespace Chaos;
using namespace WindowWidgets;

namespace {

// Combos with actions of their own: the mode, the language, the device selector.
bool ownAction(const QWidget *widget)
{
    // Compared whole, so another combo whose name only begins with "comboBox" still falls to
    // combo().
    const QString name = widget->objectName();
    return name == QLatin1String("comboBox") || name == QLatin1String("comboBox_2") || name == QLatin1String("comboBox_3");
}

// Splits the remaining combos between two actions: Act::LightStyle draws from those that match
// here, Act::ComboItem from those that don't. ComboBoxLightBar has no "LightStyle" in its name and
// needs its own test.
bool isLightStyle(const QWidget *widget)
{
    return widget->objectName().contains(QLatin1String("LightStyle")) ||
           widget->objectName() == QLatin1String("ComboBoxLightBar");
}

// Both spellings are tested because contains() is case-sensitive here. A check box that fails the
// test is drawn by Act::OptionBox instead, so each checkable button belongs to exactly one of the
// two actions.
bool isGlobeBox(const QWidget *widget)
{
    const QString name = widget->objectName();
    return name.startsWith(QLatin1String("checkBox")) && name.contains(QLatin1Char('_')) &&
           (name.contains(QLatin1String("Turntable")) || name.contains(QLatin1String("TurnTable")) ||
            name.contains(QLatin1String("Resolution")));
}

// A Qt key and the native code that typeKey() gets along with it; the two values of a row belong
// together.
struct TypedKey
{
    int key;
    quint32 native;
};
constexpr TypedKey kKeys[] = {{Qt::Key_A, 38}, {Qt::Key_S, 39}, {Qt::Key_D, 40}, {Qt::Key_F, 41}, {Qt::Key_J, 44}};

} // namespace

// Hidden tab pages drop out because isVisible() needs every ancestor visible, and dialogs drop out
// because they are windows of their own. Disabled widgets stay in the list: the callers note them
// first and then refuse. An empty filter accepts everything.
template <typename T>
QList<T *> ChaosDriver::shown(const std::function<bool(const T *)> &filter) const
{
    QList<T *> list;
    for (T *widget : window()->findChildren<T *>()) {
        if (widget->isVisible() && widget->window() == window() && (!filter || filter(widget)))
            list << widget;
    }
    return list;
}

// Call this after the edit, since it stores the value the control shows now as the one the user
// wants. It writes to the last action of the span, which runStep() appends before act(). The
// boards served now are kept by side, null for an empty side, so the edit can be judged on them
// even if the window moves to others.
void ChaosDriver::intend(QWidget *widget, const char *property)
{
    SpanAction &action = m_span.last();
    action.intent = Intent{widget, QByteArray(property), widget->property(property)};
    servedBoards(&action.targetKind);
    for (int side = 0; side < 2; ++side)
        action.targets[size_t(side)] = boardOfSide(side);
}

// False means refused, which runStep() counts and which leaves the action unaccepted in the span.
bool ChaosDriver::act(const Step &step)
{
    switch (Act(step.kind)) {
    case Act::SliderStep: return slider(step, false);
    case Act::SliderDrag: return slider(step, true);
    case Act::ComboItem: return combo(step, false);
    case Act::LightStyle: return combo(step, true);
    case Act::GlobeBox: return box(step, true);
    case Act::OptionBox: return box(step, false);
    case Act::WeightLevel: return weightLevel(step);
    case Act::KeyBinding: return keyBinding(step, false);
    case Act::KeyClear: return keyBinding(step, true);
    case Act::Colour: return colour(step);
    case Act::LightPower: return lightPower(step);
    case Act::Restore: return restore(step);
    case Act::RoleProcedure: return roleProcedure(step);
    case Act::RoleButton: return roleButton(step);
    case Act::ModeSwitch: return modeSwitch(step);
    case Act::SyncAnswer:
        // Touches no widget: it only sets how later sync questions are answered. A draw of 6 gives
        // 0, a draw of 7 gives 1, so one remainder in three picks answer 0.
        m_tips->choiceAnswer = step.a % 3 == 0 ? 0 : 1;
        return true;
    case Act::Firmware: return firmware(step);
    case Act::Language: return language(step);
    case Act::Dpi: return dpi(step);
    case Act::Page: return page(step);
    case Act::Count: break;
    }
    return false;
}

bool ChaosDriver::slider(const Step &step, bool drag)
{
    const QList<QSlider *> sliders = shown<QSlider>();
    if (sliders.isEmpty())
        return false;
    // The draw is taken modulo the list, so with three sliders shown a draw of 7 picks index 1.
    // The same draw can mean another slider when another page is open.
    QSlider *s = sliders.at(int(step.a % uint32_t(sliders.size())));
    note(QStringLiteral("   %1 at %2").arg(s->objectName()).arg(s->value()));
    if (!s->isEnabled())
        return false;
    if (!drag) {
        // A step against the end of the range moves nothing: no edit to answer.
        const int before = s->value();
        QTest::keyClick(s, step.b % 2 ? Qt::Key_Right : Qt::Key_Left);
        if (s->value() == before)
            return false;
    } else {
        // A hand on the handle: a lock meanwhile lets go of the slider,
        // which ignores the rest of the hand's moves.
        const int span = std::max(1, s->maximum() - s->minimum());
        // The hand must exist before the press and stay alive through the waits below, as one grip
        // carries all the moves.
        SliderHand hand(s);
        hand.press();
        // A slider without a range (a board never read) takes no press.
        if (!s->isSliderDown())
            return false;
        // One to three moves, each using the draw shifted by 8 more bits. With a range of 0 to 100
        // and b = 4660, the first goes to 4660 % 101 = 14 and the second to 18 % 101 = 18.
        for (uint32_t i = 0, moves = 1 + step.c % 3; i < moves; ++i) {
            hand.moveTo(s->minimum() + int((step.b >> (i * 8)) % uint32_t(span + 1)));
            // The wait runs the event loop, so replies, locks and timers can land between two
            // moves of the same drag.
            QTest::qWait(int(step.d % 300));
        }
        hand.release();
    }
    intend(s, "value");
    return true;
}

bool ChaosDriver::combo(const Step &step, bool lightStyle)
{
    const QList<QComboBox *> combos =
        shown<QComboBox>([lightStyle](const QComboBox *c) { return !ownAction(c) && isLightStyle(c) == lightStyle && c->count() > 1; });
    if (combos.isEmpty())
        return false;
    QComboBox *c = combos.at(int(step.a % uint32_t(combos.size())));
    // The offset runs from 1 to count - 1, so the current item is never chosen again: from item 2
    // of 4 with b = 5, it is (2 + 1 + 2) % 4 = 1. The filter's count() > 1 keeps the inner modulo
    // from dividing by zero.
    const int item = (c->currentIndex() + 1 + int(step.b % uint32_t(c->count() - 1))) % c->count();
    note(QStringLiteral("   %1 from %2 to %3").arg(c->objectName()).arg(c->currentIndex()).arg(item));
    if (!c->isEnabled())
        return false;
    c->setCurrentIndex(item);
    intend(c, "currentIndex");
    return true;
}

bool ChaosDriver::box(const Step &step, bool globe)
{
    const QList<QAbstractButton *> boxes = shown<QAbstractButton>([globe](const QAbstractButton *b) {
        const bool checkable = qobject_cast<const QCheckBox *>(b) || qobject_cast<const QRadioButton *>(b);
        return checkable && isGlobeBox(b) == globe;
    });
    if (boxes.isEmpty())
        return false;
    QAbstractButton *b = boxes.at(int(step.a % uint32_t(boxes.size())));
    note(QStringLiteral("   %1 %2").arg(b->objectName()).arg(b->isChecked() ? "checked" : "unchecked"));
    if (!b->isEnabled())
        return false;
    // click() goes through the button's own toggling and signals, and the intent then reads the
    // state that came out of it.
    b->click();
    intend(b, "checked");
    return true;
}

bool ChaosDriver::weightLevel(const Step &step)
{
    QLineEdit *edit = weightLevelEdit(window(), int(step.a % 10));
    if (!edit->isVisible())
        return false;
    // Gives 1 to 100: a draw of 250 becomes 51.
    const QString text = QString::number(1 + step.b % 100);
    note(QStringLiteral("   %1 from %2 to %3").arg(edit->objectName(), edit->text(), text));
    if (!edit->isEnabled())
        return false;
    edit->setFocus();
    // Without the selection the digits would be added to the old text instead of replacing it.
    // Return then finishes the edit.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    intend(edit, "text");
    return true;
}

// No intent is stored for either variant, so changeHeld() cannot tell whether the binding took,
// and only the tips are judged.
bool ChaosDriver::keyBinding(const Step &step, bool clear)
{
    const QList<QPushButton *> buttons = shown<QPushButton>([clear](const QPushButton *b) {
        const QString name = b->objectName();
        return name.contains(clear ? QLatin1String("Clear") : QLatin1String("Bind"), Qt::CaseInsensitive) &&
               (name.contains(QLatin1String("Keyboard")) || name.contains(QLatin1String("Fn")));
    });
    if (buttons.isEmpty())
        return false;
    QPushButton *button = buttons.at(int(step.a % uint32_t(buttons.size())));
    note(QStringLiteral("   %1").arg(button->objectName()));
    if (!button->isEnabled())
        return false;
    if (clear) {
        button->click();
        return true;
    }
    const TypedKey typed = kKeys[step.b % std::size(kKeys)];
    const bool cancel = step.c % 5 == 0;
    const int holdMs = int(step.d % 1500);
    // Set up before the click, because the click is what opens the dialog. The timer has the
    // dialog as its context, so it never fires on a dialog that has already closed.
    KeyDialogAnswer answer([=](KeyMapDialog &dialog) {
        // The dialog stays open a while, as a user takes time to press.
        QTimer::singleShot(holdMs, &dialog, [&dialog, typed, cancel] {
            if (cancel)
                pressCancel(dialog);
            else
                typeKey(dialog, typed.key, typed.native);
        });
    });
    button->click();
    return true;
}

bool ChaosDriver::colour(const Step &step)
{
    const QList<QPushButton *> buttons =
        shown<QPushButton>([](const QPushButton *b) { return b->objectName().contains(QLatin1String("Color")); });
    if (buttons.isEmpty())
        return false;
    QPushButton *button = buttons.at(int(step.a % uint32_t(buttons.size())));
    note(QStringLiteral("   %1").arg(button->objectName()));
    if (!button->isEnabled())
        return false;
    QElapsedTimer clock;
    clock.start();
    const int holdMs = int(step.d % 1500);
    const auto until = [clock, holdMs] { return clock.elapsed() >= holdMs; };
    // One remainder in five closes the picker without a colour. Otherwise the draw is a hue at
    // full saturation and value: 480 becomes hue 120, pure green.
    if (step.c % 5 == 0)
        m_picker->push({std::nullopt, until});
    else
        m_picker->push({QColor::fromHsv(int(step.b % 360), 255, 255), until});
    button->click();
    // Drops an answer the click did not use, which would otherwise be given to a later picker.
    m_picker->clearAnswers();
    return true;
}

bool ChaosDriver::lightPower(const Step &step)
{
    ElaToggleSwitch *power = step.a % 2 ? buttonLightPowerSwitch(window()) : turntableLightPowerSwitch(window());
    if (!power->isVisible())
        return false;
    note(QStringLiteral("   %1 %2").arg(power->objectName()).arg(power->isToggled() ? "on" : "off"));
    if (!power->isEnabled())
        return false;
    power->setToggled(!power->isToggled());
    intend(power, "checked");
    return true;
}

bool ChaosDriver::restore(const Step &step)
{
    const QList<QPushButton *> buttons =
        shown<QPushButton>([](const QPushButton *b) { return b->objectName().startsWith(QLatin1String("BtnDefaultLAll_")); });
    if (buttons.isEmpty())
        return false;
    QPushButton *button = buttons.at(int(step.a % uint32_t(buttons.size())));
    // One remainder in four cancels: a draw of 8 cancels, 9 confirms.
    const bool ok = step.b % 4 != 0;
    note(QStringLiteral("   %1, %2").arg(button->objectName(), ok ? QStringLiteral("OK") : QStringLiteral("Cancel")));
    if (!button->isEnabled())
        return false;
    m_tips->questionAnswer = ok ? 1 : 0;
    // Must be set before the click, as the question opens inside it, and goes back to 0 afterwards
    // so that later questions are not held open too.
    m_tips->holdMs = int(step.d % 1500);
    button->click();
    m_tips->holdMs = 0;
    return true;
}
