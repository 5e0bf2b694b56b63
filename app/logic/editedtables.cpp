/*
 * Parses edited table texts through one lenient helper, then refuses an out-of-range value by
 * returning an empty optional.
 */
#include "editedtables.h"

namespace EditedTables {

namespace {

uint unsignedOrZero(const QString &text)
{
    // A sign, a stray letter, an empty text or a number too big for uint fails the parse, so "-5"
    // and "abc" are stored as 0 instead of being refused.
    bool ok = false;
    const uint value = text.toUInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

std::optional<WeightLevels> weightLevels(const QStringList &texts)
{
    if (texts.size() != kWeightLevelCount)
        return std::nullopt;
    WeightLevels levels{};
    for (int j = 0; j < kWeightLevelCount; ++j) {
        const uint value = unsignedOrZero(texts[j]);
        if (value > kMaxWeightLevel)
            return std::nullopt;
        levels[size_t(j)] = quint8(value);
    }
    return levels;
}

std::optional<quint8> debugParam(const QString &text)
{
    const uint value = unsignedOrZero(text);
    if (value > 0xFF)
        return std::nullopt;
    return quint8(value);
}

} // namespace EditedTables
