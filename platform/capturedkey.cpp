/*
 * Works out a key's text and its usage by separate routes: the text starts from the system's name
 * or the fallback and is then adjusted, while the usage depends on the scan code and the extended
 * flag alone.
 */
#include "capturedkey.h"

#include "keycodes.h"

#include <QLatin1String>

namespace {

constexpr int kRightShift = 54;
constexpr int kLeftCtrl = 29;
constexpr int kLeftShift = 42;
constexpr int kLeftAlt = 56;

} // namespace

CapturedKey CaptureSet1Key(Set1Key key, const QString &fallbackName)
{
    QString name = SystemKeyName(key.scan, key.extended);
    if (name.isEmpty())
        name = fallbackName;
    if (key.scan == kRightShift)
        name = QStringLiteral("Right Shift");
    // The extended flag is tested because the right Ctrl and Alt share codes 29 and 56 with the
    // left ones.
    if (!key.extended && (key.scan == kLeftCtrl || key.scan == kLeftShift || key.scan == kLeftAlt))
        name.prepend(QLatin1String("Left "));
    // Runs last, so the prefixes added above are shortened too: "Left " and "Ctrl" end as
    // "L-Ctrl".
    name.replace(QLatin1String("Right "), QLatin1String("R-"));
    name.replace(QLatin1String("Left "), QLatin1String("L-"));

    CapturedKey captured;
    captured.keyText = name;
    captured.hidUsage = HidUsageFromLookupKey(ScanCodeLookupKey(key.scan, key.extended));
    return captured;
}

CapturedKey CaptureNativeKey(quint32 nativeScanCode, const QString &fallbackName)
{
    const std::optional<Set1Key> key = Set1FromNativeScanCode(nativeScanCode);
    if (!key)
        return CapturedKey{fallbackName, -1};
    return CaptureSet1Key(*key, fallbackName);
}
