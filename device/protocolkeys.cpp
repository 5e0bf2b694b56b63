#include "protocolkeys.h"

#include "freshsettings.h"
#include "regularfile.h"

#include <QByteArray>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {

enum class LoadState { NotLoaded, Configured, Unconfigured };

QMutex keysMutex;
LoadState loadState = LoadState::NotLoaded;
ProtocolKeySet currentKeys;

template <size_t N>
bool parseHex(const QString &text, std::array<uint8_t, N> *out)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() != static_cast<int>(2 * N))
        return false;
    for (QChar ch : trimmed) {
        if (!ch.isDigit() && !QStringLiteral("abcdefABCDEF").contains(ch))
            return false;
    }
    const QByteArray bytes = QByteArray::fromHex(trimmed.toLatin1());
    if (bytes.size() != static_cast<int>(N))
        return false;
    for (size_t i = 0; i < N; ++i)
        (*out)[i] = static_cast<uint8_t>(bytes.at(static_cast<int>(i)));
    return true;
}

bool parseToken(const QString &text, std::array<char, 7> *out)
{
    if (text.size() != 7)
        return false;
    for (int i = 0; i < 7; ++i) {
        const QChar ch = text.at(i);
        if (ch < QLatin1Char('A') || ch > QLatin1Char('Z'))
            return false;
        (*out)[static_cast<size_t>(i)] = static_cast<char>(ch.toLatin1());
    }
    return true;
}

// The four texts of the "protocol" group; null strings where a key is absent.
struct KeyTexts
{
    QString values[4];

    bool any() const
    {
        for (const QString &value : values) {
            if (!value.isNull())
                return true;
        }
        return false;
    }
};

// Reading only: a QSettings that is never given a value never writes.
KeyTexts readGroup(const FreshSettings &settings)
{
    KeyTexts texts;
    const QString group = QLatin1String(ProtocolKeys::kSettingsGroup) + QLatin1Char('/');
    for (int i = 0; i < 4; ++i) {
        const QVariant value = settings.value(group + QLatin1String(ProtocolKeys::kKeyTable[size_t(i)].name));
        if (value.isValid())
            texts.values[i] = value.toString();
    }
    return texts;
}

// Group and others may have no permission on a file that holds keys, as
// ssh has it for its own.
constexpr mode_t kOpenToOthers = S_IRWXG | S_IRWXO;

QString modeText(mode_t mode)
{
    return QStringLiteral("%1").arg(uint(mode), 4, 8, QLatin1Char('0'));
}

// The "protocol" group of the INI file at `path` and the file's permission
// bits; no texts when the file is missing, or is no regular file of at most
// 1 MiB (refused with a warning: a FIFO would hold up the start for ever).
KeyTexts readKeysFile(const QString &path, mode_t *mode)
{
    RegularFile file(path);
    switch (file.open(RegularFile::kMaxSettingsSize)) {
    case RegularFile::Status::Missing:
        return KeyTexts();
    case RegularFile::Status::Refused:
        qWarning().noquote() << "Protocol keys not read from " + path + ": " + file.reason() + ".";
        return KeyTexts();
    case RegularFile::Status::Ok:
        break;
    }
    *mode = file.permissions();
    return readGroup(FreshSettings(file));
}

void loadFromSettings()
{
    const QString keysFile = ProtocolKeys::keysFilePath();
    mode_t mode = 0;
    KeyTexts texts = readKeysFile(keysFile, &mode);
    // The mode only, never a value.
    if (texts.any() && (mode & kOpenToOthers)) {
        qWarning().noquote() << QStringLiteral("Protocol keys file %1 is open to other users (mode %2); "
                                               "make it private with: chmod 600 %1")
                                    .arg(keysFile, modeText(mode));
    }
    if (!texts.any()) {
        const QString legacy = ProtocolKeys::legacySettingsPath();
        const KeyTexts old = readKeysFile(legacy, &mode);
        if (old.any()) {
            // The program rewrites that file (UseDpi): keys kept there are
            // at the mercy of every DPI toggle.
            QString warning = "Protocol keys read from the [protocol] group of " + legacy;
            if (mode & kOpenToOthers)
                warning += QStringLiteral(", which is open to other users (mode %1)").arg(modeText(mode));
            qWarning().noquote() << warning + "; move that group to " + keysFile +
                                        ", a file this program only reads, and make that private with: chmod 600 " + keysFile;
            texts = old;
        }
    }

    ProtocolKeySet keys;
    QString why;
    const bool ok = ProtocolKeys::parse(texts.values[0], texts.values[1], texts.values[2], texts.values[3],
                                        &keys, &why);
    if (ok) {
        currentKeys = keys;
        loadState = LoadState::Configured;
    } else {
        currentKeys = ProtocolKeySet();
        loadState = LoadState::Unconfigured;
        // Names the setting only; a value is never printed.
        qWarning().noquote() << "Protocol keys are not configured (" + why
                                    + "); no board can be opened until the [protocol] group of " + keysFile
                                    + " holds them.";
    }
}

} // namespace

bool ProtocolKeys::configured()
{
    QMutexLocker lock(&keysMutex);
    if (loadState == LoadState::NotLoaded)
        loadFromSettings();
    return loadState == LoadState::Configured;
}

ProtocolKeySet ProtocolKeys::keys()
{
    QMutexLocker lock(&keysMutex);
    if (loadState == LoadState::NotLoaded)
        loadFromSettings();
    return currentKeys;
}

void ProtocolKeys::inject(const ProtocolKeySet &keys)
{
    QMutexLocker lock(&keysMutex);
    currentKeys = keys;
    loadState = LoadState::Configured;
}

void ProtocolKeys::reset()
{
    QMutexLocker lock(&keysMutex);
    currentKeys = ProtocolKeySet();
    loadState = LoadState::NotLoaded;
}

bool ProtocolKeys::parse(const QString &handshakeKey, const QString &handshakeBlock, const QString &pollToken,
                         const QString &firmwareFileKey, ProtocolKeySet *out, QString *why)
{
    ProtocolKeySet keys;
    const char *bad = nullptr;
    if (!parseHex(handshakeKey, &keys.kHandshakeKey))
        bad = kHandshakeKeyName;
    else if (!parseHex(handshakeBlock, &keys.kHandshakeBlock))
        bad = kHandshakeBlockName;
    else if (!parseToken(pollToken, &keys.kPollToken))
        bad = kPollTokenName;
    else if (!parseHex(firmwareFileKey, &keys.kFirmwareFileKey))
        bad = kFirmwareFileKeyName;
    if (bad) {
        if (why)
            *why = QStringLiteral("%1 missing or invalid").arg(QLatin1String(bad));
        return false;
    }
    if (out)
        *out = keys;
    return true;
}

QString ProtocolKeys::keysFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/veltrixoptions/protocol.conf");
}

QString ProtocolKeys::legacySettingsPath()
{
    // Where QSettings keeps the native user-scope file on Linux. Asking a
    // QSettings for its fileName() would read the file, and a FIFO there
    // would hold up the start.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/veltrixoptions.conf");
}
