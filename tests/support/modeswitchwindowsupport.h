#pragma once

// What the mode-switch window tests share: boards that start in one game
// mode, a window connected to them, and the click that asks for another.

#include "connectedwindowfixture.h"

#include <QComboBox>
#include <QPushButton>

namespace ModeSwitchTest {

constexpr int kOldMode = 2;
constexpr int kNewMode = 4;

inline void setRunMode(const BoardPtr &board, int mode)
{
    BoardConfig config = board->config();
    config.runMode = uint8_t(mode);
    board->setConfig(config);
}

} // namespace ModeSwitchTest

class ModeSwitchWindowTest : public ConnectedWindowTest
{
protected:
    // Boards of `kind` in kOldMode, the window connected to them.
    QList<BoardPtr> connectInOldMode(DeviceKind kind, int timingDivisor = kTimingDivisor)
    {
        using namespace ModeSwitchTest;
        const QList<BoardPtr> boards = kind == DEV_DOUBLE ? addBoards(DEV_DOUBLE) : QList<BoardPtr>{addBoard(kind)};
        for (const BoardPtr &board : boards) {
            setRunMode(board, kOldMode);
            board->setRestartDelayMs(30);
        }
        openWindow(kScanDivisor, timingDivisor);
        if (!waitConnected())
            qWarning("connectInOldMode: not connected");
        return boards;
    }

    // Picks kNewMode and clicks the switch button.
    void clickSwitch()
    {
        TestWindow *w = window();
        byName<QComboBox>(w, "comboBox")->setCurrentIndex(ModeSwitchTest::kNewMode);
        QVERIFY(byName<QPushButton>(w, "BtnChangeModeBtn")->isEnabled());
        byName<QPushButton>(w, "BtnChangeModeBtn")->click();
    }
};
