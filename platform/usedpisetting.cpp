#include "usedpisetting.h"

#include <QDebug>
#include <QSettings>

namespace {

constexpr char kKey[] = "UseDpi";
// Native format, user scope: ~/.config/veltrixoptions.conf on Linux.
constexpr char kOrganisation[] = "veltrixoptions";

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
    settings.setValue(QLatin1String(kKey), value);
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        qWarning() << "Cannot write UseDpi to" << settings.fileName() << "status" << settings.status();
        return false;
    }
    return true;
}

} // namespace UseDpiSetting
