#include "restoretable.h"

#include "restoreselector.h"

namespace RestoreTable {

std::optional<Row> rowOf(int entry)
{
    if (entry < 0 || entry >= kButtonCount)
        return std::nullopt;
    // The selector is the entry itself (mode pages 1 to 6, the weight
    // levels 7, the global pages 8 to 10), but the first restores all.
    if (entry == 0)
        return Row{RestoreSelector::kEverything, TipKey::SetDefault_hint1};
    const quint8 selector = quint8(entry);
    if (selector == RestoreSelector::kWeightLevels)
        return Row{selector, TipKey::SetTurntableWeight_hint1};
    return Row{selector, TipKey::SetDefault_hint4};
}

} // namespace RestoreTable
