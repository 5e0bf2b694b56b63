// Outside events of the randomized checker: boards leaving and coming
// back, late, missing and refused replies, a board that cannot be opened
// across its restart, another USB device, a slow read, a mode block's
// reads later than the next request's wait for them.

#include "chaosdriver.h"

using namespace Chaos;

namespace {

// Commands whose replies an event delays or drops.
constexpr uint8_t kCommands[] = {
    CMD_SYNC_GLOBAL_PARAM, CMD_SYNC_GBLOBAL_MODE_PARAM, CMD_SYNC_GBLOBAL_PARAM_MASK, CMD_SAVE_PARAM,
    CMD_SYNC_RUN_MODE,     CMD_SYNC_RUN_ROLE,           CMD_SYNC_GLOBAL_PARAM_DEFAULT, CMD_SYC_TURNTABLE_LEVEL,
    CMD_SYNC_KEY_MAP,      CMD_SET_RGB,                 CMD_SET_DEFAULT,             CMD_SYNC_SLEEP,
    CMD_SYNC_LIGHTBARCOLOR, CMD_SYNC_VERSION,
};
// Commands that write.
constexpr uint8_t kWrites[] = {
    CMD_SYNC_GLOBAL_PARAM, CMD_SYNC_GBLOBAL_MODE_PARAM, CMD_SYNC_GBLOBAL_PARAM_MASK, CMD_SYNC_RUN_MODE,
    CMD_SYNC_RUN_ROLE,     CMD_SYC_TURNTABLE_LEVEL,     CMD_SYNC_KEY_MAP,            CMD_SET_RGB,
    CMD_SYNC_SLEEP,        CMD_SYNC_LIGHTBARCOLOR,
};

template <size_t N>
uint8_t pick(const uint8_t (&list)[N], uint32_t draw)
{
    return list[draw % N];
}

} // namespace

void ChaosDriver::later(int ms, std::function<void()> what)
{
    ++m_pendingLater;
    QTimer::singleShot(ms, window(), [this, what = std::move(what)] {
        what();
        --m_pendingLater;
        m_lastEventAt = m_clock.elapsed();
    });
}

BoardPtr ChaosDriver::someBoard(uint32_t draw) const
{
    return m_boards.at(int(draw % uint32_t(m_boards.size())));
}

void ChaosDriver::event(const Step &step)
{
    SimulatedBus &bus = SimulatedBus::instance();
    const BoardPtr board = someBoard(step.a);
    const int boardIndex = m_boards.indexOf(board);
    switch (Ev(step.kind)) {
    case Ev::Replug: {
        note(QStringLiteral("   board %1 leaves").arg(boardIndex));
        bus.unplug(board);
        later(100 + int(step.b % 1400), [this, board, boardIndex] {
            note(QStringLiteral("   board %1 back").arg(boardIndex));
            SimulatedBus::instance().plug(board);
        });
        break;
    }
    case Ev::ReplugBoth: {
        for (const BoardPtr &each : qAsConst(m_boards))
            bus.unplug(each);
        later(100 + int(step.b % 1400), [this] {
            note(QStringLiteral("   boards back"));
            for (const BoardPtr &each : qAsConst(m_boards))
                SimulatedBus::instance().plug(each);
        });
        break;
    }
    case Ev::LateReply: {
        ReplyFault late;
        late.delayMs = int(step.b % 1800);
        late.count = 1 + int(step.c % 6);
        const uint8_t command = pick(kCommands, step.d);
        note(QStringLiteral("   board %1: the next %2 replies of command %3 %4 ms late")
                 .arg(boardIndex).arg(late.count).arg(command).arg(late.delayMs));
        board->setReplyFault(command, late);
        break;
    }
    case Ev::MissingReply: {
        ReplyFault missing;
        missing.noReply = true;
        missing.count = 1 + int(step.c % 2);
        const uint8_t command = pick(kCommands, step.d);
        note(QStringLiteral("   board %1: %2 replies of command %3 missing").arg(boardIndex).arg(missing.count).arg(command));
        board->setReplyFault(command, missing);
        break;
    }
    case Ev::WriteRefused: {
        // A write a board does not take goes without its echo: an echo is
        // all a write's reply says, so one with a refusing byte would be a
        // success by the protocol.
        ReplyFault refused;
        refused.noReply = true;
        refused.writesOnly = true;
        refused.count = 1;
        const uint8_t command = pick(kWrites, step.d);
        note(QStringLiteral("   board %1: the next write of command %2 refused").arg(boardIndex).arg(command));
        board->setReplyFault(command, refused);
        break;
    }
    case Ev::HeldUnopenable: {
        note(QStringLiteral("   board %1 restarts and cannot be opened for a while").arg(boardIndex));
        BoardFaults faults = board->faults();
        faults.failOpen = true;
        board->setFaults(faults);
        bus.unplug(board);
        later(50 + int(step.b % 500), [board] { SimulatedBus::instance().plug(board); });
        later(500 + int(step.c % 2000), [this, board, boardIndex] {
            note(QStringLiteral("   board %1 can be opened again").arg(boardIndex));
            BoardFaults opened = board->faults();
            opened.failOpen = false;
            board->setFaults(opened);
        });
        break;
    }
    case Ev::OtherDevice: {
        SimulatedDevice other;
        other.vendorId = 0x1234;
        other.productId = 0x5678;
        other.interfaceNumber = 0;
        other.productString = QStringLiteral("Other device");
        bus.addDevice(other);
        const QString path = bus.devices().last().path;
        later(200 + int(step.b % 1000), [path] { SimulatedBus::instance().unplugPath(path); });
        break;
    }
    case Ev::SlowRead: {
        // The board's reads of its settings answer late, then it is read again.
        ReplyFault slow;
        slow.delayMs = 250 + int(step.b % 200);
        slow.readsOnly = true;
        slow.count = 40;
        note(QStringLiteral("   board %1 reads slowly (%2 ms a reply) and comes back").arg(boardIndex).arg(slow.delayMs));
        for (uint8_t command : {uint8_t(CMD_SYNC_GLOBAL_PARAM), uint8_t(CMD_SYNC_GBLOBAL_MODE_PARAM), uint8_t(CMD_SYNC_KEY_MAP)})
            board->setReplyFault(command, slow);
        bus.unplug(board);
        later(50 + int(step.c % 300), [board] { SimulatedBus::instance().plug(board); });
        break;
    }
    case Ev::LateModeRead: lateModeRead(step, board, boardIndex); break;
    case Ev::Count: break;
    }
}

void ChaosDriver::lateModeRead(const Step &step, const BoardPtr &board, int boardIndex)
{
    // Reads of a mode block answered after the next request's wait for
    // them ended, while it waits for its own; then the board is read again.
    ReplyFault late;
    late.delayMs = 3100 + int(step.b % 1300);
    late.readsOnly = true;
    late.count = 2 + int(step.c % 2);
    const uint8_t command = step.d % 4 ? CMD_SYNC_GBLOBAL_MODE_PARAM : CMD_SYNC_GBLOBAL_PARAM_MASK;
    note(QStringLiteral("   board %1: the next %2 reads of command %3 %4 ms late, and it comes back")
             .arg(boardIndex).arg(late.count).arg(command).arg(late.delayMs));
    board->setReplyFault(command, late);
    const auto requests = [board, command] { return int(board->receivedCommands().count(command)); };
    const int before = requests();
    SimulatedBus::instance().unplug(board);
    QTest::qWait(50 + int(step.c % 300));
    SimulatedBus::instance().plug(board);
    // The fault holds until its reads went out, whatever step comes next;
    // a board connected without them (a factory board's) is not waited for.
    QElapsedTimer waited;
    waited.start();
    while (requests() < before + late.count && (!quietNow() || waited.elapsed() < 500) &&
           waited.elapsed() < 8000 * VELTRIX_TEST_SLOWDOWN)
        QTest::qWait(20);
}
