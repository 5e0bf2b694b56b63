// The main window after construction: its state, its widget families, the
// restart switches and its destruction (its wiring: tst_windowwiring). The HID layer is
// the simulated bus, with no boards on it.

#include "connectedwindowfixture.h"
#include "mainwindowtestsupport.h"

#include "commandframe.h"
#include "elaapplication.h"
#include "elalineedit.h"
#include "elatoggleswitch.h"
#include "loadingform.h"
#include "ui_veltrixoptions.h"
#include "usbhandlethread.h"
#include "usbhotplugdelete.h"
#include "usbmonitorthread.h"
#include "usedpisetting.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include <cstring>
#include <functional>
#include <memory>

using namespace WindowWidgets;

namespace {

const char kHelperArg[] = "--helper";
const char kRenamedWidget[] = "ComboBoxTurntableDeadZone_9";

// Renames one form widget once the window's native handle exists: after
// the form is built, before the constructor looks up the families.
class RenameAfterForm : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WinIdChange && watched->inherits("VELTRIXoptions")) {
            if (QObject *widget = watched->findChild<QObject *>(QLatin1String(kRenamedWidget)))
                widget->setObjectName(QStringLiteral("renamed"));
        }
        return false;
    }
};

// Child-process role: a window whose form lacks one looked-up widget.
int runHelper(int argc, char **argv)
{
    QApplication app(argc, argv);
    RenameAfterForm renamer;
    app.installEventFilter(&renamer);
    TestWindow window;
    return 0;
}

const char kPackFile[] = "languagepack.xml";

QSettings userSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("veltrixoptions"));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}


// The captions a single board's layout strips of their side, as the window
// shows them.
QStringList sideCaptions(const QWidget *window)
{
    QStringList captions;
    for (const char *name : {"label_50", "label_51", "label_275", "label1PTurntable", "label1PTurntablePS2Mode",
                             "label1PTurntableEAC2xMode", "label1PTurntableLR2Mode", "label1PTurntableControllerMode"})
        captions << byName<QLabel>(window, name)->text();
    captions << byName<QCheckBox>(window, "checkBoxLR2Turntable1")->text();
    for (const char *name : {"groupBox_7", "groupBox_13", "groupBox_32", "groupBox_37", "groupBox_11", "groupBox_2",
                             "groupBox_21"})
        captions << byName<QGroupBox>(window, name)->title();
    return captions;
}

// The toggle switch placed directly on the window: the DPI switch.
ElaToggleSwitch *dpiSwitchOf(QWidget *window)
{
    const auto switches = window->findChildren<ElaToggleSwitch *>(QString(), Qt::FindDirectChildrenOnly);
    return switches.size() == 1 ? switches.first() : nullptr;
}

// Until a board connects the window hides or disables its editing
// controls; this shows and enables the given containers for one check, as
// a connection would, and puts them back afterwards.
class ShownAsConnected
{
public:
    explicit ShownAsConnected(const QList<QWidget *> &containers)
        : m_containers(containers)
    {
        for (QWidget *widget : m_containers) {
            m_hidden << widget->isHidden();
            m_enabled << widget->isEnabled();
            widget->show();
            widget->setEnabled(true);
        }
    }
    ~ShownAsConnected()
    {
        for (int i = 0; i < m_containers.size(); ++i) {
            m_containers.at(i)->setHidden(m_hidden.at(i));
            m_containers.at(i)->setEnabled(m_enabled.at(i));
        }
    }

private:
    QList<QWidget *> m_containers;
    QList<bool> m_hidden;
    QList<bool> m_enabled;
};

// Waits until a single shot started now with the restart's delay, and a
// margin, has fired: a restart asked for before now would have been
// requested by then.
bool waitPastRestartDelay()
{
    constexpr int kRestartDelayMs = 500;
    QTimer sentinel;
    sentinel.setSingleShot(true);
    sentinel.setTimerType(Qt::PreciseTimer);
    bool passed = false;
    QObject::connect(&sentinel, &QTimer::timeout, [&passed] { passed = true; });
    sentinel.start(kRestartDelayMs + 100);
    return QTest::qWaitFor([&passed] { return passed; }, 30000);
}


} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void titleVersionAndSize();
    void modesAndPages();
    void hiddenWhenShown_data();
    void hiddenWhenShown();
    void overlayCentred();
    void kitWidgetsPlaced();
    void languageSelectorFromPack();
    void buttonMapListOpensWith25Rows();

    void familiesByName_data();
    void familiesByName();
    void familyBoxesEnableTheirControl_data();
    void familyBoxesEnableTheirControl();
    void familySlidersShowTheirValue_data();
    void familySlidersShowTheirValue();
    void keyArrays();
    void keyLabelPositions();
    void weightLevelValidator_data();
    void weightLevelValidator();
    void weightLevelEnterOnEmpty();

    void dpiSwitchFromSetting_data();
    void dpiSwitchFromSetting();
    void lightSwitchesRequestNoRestart();
    void dpiWriteFailureStillRestarts();
    void destroyDuringFirstScan();
    void missingWidgetStopsProgram();

private:
    std::unique_ptr<TestWindow> m_window;
    // Taken before the first event is handled: the first scan pass stops
    // the workers (each reports EXEC_DISCONNECTED) and shows the overlay.
    QStringList m_captionsBeforeResults;
    bool m_overlayHiddenBeforeScan = false;
    QByteArray m_packBytes;
};

void TestMainWindow::initTestCase()
{
    ElaApplication::instance()->init();
    QVERIFY(QFile::copy(QStringLiteral(VELTRIX_TEST_DATA_DIR "/mainwindow/languagepack.xml"), kPackFile));
    m_packBytes = readFile(kPackFile);

    m_window = std::make_unique<TestWindow>();
    m_captionsBeforeResults = sideCaptions(m_window.get());
    m_overlayHiddenBeforeScan = loadingForm(m_window.get())->isHidden();

    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestMainWindow::cleanupTestCase()
{
    m_window.reset();
}

void TestMainWindow::titleVersionAndSize()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("NOVELTRIX Dodezur V4.9"));
    QCOMPARE(byName<QLabel>(m_window.get(), "labelMapA_7")->text(), QStringLiteral("V4.9"));
    QCOMPARE(m_window->objectName(), QStringLiteral("VELTRIXoptions"));
    QCOMPARE(m_window->size(), QSize(1900, 1000));
    QCOMPARE(m_window->minimumSize(), QSize(1900, 1000));
    QCOMPARE(m_window->maximumSize(), QSize(1900, 1000));
    // Until a worker reports, the window takes the double controller's
    // kind: its captions keep the 1P that a single board's lose.
    QCOMPARE(m_captionsBeforeResults.size(), 16);
    for (const QString &caption : qAsConst(m_captionsBeforeResults))
        QVERIFY2(caption.contains(QLatin1String("1P")), qPrintable(caption));
    QVERIFY(!byName<QPushButton>(m_window.get(), "BtnStartUpdate")->isEnabled());
    QTimer *voltage = byName<QTimer>(m_window.get(), "voltageTimer");
    QVERIFY(voltage->isActive());
    QCOMPARE(voltage->interval(), 1000);
    QVERIFY(!m_window->writeTimeoutRunning());
    // Nothing is written to the user's settings at start.
    QVERIFY(!QFile::exists(userSettings().fileName()));
}

void TestMainWindow::modesAndPages()
{
    QComboBox *modes = byName<QComboBox>(m_window.get(), "comboBox");
    QCOMPARE(modes->count(), 6);
    const QStringList expected = {
        "PS2 and BLE mode", "EAC2dx and HID mode", "LR2 layout - controller mode",
        "Beatoraja layout - controller mode", "Keyboard and Mouse mode", "DS4 mode - for Steam",
    };
    for (int i = 0; i < modes->count(); ++i)
        QCOMPARE(modes->itemText(i), expected.at(i));
    QCOMPARE(byName<QTabWidget>(m_window.get(), "tabWidget")->currentIndex(), 0);
    QCOMPARE(byName<QTabWidget>(m_window.get(), "tabWidget")->count(), 7);
    QCOMPARE(byName<QTabWidget>(m_window.get(), "tabWidgetGlobal")->currentIndex(), 2);
}

void TestMainWindow::hiddenWhenShown_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"label_79", "label_80", "labelTestForDpi", "labelPowerLightBar", "labelPowerLightBtn",
                             "label1PDebug1", "label1PDebug2", "label1PDebug3", "label2PDebug1", "label2PDebug2",
                             "label2PDebug3", "label_148", "label_142", "label_149",
                             "horizontalSliderTurntablePWMReserveStopTime", "horizontalSliderTurntablePWMReserveStartTime",
                             "horizontalSliderTurntablePWMStopNormalTime", "labelTurntablePWMReserveStopTime",
                             "labelTurntablePWMReserveStartTime", "labelTurntablePWMStopNormalTime", "pushButtonTest",
                             "ComboBoxLightBar", "Btn1pLeftColor_2", "label_276"})
        QTest::newRow(name) << QString::fromLatin1(name);
    for (int i = 0; i < 8; ++i) {
        const QString name = QStringLiteral("labelDebugpara%1").arg(i);
        QTest::newRow(qPrintable(name)) << name;
    }
}

void TestMainWindow::hiddenWhenShown()
{
    QFETCH(QString, name);
    QWidget *widget = m_window->findChild<QWidget *>(name);
    QVERIFY(widget);
    QVERIFY(widget->isHidden());
}

void TestMainWindow::overlayCentred()
{
    LoadingForm *overlay = loadingForm(m_window.get());
    QCOMPARE(overlay->parentWidget(), m_window.get());
    QVERIFY(m_overlayHiddenBeforeScan);
    QCOMPARE(overlay->geometry(), QRect(630, 260, 640, 480));
    // Raised above every other child widget of the window.
    QWidget *top = nullptr;
    for (QObject *child : m_window->children()) {
        if (child->isWidgetType())
            top = static_cast<QWidget *>(child);
    }
    QCOMPARE(top, overlay);
}

void TestMainWindow::kitWidgetsPlaced()
{
    ElaToggleSwitch *dpi = dpiSwitchOf(m_window.get());
    QVERIFY(dpi);
    QCOMPARE(dpi->geometry(), QRect(1552, 37, 65, 16));
    QVERIFY(dpi->isVisible());

    QCOMPARE(buttonLightPowerSwitch(m_window.get())->parentWidget(), byName<QWidget>(m_window.get(), "tab_2"));
    QCOMPARE(buttonLightPowerSwitch(m_window.get())->geometry(), QRect(10, 160, 65, 16));
    QCOMPARE(turntableLightPowerSwitch(m_window.get())->parentWidget(), byName<QWidget>(m_window.get(), "tab_2"));
    QCOMPARE(turntableLightPowerSwitch(m_window.get())->geometry(), QRect(10, 220, 65, 16));
    // Shown on their page, which the window hides until a board connects.
    QVERIFY(buttonLightPowerSwitch(m_window.get())->isVisibleTo(byName<QWidget>(m_window.get(), "tab_2")));
    QVERIFY(turntableLightPowerSwitch(m_window.get())->isVisibleTo(byName<QWidget>(m_window.get(), "tab_2")));
    QVERIFY(byName<QTabWidget>(m_window.get(), "tabWidgetGlobal")->isHidden());

    const int ys[8] = {18, 42, 70, 96, 122, 144, 168, 194};
    for (int i = 0; i < 8; ++i) {
        ElaLineEdit *edit = debugParamEdit(m_window.get(), i);
        QVERIFY(edit);
        QCOMPARE(edit->parentWidget(), byName<QWidget>(m_window.get(), "tabPS2BLE_2"));
        QCOMPARE(edit->geometry(), QRect(530, ys[i], 175, 18));
        QCOMPARE(edit->minimumSize(), edit->maximumSize());
        QVERIFY(edit->isHidden());
    }
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(debugLabel(m_window.get(), 0, i)->alignment(), Qt::AlignLeft | Qt::AlignTop);
        QCOMPARE(debugLabel(m_window.get(), 1, i)->alignment(), Qt::AlignLeft | Qt::AlignTop);
    }
    QCOMPARE(sideLabel(m_window.get(), 0), byName<QLabel>(m_window.get(), "label_79"));
    QCOMPARE(sideLabel(m_window.get(), 1), byName<QLabel>(m_window.get(), "label_80"));
}

void TestMainWindow::languageSelectorFromPack()
{
    QComboBox *selector = byName<QComboBox>(m_window.get(), "comboBox_2");
    QCOMPARE(selector->count(), 3);
    QCOMPARE(selector->itemText(0), QStringLiteral("English"));
    QCOMPARE(selector->itemText(1), QStringLiteral("中文"));
    QCOMPARE(selector->itemText(2), QStringLiteral("日本语"));
    QCOMPARE(selector->currentIndex(), 1);
    QVERIFY(!selector->itemData(1).isValid());
    // Filling the selector switched no language, so the file is untouched.
    QCOMPARE(readFile(kPackFile), m_packBytes);
}

void TestMainWindow::buttonMapListOpensWith25Rows()
{
    QComboBox *combo = btnMapCombo(m_window.get(), 0, 0);
    QCOMPARE(combo->count(), 31);
    const ShownAsConnected shown({byName<QTabWidget>(m_window.get(), "tabWidget"), combo});
    byName<QTabWidget>(m_window.get(), "tabWidget")->setCurrentIndex(5);
    QVERIFY(combo->isVisible());
    // The offscreen screen is small: put the combo near its top-left corner
    // so the whole list fits below it.
    const QPoint at = combo->mapTo(m_window.get(), QPoint(0, 0));
    m_window->move(-at.x() + 10, -at.y() + 10);

    combo->showPopup();
    QAbstractItemView *view = combo->view();
    QTRY_VERIFY(view->window()->isVisible());
    int fullyVisible = 0;
    for (int row = 0; row < combo->count(); ++row) {
        if (view->viewport()->rect().contains(view->visualRect(view->model()->index(row, 0))))
            ++fullyVisible;
    }
    combo->hidePopup();
    m_window->move(0, 0);
    byName<QTabWidget>(m_window.get(), "tabWidget")->setCurrentIndex(0);
    QCOMPARE(fullyVisible, 25);
}

void TestMainWindow::familiesByName_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("className");

    const auto row = [](const char *pattern, int count, const char *className) {
        QTest::newRow(pattern) << QString::fromLatin1(pattern) << count << QByteArray(className);
    };
    row("ComboBoxTurntableDeadZone_%1", 12, "QComboBox");
    row("ComboBoxTurntableReserveDeadZone_%1", 12, "QComboBox");
    row("ComboBoxTurntableResDeadZone_%1", 12, "QComboBox");
    row("ComboBoxTurnTableRotation_%1", 12, "QComboBox");
    row("ComboBoxResolution_%1", 6, "QComboBox");
    row("checkBoxResolution_%1", 6, "QCheckBox");
    row("checkBoxTurntableDeadZone_%1", 12, "QCheckBox");
    row("checkBoxTurntableReserveDeadZone_%1", 12, "QCheckBox");
    row("checkBoxTurntableResDeadZone_%1", 12, "QCheckBox");
    row("checkBoxTurnTableRotation_%1", 12, "QCheckBox");
    row("horizontalSliderTurntableReverseTime_%1", 6, "QSlider");
    row("horizontalSliderTurntableHoldTime_%1", 6, "QSlider");
    row("horizontalSliderTurntableResisHoldTime_%1", 6, "QSlider");
    row("labelTurntableReverseTime_%1", 6, "QLabel");
    row("labelSliderTurntableHoldTime_%1", 6, "QLabel");
    row("labelSliderTurntableResisHoldTime_%1", 6, "QLabel");
    row("checkBoxTurntableReverseTime_%1", 6, "QCheckBox");
    row("checkBoxTurntableHoldTime_%1", 6, "QCheckBox");
    row("checkBoxTurntableResisiHoldTime_%1", 6, "QCheckBox");
    row("labelB%1", 14, "QLabel");
    row("lineEditTurnableWeightLevel_%1", 10, "QLineEdit");
    row("btnKeyboardBind1p_%1", 7, "QPushButton");
    row("btnKeyboardBind2p_%1", 7, "QPushButton");
    row("lineEditKeyboardMap_%1", 7, "QLineEdit");
    row("lineEditKeyboardMap2p_%1", 7, "QLineEdit");
    row("btnKeyboardClear1p_%1", 7, "QPushButton");
    row("btnKeyboardClear2p_%1", 7, "QPushButton");
    row("comboBoxBtnMap_%1", 13, "QComboBox");
    row("comboBoxBtnMap2P_%1", 13, "QComboBox");
    row("BtnDefaultLAll_%1", 11, "QPushButton");
}

void TestMainWindow::familiesByName()
{
    QFETCH(QString, pattern);
    QFETCH(int, count);
    QFETCH(QByteArray, className);

    // Names count from 1; byName ends the run on a missing or doubled one.
    for (int i = 0; i < count; ++i) {
        QWidget *member = byName<QWidget>(m_window.get(), pattern.arg(i + 1));
        QCOMPARE(QByteArray(member->metaObject()->className()), className);
    }
}

void TestMainWindow::familyBoxesEnableTheirControl_data()
{
    QTest::addColumn<QString>("boxes");
    QTest::addColumn<QString>("controls");
    QTest::addColumn<int>("count");   // 12: a family with a 1P and a 2P column
    QTest::newRow("dead zone") << "checkBoxTurntableDeadZone_%1" << "ComboBoxTurntableDeadZone_%1" << 12;
    QTest::newRow("reserve dead zone") << "checkBoxTurntableReserveDeadZone_%1" << "ComboBoxTurntableReserveDeadZone_%1" << 12;
    QTest::newRow("res dead zone") << "checkBoxTurntableResDeadZone_%1" << "ComboBoxTurntableResDeadZone_%1" << 12;
    QTest::newRow("rotation") << "checkBoxTurnTableRotation_%1" << "ComboBoxTurnTableRotation_%1" << 12;
    QTest::newRow("resolution") << "checkBoxResolution_%1" << "ComboBoxResolution_%1" << 6;
    QTest::newRow("reverse time") << "checkBoxTurntableReverseTime_%1" << "horizontalSliderTurntableReverseTime_%1" << 6;
    QTest::newRow("hold time") << "checkBoxTurntableHoldTime_%1" << "horizontalSliderTurntableHoldTime_%1" << 6;
    QTest::newRow("resis hold time") << "checkBoxTurntableResisiHoldTime_%1" << "horizontalSliderTurntableResisHoldTime_%1" << 6;
}

void TestMainWindow::familyBoxesEnableTheirControl()
{
    QFETCH(QString, boxes);
    QFETCH(QString, controls);
    QFETCH(int, count);

    // The window finds a family's box among its own by the sender: box i
    // (1P entries first, then the 2P column) alone changes. A box is taken
    // by boards whose run mode was read only: with no board it shows again
    // what it showed, and its control stays.
    const auto ownEnabled = [](QWidget *widget) { return !widget->testAttribute(Qt::WA_ForceDisabled); };
    for (int i = 0; i < count; ++i) {
        QCheckBox *box = byName<QCheckBox>(m_window.get(), boxes.arg(i + 1));
        QWidget *control = byName<QWidget>(m_window.get(), controls.arg(i + 1));
        QVector<bool> before;
        QVector<bool> boxesBefore;
        for (int k = 0; k < count; ++k) {
            before << ownEnabled(byName<QWidget>(m_window.get(), controls.arg(k + 1)));
            boxesBefore << byName<QCheckBox>(m_window.get(), boxes.arg(k + 1))->isChecked();
        }
        const bool wasChecked = box->isChecked();
        box->setChecked(!wasChecked);
        QVERIFY2(box->isChecked() == wasChecked, qPrintable(boxes.arg(i + 1)));
        QVERIFY2(ownEnabled(control) == before[i], qPrintable(boxes.arg(i + 1)));
        QVERIFY(!m_window->writeTimeoutRunning());
        for (int k = 0; k < count; ++k)
            QVERIFY2(byName<QCheckBox>(m_window.get(), boxes.arg(k + 1))->isChecked() == boxesBefore[k],
                     qPrintable(boxes.arg(k + 1)));
        for (int k = 0; k < count; ++k) {
            if (k != i)
                QVERIFY2(ownEnabled(byName<QWidget>(m_window.get(), controls.arg(k + 1))) == before[k],
                         qPrintable(controls.arg(k + 1)));
        }
    }
}

void TestMainWindow::familySlidersShowTheirValue_data()
{
    QTest::addColumn<QString>("sliders");
    QTest::addColumn<QString>("labels");
    QTest::newRow("reverse time") << "horizontalSliderTurntableReverseTime_%1" << "labelTurntableReverseTime_%1";
    QTest::newRow("hold time") << "horizontalSliderTurntableHoldTime_%1" << "labelSliderTurntableHoldTime_%1";
    QTest::newRow("resis hold time") << "horizontalSliderTurntableResisHoldTime_%1" << "labelSliderTurntableResisHoldTime_%1";
}

void TestMainWindow::familySlidersShowTheirValue()
{
    QFETCH(QString, sliders);
    QFETCH(QString, labels);

    // While its handle is held, slider m's label, and no other, shows the
    // value it moved to. No board took it: released, the slider and its
    // label show again what they showed, and nothing is sent.
    for (int m = 0; m < 6; ++m) {
        QSlider *slider = byName<QSlider>(m_window.get(), sliders.arg(m + 1));
        QLabel *label = byName<QLabel>(m_window.get(), labels.arg(m + 1));
        QStringList before;
        for (int k = 0; k < 6; ++k)
            before << byName<QLabel>(m_window.get(), labels.arg(k + 1))->text();
        const int valueBefore = slider->value();
        const int value = slider->value() == slider->minimum() ? slider->minimum() + 1 : slider->minimum();
        slider->setSliderDown(true);
        slider->setValue(value);
        QCOMPARE(label->text(), QStringLiteral("%1ms").arg(value));
        for (int k = 0; k < 6; ++k) {
            if (k != m)
                QCOMPARE(byName<QLabel>(m_window.get(), labels.arg(k + 1))->text(), before[k]);
        }
        slider->setSliderDown(false);
        QCOMPARE(slider->value(), valueBefore);
        QCOMPARE(label->text(), before[m]);
        QVERIFY(!m_window->writeTimeoutRunning());
    }
}

void TestMainWindow::keyArrays()
{
    // The Fn keys of the three modes that have them: with no board a clear
    // button changes no edit, since no board takes the key (signalled: the
    // not-connected look disables the buttons). Which edit each button
    // clears with boards is tst_windowbindings'.
    const char *const fnKeys[6][2] = {
        {"BtnEAC2dxHidModeFn1Clear", "LineEditEAC2dxHidModeFn1"},
        {"BtnEAC2dxHidModeFn2Clear", "LineEditEAC2dxHidModeFn2"},
        {"BtnLR2ModeFn1Clear", "LineEditLR2ModeFn1"},
        {"BtnLR2ModeFn2Clear", "LineEditLR2ModeFn2"},
        {"BtnConytrollerModeFn1Clear", "lineEditConytrollerModeFn1"},
        {"BtnConytrollerModeFn2Clear", "lineEditConytrollerModeFn2"},
    };
    for (const auto &fn : fnKeys)
        byName<QLineEdit>(m_window.get(), fn[1])->setText(QStringLiteral("A"));
    for (const auto &fn : fnKeys) {
        emit byName<QPushButton>(m_window.get(), fn[0])->clicked();
        for (const auto &other : fnKeys) {
            QLineEdit *edit = byName<QLineEdit>(m_window.get(), other[1]);
            QCOMPARE(edit->text(), QStringLiteral("A"));
        }
        byName<QLineEdit>(m_window.get(), fn[1])->setText(QStringLiteral("A"));
    }
    // The extra keys' widgets of each side exist under their names; what
    // they store is tested with boards (tst_windowbindings).
    for (int side = 0; side < 2; ++side) {
        for (int key = 7; key < 12; ++key) {
            bindButton(m_window.get(), side, key);
            clearButton(m_window.get(), side, key);
            keyEdit(m_window.get(), side, key);
        }
    }
    for (const char *name : {"BtnEAC2dxHidModeFn1Bind", "BtnEAC2dxHidModeFn2Bind", "BtnLR2ModeFn1Bind",
                             "BtnLR2ModeFn2Bind", "BtnConytrollerModeFn1Bind", "BtnConytrollerModeFn2Bind"})
        byName<QPushButton>(m_window.get(), name);
    for (int entry = 14; entry < 20; ++entry)
        keyLabel(m_window.get(), entry);
}

void TestMainWindow::keyLabelPositions()
{
    // Nothing has moved the key-test view's labels yet: each stands where
    // the form puts it, which is where a layout change puts it back.
    for (int i = 0; i < 20; ++i)
        QCOMPARE(keyLabel(m_window.get(), i)->pos(), formPosition(keyLabel(m_window.get(), i)->objectName()));
}

void TestMainWindow::weightLevelValidator_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("0") << "0" << "0";
    QTest::newRow("7") << "7" << "7";
    QTest::newRow("42") << "42" << "42";
    QTest::newRow("100") << "100" << "100";
    QTest::newRow("101") << "101" << "10";
    QTest::newRow("1000") << "1000" << "100";
    QTest::newRow("007") << "007" << "0";
    QTest::newRow("-1") << "-1" << "1";
}

void TestMainWindow::weightLevelValidator()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    const ShownAsConnected connected({byName<QGroupBox>(m_window.get(), "groupBox_10")});
    for (int entry = 0; entry < 10; ++entry) {
        QLineEdit *edit = weightLevelEdit(m_window.get(), entry);
        QVERIFY(edit->validator());
        edit->clear();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), shown);
        edit->clear();
    }
}

void TestMainWindow::weightLevelEnterOnEmpty()
{
    QLineEdit *edit = weightLevelEdit(m_window.get(), 0);
    const ShownAsConnected connected({byName<QGroupBox>(m_window.get(), "groupBox_10")});
    QSignalSpy returns(edit, &QLineEdit::returnPressed);
    edit->clear();
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(returns.count(), 0);
    QTest::keyClicks(edit, QStringLiteral("42"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(returns.count(), 1);
    edit->clear();
}

void TestMainWindow::dpiSwitchFromSetting_data()
{
    QTest::addColumn<QString>("useDpi");
    QTest::addColumn<bool>("on");
    // What the switch then writes: "1" after "0", "0" after any other value.
    QTest::addColumn<QString>("written");
    QTest::newRow("1") << "1" << true << "0";
    QTest::newRow("0") << "0" << false << "1";
    QTest::newRow("2") << "2" << false << "0";
}

void TestMainWindow::dpiSwitchFromSetting()
{
    QFETCH(QString, useDpi);
    QFETCH(bool, on);
    QFETCH(QString, written);

    RecordingRestarter restarter(true);
    TestWindow window(useDpi);
    ElaToggleSwitch *dpi = dpiSwitchOf(&window);
    QVERIFY(dpi);
    QCOMPARE(dpi->isToggled(), on);
    // Building the window asked for no restart and wrote nothing.
    QVERIFY(waitPastRestartDelay());
    QCOMPARE(restarter.requests, 0);
    QVERIFY(!userSettings().contains(QStringLiteral("UseDpi")));

    // The window kept the value it was built with: the switch writes the
    // value that follows it.
    dpi->click();
    QCOMPARE(dpi->isToggled(), !on);
    QCOMPARE(userSettings().value(QStringLiteral("UseDpi")).toString(), written);
    QTRY_COMPARE(restarter.requests, 1);
    QVERIFY(QFile::remove(userSettings().fileName()));
}

void TestMainWindow::lightSwitchesRequestNoRestart()
{
    RecordingRestarter restarter(true);
    TestWindow window(QStringLiteral("1"));

    for (const char *name : {"buttonLightPowerSwitch", "turntableLightPowerSwitch"}) {
        ElaToggleSwitch *light = byName<ElaToggleSwitch>(&window, name);
        // Usable as with a board connected.
        QList<QWidget *> chain;
        for (QWidget *widget = light; widget && widget != &window; widget = widget->parentWidget())
            chain << widget;
        const ShownAsConnected shown(chain);
        const bool before = light->isToggled();
        light->click();
        QCOMPARE(light->isToggled(), !before);
    }
    QVERIFY(!userSettings().contains(QStringLiteral("UseDpi")));
    // Past the delay a restart would have been asked for by now.
    QVERIFY(waitPastRestartDelay());
    QCOMPARE(restarter.requests, 0);

    dpiSwitchOf(&window)->click();
    QCOMPARE(userSettings().value(QStringLiteral("UseDpi")).toString(), QStringLiteral("0"));
    QTRY_COMPARE(restarter.requests, 1);
    QVERIFY(waitPastRestartDelay());
    QCOMPARE(restarter.requests, 1);
    QCOMPARE(restarter.starts, 0);
    QVERIFY(QFile::remove(userSettings().fileName()));
}

void TestMainWindow::dpiWriteFailureStillRestarts()
{
    // A directory where the settings file belongs: the write fails.
    const QString file = userSettings().fileName();
    QVERIFY(QDir().mkpath(file));
    RecordingRestarter restarter(true);
    TestWindow window(QStringLiteral("1"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot write UseDpi"));
    dpiSwitchOf(&window)->click();
    QTRY_COMPARE(restarter.requests, 1);
    QVERIFY(QDir().rmdir(file));
}

void TestMainWindow::destroyDuringFirstScan()
{
    // The pass enumerates only after the connection below is made, and
    // takes the gate's lock to do so: ThreadSanitizer sees the connection
    // made before the pass's thread calls it.
    HeldExchange held;
    auto window = std::make_unique<TestWindow>(QStringLiteral("1"), false);
    const UsbmonitorThread *scan = window->scanThread();
    std::atomic<bool> ended{false};
    connect(scan, &QThread::finished, scan, [&ended] { ended = true; }, Qt::DirectConnection);
    QVERIFY(scan->isRunning());
    held.release();
    window.reset();
    QVERIFY(ended);
}

void TestMainWindow::missingWidgetStopsProgram()
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kHelperArg)});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    const QByteArray errors = child.readAllStandardError();
    QVERIFY2(errors.contains(QByteArray("QComboBox named ") + kRenamedWidget), errors.constData());
}

// The DPI switch clicked while a write runs, against the real workers and
// a simulated double controller: the restart waits for the write's end.
class TestRestartAfterWrite : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    void restartWaitsForWrite_data();
    void restartWaitsForWrite();
};

// Takes a note of what had happened when the restart was asked for.
class NotingRestarter : public RecordingRestarter
{
public:
    NotingRestarter()
        : RecordingRestarter(true)
    {
    }
    void requestRestart() override
    {
        RecordingRestarter::requestRestart();
        if (onRequest)
            onRequest();
    }
    std::function<void()> onRequest;
};

void TestRestartAfterWrite::restartWaitsForWrite_data()
{
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("tip");
    QTest::newRow("confirmed") << false << QString::fromLatin1(TipKey::SetParam_hint);
    QTest::newRow("failed") << true << QString::fromLatin1(TipKey::SetParam_hint1);
}

void TestRestartAfterWrite::restartWaitsForWrite()
{
    QFETCH(bool, fails);
    QFETCH(QString, tip);

    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    NotingRestarter restarter;

    // Every reply of the write comes late, so the write outlasts the
    // restart's delay; where it fails, the first board's mask reply names
    // another command.
    ReplyFault slow;
    slow.delayMs = 400;
    for (const BoardPtr &board : boards) {
        for (int command : {CMD_SYNC_GBLOBAL_MODE_PARAM, CMD_SYNC_GBLOBAL_PARAM_MASK, CMD_SAVE_PARAM})
            board->setReplyFault(command, slow);
    }
    if (fails) {
        ReplyFault wrong = slow;
        wrong.wrongEcho = true;
        boards.first()->setReplyFault(CMD_SYNC_GBLOBAL_PARAM_MASK, wrong);
    }
    // The write's last frame on each board: the save, or the mask where it fails.
    const auto lastFrames = [&boards, fails] {
        QList<int> counts;
        for (int i = 0; i < boards.size(); ++i) {
            const int last = fails && i == 0 ? CMD_SYNC_GBLOBAL_PARAM_MASK : CMD_SAVE_PARAM;
            counts << boards.at(i)->receivedCommands().count(uint8_t(last));
        }
        return counts;
    };
    const QList<int> framesBefore = lastFrames();
    QStringList tipsAtRequest;
    QList<int> framesAtRequest;
    restarter.onRequest = [&] {
        tipsAtRequest = tips.keys();
        framesAtRequest = lastFrames();
    };

    QComboBox *deadZone = w->findChild<QComboBox *>(QStringLiteral("ComboBoxTurntableDeadZone_1"));
    QVERIFY(deadZone);
    deadZone->setCurrentIndex((deadZone->currentIndex() + 1) % deadZone->count());
    ElaToggleSwitch *dpi = w->findChild<ElaToggleSwitch *>(QStringLiteral("dpiSwitch"));
    QVERIFY(dpi);
    dpi->click();

    // The write reached both boards and its tip was shown before the one
    // request.
    QTRY_COMPARE_WITH_TIMEOUT(restarter.requests, 1, kWaitMs);
    QCOMPARE(tipsAtRequest, QStringList({tip}));
    QCOMPARE(framesAtRequest.size(), boards.size());
    for (int i = 0; i < boards.size(); ++i)
        QVERIFY2(framesAtRequest.at(i) > framesBefore.at(i), qPrintable(QStringLiteral("board %1").arg(i)));
    QVERIFY(waitPastRestartDelay());
    QCOMPARE(restarter.requests, 1);
    QCOMPARE(UseDpiSetting::read(), QStringLiteral("0"));
    QVERIFY(QFile::remove(userSettings().fileName()));
}

// Two test classes in one executable: test functions named on the command
// line run in the class that has them, and only that class runs.
bool runsHere(const QObject &test, int argc, char **argv)
{
    static const QByteArrayList kValued = {"-o", "-maxwarnings", "-eventdelay", "-keydelay", "-mousedelay",
                                           "-iterations", "-median", "-minimumvalue", "-minimumtotal", "-seed"};
    bool named = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument = argv[i];
        if (argument.startsWith('-')) {
            i += kValued.contains(argument) ? 1 : 0;
            continue;
        }
        named = true;
        const QByteArray function = argument.split(':').first() + "()";
        if (test.metaObject()->indexOfMethod(function.constData()) >= 0)
            return true;
    }
    return !named;
}

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kHelperArg) == 0)
        return runHelper(argc, argv);
    QApplication app(argc, argv);
    int status = 0;
    {
        TestMainWindow test;
        if (runsHere(test, argc, argv))
            status |= QTest::qExec(&test, argc, argv);
    }
    {
        TestRestartAfterWrite test;
        if (runsHere(test, argc, argv))
            status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}
#include "tst_windowmain.moc"
