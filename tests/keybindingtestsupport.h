#pragma once

// Shared by the key-binding window tests and their screenshots: the key
// dialog answered from inside its own loop, and the key-map writes a
// simulated board received.

#include "commandframe.h"
#include "keymapdialog.h"
#include "simulatedboard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include <functional>

// Native scan codes as X11 and Wayland deliver them (evdev code + 8).
constexpr quint32 kNativeKeyA = 38;
constexpr quint32 kNativePrintScreen = 107;
constexpr int kUsageA = 4;

// Answers the next key dialog once it is shown: `answer` runs inside the
// dialog's loop. A dialog left open for long is rejected, so a failing
// test ends instead of hanging.
class KeyDialogAnswer : public QObject
{
public:
    static constexpr int kLimitMs = 20000;

    explicit KeyDialogAnswer(std::function<void(KeyMapDialog &)> answer)
    {
        m_clock.start();
        connect(&m_poll, &QTimer::timeout, this, [this, answer] {
            auto *dialog = qobject_cast<KeyMapDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            m_poll.stop();
            if (m_clock.elapsed() > kLimitMs) {
                dialog->reject();
                return;
            }
            answered = true;
            answer(*dialog);
        });
        m_poll.start(5);
    }

    bool answered = false;

private:
    QTimer m_poll;
    QElapsedTimer m_clock;
};

// A key typed on the dialog as the platform delivers it.
inline void typeKey(KeyMapDialog &dialog, int key, quint32 nativeScanCode)
{
    for (QEvent::Type type : {QEvent::ShortcutOverride, QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, Qt::NoModifier, nativeScanCode, 0, 0);
        QApplication::sendEvent(&dialog, &event);
    }
}

inline void pressCancel(KeyMapDialog &dialog)
{
    dialog.findChild<QPushButton *>(QStringLiteral("pushButton_28"))->click();
}

// The payloads [1, mode, 50 bytes] of the board's key-map writes, in order.
inline QList<QByteArray> keyMapWrites(const SimulatedBoard &board)
{
    QList<QByteArray> writes;
    for (const LoggedFrame &frame : board.frameLog()) {
        const QByteArray payload = frame.payload();
        if (frame.command() == CMD_SYNC_KEY_MAP && !payload.isEmpty() && payload.at(0) == 1)
            writes << payload;
    }
    return writes;
}
