/*
 * Drives a mode change through the real window on simulated boards and logs how a key mapping
 * control looks afterwards. Each row gives the board kind and the mode the boards start in; the
 * boards are configured before the window opens, so the first connection already reads that mode.
 * The final state is logged, not compared.
 */
#include "connectedwindowfixture.h"
#include "keybindingtestsupport.h"
using namespace WindowWidgets;
class TestScratch : public ConnectedWindowTest
{
    Q_OBJECT
private slots:
    void enabling_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("from");
        QTest::newRow("double 0") << int(DEV_DOUBLE) << 0;
        QTest::newRow("double 3") << int(DEV_DOUBLE) << 3;
        QTest::newRow("single 0") << int(DEV_SINGLE) << 0;
    }
    void enabling()
    {
        QFETCH(int, kind);
        QFETCH(int, from);
        const QList<BoardPtr> boards = addBoards(DeviceKind(kind));
        for (const BoardPtr &b : boards) {
            BoardConfig c = b->config();
            c.runMode = uint8_t(from);
            c.modeKeyMap[5][24] = 1;
            b->setConfig(c);
            b->setRestartDelayMs(5);
        }
        TestWindow *w = openWindow();
        QVERIFY(waitConnected());
        byName<QComboBox>(w, "comboBox")->setCurrentIndex(5);
        byName<QPushButton>(w, "BtnChangeModeBtn")->click();
        QTRY_VERIFY_WITH_TIMEOUT(tips.count(TipKey::SwitchModeSuccess_hint) == 1, kWaitMs);
        QTRY_VERIFY(!w->flowBusy());
        QWidget *axis = byName<QWidget>(w, "comboBoxBtnMap_11");
        // WA_ForceDisabled tells whether the widget itself was disabled; isEnabled() would also be
        // false because of a disabled parent.
        qInfo() << "ownEnabled" << !axis->testAttribute(Qt::WA_ForceDisabled) << "visible" << axis->isVisible()
                << "buttons" << byName<QRadioButton>(w, "radioBtnButtons1p")->isChecked() << boards.first()->config().runMode << tips.keys();
    }
};
QTEST_MAIN(TestScratch)
#include "tst_scratch.moc"
