#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>

// Clicks OK on the next message box and remembers what it showed, and
// whether the main window existed by then.
class MessageBoxCloser : public QObject
{
public:
    MessageBoxCloser();

    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool windowExisted = false;

private:
    QTimer m_poll;
};
