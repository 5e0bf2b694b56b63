#pragma once

#include <QLineEdit>

// The kit's single-line editor: a plain QLineEdit that keeps the size it is
// given (the window places it with setFixedSize).
class ElaLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit ElaLineEdit(QWidget *parent = nullptr);
};
