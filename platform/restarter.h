#pragma once

#include "installedseam.h"

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;
class SingleInstanceGuard;

// Restarts the program, which is how the DPI switch takes effect. main
// installs one; tests install a recording subclass so that no event loop
// is ended and no process is started behind their back.
class Restarter : public InstalledSeam<Restarter>
{
public:
    // The event loop's result that asks main for a restart.
    static constexpr int kRestartCode = 773;

    Restarter() = default;
    virtual ~Restarter();

    Restarter(const Restarter &) = delete;
    Restarter &operator=(const Restarter &) = delete;


    // Ends the event loop with kRestartCode.
    virtual void requestRestart();
    // Starts the program again, detached, in the current working directory.
    virtual bool startDetached(const QString &program, const QStringList &arguments);

    // After the loop ended with kRestartCode: hides the window, destroys it
    // (its workers stop and its scan pass ends), releases the guard and only
    // then starts the new process, so two processes never talk to the same
    // boards at once. Returns main's exit code: 0, or 1 when the new process
    // could not be started.
    int relaunch(std::unique_ptr<QWidget> window, SingleInstanceGuard &guard);
};

// The single-shot callback of the DPI switch.
void RequestRestart();
