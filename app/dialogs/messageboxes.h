#pragma once

#include <QString>

class QWidget;

// The window's two modal message helpers. Both run a nested event loop:
// worker results keep arriving while the dialog is open.

// A tip with one button; returns when it is closed.
void ShowTip(QWidget *parent, const QString &message, const QString &buttonText, bool popup);

// A question; 1 for OK, 0 for Cancel, Escape or closing.
int ShowAlert(QWidget *parent, const QString &message, const QString &okText, const QString &cancelText);

// A question that only its two buttons answer: Escape and closing do
// nothing. 1 for OK, 0 for Cancel, kNoAnswer when it ended without a button
// (the application quits, or its owner closed it).
constexpr int kNoAnswer = -1;
int ShowChoice(QWidget *parent, const QString &message, const QString &okText, const QString &cancelText);
