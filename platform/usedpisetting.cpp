#include "usedpisetting.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

namespace {

constexpr char kKey[] = "UseDpi";
// Native format, user scope: ~/.config/veltrixoptions.conf on Linux. The
// protocol keys have a file of their own (ProtocolKeys::keysFilePath()).
constexpr char kOrganisation[] = "veltrixoptions";

// What QSettings makes of the file at `path` when it parses it afresh.
// It keeps parsed files in a process-wide cache and reports a line it
// cannot keep only to the instance that first parses it, so the file is
// read through a name of its own (a link in a private directory).
QSettings::Status freshStatus(const QString &path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return QSettings::NoError;
    const QTemporaryDir dir;
    const QString alias = dir.filePath(QStringLiteral("settings.conf"));
    const QSettings settings(dir.isValid() && QFile::link(file.absoluteFilePath(), alias) ? alias : path,
                             QSettings::IniFormat);
    settings.allKeys();
    return settings.status();
}

} // namespace

namespace UseDpiSetting {

QString read()
{
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(kOrganisation));
    const QString value = settings.value(QLatin1String(kKey)).toString();
    return value.isEmpty() ? QStringLiteral("1") : value;
}

QString toggled(const QString &startValue)
{
    return startValue == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("0");
}

bool write(const QString &value)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(kOrganisation));
    // Writing would drop a line QSettings cannot keep, and every comment,
    // from a file the user may edit by hand.
    const QSettings::Status before =
        settings.status() != QSettings::NoError ? settings.status() : freshStatus(settings.fileName());
    if (before != QSettings::NoError) {
        const QString why = before == QSettings::FormatError ? QStringLiteral("it holds lines that are not settings")
                                                             : QStringLiteral("it cannot be read");
        qWarning().noquote() << "Cannot write UseDpi to " + settings.fileName() + ": " + why
                                    + "; the file is left unchanged.";
        return false;
    }
    settings.setValue(QLatin1String(kKey), value);
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        qWarning() << "Cannot write UseDpi to" << settings.fileName() << "status" << settings.status();
        return false;
    }
    return true;
}

} // namespace UseDpiSetting
