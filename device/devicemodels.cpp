/*
 * Holds the constant table of board models and answers questions from it: the traits of a kind,
 * and the kind behind a product string. The text lists are built from the same rows, so list
 * index, row index and DeviceKind value must stay equal.
 */
#include "devicemodels.h"

#include <iterator>

const char kFactoryProductKey[] = "QM410_Z7FACTORY";

namespace {

using M = ModelTraits;
using Fn = ModelTraits::FnKeys;
using Captions = ModelTraits::SideCaptions;

// Constant data, so it is there before the lists below are built from it.
constexpr ModelTraits kModels[] = {
    {"Prime Series Double - QXV", "QM410_VJD-QXV", M::PairedInterfaces | M::WeightLevels | M::ReadsConfiguration, Fn::OfRole,
     Captions::Kept},
    {"KESTRELVOX+ QXW Classic", "QM410_KESTRELVOX_",
     M::SingleBoard | M::LightBar | M::LightPowerBytes | M::RestartsAfterUpgrade | M::ReadsConfiguration, Fn::None,
     Captions::DroppedWhenConnected},
    {"KESTRELVOX Entry Model", "QM410_KESTRELVOX-Entry-Model",
     M::SingleBoard | M::LightPowerBytes | M::RestartsAfterUpgrade | M::ReadsConfiguration, Fn::None, Captions::Dropped},
    {"DeviceQM410Factory", kFactoryProductKey, 0, Fn::None, Captions::Kept},
    {"Prime Series Single - QXV", "QM410_VJS", M::SingleBoard | M::WeightLevels | M::ReadsConfiguration | M::SingleExtras,
     Fn::Both, Captions::Kept},
};

constexpr int kModelCount = int(std::size(kModels));
// Checks the number of rows only; their order has to follow the enum by hand.
static_assert(kModelCount == DEV_NONE, "one row per DeviceKind before DEV_NONE");

QStringList listOf(const char *ModelTraits::*text)
{
    QStringList list;
    list.reserve(kModelCount);
    for (const ModelTraits &model : kModels)
        list.append(QString::fromLatin1(model.*text));
    return list;
}

} // namespace

const ModelTraits *modelTraits(int kind)
{
    // DEV_NONE is 5, equal to kModelCount, so it gets nullptr just as a negative kind does.
    return kind >= 0 && kind < kModelCount ? &kModels[kind] : nullptr;
}

// Built in this order before main; nothing changes them afterwards.
const QStringList DeviceDisplayNames2 = listOf(&ModelTraits::displayName);

const QStringList DeviceDisplayNames = DeviceDisplayNames2;

const QStringList DeviceProductKeys = listOf(&ModelTraits::productKey);

int deviceModelOf(const QString &productString)
{
    // The lowest row whose key occurs anywhere in the string wins. "QM410_KESTRELVOX-Entry-Model"
    // misses row 1, whose key has an underscore after KESTRELVOX, and gives 2.
    for (int i = 0; i < DeviceProductKeys.size(); ++i) {
        if (productString.indexOf(DeviceProductKeys.at(i), 0, Qt::CaseSensitive) >= 0)
            return i;
    }
    return -1;
}
