#include "colourpicker.h"

#include <QColorDialog>

namespace {

ColourPicker *&installedPicker()
{
    static ColourPicker *installed = nullptr;
    return installed;
}

} // namespace

ColourPicker::~ColourPicker()
{
    if (installedPicker() == this)
        installedPicker() = nullptr;
}

ColourPicker *ColourPicker::current()
{
    static ColourPicker fallback;
    ColourPicker *installed = installedPicker();
    return installed ? installed : &fallback;
}

void ColourPicker::install(ColourPicker *picker)
{
    installedPicker() = picker;
}

std::optional<QColor> ColourPicker::pickColour(const QColor &initial)
{
    // Qt's own dialog, not the desktop's, and without a parent, so it looks
    // the same everywhere and does not take the window's style sheet.
    QColorDialog dialog(initial);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedColor();
}
