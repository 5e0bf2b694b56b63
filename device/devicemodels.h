#pragma once

#include "devicekind.h"

#include <QStringList>

// What each board model has, one row per DeviceKind: the one place that
// knows which model does what. A new model or trait is a row or a column
// here, not a search for `== DEV_...` through the tree. The simulated boards
// keep their own knowledge of the models, so that the two can disagree.
struct ModelTraits
{
    // Which per-side function keys a model's key-test view shows.
    enum class FnKeys {
        None,   // no FN read-out
        OfRole, // the board's own: FN1 for role 0, FN2 otherwise
        Both,   // FN1 and FN2
    };
    // Whether a model's 1P captions drop their "1P".
    enum class SideCaptions {
        Kept,
        Dropped,
        DroppedWhenConnected,
    };

    enum Trait : unsigned {
        SingleBoard = 1u << 0,          // one board, always served through the 1P controls
        PairedInterfaces = 1u << 1,     // two interfaces, one per side, paired by the scan
        LightBar = 1u << 2,             // a light bar: its style, caption and colour
        LightPowerBytes = 1u << 3,      // the sleep setting and the live input carry the light-power switches
        RestartsAfterUpgrade = 1u << 4, // connects again with its new version once an upgrade ends
        WeightLevels = 1u << 5,         // the read-all asks for the turntable weight levels
        ReadsConfiguration = 1u << 6,   // a connect reads the whole configuration (not the factory firmware)
        SingleExtras = 1u << 7,         // the layout's FN1 rows, weight levels, rotation and resistance
    };

    const char *displayName; // the device selector and the layout
    const char *productKey;  // the product-string fragment that names the model
    unsigned traits;         // Trait flags
    FnKeys fnKeys;
    SideCaptions sideCaptions;

    bool has(Trait trait) const { return (traits & trait) != 0; }
};

// The model's row; nullptr for DEV_NONE and any value outside the table.
const ModelTraits *modelTraits(int kind);

// The trait of the model; false for a kind the table does not know.
inline bool modelHas(int kind, ModelTraits::Trait trait)
{
    const ModelTraits *traits = modelTraits(kind);
    return traits && traits->has(trait);
}

// A model whose connect reads no configuration. A kind the table does not
// know is read like any board.
inline bool skipsConfigurationRead(int kind)
{
    const ModelTraits *traits = modelTraits(kind);
    return traits && !traits->has(ModelTraits::ReadsConfiguration);
}

// Index-aligned by DeviceKind 0..4, built from the table.
extern const QStringList DeviceDisplayNames2;
extern const QStringList DeviceDisplayNames;
extern const QStringList DeviceProductKeys;

// The factory firmware's fragment, also tested on its own against a version text.
extern const char kFactoryProductKey[];

// Index of the first product fragment the string contains (case-sensitive),
// or -1 when it contains none.
int deviceModelOf(const QString &productString);
inline bool isKnownDeviceModel(const QString &productString) { return deviceModelOf(productString) >= 0; }
