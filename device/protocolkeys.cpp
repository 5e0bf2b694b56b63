#include "protocolkeys.h"

#include <QByteArray>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>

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

void loadFromSettings()
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("veltrixoptions"));
    settings.beginGroup(QLatin1String(ProtocolKeys::kSettingsGroup));
    ProtocolKeySet keys;
    QString why;
    const bool ok = ProtocolKeys::parse(settings.value(QLatin1String(ProtocolKeys::kHandshakeKeyName)).toString(),
                                        settings.value(QLatin1String(ProtocolKeys::kHandshakeBlockName)).toString(),
                                        settings.value(QLatin1String(ProtocolKeys::kPollTokenName)).toString(),
                                        settings.value(QLatin1String(ProtocolKeys::kFirmwareFileKeyName)).toString(),
                                        &keys, &why);
    if (ok) {
        currentKeys = keys;
        loadState = LoadState::Configured;
    } else {
        currentKeys = ProtocolKeySet();
        loadState = LoadState::Unconfigured;
        // Names the setting only; a value is never printed.
        qWarning().noquote() << "Protocol keys are not configured (" + why
                                    + "); no board can be opened until the [protocol] settings are set.";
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
