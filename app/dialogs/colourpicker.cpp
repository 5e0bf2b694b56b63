#include "colourpicker.h"

#include <QColorDialog>

ColourPicker::~ColourPicker() = default;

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
