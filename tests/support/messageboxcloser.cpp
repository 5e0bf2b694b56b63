/*
 * Polls every 5 ms, also inside a message box's own event loop, then copies what the box shows and
 * clicks OK.
 */
#include "messageboxcloser.h"

#include <QAbstractButton>
#include <QApplication>

MessageBoxCloser::MessageBoxCloser()
{
    connect(&m_poll, &QTimer::timeout, this, [this] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped for good: one object answers one box.
        m_poll.stop();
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
