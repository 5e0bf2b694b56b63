// The keyboard and DS4 pages with boards that do not all run those modes:
// each board sends the key map of its own run mode, so a byte of such a
// page reaches only the boards running the page's mode, and what the window
// says saved is what the boards hold.

#include "connectedwindowfixture.h"
#include "keybindingtestsupport.h"

#include "devicekind.h"
#include "messageboxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace WindowWidgets;

namespace {


// Changes the named control as a user would: a bind button answered with
// the A key, a clear button, the next item of a combo, a box toggled, a
// radio button chosen. Through the signals: a 2P control is disabled while
// no board reports role 1, yet its slot must still behave.
void changeControl(QWidget *w, const QString &name)
{
    QWidget *control = w->findChild<QWidget *>(name);
    QVERIFY2(control, qPrintable(name));
    if (auto *combo = qobject_cast<QComboBox *>(control)) {
        combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
    } else if (auto *box = qobject_cast<QCheckBox *>(control)) {
        box->setChecked(!box->isChecked());
    } else if (auto *radio = qobject_cast<QRadioButton *>(control)) {
        QVERIFY(!radio->isChecked());
        radio->setChecked(true);
        emit radio->clicked(true);
    } else if (name.contains(QLatin1String("Bind"))) {
        KeyDialogAnswer answer([](KeyMapDialog &dialog) { typeKey(dialog, Qt::Key_A, kNativeKeyA); });
        emit static_cast<QPushButton *>(control)->clicked();
        QVERIFY(answer.answered);
    } else {
        emit static_cast<QPushButton *>(control)->clicked();
    }
}

// What a combo, box or radio button shows; nothing for a button.
QVariant shownBy(const QWidget *control)
{
    if (const auto *combo = qobject_cast<const QComboBox *>(control))
        return combo->currentIndex();
    if (const auto *button = qobject_cast<const QAbstractButton *>(control); button && button->isCheckable())
        return button->isChecked();
    return QVariant();
}

} // namespace

class TestWindowKeyMapModes : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    void pageByteOnlyIntoItsMode_data();
    void pageByteOnlyIntoItsMode();
};

void TestWindowKeyMapModes::pageByteOnlyIntoItsMode_data()
{
    QTest::addColumn<bool>("single");
    QTest::addColumn<int>("mode1P");
    QTest::addColumn<int>("mode2P");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("sides");   // the boards that take the byte

    QTest::newRow("1P key, 1P board in mode 1")
        << false << kHidMode << kKeyboardMode << "btnKeyboardBind1p_1" << kKeyboardMode << 0 << 0;
    QTest::newRow("2P key, 2P board in mode 1")
        << false << kKeyboardMode << kHidMode << "btnKeyboardBind2p_3" << kKeyboardMode << 2 << 0;
    QTest::newRow("2P key, 1P board in mode 1")
        << false << kHidMode << kKeyboardMode << "btnKeyboardBind2p_3" << kKeyboardMode << 2 << 2;
    QTest::newRow("1P clear, 1P board in mode 3")
        << false << kControllerMode << kKeyboardMode << "btnKeyboardClear1p_2" << kKeyboardMode << 1 << 0;
    QTest::newRow("1P turntable as mouse")
        << false << kHidMode << kKeyboardMode << "RadioTruntableAsMouse1pAsMouse" << kKeyboardMode << 23 << 0;
    QTest::newRow("2P mouse axis reversed")
        << false << kKeyboardMode << kHidMode << "checkBoxKeyboardTurntableReserve2p" << kKeyboardMode << 25 << 0;
    QTest::newRow("DS4 1P B1, 1P board in mode 4")
        << false << kKeyboardMode << kDs4Mode << "comboBoxBtnMap_1" << kDs4Mode << 0 << 0;
    QTest::newRow("DS4 2P CW, 1P board in mode 4")
        << false << kKeyboardMode << kDs4Mode << "comboBoxBtnMap2P_13" << kDs4Mode << 23 << 2;
    QTest::newRow("DS4 1P as analogs")
        << false << kHidMode << kDs4Mode << "radioBtnAnalogs1p" << kDs4Mode << 24 << 0;
    QTest::newRow("single board in mode 1, key")
        << true << kHidMode << 0 << "btnKeyboardBind1p_1" << kKeyboardMode << 0 << 0;
    QTest::newRow("single board in mode 1, E3")
        << true << kHidMode << 0 << "btnKeyboardBindE3" << kKeyboardMode << 12 << 0;
    QTest::newRow("single board in mode 5, E3 button")
        << true << kDs4Mode << 0 << "comboBoxBtnMap2P_8" << kDs4Mode << 11 << 1;
}

void TestWindowKeyMapModes::pageByteOnlyIntoItsMode()
{
    QFETCH(bool, single);
    QFETCH(int, mode1P);
    QFETCH(int, mode2P);
    QFETCH(QString, control);
    QFETCH(int, page);
    QFETCH(int, byte);
    QFETCH(int, sides);

    QList<BoardPtr> boards;
    if (single) {
        boards << addBoard(DEV_SINGLE);
    } else {
        boards = doubleController(mode1P);
        // Boards of different run modes are compared at the second read;
        // the question left without an answer syncs nothing.
        tips.answer = kNoAnswer;
    }
    const int modes[2] = {mode1P, mode2P};
    for (int side = 0; side < boards.size(); ++side) {
        BoardConfig config = boards[side]->config();
        config.runMode = quint8(modes[side]);
        boards[side]->setConfig(config);
    }
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    // As after the read of a board that runs the page's mode.
    byName<QTabWidget>(w, "tabWidget")->setCurrentIndex(page);
    quint8 before[2] = {};
    for (int side = 0; side < boards.size(); ++side)
        before[side] = recordByte(w->workerOf(side), page, byte);

    const QVariant shownBefore = shownBy(w->findChild<QWidget *>(control));
    changeControl(w, control);

    if (w->writeTimeoutRunning())
        QTRY_VERIFY(tips.count(TipKey::SetParam_hint) + tips.count(TipKey::SetParam_hint1) > 0);
    for (int side = 0; side < boards.size(); ++side) {
        const UsbHandleThread *worker = w->workerOf(side);
        // What the window says saved is what the board holds.
        QCOMPARE(keyMapOf(boards[side], page), recordKeyMap(worker, page));
        QCOMPARE(recordByte(worker, page, byte) != before[side], (sides & (1 << side)) != 0);
        const QList<QByteArray> writes = keyMapWrites(*boards[side]);
        QCOMPARE(writes.size(), sides != 0 ? 1 : 0);
        // Each board sends the key map of its own run mode.
        for (const QByteArray &write : writes)
            QCOMPARE(int(write.at(1)), modes[side]);
    }
    // A change no board takes is not sent and not said saved, and its
    // control shows again what it showed.
    QCOMPARE(w->writeTimeoutRunning(), false);
    if (sides == 0)
        QCOMPARE(shownBy(w->findChild<QWidget *>(control)), shownBefore);
    QCOMPARE(tips.count(TipKey::SetParam_hint), sides != 0 ? 1 : 0);
    QCOMPARE(tips.count(TipKey::SetParam_hint1), 0);
}

QTEST_MAIN(TestWindowKeyMapModes)
#include "tst_windowkeymapmodes.moc"
