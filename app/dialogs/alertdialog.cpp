/*
 * Builds a question dialog whose two buttons end it, and shuts the other ways out while an answer
 * is required. Each button slot records that it was pressed before ending the dialog, so the
 * caller can tell a button from another ending.
 */
#include "alertdialog.h"

#include "dialogstylesheet.h"
#include "ui_alertdialog.h"

#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>

AlertDialog::AlertDialog(QWidget *parent, const QString &message, const QString &okText,
                         const QString &cancelText)
    : QDialog(parent)
    , ui(std::make_unique<Ui::AlertDialog>())
{
    ui->setupUi(this);
    setStyleSheet(dialogStyleSheet());

    setWindowTitle(QStringLiteral(" "));
    ui->labelTips->setText(dialogMessageText(message));
    ui->BtnDefaultKeyMouse_12->setText(okText);
    ui->BtnDefaultKeyMouse_13->setText(cancelText);
    // Changing window flags hides a visible widget, so this belongs before the dialog is shown.
    setWindowFlags(windowFlags() & ~(Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint));
    setWindowIcon(QIcon(QStringLiteral(":/base-widget-pic/img/base-widget-pic/Dialog-Alert.png")));
}

AlertDialog::~AlertDialog() = default;

void AlertDialog::keyPressEvent(QKeyEvent *event)
{
    // QDialog's own handler would reject the dialog on this key, so it is consumed first.
    if (m_answerRequired && event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AlertDialog::closeEvent(QCloseEvent *event)
{
    if (m_answerRequired) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void AlertDialog::on_BtnDefaultKeyMouse_12_clicked()
{
    m_answered = true;
    accept();
}

void AlertDialog::on_BtnDefaultKeyMouse_13_clicked()
{
    m_answered = true;
    reject();
}
