#pragma once

#include <QString>

#include <array>
#include <cstdint>

// The secrets of the board protocol. They are never built into the program:
// they come from a keys file of the user's that the program only reads
// (group "protocol", hex text; the poll token as text), or, for the
// simulated boards and the tests, from inject(). Values are never logged
// or shown.
struct ProtocolKeySet
{
    std::array<uint8_t, 16> kHandshakeKey{};
    std::array<uint8_t, 40> kHandshakeBlock{};
    std::array<char, 7> kPollToken{};       // seven upper-case ASCII letters, no terminator
    std::array<uint8_t, 16> kFirmwareFileKey{};
};

// One setting of the keys file: its name and the form of its value.
struct ProtocolKeyField
{
    const char *name;
    int length; // bytes of a hex key, or letters of the poll token
    bool hex;   // two hex digits a byte; otherwise capital letters A to Z
};

class ProtocolKeys
{
public:
    // Loads from the keys file on first use (once per process). Keys that
    // are only in the old place, the "protocol" group of the settings file
    // the program writes, are still read, with one warning saying where to
    // move them. When any of the four is missing or invalid, says once that
    // the keys are not configured and stays unconfigured.
    static bool configured();
    // Only meaningful when configured().
    static ProtocolKeySet keys();

    // Replaces whatever the settings hold, without touching the settings file.
    static void inject(const ProtocolKeySet &keys);
    // Forgets injected or loaded keys; the next configured() loads again.
    static void reset();

    // Validates the four setting texts; on failure names the offending key in *why.
    static bool parse(const QString &handshakeKey, const QString &handshakeBlock,
                      const QString &pollToken, const QString &firmwareFileKey,
                      ProtocolKeySet *out, QString *why = nullptr);

    // The keys file: veltrixoptions/protocol.conf in the user's
    // configuration directory (~/.config), in INI format.
    static QString keysFilePath();
    // The settings file that held the keys before they had a file of their
    // own (~/.config/veltrixoptions.conf).
    static QString legacySettingsPath();

    static constexpr const char *kSettingsGroup = "protocol";
    static constexpr const char *kHandshakeKeyName = "handshakeKey";
    static constexpr const char *kHandshakeBlockName = "handshakeBlock";
    static constexpr const char *kPollTokenName = "pollToken";
    static constexpr const char *kFirmwareFileKeyName = "firmwareFileKey";

    // The four settings in the order they are checked; the man page names
    // each with its form (a test holds them together).
    static constexpr std::array<ProtocolKeyField, 4> kKeyTable = {{
        {kHandshakeKeyName, 16, true},
        {kHandshakeBlockName, 40, true},
        {kPollTokenName, 7, false},
        {kFirmwareFileKeyName, 16, true},
    }};
};

static_assert(ProtocolKeys::kKeyTable[0].length == sizeof(ProtocolKeySet::kHandshakeKey) &&
                  ProtocolKeys::kKeyTable[1].length == sizeof(ProtocolKeySet::kHandshakeBlock) &&
                  ProtocolKeys::kKeyTable[2].length == sizeof(ProtocolKeySet::kPollToken) &&
                  ProtocolKeys::kKeyTable[3].length == sizeof(ProtocolKeySet::kFirmwareFileKey),
              "the key table gives the lengths the key set holds");
