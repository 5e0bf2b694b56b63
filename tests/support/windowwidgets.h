#pragma once

// The main window's widgets as a test reaches them: by object name, the way
// a person finds them by their place on the form. The window's own tables
// stay private; the families below number their entries as the window does.

#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPushButton>
#include <QSlider>
#include <QString>

#include "confirmdialog.h"
#include "elalineedit.h"
#include "elatoggleswitch.h"
#include "formsetup.h"
#include "loadingform.h"
#include "ui_veltrixoptions.h"

#include <QMainWindow>
#include <QPoint>

// The one object of class T named `name` below `root`. A missing or doubled
// name ends the run, naming it: the test or the form has gone wrong, and no
// test may go on with a null or an arbitrary widget.
template <typename T>
T *byName(const QObject *root, const QString &name)
{
    const QList<T *> found = root->findChildren<T *>(name);
    if (found.size() != 1) {
        qFatal("byName: %d %s named \"%s\" below %s, expected one", found.size(), T::staticMetaObject.className(),
               qPrintable(name), root->metaObject()->className());
    }
    return found.first();
}

template <typename T>
T *byName(const QObject *root, const char *name)
{
    return byName<T>(root, QString::fromLatin1(name));
}

namespace WindowWidgets {

inline QString numbered(const char *pattern, int n)
{
    return QString::fromLatin1(pattern).arg(n);
}

// Per-mode turntable families: entry m is mode m's 1P widget (or its only
// one), entry m + 6 the same mode's 2P widget; the names count from 1.
inline QComboBox *deadZoneCombo(const QObject *w, int entry) { return byName<QComboBox>(w, numbered("ComboBoxTurntableDeadZone_%1", entry + 1)); }
inline QComboBox *reserveDeadZoneCombo(const QObject *w, int entry) { return byName<QComboBox>(w, numbered("ComboBoxTurntableReserveDeadZone_%1", entry + 1)); }
inline QComboBox *resDeadZoneCombo(const QObject *w, int entry) { return byName<QComboBox>(w, numbered("ComboBoxTurntableResDeadZone_%1", entry + 1)); }
inline QComboBox *rotationCombo(const QObject *w, int entry) { return byName<QComboBox>(w, numbered("ComboBoxTurnTableRotation_%1", entry + 1)); }
inline QComboBox *resolutionCombo(const QObject *w, int mode) { return byName<QComboBox>(w, numbered("ComboBoxResolution_%1", mode + 1)); }
inline QCheckBox *resolutionCheck(const QObject *w, int mode) { return byName<QCheckBox>(w, numbered("checkBoxResolution_%1", mode + 1)); }
inline QCheckBox *deadZoneCheck(const QObject *w, int entry) { return byName<QCheckBox>(w, numbered("checkBoxTurntableDeadZone_%1", entry + 1)); }
inline QCheckBox *reserveDeadZoneCheck(const QObject *w, int entry) { return byName<QCheckBox>(w, numbered("checkBoxTurntableReserveDeadZone_%1", entry + 1)); }
inline QCheckBox *resDeadZoneCheck(const QObject *w, int entry) { return byName<QCheckBox>(w, numbered("checkBoxTurntableResDeadZone_%1", entry + 1)); }
inline QCheckBox *rotationCheck(const QObject *w, int entry) { return byName<QCheckBox>(w, numbered("checkBoxTurnTableRotation_%1", entry + 1)); }
inline QSlider *reverseTimeSlider(const QObject *w, int mode) { return byName<QSlider>(w, numbered("horizontalSliderTurntableReverseTime_%1", mode + 1)); }
inline QSlider *holdTimeSlider(const QObject *w, int mode) { return byName<QSlider>(w, numbered("horizontalSliderTurntableHoldTime_%1", mode + 1)); }
inline QSlider *resisHoldTimeSlider(const QObject *w, int mode) { return byName<QSlider>(w, numbered("horizontalSliderTurntableResisHoldTime_%1", mode + 1)); }
inline QLabel *reverseTimeLabel(const QObject *w, int mode) { return byName<QLabel>(w, numbered("labelTurntableReverseTime_%1", mode + 1)); }
inline QLabel *holdTimeLabel(const QObject *w, int mode) { return byName<QLabel>(w, numbered("labelSliderTurntableHoldTime_%1", mode + 1)); }
inline QLabel *resisHoldTimeLabel(const QObject *w, int mode) { return byName<QLabel>(w, numbered("labelSliderTurntableResisHoldTime_%1", mode + 1)); }
inline QCheckBox *reverseTimeCheck(const QObject *w, int mode) { return byName<QCheckBox>(w, numbered("checkBoxTurntableReverseTime_%1", mode + 1)); }
inline QCheckBox *holdTimeCheck(const QObject *w, int mode) { return byName<QCheckBox>(w, numbered("checkBoxTurntableHoldTime_%1", mode + 1)); }
inline QCheckBox *resisHoldTimeCheck(const QObject *w, int mode) { return byName<QCheckBox>(w, numbered("checkBoxTurntableResisiHoldTime_%1", mode + 1)); }

// Key families: keys 1 to 7 (entries 0 to 6), then E1/E3, E2/E4, FN1/FN2,
// turntable counter-clockwise, clockwise (entries 7 to 11).
inline QString keyName(const char *numberedPattern, const char *const extras[5], int key)
{
    return key < 7 ? numbered(numberedPattern, key + 1) : QString::fromLatin1(extras[key - 7]);
}
inline QPushButton *bindButton(const QObject *w, int side, int key)
{
    static const char *const extras1P[5] = {"btnKeyboardBindE1", "btnKeyboardBindE2", "btnKeyboardBindFN1",
                                            "btnTruntableKeyboardBind1PCCW", "btnTruntableKeyboardBind1PCW"};
    static const char *const extras2P[5] = {"btnKeyboardBindE3", "btnKeyboardBindE4", "btnKeyboardBindFN2",
                                            "btnTruntableKeyboardBind2PCCW", "btnTruntableKeyboardBind2PCW"};
    return byName<QPushButton>(w, side == 0 ? keyName("btnKeyboardBind1p_%1", extras1P, key)
                                            : keyName("btnKeyboardBind2p_%1", extras2P, key));
}
inline QPushButton *clearButton(const QObject *w, int side, int key)
{
    static const char *const extras1P[5] = {"btnKeyboardClearE1", "btnKeyboardClearE2", "btnKeyboardClearFN1",
                                            "btnTruntableKeyboardClear1PCCW", "btnTruntableKeyboardClear1PCW"};
    static const char *const extras2P[5] = {"btnKeyboardClearE3", "btnKeyboardClearE4", "btnKeyboardClearFN2",
                                            "btnTruntableKeyboardClear2PCCW", "btnTruntableKeyboardClear2PCW"};
    return byName<QPushButton>(w, side == 0 ? keyName("btnKeyboardClear1p_%1", extras1P, key)
                                            : keyName("btnKeyboardClear2p_%1", extras2P, key));
}
inline QLineEdit *keyEdit(const QObject *w, int side, int key)
{
    static const char *const extras1P[5] = {"lineEditKeyboardMapE1", "lineEditKeyboardMapE2", "lineEditKeyboardMapFN1",
                                            "LineEditTruntableKeyboardBind1PCCW", "LineEditTruntableKeyboardBind1PCW"};
    static const char *const extras2P[5] = {"lineEditKeyboardMapE3", "lineEditKeyboardMapE4", "lineEditKeyboardMapFN2",
                                            "LineEditTruntableKeyboardBind2PCCW", "LineEditTruntableKeyboardBind2PCW"};
    return byName<QLineEdit>(w, side == 0 ? keyName("lineEditKeyboardMap_%1", extras1P, key)
                                          : keyName("lineEditKeyboardMap2p_%1", extras2P, key));
}
// The button map's combos 1 to 13 (entries 0 to 12).
inline QComboBox *btnMapCombo(const QObject *w, int side, int entry)
{
    return byName<QComboBox>(w, numbered(side == 0 ? "comboBoxBtnMap_%1" : "comboBoxBtnMap2P_%1", entry + 1));
}
// The restore buttons 1 to 11 (entries 0 to 10).
inline QPushButton *defaultButton(const QObject *w, int entry) { return byName<QPushButton>(w, numbered("BtnDefaultLAll_%1", entry + 1)); }
// The ten weight-level edits (entries 0 to 9).
inline QLineEdit *weightLevelEdit(const QObject *w, int entry) { return byName<QLineEdit>(w, numbered("lineEditTurnableWeightLevel_%1", entry + 1)); }
// The key-test view's labels: labelB1 to labelB14, then E1 to E4, FN1, FN2.
inline QLabel *keyLabel(const QObject *w, int entry)
{
    static const char *const extras[6] = {"labelE1", "labelE2", "labelE3", "labelE4", "labelFN1", "labelFN2"};
    return byName<QLabel>(w, entry < 14 ? numbered("labelB%1", entry + 1) : QString::fromLatin1(extras[entry - 14]));
}
// The form as setupUi builds it, before any window code moved or captioned
// its widgets: a bare form, built once and kept for the run.
inline const QMainWindow *bareForm()
{
    static QMainWindow *const bare = [] {
        auto *form = new QMainWindow;
        static Ui_VELTRIXoptions ui;
        setupForm(&ui, form);
        return form;
    }();
    return bare;
}
// Where the form itself places the widget named `name`.
inline QPoint formPosition(const QString &name) { return byName<QWidget>(bareForm(), name)->pos(); }
// The key-test label of `entry` where the form places it.
inline QPoint keyLabelHome(const QObject *w, int entry) { return formPosition(keyLabel(w, entry)->objectName()); }

// The turntable trace labels of the key-test view, three per side.
inline QLabel *debugLabel(const QObject *w, int side, int entry)
{
    return byName<QLabel>(w, QStringLiteral("label%1PDebug%2").arg(side + 1).arg(entry + 1));
}
// The side captions of a double controller.
inline QLabel *sideLabel(const QObject *w, int side) { return byName<QLabel>(w, side == 0 ? "label_79" : "label_80"); }

// Widgets the window creates itself, named there.
inline ElaToggleSwitch *dpiSwitch(const QObject *w) { return byName<ElaToggleSwitch>(w, "dpiSwitch"); }
inline ElaToggleSwitch *buttonLightPowerSwitch(const QObject *w) { return byName<ElaToggleSwitch>(w, "buttonLightPowerSwitch"); }
inline ElaToggleSwitch *turntableLightPowerSwitch(const QObject *w) { return byName<ElaToggleSwitch>(w, "turntableLightPowerSwitch"); }
// The debug parameters' edits, beside labelDebugpara0 to labelDebugpara7.
inline ElaLineEdit *debugParamEdit(const QObject *w, int entry) { return byName<ElaLineEdit>(w, numbered("lineEditDebugpara%1", entry)); }
inline LoadingForm *loadingForm(const QObject *w) { return byName<LoadingForm>(w, "loadingForm"); }

// The role procedure's prompt: the window's dialog without an OK button,
// open while a step waits for a key on a board. Null once the step has
// deleted it.
inline confirmDialog *rolePrompt(const QWidget *w)
{
    for (confirmDialog *dialog : w->findChildren<confirmDialog *>(QString(), Qt::FindDirectChildrenOnly)) {
        const QPushButton *ok = dialog->findChild<QPushButton *>(QStringLiteral("BtnDefaultKeyMouse_12"));
        if (ok && !ok->isVisibleTo(dialog))
            return dialog;
    }
    return nullptr;
}
// The prompt's text; empty without a prompt.
inline QString rolePromptText(const QWidget *w)
{
    const confirmDialog *prompt = rolePrompt(w);
    const QLabel *label = prompt ? prompt->findChild<QLabel *>(QStringLiteral("labelTips")) : nullptr;
    return label ? label->text() : QString();
}

} // namespace WindowWidgets
