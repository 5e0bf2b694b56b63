/*
 * Plain forwarding; setupForm goes first, since retranslateUi writes through the pointers it
 * fills.
 */
#include "formsetup.h"

#include "ui_veltrixoptions.h"

void setupForm(Ui_VELTRIXoptions *ui, QMainWindow *window)
{
    ui->setupUi(window);
}

void retranslateForm(Ui_VELTRIXoptions *ui, QMainWindow *window)
{
    ui->retranslateUi(window);
}
