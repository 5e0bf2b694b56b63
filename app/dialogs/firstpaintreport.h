#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// Start-up measurement seam: with VELTRIX_REPORT_FIRST_PAINT=1 in the
// environment the program prints the line "first-paint" on standard output
// once its main window has been painted for the first time, and the line
// "connected" once every board side it started has been connected and its
// controls refreshed (never before "first-paint"). The smoke test and
// bench_startup wait for these lines; without the variable nothing is
// installed.
class FirstPaintReport : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *kVariable = "VELTRIX_REPORT_FIRST_PAINT";
    static constexpr const char *kLine = "first-paint";
    static constexpr const char *kConnectedLine = "connected";

    // Watches `window` when the variable asks for it; owned by the window.
    static void installIfRequested(QWidget *window);
    // Watches `window` and prints the line once it has been painted.
    static void install(QWidget *window);
    // Called by the window when every started side is refreshed; prints
    // "connected" once when a report watches `window`.
    static void windowConnected(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FirstPaintReport(QWidget *window);
    void report();
    void reportConnected();

    QPointer<QWidget> m_window;
    bool m_seen = false;
    bool m_painted = false;
    bool m_connected = false;
    bool m_connectedReported = false;
};
