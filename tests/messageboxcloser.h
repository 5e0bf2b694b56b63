/*
 * Polls every 5 ms for an active modal message box, copies what it shows into public fields and
 * presses OK, so that a test can pass a blocking dialog and check it afterwards.
 */
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

// Clicks OK on the next message box and remembers what it showed, and
// whether the main window existed by then.
class MessageBoxCloser : public QObject
{
public:
    MessageBoxCloser()
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // Stopped before the click, so one object answers one box.
            m_poll.stop();
            // Copied first: the click ends the box, and its owner may destroy it.
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (widget->inherits("VELTRIXoptions"))
                    windowExisted = true;
            }
            box->button(QMessageBox::Ok)->click();
        });
        m_poll.start(5);
    }

    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool windowExisted = false;

private:
    QTimer m_poll;
};
