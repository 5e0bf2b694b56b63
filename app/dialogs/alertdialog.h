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

    // Only the two buttons answer: Escape and closing do nothing. For a
    // question where either answer changes a board, so no key may choose.
    void setAnswerRequired(bool required) { m_answerRequired = required; }
    // A button was pressed (the dialog may also end without an answer,
    // when the application quits or its owner rejects it).
    bool answered() const { return m_answered; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_BtnDefaultKeyMouse_12_clicked();
    void on_BtnDefaultKeyMouse_13_clicked();

private:
    std::unique_ptr<Ui::AlertDialog> ui;
    bool m_answerRequired = false;
    bool m_answered = false;
};
