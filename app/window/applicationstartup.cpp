#include "applicationstartup.h"

#include "dpidecision.h"
#include "elaapplication.h"
#include "firstpaintreport.h"
#include "restarter.h"
#include "singleinstanceguard.h"
#include "usedpisetting.h"
#include "veltrixoptions.h"

#include <QApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QList>
#include <QMessageBox>

#include <memory>

namespace ApplicationStartup {

QString prepareProcess()
{
    // The program draws nothing with OpenGL, yet Qt's X11 platform would
    // load the GL libraries at start-up: a slower first paint and twice the
    // memory. A value the user gave is kept.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    const QString useDpi = UseDpiSetting::read();
    applyDpiDecision(DpiDecision::fromUseDpi(useDpi));
    qRegisterMetaType<QList<QString>>("QList<QString>");
    return useDpi;
}

int run(const QString &useDpi, SingleInstanceGuard &guard)
{
    // The desktop entry's id, before any window exists: under Wayland it is
    // the window's app id, which ties the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(VELTRIX_APP_ID));
    ElaApplication::instance()->init();

    if (!guard.acquireOrWarn())
        return 1;

    std::unique_ptr<VELTRIXoptions> window;
    try {
        window = std::make_unique<VELTRIXoptions>(nullptr, useDpi);
    } catch (const wchar_t *error) {
        // Without the HID layer no board can ever be reached.
        qWarning() << "HID layer:" << QString::fromWCharArray(error);
        QMessageBox::warning(nullptr, QStringLiteral("Error"),
                             QStringLiteral("The HID layer could not be initialised."),
                             QMessageBox::Ok, QMessageBox::NoButton);
        return 1;
    }

    FirstPaintReport::installIfRequested(window.get());
    window->show();
    // Queued, so the tip opens over the shown window once the loop runs.
    QMetaObject::invokeMethod(window.get(), &VELTRIXoptions::tellMissingProtocolKeys, Qt::QueuedConnection);
    const int result = QApplication::exec();
    if (result == Restarter::kRestartCode)
        return Restarter::current()->relaunch(std::move(window), guard);
    return result;
}

} // namespace ApplicationStartup
