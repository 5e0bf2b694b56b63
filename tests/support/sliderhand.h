#pragma once

#include <QPoint>

class QSlider;

// A hand on a slider: the mouse pressed on its handle, moved, released,
// each event sent to the slider as the window would route it. A slider
// that is disabled meanwhile gets nothing, as from a real mouse.
class SliderHand
{
public:
    explicit SliderHand(QSlider *slider);

    void press();
    // To where the handle of `value` is drawn.
    void moveTo(int value);
    void release();

private:
    void send(int type, int buttons);

    QSlider *m_slider;
    QPoint m_at;
};
