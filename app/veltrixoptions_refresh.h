#pragma once

// Shared by the refresh's files: what one refresh reads, the per-side
// widget table and the setters that keep a refresh from starting writes.

#include "veltrixoptions.h"

#include "recordsnapshot.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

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

inline void setIndex(QComboBox *combo, int index)
{
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(index);
}

inline void setChecked(QAbstractButton *button, bool checked)
{
    const QSignalBlocker blocker(button);
    button->setChecked(checked);
}

// A slider's value and its label; the label shows what the slider took.
inline void setSlider(QSlider *slider, QLabel *label, int value, const char *format = "%1ms")
{
    {
        const QSignalBlocker blocker(slider);
        slider->setValue(value);
    }
    label->setText(QString::fromLatin1(format).arg(slider->value()));
}

// The first radio of an exclusive pair when `first`, else the second. Both
// are blocked: checking one unchecks its partner.
inline void checkPair(QRadioButton *firstRadio, QRadioButton *secondRadio, bool first, bool blocked = true)
{
    const QSignalBlocker firstBlocker(blocked ? firstRadio : nullptr);
    const QSignalBlocker secondBlocker(blocked ? secondRadio : nullptr);
    (first ? firstRadio : secondRadio)->setChecked(true);
}

} // namespace Refresh
