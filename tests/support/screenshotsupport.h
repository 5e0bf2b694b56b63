// What the programs that render the window into PNG files for a person to
// look at share: the output folder from the command line, a wait that keeps
// the window's workers and timers running, a dialog drawn over the window as
// the user sees it, and numbered picture files.
#pragma once

#include <QDir>
#include <QPixmap>
#include <QString>

#include <functional>

class QWidget;

namespace Screenshots {

constexpr int kWaitMs = 60000;

// The form names a Windows font; pictures use the CJK font Debian ships.
void useFormFonts();

// For tests that also take pictures when asked: the folder named by the
// environment `variable`, created, with the form's fonts set; empty when
// the variable is not set.
QString askedPictureDir(const char *variable);

// What a renderer of the real window sets up after the application object:
// the kit, the simulated boards' keys, instant time-outs and the first scan
// waits divided by `scanDivisor`.
void startSimulated(int scanDivisor = 20);

// The folder named by the only argument, created if missing; false (with
// the reason on stderr and `*exitCode` set) when there is none.
bool outputDir(int argc, char **argv, const char *program, QDir *dir, int *exitCode);

// Handles events until `condition` holds; false after `ms`.
bool waitFor(const std::function<bool()> &condition, int ms = kWaitMs);

// The window's picture with `dialog` (if any) drawn over its middle. A
// top-level dialog's own grab has no window background: the window system
// paints it, so it is filled here.
QPixmap over(QWidget *window, QWidget *dialog);

// Saves pictures as DIR/NN-name.png, numbered in the order taken, and prints
// each file's name.
class Shooter
{
public:
    explicit Shooter(const QDir &dir) : m_dir(dir) {}

    bool save(const QPixmap &picture, const QString &name);
    bool save(QWidget *widget, const QString &name);

private:
    QDir m_dir;
    int m_number = 0;
};

} // namespace Screenshots
