/*
 * Sets a fixed size policy, so layouts neither stretch nor shrink it.
 */
#include "elalineedit.h"

ElaLineEdit::ElaLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}
