#include "usedpisetting.h"

#include "atomicfilewriter.h"
#include "freshsettings.h"
#include "generalsettingline.h"
#include "privatedirectory.h"
#include "protocolkeys.h"
#include "regularfile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

constexpr char kKey[] = "UseDpi";
// Native format, user scope: ~/.config/veltrixoptions.conf on Linux. The
// protocol keys have a file of their own (ProtocolKeys::keysFilePath()).
constexpr char kOrganisation[] = "veltrixoptions";

QString settingsPath()
{
    return ProtocolKeys::legacySettingsPath();
}

void warnNotWritten(const QString &path, const QString &why)
{
    qWarning().noquote() << "Cannot write UseDpi to " + path + ": " + why + "; the file is left unchanged.";
}

// The file's bytes, empty for a missing file; false (with a warning) when
// it cannot be rewritten without losing what it holds.
bool currentBytes(const QString &path, QByteArray *bytes)
{
    RegularFile file(path);
    const RegularFile::Status status = file.open(RegularFile::kMaxSettingsSize);
    if (status == RegularFile::Status::Missing)
        return true;
    if (status == RegularFile::Status::Refused || !file.readAll(bytes)) {
        warnNotWritten(path, file.reason());
        return false;
    }
    // Writing around a line QSettings cannot read would keep the file as
    // unreadable as it was; the user may be editing it by hand.
    const QSettings::Status parsed = FreshSettings(file).status();
    if (parsed != QSettings::NoError) {
        warnNotWritten(path, parsed == QSettings::FormatError ? QStringLiteral("it holds lines that are not settings")
                                                              : QStringLiteral("it cannot be read"));
        return false;
    }
    return true;
}

} // namespace

namespace UseDpiSetting {

QString read()
{
    const QString path = settingsPath();
    RegularFile file(path);
    QString value;
    switch (file.open(RegularFile::kMaxSettingsSize)) {
    case RegularFile::Status::Missing:
        value = QSettings(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(kOrganisation))
                    .value(QLatin1String(kKey))
                    .toString();
        break;
    case RegularFile::Status::Refused:
        qWarning().noquote() << "Settings file " + path + " not read: " + file.reason() + ".";
        break;
    case RegularFile::Status::Ok:
        value = FreshSettings(file).value(QLatin1String(kKey)).toString();
        // The system-wide file stands behind the user's, as QSettings has it.
        if (value.isEmpty())
            value = QSettings(QSettings::NativeFormat, QSettings::SystemScope, QLatin1String(kOrganisation))
                        .value(QLatin1String(kKey))
                        .toString();
        break;
    }
    return value.isEmpty() ? QStringLiteral("1") : value;
}

QString toggled(const QString &startValue)
{
    return startValue == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("0");
}

bool write(const QString &value)
{
    const QString path = settingsPath();
    QByteArray bytes;
    if (!currentBytes(path, &bytes))
        return false;
    const QByteArray updated = GeneralSettingLine::withValue(bytes, kKey, value.toUtf8());
    if (updated == bytes)
        return true;
    QString reason;
    if (!PrivateDirectory::make(QFileInfo(path).absolutePath(), &reason) || !AtomicFileWriter::replace(path, updated, &reason)) {
        warnNotWritten(path, reason);
        return false;
    }
    return true;
}

} // namespace UseDpiSetting
