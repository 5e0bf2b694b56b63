#pragma once

// Shared by the window tests of the editing controls: the write frames a
// board received, which side serves a board, and the wait until the boards
// of a set are connected and read.

#include "connectedwindowfixture.h"

#include "commandframe.h"
#include "executeresult.h"
#include "littleendian.h"

#include <QByteArray>
#include <QList>
#include <QMutexLocker>

namespace ControlsTest {

// The payloads of the board's write requests of `command`, in order.
inline QList<QByteArray> writesOf(const BoardPtr &board, uint8_t command)
{
    QList<QByteArray> list;
    for (const LoggedFrame &frame : board->frameLog()) {
        const QByteArray payload = frame.payload();
        if (frame.command() == command && !payload.isEmpty() && payload.at(0) == 1)
            list << payload;
    }
    return list;
}

// A u16 of a CMD_SYNC_GLOBAL_PARAM payload [1, 25 × u16].
inline quint16 globalValueAt(const QByteArray &write, int index)
{
    return LittleEndian::readU16(reinterpret_cast<const uint8_t *>(write.constData()) + 1 + 2 * index);
}

// A u16 of a CMD_SYNC_GBLOBAL_MODE_PARAM payload [1, mode, 25 × u16].
inline quint16 modeValueAt(const QByteArray &write, int index)
{
    return LittleEndian::readU16(reinterpret_cast<const uint8_t *>(write.constData()) + 2 + 2 * index);
}

// The side whose worker serves `board`, or -1.
inline int sideOf(TestWindow *window, const BoardPtr &board)
{
    const QString path = SimulatedBus::instance().pathOf(board);
    for (int side = 0; side < 2; ++side) {
        const UsbHandleThread *worker = window->workerOf(side);
        QMutexLocker lock(&worker->ioMutex);
        if (worker->isConnected != 0 && worker->devicePath == path)
            return side;
    }
    return -1;
}

// Runs `read` on the worker's record under its ioMutex.
template <typename Fn>
auto underLock(const UsbHandleThread *worker, Fn &&read)
{
    QMutexLocker lock(&worker->ioMutex);
    return read(*worker);
}

// Every board with a count in `before` (not -1) received more writes of
// `command` than that, and the window's cycle has ended.
inline bool waitWrites(TestWindow *window, const QList<BoardPtr> &boards, uint8_t command, const QList<int> &before,
                       int timeoutMs = ConnectedWindowTest::kWaitMs)
{
    return QTest::qWaitFor(
        [&] {
            for (int i = 0; i < boards.size(); ++i) {
                if (before[i] >= 0 && writesOf(boards[i], command).size() <= before[i])
                    return false;
            }
            return !window->writeCycles().isOpen();
        },
        timeoutMs);
}

} // namespace ControlsTest
