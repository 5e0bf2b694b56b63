#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class confirmDialog;
}

// A message with one OK button, either framed or as a frameless pop-up that
// closes on a click outside it. Without its OK button (hideOk) it is the
// prompt that waits for a key press on a board and is closed by its owner.
class confirmDialog : public QDialog
{
    Q_OBJECT

public:
    confirmDialog(QWidget *parent, const QString &message, const QString &okText, bool hideOk, bool popup);
    ~confirmDialog() override;

private slots:
    void on_BtnDefaultKeyMouse_12_clicked();

private:
    std::unique_ptr<Ui::confirmDialog> ui;
};
