/*
 * Turns slider values into mouse events at the point where the style draws the handle. Press and
 * move work that point out from a hand-filled style option and keep it in m_at; release reuses it,
 * so it lands where the last of them did.
 */
#include "sliderhand.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

namespace {

QStyleOptionSlider optionOf(const QSlider *s)
{
    QStyleOptionSlider o;
    o.initFrom(s);
    o.subControls = QStyle::SC_None;
    o.activeSubControls = QStyle::SC_None;
    o.orientation = s->orientation();
    o.maximum = s->maximum();
    o.minimum = s->minimum();
    o.tickPosition = s->tickPosition();
    o.tickInterval = s->tickInterval();
    // Reads the direction before it is reset below, because the flip is folded in here: a
    // right-to-left horizontal slider without inverted appearance gives false != true, so upside
    // down.
    o.upsideDown = s->orientation() == Qt::Horizontal ? s->invertedAppearance() != (o.direction == Qt::RightToLeft)
                                                      : !s->invertedAppearance();
    o.direction = Qt::LeftToRight;
    o.sliderPosition = s->sliderPosition();
    o.sliderValue = s->value();
    o.singleStep = s->singleStep();
    o.pageStep = s->pageStep();
    return o;
}

// Where the handle of `value` is drawn, as the slider's hit test finds it.
QPoint handleAt(const QSlider *s, int value)
{
    // Only the option takes `value`; the slider itself does not move.
    QStyleOptionSlider o = optionOf(s);
    o.sliderPosition = value;
    o.sliderValue = value;
    return s->style()->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderHandle, s).center();
}

} // namespace

SliderHand::SliderHand(QSlider *slider)
    : m_slider(slider)
{
}

void SliderHand::press()
{
    m_at = handleAt(m_slider, m_slider->sliderPosition());
    send(QEvent::MouseButtonPress, Qt::LeftButton);
}

void SliderHand::moveTo(int value)
{
    m_at = handleAt(m_slider, value);
    send(QEvent::MouseMove, Qt::LeftButton);
}

void SliderHand::release()
{
    send(QEvent::MouseButtonRelease, Qt::NoButton);
}

void SliderHand::send(int type, int buttons)
{
    const QPoint at = m_at;
    // A move is caused by no button; the held one shows in `buttons`, which is empty on release
    // since it gives the state after the event.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(QEvent::Type(type), at, m_slider->mapToGlobal(at), button, Qt::MouseButtons(buttons), Qt::NoModifier);
    QApplication::sendEvent(m_slider, &event);
}
