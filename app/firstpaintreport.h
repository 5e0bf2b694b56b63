#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// Start-up measurement seam: with VELTRIX_REPORT_FIRST_PAINT=1 in the
// environment the program prints the line "first-paint" on standard output
// once its main window has been painted for the first time. The smoke test
// and bench_startup wait for that line; without the variable nothing is
// installed.
class FirstPaintReport : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *kVariable = "VELTRIX_REPORT_FIRST_PAINT";
    static constexpr const char *kLine = "first-paint";

    // Watches `window` when the variable asks for it; owned by the window.
    static void installIfRequested(QWidget *window);
    // Watches `window` and prints the line once it has been painted.
    static void install(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FirstPaintReport(QWidget *window);
    void report();

    QPointer<QWidget> m_window;
    bool m_seen = false;
};
