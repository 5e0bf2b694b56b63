/*
 * Looks up the swap box's caption in one language record by device kind, and returns no value
 * where a needed key is absent.
 */
#include "e1e4caption.h"

#include "devicekind.h"

std::optional<QString> e1e4Caption(const LanguageRecord &record, int deviceKind)
{
    static const QString kPlain = QStringLiteral("checkBoxE1E4");
    static const QString kDouble = QStringLiteral("checkBoxE1E4VJD");
    const TextMap &texts = record.checkBoxTexts;
    // Needed for a double controller too, although its text comes from the other key.
    if (!texts.contains(kPlain))
        return std::nullopt;
    if (deviceKind != DEV_DOUBLE)
        return texts.value(kPlain);
    if (!texts.contains(kDouble))
        return std::nullopt;
    return texts.value(kDouble);
}
