#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// What the "UseDpi" setting means for this process. Decided and applied
// before the application object exists; it holds for the whole run.
struct DpiDecision
{
    // Qt's high-DPI scaling, with the pass-through rounding policy.
    bool highDpiScaling = false;
    // Environment variables to set, in order, and to remove.
    QList<QPair<QByteArray, QByteArray>> setVariables;
    QList<QByteArray> removeVariables;

    // "1" means fixed 96-DPI rendering; every other value turns scaling on.
    // Either way the desktop's own scaling variables (QT_SCREEN_SCALE_FACTORS,
    // QT_AUTO_SCREEN_SCALE_FACTOR, QT_DEVICE_PIXEL_RATIO) are removed.
    static DpiDecision fromUseDpi(const QString &useDpi);
};

// Sets and removes the decision's variables.
void applyDpiEnvironment(const DpiDecision &decision);
// The variables and, for scaling on, Qt's attribute and rounding policy.
// Must run before the QApplication is constructed.
void applyDpiDecision(const DpiDecision &decision);
