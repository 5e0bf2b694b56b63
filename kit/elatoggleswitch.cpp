/*
 * Draws a checkable button as a sliding switch, while QAbstractButton keeps the state and handles
 * clicks and keys. paintEvent works everything out from the current size and the checked, enabled
 * and focus states, so no drawing state is stored.
 */
#include "elatoggleswitch.h"

#include <QPainter>

ElaToggleSwitch::ElaToggleSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize ElaToggleSwitch::sizeHint() const
{
    return {40, 16};
}

// The window's colours for active and inactive things.
QColor ElaToggleSwitch::onColor()
{
    return QColor(255, 191, 0);
}

QColor ElaToggleSwitch::offColor()
{
    return QColor(0x44, 0x44, 0x44);
}

QColor ElaToggleSwitch::knobColor()
{
    return QColor(0xaa, 0xaa, 0xaa);
}

void ElaToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // The track keeps a pill shape however wide the widget is placed.
    const qreal h = qMin<qreal>(height(), width() / 2.0);
    // At the hinted 40 x 16, h is 16 and w is 40; a widget 100 wide gets a track of 41.6, placed
    // at its left edge.
    const qreal w = qMin<qreal>(width(), h * 2.6);
    const QRectF track(0.5, (height() - h) / 2.0 + 0.5, w - 1.0, h - 1.0);
    const qreal radius = track.height() / 2.0;

    const bool on = isChecked();
    QColor trackColor = on ? onColor() : offColor();
    if (!isEnabled())
        trackColor.setAlpha(96);
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, radius, radius);

    const qreal margin = 2.0;
    const qreal knob = track.height() - 2 * margin;
    // At 40 x 16 the track spans 0.5 to 39.5 and the knob is 11 wide, so x is 2.5 when off and
    // 26.5 when on.
    const qreal x = on ? track.right() - margin - knob : track.left() + margin;
    QColor knobFill = on ? QColor(0x19, 0x19, 0x19) : knobColor();
    if (hasFocus())
        knobFill = knobFill.lighter(130);
    painter.setBrush(knobFill);
    painter.drawEllipse(QRectF(x, track.top() + margin, knob, knob));
}
