#pragma once

#include "installedseam.h"

#include <QColor>

#include <optional>

// Lets the user pick a light colour. The window asks the installed picker;
// the default one runs Qt's own colour dialog, and tests install one that
// answers from a script, so no test ever waits on a real dialog.
class ColourPicker : public InstalledSeam<ColourPicker>
{
public:
    ColourPicker() = default;
    virtual ~ColourPicker();

    ColourPicker(const ColourPicker &) = delete;
    ColourPicker &operator=(const ColourPicker &) = delete;


    // Runs modally, starting from `initial`; nothing when the user cancels.
    // The window's state may change while it runs (results keep arriving).
    virtual std::optional<QColor> pickColour(const QColor &initial);
};
