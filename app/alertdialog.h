#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class AlertDialog;
}

// A question with an OK and a Cancel button; accepted by OK only.
class AlertDialog : public QDialog
{
    Q_OBJECT

public:
    AlertDialog(QWidget *parent, const QString &message, const QString &okText, const QString &cancelText);
    ~AlertDialog() override;

private slots:
    void on_BtnDefaultKeyMouse_12_clicked();
    void on_BtnDefaultKeyMouse_13_clicked();

private:
    std::unique_ptr<Ui::AlertDialog> ui;
};
