#include "freshsettings.h"

#include "regularfile.h"

#include <QFile>

FreshSettings::FreshSettings(const RegularFile &file)
{
    const QString alias = m_dir.filePath(QStringLiteral("settings.conf"));
    if (!m_dir.isValid() || !file.isOpen() || !QFile::link(file.openedFileName(), alias))
        return;
    m_settings = std::make_unique<QSettings>(alias, QSettings::IniFormat);
    // Parses now, while the opened file is still open and the link valid.
    m_settings->allKeys();
}

QSettings::Status FreshSettings::status() const
{
    return m_settings ? m_settings->status() : QSettings::AccessError;
}

QVariant FreshSettings::value(const QString &key) const
{
    return m_settings ? m_settings->value(key) : QVariant();
}
