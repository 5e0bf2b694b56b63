/*
 * Ends the event loop with a restart code; after that, relaunch() tears down the window, frees the
 * instance lock and starts a fresh copy of the program.
 */
#include "restarter.h"

#include "singleinstanceguard.h"

#include <QCoreApplication>
#include <QDebug>
#include <QProcess>
#include <QWidget>

Restarter::~Restarter() = default;

void Restarter::requestRestart()
{
    QCoreApplication::exit(kRestartCode);
}

bool Restarter::startDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

int Restarter::relaunch(std::unique_ptr<QWidget> window, SingleInstanceGuard &guard)
{
    if (window) {
        window->hide();
        window.reset();
    }
    // A new process that tries the lock while it is still held here gets AlreadyRunning.
    guard.release();

    const QString program = QCoreApplication::applicationFilePath();
    if (!startDetached(program, QStringList())) {
        qWarning() << "Cannot restart" << program;
        return 1;
    }
    return 0;
}

void RequestRestart()
{
    Restarter::current()->requestRestart();
}
