#pragma once

// Shared by the key-binding window tests and their screenshots: the key
// dialog answered from inside its own loop, the key-map writes a simulated
// board received, and the key maps a board and a worker's record hold.

#include "commandframe.h"
#include "devicekind.h"
#include "keymapdialog.h"
#include "simulatedboard.h"
#include "simulatedbus.h"
#include "usbhandlethread.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMutexLocker>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

// Native scan codes as X11 and Wayland deliver them (evdev code + 8).
constexpr quint32 kNativeKeyA = 38;
constexpr quint32 kNativePrintScreen = 107;
constexpr int kUsageA = 4;

// Run modes whose pages hold key bindings.
constexpr int kHidMode = 1;
constexpr int kControllerMode = 3;
constexpr int kKeyboardMode = 4;
constexpr int kDs4Mode = 5;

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

inline QByteArray keyMapOf(const std::shared_ptr<SimulatedBoard> &board, int mode)
{
    const BoardConfig config = board->config();
    const auto &map = config.modeKeyMap[size_t(mode)];
    return QByteArray(reinterpret_cast<const char *>(map.data()), int(map.size()));
}

inline QByteArray recordKeyMap(const UsbHandleThread *worker, int mode)
{
    QMutexLocker lock(&worker->ioMutex);
    return QByteArray(reinterpret_cast<const char *>(worker->modeKeyMap[mode]), kKeyMapSize);
}

inline quint8 recordByte(const UsbHandleThread *worker, int mode, int byte)
{
    QMutexLocker lock(&worker->ioMutex);
    return worker->modeKeyMap[mode][byte];
}

// A double controller on the bus whose boards run `mode`; the 2P board
// reports `secondRole`.
inline QList<std::shared_ptr<SimulatedBoard>> doubleController(int mode, quint8 secondRole = 1)
{
    const QList<std::shared_ptr<SimulatedBoard>> boards = SimulatedBus::instance().addPreset(DEV_DOUBLE, uint8_t(mode));
    BoardConfig config = boards[1]->config();
    config.runRole = secondRole;
    boards[1]->setConfig(config);
    return boards;
}
