/*
 * Separates the scaling choice from its effect: fromUseDpi only fills in a decision, and the apply
 * functions carry it out on the process. Qt takes up these settings while the application object
 * is being created, so applyDpiDecision has to run before that.
 */
#include "dpidecision.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace {

const char *const kVariables[] = {"QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI", "QT_SCALE_FACTOR"};
// Qt's other scaling variables, which Linux desktops export: left in place
// they scale the window whatever the choice (1.5 makes it 2850 x 1500).
const char *const kDesktopVariables[] = {"QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                                         "QT_DEVICE_PIXEL_RATIO"};

} // namespace

DpiDecision DpiDecision::fromUseDpi(const QString &useDpi)
{
    DpiDecision decision;
    // Only the exact text "1" turns scaling off and pins 96 DPI and factor 1.0; an empty or other
    // value turns it on.
    if (useDpi == QLatin1String("1")) {
        decision.highDpiScaling = false;
        decision.setVariables = {
            {kVariables[0], "0"},
            {kVariables[1], "96"},
            {kVariables[2], "1.0"},
        };
        for (const char *name : kDesktopVariables)
            decision.removeVariables.append(name);
    } else {
        // Values from the user's own environment would override the choice.
        decision.highDpiScaling = true;
        for (const char *name : kVariables)
            decision.removeVariables.append(name);
        for (const char *name : kDesktopVariables)
            decision.removeVariables.append(name);
    }
    return decision;
}

void applyDpiEnvironment(const DpiDecision &decision)
{
    // The two lists of a decision from fromUseDpi never share a name, so no variable set here is
    // removed again below.
    for (const auto &variable : decision.setVariables)
        qputenv(variable.first.constData(), variable.second);
    for (const QByteArray &name : decision.removeVariables)
        qunsetenv(name.constData());
}

void applyDpiDecision(const DpiDecision &decision)
{
    // PassThrough keeps a fractional factor such as 1.5 instead of rounding it to a whole number.
    if (decision.highDpiScaling) {
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
            Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    }
    applyDpiEnvironment(decision);
}
