/*
 * An event filter marks a slider that is disabled while held down, then swallows mouse moves made
 * with a button pressed until a press, a release or a buttonless move clears the mark.
 */
#include "lockeddragend.h"

#include <QEvent>
#include <QMouseEvent>
#include <QSlider>

namespace {

const char kCutProperty[] = "dragCutByLock";

class Guard : public QObject
{
public:
    explicit Guard(QSlider *slider)
        : QObject(slider)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *slider = static_cast<QSlider *>(watched);
        switch (event->type()) {
        case QEvent::EnabledChange:
            // Seen before the slider's own handling, which releases it.
            if (!slider->isEnabled() && slider->isSliderDown())
                slider->setProperty(kCutProperty, true);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            slider->setProperty(kCutProperty, false);
            break;
        case QEvent::MouseMove:
            if (!slider->property(kCutProperty).toBool())
                break;
            if (static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton)
                return true;
            // No button is held, so the drag has ended even if its release never reached this
            // slider.
            slider->setProperty(kCutProperty, false);
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

namespace LockedDragEnd {

void install(QSlider *slider)
{
    // The slider is the filter's parent and deletes it with itself.
    slider->installEventFilter(new Guard(slider));
}

} // namespace LockedDragEnd
