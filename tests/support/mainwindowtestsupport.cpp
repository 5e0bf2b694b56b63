/*
 * With shortScan, sets the scan divisor to 100 just while the base window is constructed; also
 * counts restart requests and starts for a test to check.
 */
#include "mainwindowtestsupport.h"

TestWindow::TestWindow(const QString &useDpi, bool shortScan)
    : VELTRIXoptions(nullptr, withShortScan(useDpi, shortScan))
{
    if (shortScan)
        ScanTiming::setInitialDivisor(1);
}

// Runs while the base constructor's argument is evaluated, so the divisor is in place before the
// base window exists.
QString TestWindow::withShortScan(const QString &useDpi, bool shortScan)
{
    if (shortScan)
        ScanTiming::setInitialDivisor(100);
    return useDpi;
}

RecordingRestarter::RecordingRestarter(bool recordRequests)
    : m_recordRequests(recordRequests)
{
    install(this);
}

void RecordingRestarter::requestRestart()
{
    ++requests;
    if (onRequest)
        onRequest();
    if (!m_recordRequests)
        Restarter::requestRestart();
}

bool RecordingRestarter::startDetached(const QString &program, const QStringList &arguments)
{
    ++starts;
    this->program = program;
    this->arguments = arguments;
    if (onStart)
        onStart();
    return startSucceeds;
}
