/*
 * Builds a one-button message in one of two window styles chosen at construction. The form holds
 * the widgets for both styles, and the constructor hides those that the chosen one does not use.
 */
#include "confirmdialog.h"

#include "dialogstylesheet.h"
#include "ui_confirmdialog.h"

#include <QIcon>

confirmDialog::confirmDialog(QWidget *parent, const QString &message, const QString &okText, bool hideOk,
                             bool popup)
    : QDialog(parent)
    , ui(std::make_unique<Ui::confirmDialog>())
{
    ui->setupUi(this);
    setStyleSheet(dialogStyleSheet());

    setWindowTitle(QStringLiteral(" "));
    if (popup) {
        // The disabled top-edge button stays as a bar in place of a frame.
        setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    } else {
        setWindowFlags(windowFlags() & ~(Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint));
        ui->BtnDefaultKeyMouse_13->hide();
    }
    if (hideOk)
        ui->BtnDefaultKeyMouse_12->hide();
    ui->labelTips->setText(dialogMessageText(message));
    ui->BtnDefaultKeyMouse_12->setText(okText);
    setWindowIcon(QIcon(QStringLiteral(":/base-widget-pic/img/base-widget-pic/Dialog-Confirm.png")));
}

confirmDialog::~confirmDialog() = default;

void confirmDialog::on_BtnDefaultKeyMouse_12_clicked()
{
    // Closing goes through QDialog's reject(), so exec() returns the same result for OK as for
    // closing the window.
    close();
}
