/*
 * Builds the form and adds minimise and maximise buttons to the flags the dialog already has.
 */
#include "dialogplot.h"

#include "ui_dialogplot.h"

DialogPlot::DialogPlot(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::DialogPlot>())
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
}

DialogPlot::~DialogPlot() = default;
