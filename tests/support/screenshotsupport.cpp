/*
 * Sets up a run on simulated boards and writes what its widgets show as numbered PNG files.
 * startSimulated prepares the application and the bus, waitFor keeps the event loop turning until
 * a condition holds, and Shooter saves either a widget's grab or a picture that over has composed.
 */
#include "screenshotsupport.h"

#include "elaapplication.h"
#include "scantiming.h"
#include "simkeys.h"
#include "simulatedbus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFont>
#include <QPainter>
#include <QTextStream>
#include <QThread>
#include <QWidget>

namespace Screenshots {

void useFormFonts()
{
    // The second spelling ends in a space, which makes it a separate key in Qt's substitution
    // table.
    for (const QString &family : {QStringLiteral("Microsoft YaHei"), QStringLiteral("Microsoft YaHei ")})
        QFont::insertSubstitution(family, QStringLiteral("WenQuanYi Micro Hei"));
}

QString askedPictureDir(const char *variable)
{
    const QString dir = qEnvironmentVariable(variable);
    if (dir.isEmpty())
        return dir;
    QDir().mkpath(dir);
    useFormFonts();
    return dir;
}

void startSimulated(int scanDivisor)
{
    ElaApplication::instance()->init();
    SimKeys::install();
    SimulatedBus::instance().setInstantTimeouts(true);
    ScanTiming::setInitialDivisor(scanDivisor);
}

// On failure *exitCode is 2 for wrong usage and 1 for a folder that cannot be made; on success it
// is left alone.
bool outputDir(int argc, char **argv, const char *program, QDir *dir, int *exitCode)
{
    if (argc != 2) {
        QTextStream(stderr) << "usage: " << program << " DIR\n";
        *exitCode = 2;
        return false;
    }
    *dir = QDir(QString::fromLocal8Bit(argv[1]));
    if (!dir->mkpath(QStringLiteral("."))) {
        QTextStream(stderr) << "cannot create " << dir->path() << '\n';
        *exitCode = 1;
        return false;
    }
    return true;
}

bool waitFor(const std::function<bool()> &condition, int ms)
{
    QDeadlineTimer deadline(ms);
    // The condition is tested before the deadline, so it runs at least once even with 0 ms. Events
    // are processed between tests because a state set by queued signals would otherwise never
    // arrive.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

QPixmap over(QWidget *window, QWidget *dialog)
{
    QCoreApplication::processEvents();
    QPixmap picture = window->grab();
    if (!dialog)
        return picture;
    QPainter painter(&picture);
    const QPixmap shown = dialog->grab();
    const QRect place((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2,
                      shown.width(), shown.height());
    painter.fillRect(place, dialog->palette().color(QPalette::Window));
    painter.drawPixmap(place.topLeft(), shown);
    painter.setPen(QColor(0x44, 0x44, 0x44));
    // A one-pixel outline reaches one pixel beyond the rectangle's size, so it is shrunk to stay
    // on the dialog's edge.
    painter.drawRect(place.adjusted(0, 0, -1, -1));
    return picture;
}

bool Shooter::save(const QPixmap &picture, const QString &name)
{
    // The number advances even when writing fails, so a failed picture leaves a gap.
    const QString file = m_dir.filePath(QStringLiteral("%1-%2.png").arg(++m_number, 2, 10, QLatin1Char('0')).arg(name));
    if (!picture.save(file)) {
        QTextStream(stderr) << "cannot write " << file << '\n';
        return false;
    }
    QTextStream(stdout) << file << '\n';
    return true;
}

bool Shooter::save(QWidget *widget, const QString &name)
{
    QCoreApplication::processEvents();
    return save(widget->grab(), name);
}

} // namespace Screenshots
