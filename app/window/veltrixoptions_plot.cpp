// The plot test dialog, opened from the hidden test button.

#include "veltrixoptions.h"

#include "dialogplot.h"

void VELTRIXoptions::on_pushButtonTest_clicked()
{
    DialogPlot dialog(this);
    dialog.exec();
}
