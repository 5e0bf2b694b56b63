/*
 * Runs each message in a dialog on the stack, which is gone when the call returns, and reduces a
 * question's result to a number.
 */
#include "messageboxes.h"

#include "alertdialog.h"
#include "confirmdialog.h"

void ShowTip(QWidget *parent, const QString &message, const QString &buttonText, bool popup)
{
    confirmDialog dialog(parent, message, buttonText, false, popup);
    dialog.exec();
}

int ShowAlert(QWidget *parent, const QString &message, const QString &okText, const QString &cancelText)
{
    AlertDialog dialog(parent, message, okText, cancelText);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

int ShowChoice(QWidget *parent, const QString &message, const QString &okText, const QString &cancelText)
{
    AlertDialog dialog(parent, message, okText, cancelText);
    dialog.setAnswerRequired(true);
    const int result = dialog.exec();
    // Checked before the result, because an ending without a button would otherwise read as 0, the
    // same as Cancel.
    if (!dialog.answered())
        return kNoAnswer;
    return result == QDialog::Accepted ? 1 : 0;
}
