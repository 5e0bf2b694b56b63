#pragma once

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

class RegularFile;

// An opened settings file parsed afresh. QSettings keeps parsed files in a
// process-wide cache by name and trusts an entry while the file's size and
// modification time match, and the kernel's timestamps are coarse: a file
// rewritten within a few milliseconds, or another file behind a reused
// /proc/self/fd name, would give the old entry's values. So the file is read
// through a name no read used before (a link in a private directory).
class FreshSettings
{
public:
    explicit FreshSettings(const RegularFile &file);

    FreshSettings(const FreshSettings &) = delete;
    FreshSettings &operator=(const FreshSettings &) = delete;

    // AccessError when the private name could not be made.
    QSettings::Status status() const;
    // An invalid value when the key is missing or the file could not be read.
    QVariant value(const QString &key) const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
};
