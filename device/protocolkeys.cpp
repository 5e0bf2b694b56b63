#include "protocolkeys.h"

#include <QByteArray>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QStandardPaths>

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

const char *const kKeyNames[] = {ProtocolKeys::kHandshakeKeyName, ProtocolKeys::kHandshakeBlockName,
                                 ProtocolKeys::kPollTokenName, ProtocolKeys::kFirmwareFileKeyName};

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
KeyTexts readGroup(const QSettings &settings)
{
    KeyTexts texts;
    const QString group = QLatin1String(ProtocolKeys::kSettingsGroup) + QLatin1Char('/');
    for (int i = 0; i < 4; ++i) {
        const QVariant value = settings.value(group + QLatin1String(kKeyNames[i]));
        if (value.isValid())
            texts.values[i] = value.toString();
    }
    return texts;
}

void loadFromSettings()
{
    const QString keysFile = ProtocolKeys::keysFilePath();
    KeyTexts texts = readGroup(QSettings(keysFile, QSettings::IniFormat));
    if (!texts.any()) {
        const QString legacy = ProtocolKeys::legacySettingsPath();
        const KeyTexts old = readGroup(QSettings(legacy, QSettings::IniFormat));
        if (old.any()) {
            // The program rewrites that file (UseDpi): keys kept there are
            // at the mercy of every DPI toggle.
            qWarning().noquote() << "Protocol keys read from the [protocol] group of " + legacy
                                        + "; move that group to " + keysFile + ", a file this program only reads.";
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
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("veltrixoptions")).fileName();
}
