#pragma once

// The shown-value rule (Refresh::noteShown, showAgain: what a control shows
// for the boards, so that a change no board takes is shown again), shared
// by the slots and the refresh's files, with what one refresh reads, the
// per-side widget table and the setters that keep a refresh from starting
// writes.

#include "veltrixoptions.h"

#include "recordsnapshot.h"
#include "veltrixoptions_families_p.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVariant>

struct VELTRIXoptions::RefreshContext
{
    const RecordSnapshot &record;
    int side;          // the per-side block fed: 0 1P, 1 2P, -1 none
    quint8 mode;       // the board's run mode, 0..5 when runModeRead
    bool runModeRead;  // the per-mode blocks may be shown and stored
};

// The form members of one side's controls; row 0 is 1P, row 1 is 2P. The
// form's header stays with the .cpp files (uic runs only for them).
struct SideForm
{
    using Form = Ui_VELTRIXoptions;
    QLabel *Form::*boardVersion;
    QLabel *Form::*firmwareVersion;
    QLineEdit *Form::*fnEdits[3];  // modes 1 to 3
    QComboBox *Form::*eacAxis;
    QCheckBox *Form::*eacAxisReversed;
    QPushButton *Form::*leftColour;
    QPushButton *Form::*rightColour;
    QComboBox *Form::*lightStyle;
    QCheckBox *Form::*lr2Lift;
    QCheckBox *Form::*controllerAxisReversed;
    QComboBox *Form::*controllerAxis;
    QRadioButton *Form::*controllerAnalogs;
    QRadioButton *Form::*controllerButtons;
    QRadioButton *Form::*mapAnalogs;
    QRadioButton *Form::*mapButtons;
    QCheckBox *Form::*mapTurntableReversed;
    QRadioButton *Form::*turntableAsMouse;
    QRadioButton *Form::*turntableAsKeyboard;
    QPushButton *Form::*turntableKeys[4];  // bind CCW, clear CCW, bind CW, clear CW
    QComboBox *Form::*mouseAxis;
    QCheckBox *Form::*mouseAxisReversed;
};

extern const SideForm kSideForms[2];

namespace Refresh {

// What a combo, a button or a slider shows for the boards, noted by the
// setters here and by a slot whose change a board took, so that a change no
// board takes can be taken back (showAgain).
constexpr char kShownProperty[] = "shownValue";

inline void noteShown(QComboBox *combo)
{
    combo->setProperty(kShownProperty, combo->currentIndex());
}

inline void noteShown(QAbstractButton *button)
{
    button->setProperty(kShownProperty, button->isChecked());
}

inline void noteShown(QSlider *slider)
{
    slider->setProperty(kShownProperty, slider->value());
}

inline void setIndex(QComboBox *combo, int index)
{
    {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(index);
    }
    noteShown(combo);
}

inline void setChecked(QAbstractButton *button, bool checked)
{
    {
        const QSignalBlocker blocker(button);
        button->setChecked(checked);
    }
    noteShown(button);
}

// The combo shows again the index last noted.
inline void showAgain(QComboBox *combo)
{
    const QVariant shown = combo->property(kShownProperty);
    if (!shown.isValid())
        return;
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(shown.toInt());
}

// A slider's value and its label; the label shows what the slider took.
inline void setSlider(QSlider *slider, QLabel *label, int value, const char *format = kMillisecondsFormat)
{
    {
        const QSignalBlocker blocker(slider);
        slider->setValue(value);
    }
    label->setText(QString::fromLatin1(format).arg(slider->value()));
    noteShown(slider);
}

// The slider and its label show again the value last noted.
inline void showAgain(QSlider *slider, QLabel *label, const char *format = kMillisecondsFormat)
{
    const QVariant shown = slider->property(kShownProperty);
    if (shown.isValid())
        setSlider(slider, label, shown.toInt(), format);
}

// The first radio of an exclusive pair when `first`, else the second. Both
// are blocked: checking one unchecks its partner.
inline void checkPair(QRadioButton *firstRadio, QRadioButton *secondRadio, bool first, bool blocked = true)
{
    {
        const QSignalBlocker firstBlocker(blocked ? firstRadio : nullptr);
        const QSignalBlocker secondBlocker(blocked ? secondRadio : nullptr);
        (first ? firstRadio : secondRadio)->setChecked(true);
    }
    noteShown(firstRadio);
    noteShown(secondRadio);
}

// The pair shows again what was last noted: the partner of a radio that
// was not checked before its click.
inline void showAgain(QRadioButton *clicked, QRadioButton *partner)
{
    const QVariant shown = clicked->property(kShownProperty);
    if (shown.isValid() && !shown.toBool())
        checkPair(clicked, partner, false);
}

} // namespace Refresh
