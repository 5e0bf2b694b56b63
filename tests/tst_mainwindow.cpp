// The main window after construction: its state, its widget families and
// their wiring, the restart switches and its destruction. The HID layer is
// the simulated bus, with no boards on it.

#include "mainwindowtestsupport.h"

#include "elaapplication.h"
#include "elalineedit.h"
#include "elatoggleswitch.h"
#include "loadingform.h"
#include "ui_veltrixoptions.h"
#include "usbhandlethread.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// missingWidgetStopsProgram starts this same executable again with this argument, and main then
// runs runHelper instead of the tests. It has to be the first argument, as main looks at argv[1]
// only.
const char kHelperArg[] = "--helper";
// Shared by two processes: the child renames this widget and the parent looks for the name in the
// child's error output. It is entry 8 of deadZoneCombos, one of the names familiesByName checks.
const char kRenamedWidget[] = "ComboBoxTurntableDeadZone_9";

// Renames one form widget once the window's native handle exists: after
// the form is built, before the constructor looks up the families.
class RenameAfterForm : public QObject
{
protected:
    // Installed on the application, so it sees the events of every object in the main thread.
    // Returning false lets each event go on to its receiver.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // inherits also matches subclasses, so a TestWindow passes as a VELTRIXoptions. A later
        // WinIdChange does no harm, because findChild no longer finds the old name.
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
    // The order matters: the filter needs an application to sit on and has to be in place before
    // the window's constructor runs. Reaching the return means the window survived the lost
    // widget, and the parent test then fails because the exit is not a crash.
    QApplication app(argc, argv);
    RenameAfterForm renamer;
    app.installEventFilter(&renamer);
    TestWindow window;
    return 0;
}

// A relative path, so the pack lies in the working directory of the test process.
const char kPackFile[] = "languagepack.xml";

// Every call builds a new QSettings, which cannot be copied; returning the temporary directly
// relies on C++17 building it in place at the caller.
QSettings userSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("veltrixoptions"));
}

// A file that cannot be opened gives an empty array, the same result as an empty file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Warnings and criticals seen while a window is built.
QStringList *g_messages = nullptr;
// Filled from the return value of qInstallMessageHandler in initTestCase; collectMessages calls it
// without a null check, so that handler must not be installed without setting this.
QtMessageHandler g_previousHandler = nullptr;

// Keeps everything above debug and info, then hands every message on, so the handler that was
// active before still sees the whole output. With g_messages null it only forwards.
void collectMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_messages && type != QtDebugMsg && type != QtInfoMsg)
        g_messages->append(message);
    g_previousHandler(type, context, message);
}

// The toggle switch placed directly on the window: the DPI switch.
ElaToggleSwitch *dpiSwitchOf(QWidget *window)
{
    // The direct-children filter leaves out the two light power switches, which sit on tab_2. None
    // or several matches give null rather than an arbitrary switch.
    const auto switches = window->findChildren<ElaToggleSwitch *>(QString(), Qt::FindDirectChildrenOnly);
    return switches.size() == 1 ? switches.first() : nullptr;
}

// Until a board connects the window hides or disables its editing
// controls; this shows and enables the given containers for one check, as
// a connection would, and puts them back afterwards.
class ShownAsConnected
{
public:
    // List an outer container before one inside it. isEnabled is also false while an ancestor is
    // disabled, so the inner widget's own state can be read only after the outer one has been
    // enabled.
    explicit ShownAsConnected(const QList<QWidget *> &containers)
        : m_containers(containers)
    {
        for (QWidget *widget : m_containers) {
            // Both states are read before they are changed. isHidden reports the widget's own
            // flag, not whether an ancestor hides it, so it is the right value to give back to
            // setHidden.
            m_hidden << widget->isHidden();
            m_enabled << widget->isEnabled();
            widget->show();
            widget->setEnabled(true);
        }
    }
    // Restoring in the destructor also covers a failed QVERIFY or QCOMPARE, which returns from the
    // test function at once and would otherwise leave the shared window altered for the tests
    // after it.
    ~ShownAsConnected()
    {
        for (int i = 0; i < m_containers.size(); ++i) {
            m_containers.at(i)->setHidden(m_hidden.at(i));
            m_containers.at(i)->setEnabled(m_enabled.at(i));
        }
    }

private:
    // The widgets are not owned and must outlive this object. The three lists run in parallel:
    // entry i of each belongs to the same widget.
    QList<QWidget *> m_containers;
    QList<bool> m_hidden;
    QList<bool> m_enabled;
};

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase first and
// cleanupTestCase last. Most tests share m_window, so one that changes it has to put it back, and
// one that writes the user settings has to remove them.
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
    void slotsDeclared();
    void slotsByNameAllConnected();
    void workersReportToWindow();

    void familiesByName_data();
    void familiesByName();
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
    // Tests that disconnect signals, click the switches, need another DPI setting or destroy the
    // window build a window of their own instead.
    std::unique_ptr<TestWindow> m_window;
    // Taken before the first event is handled: the first scan pass stops
    // the workers (each reports EXEC_DISCONNECTED) and shows the overlay.
    int m_kindBeforeResults = -1;
    bool m_overlayHiddenBeforeScan = false;
    QByteArray m_packBytes;
    QStringList m_constructionMessages;
};

void TestMainWindow::initTestCase()
{
    ElaApplication::instance()->init();
    // QFile::copy does not overwrite, so a pack left in the working directory fails the whole run
    // here. The copy comes before the first window, whose language selector is filled from the
    // pack.
    QVERIFY(QFile::copy(QStringLiteral(VELTRIX_TEST_DATA_DIR "/mainwindow/languagepack.xml"), kPackFile));
    m_packBytes = readFile(kPackFile);

    // The list is set before the handler goes in and cleared after the old handler is back, so
    // only messages from building this one window are collected.
    g_messages = &m_constructionMessages;
    g_previousHandler = qInstallMessageHandler(collectMessages);
    m_window = std::make_unique<TestWindow>();
    qInstallMessageHandler(g_previousHandler);
    g_messages = nullptr;
    m_kindBeforeResults = m_window->deviceKind;
    m_overlayHiddenBeforeScan = m_window->loadingForm->isHidden();

    // Waiting for exposure runs the event loop, and with it the first scan's results, so the two
    // values above have to be read before this point.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestMainWindow::cleanupTestCase()
{
    // Destroys the window while the test run is still active; otherwise it would live until main
    // destroys the test object, after qExec has returned.
    m_window.reset();
}

void TestMainWindow::titleVersionAndSize()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("NOVELTRIX Dodezur V4.9"));
    QCOMPARE(m_window->ui->labelMapA_7->text(), QStringLiteral("V4.9"));
    QCOMPARE(m_window->objectName(), QStringLiteral("VELTRIXoptions"));
    // Equal minimum and maximum sizes keep the window from being resized; the overlay's expected
    // position is derived from this size.
    QCOMPARE(m_window->size(), QSize(1900, 1000));
    QCOMPARE(m_window->minimumSize(), QSize(1900, 1000));
    QCOMPARE(m_window->maximumSize(), QSize(1900, 1000));
    // Until a worker reports, the window takes the double controller's kind.
    QCOMPARE(m_kindBeforeResults, 0);
    QVERIFY(!m_window->ui->BtnStartUpdate->isEnabled());
    QVERIFY(m_window->voltageTimer.isActive());
    QCOMPARE(m_window->voltageTimer.interval(), 1000);
    QVERIFY(!m_window->paramTimer.isActive());
    // Nothing is written to the user's settings at start.
    QVERIFY(!QFile::exists(userSettings().fileName()));
}

void TestMainWindow::modesAndPages()
{
    QComboBox *modes = m_window->ui->comboBox;
    // Checking the count first keeps the loop below within the expected list, which has six
    // entries.
    QCOMPARE(modes->count(), 6);
    const QStringList expected = {
        "PS2 and BLE mode", "EAC2dx and HID mode", "LR2 layout - controller mode",
        "Beatoraja layout - controller mode", "Keyboard and Mouse mode", "DS4 mode - for Steam",
    };
    for (int i = 0; i < modes->count(); ++i)
        QCOMPARE(modes->itemText(i), expected.at(i));
    QCOMPARE(m_window->ui->tabWidget->currentIndex(), 0);
    QCOMPARE(m_window->ui->tabWidget->count(), 7);
    QCOMPARE(m_window->ui->tabWidgetGlobal->currentIndex(), 2);
}

void TestMainWindow::hiddenWhenShown_data()
{
    QTest::addColumn<QString>("name");
    // Each name becomes a row of its own, so a failure names the widget and the other rows still
    // run.
    for (const char *name : {"label_79", "label_80", "labelTestForDpi", "labelPowerLightBar", "labelPowerLightBtn",
                             "label1PDebug1", "label1PDebug2", "label1PDebug3", "label2PDebug1", "label2PDebug2",
                             "label2PDebug3", "label_148", "label_142", "label_149",
                             "horizontalSliderTurntablePWMReserveStopTime", "horizontalSliderTurntablePWMReserveStartTime",
                             "horizontalSliderTurntablePWMStopNormalTime", "labelTurntablePWMReserveStopTime",
                             "labelTurntablePWMReserveStartTime", "labelTurntablePWMStopNormalTime", "pushButtonTest",
                             "ComboBoxLightBar", "Btn1pLeftColor_2", "label_276"})
        QTest::newRow(name) << QString::fromLatin1(name);
    // These names count from 0 to 7, unlike the widget families, whose suffixes start at 1.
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
    // isHidden tests the widget's own flag. Checking for not visible would prove nothing here,
    // because a widget on a page that is itself hidden is never visible.
    QVERIFY(widget->isHidden());
}

void TestMainWindow::overlayCentred()
{
    LoadingForm *overlay = m_window->loadingForm;
    QCOMPARE(overlay->parentWidget(), m_window.get());
    // Uses the value saved in initTestCase, since the scan may have shown the overlay by now.
    QVERIFY(m_overlayHiddenBeforeScan);
    // Centred in the 1900 by 1000 window: (1900 - 640) / 2 = 630 and (1000 - 480) / 2 = 260.
    QCOMPARE(overlay->geometry(), QRect(630, 260, 640, 480));
    // Raised above every other child widget of the window.
    QWidget *top = nullptr;
    // Qt keeps child widgets in stacking order and raise moves one to the end of the list, so the
    // last widget found is the topmost. Children that are not widgets, such as timers, are
    // skipped.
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

    QCOMPARE(m_window->buttonLightPowerSwitch->parentWidget(), m_window->ui->tab_2);
    QCOMPARE(m_window->buttonLightPowerSwitch->geometry(), QRect(10, 160, 65, 16));
    QCOMPARE(m_window->turntableLightPowerSwitch->parentWidget(), m_window->ui->tab_2);
    QCOMPARE(m_window->turntableLightPowerSwitch->geometry(), QRect(10, 220, 65, 16));
    // Shown on their page, which the window hides until a board connects.
    QVERIFY(m_window->buttonLightPowerSwitch->isVisibleTo(m_window->ui->tab_2));
    QVERIFY(m_window->turntableLightPowerSwitch->isVisibleTo(m_window->ui->tab_2));
    QVERIFY(m_window->ui->tabWidgetGlobal->isHidden());

    // The spacing is uneven, with steps of 24, 28, 26, 26, 22, 24 and 26, so the positions are
    // listed rather than computed.
    const int ys[8] = {18, 42, 70, 96, 122, 144, 168, 194};
    for (int i = 0; i < 8; ++i) {
        ElaLineEdit *edit = m_window->debugParamEdits[i];
        QVERIFY(edit);
        QCOMPARE(edit->parentWidget(), m_window->ui->tabPS2BLE_2);
        QCOMPARE(edit->geometry(), QRect(530, ys[i], 175, 18));
        QCOMPARE(edit->minimumSize(), edit->maximumSize());
        QVERIFY(edit->isHidden());
    }
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(m_window->debugLabel1P[i]->alignment(), Qt::AlignLeft | Qt::AlignTop);
        QCOMPARE(m_window->debugLabel2P[i]->alignment(), Qt::AlignLeft | Qt::AlignTop);
    }
    // The side labels are not widgets of their own but pointers to two labels of the form, which
    // hiddenWhenShown expects to be hidden.
    QCOMPARE(m_window->sideLabel1P, m_window->ui->label_79);
    QCOMPARE(m_window->sideLabel2P, m_window->ui->label_80);
}

void TestMainWindow::languageSelectorFromPack()
{
    QComboBox *selector = m_window->ui->comboBox_2;
    QCOMPARE(selector->count(), 3);
    QCOMPARE(selector->itemText(0), QStringLiteral("English"));
    QCOMPARE(selector->itemText(1), QStringLiteral("中文"));
    QCOMPARE(selector->itemText(2), QStringLiteral("日本语"));
    QCOMPARE(selector->currentIndex(), 1);
    // An invalid QVariant shows that the entry carries text alone and no user data.
    QVERIFY(!selector->itemData(1).isValid());
    // Filling the selector switched no language, so the file is untouched.
    QCOMPARE(readFile(kPackFile), m_packBytes);
}

void TestMainWindow::buttonMapListOpensWith25Rows()
{
    QComboBox *combo = m_window->btnMapCombos1P[0];
    // More entries than the list may show at once; with 25 or fewer the row count at the end would
    // not test the limit.
    QCOMPARE(combo->count(), 31);
    const ShownAsConnected shown({m_window->ui->tabWidget, combo});
    m_window->ui->tabWidget->setCurrentIndex(5);
    QVERIFY(combo->isVisible());
    // The offscreen screen is small: put the combo near its top-left corner
    // so the whole list fits below it.
    const QPoint at = combo->mapTo(m_window.get(), QPoint(0, 0));
    // Moves the window so that the combo lands at (10, 10). For example, a combo at (500, 300) in
    // the window puts the window at (-490, -290).
    m_window->move(-at.x() + 10, -at.y() + 10);

    combo->showPopup();
    QAbstractItemView *view = combo->view();
    QTRY_VERIFY(view->window()->isVisible());
    int fullyVisible = 0;
    for (int row = 0; row < combo->count(); ++row) {
        // Only a row whose whole rectangle lies inside the viewport counts; one cut off at the
        // edge does not.
        if (view->viewport()->rect().contains(view->visualRect(view->model()->index(row, 0))))
            ++fullyVisible;
    }
    // The popup, the window position and the page are put back before the comparison, because a
    // failing QCOMPARE returns at once and would leave them changed for later tests.
    combo->hidePopup();
    m_window->move(0, 0);
    m_window->ui->tabWidget->setCurrentIndex(0);
    QCOMPARE(fullyVisible, 25);
}

void TestMainWindow::slotsDeclared()
{
    const QMetaObject &meta = VELTRIXoptions::staticMetaObject;
    QCOMPARE(QString::fromLatin1(meta.className()), QStringLiteral("VELTRIXoptions"));
    QStringList publicSlots;
    int slotCount = 0;
    // Starting at methodOffset skips what the base classes declare. The check inside then demands
    // that each method the class itself adds is a slot, so a new signal or invokable method fails
    // the test.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        QCOMPARE(method.methodType(), QMetaMethod::Slot);
        // A default argument adds a clone without it; count each slot once.
        if (method.attributes() & QMetaMethod::Cloned)
            continue;
        ++slotCount;
        if (method.access() == QMetaMethod::Public)
            publicSlots << QString::fromLatin1(method.name());
    }
    // Adding or removing a slot changes this number, and a new public slot also has to be entered
    // in the list below, in declaration order.
    QCOMPARE(slotCount, 130);
    QCOMPARE(publicSlots, QStringList({"UsbPlugOut", "UsbPlugIn", "FromThreadRefreshUi", "SetUsbThreadTimout",
                                       "RevUsbDeviceList", "ScanUsbDeviceList"}));
    // Pins the argument types as well as the name; indexOfSlot returns -1 if the normalized
    // signature differs.
    QVERIFY(meta.indexOfSlot("FromThreadRefreshUi(quint8,quint8,quint32)") >= 0);
}

// Qt prints a warning starting with connectSlotsByName for a slot that matches nothing, and
// collectMessages caught such warnings while initTestCase built the window. An empty list passes.
void TestMainWindow::slotsByNameAllConnected()
{
    // Every on_<object>_<signal> slot found its object and signal.
    for (const QString &message : qAsConst(m_constructionMessages))
        QVERIFY2(!message.contains(QLatin1String("connectSlotsByName")), qPrintable(message));
}

void TestMainWindow::workersReportToWindow()
{
    // A window of its own, because the disconnects below would cut the shared window off from its
    // workers.
    TestWindow window;
    for (int side = 0; side < 2; ++side) {
        UsbHandleThread *worker = window.usbThreads[side];
        QVERIFY(worker);
        QCOMPARE(worker->role, uint32_t(side));
        // Without a parent the worker is not deleted along with the window's child objects.
        QVERIFY(!worker->parent());
        QVERIFY(!worker->isRunning());
        // The typed connection is there: disconnecting it succeeds once.
        QVERIFY(QObject::disconnect(worker, &UsbHandleThread::SendExecuteResult, &window,
                                    &VELTRIXoptions::FromThreadRefreshUi));
        // The second call must fail: this shows that the first one returned true because it really
        // removed a connection.
        QVERIFY(!QObject::disconnect(worker, &UsbHandleThread::SendExecuteResult, &window,
                                     &VELTRIXoptions::FromThreadRefreshUi));
    }
    QVERIFY(!window.usbMonitor->parent());
}

void TestMainWindow::familiesByName_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QList<QObject *>>("members");
    QTest::addColumn<QByteArray>("className");

    // The array's widget type is deduced, and each entry is stored as a QObject pointer so that
    // one test body serves every family. The count must not exceed the array's length, as nothing
    // checks it.
    const auto row = [](const char *pattern, auto *const *array, int count, const char *className) {
        QList<QObject *> members;
        for (int i = 0; i < count; ++i)
            members << array[i];
        QTest::newRow(pattern) << QString::fromLatin1(pattern) << members << QByteArray(className);
    };
    TestWindow *w = m_window.get();
    row("ComboBoxTurntableDeadZone_%1", w->deadZoneCombos, 12, "QComboBox");
    row("ComboBoxTurntableReserveDeadZone_%1", w->reserveDeadZoneCombos, 12, "QComboBox");
    row("ComboBoxTurntableResDeadZone_%1", w->resDeadZoneCombos, 12, "QComboBox");
    row("ComboBoxTurnTableRotation_%1", w->rotationCombos, 12, "QComboBox");
    row("ComboBoxResolution_%1", w->resolutionCombos, 6, "QComboBox");
    row("checkBoxResolution_%1", w->resolutionChecks, 6, "QCheckBox");
    row("checkBoxTurntableDeadZone_%1", w->deadZoneChecks, 12, "QCheckBox");
    row("checkBoxTurntableReserveDeadZone_%1", w->reserveDeadZoneChecks, 12, "QCheckBox");
    row("checkBoxTurntableResDeadZone_%1", w->resDeadZoneChecks, 12, "QCheckBox");
    row("checkBoxTurnTableRotation_%1", w->rotationChecks, 12, "QCheckBox");
    row("horizontalSliderTurntableReverseTime_%1", w->reverseTimeSliders, 6, "QSlider");
    row("horizontalSliderTurntableHoldTime_%1", w->holdTimeSliders, 6, "QSlider");
    row("horizontalSliderTurntableResisHoldTime_%1", w->resisHoldTimeSliders, 6, "QSlider");
    row("labelTurntableReverseTime_%1", w->reverseTimeLabels, 6, "QLabel");
    row("labelSliderTurntableHoldTime_%1", w->holdTimeLabels, 6, "QLabel");
    row("labelSliderTurntableResisHoldTime_%1", w->resisHoldTimeLabels, 6, "QLabel");
    row("checkBoxTurntableReverseTime_%1", w->reverseTimeChecks, 6, "QCheckBox");
    row("checkBoxTurntableHoldTime_%1", w->holdTimeChecks, 6, "QCheckBox");
    // Patterns have to repeat the form's object names letter by letter: this row has Resisi where
    // the slider and label rows have Resis.
    row("checkBoxTurntableResisiHoldTime_%1", w->resisHoldTimeChecks, 6, "QCheckBox");
    // Covers only the first 14 of 20 labels, those that follow the numbered pattern; keyArrays
    // checks the rest. The bind, clear and edit arrays of the keys are split the same way, 7
    // numbered entries and then 5 named ones.
    row("labelB%1", w->keyLabels, 14, "QLabel");
    row("lineEditTurnableWeightLevel_%1", w->weightLevelEdits, 10, "QLineEdit");
    row("btnKeyboardBind1p_%1", w->bindButtons1P, 7, "QPushButton");
    row("btnKeyboardBind2p_%1", w->bindButtons2P, 7, "QPushButton");
    row("lineEditKeyboardMap_%1", w->keyEdits1P, 7, "QLineEdit");
    row("lineEditKeyboardMap2p_%1", w->keyEdits2P, 7, "QLineEdit");
    row("btnKeyboardClear1p_%1", w->clearButtons1P, 7, "QPushButton");
    row("btnKeyboardClear2p_%1", w->clearButtons2P, 7, "QPushButton");
    row("comboBoxBtnMap_%1", w->btnMapCombos1P, 13, "QComboBox");
    row("comboBoxBtnMap2P_%1", w->btnMapCombos2P, 13, "QComboBox");
    row("BtnDefaultLAll_%1", w->defaultButtons, 11, "QPushButton");
}

void TestMainWindow::familiesByName()
{
    QFETCH(QString, pattern);
    QFETCH(QList<QObject *>, members);
    QFETCH(QByteArray, className);

    // Entry i carries suffix i + 1: for the per-side families entry m is
    // the 1P widget of mode m (suffix m + 1) and entry m + 6 its 2P twin.
    for (int i = 0; i < members.size(); ++i) {
        QObject *member = members.at(i);
        // A null entry has to stop here, before objectName is called on it; the message gives the
        // name that was expected.
        QVERIFY2(member, qPrintable(pattern.arg(i + 1)));
        QCOMPARE(member->objectName(), pattern.arg(i + 1));
        // className gives the exact class, so a widget of a derived class fails too.
        QCOMPARE(QByteArray(member->metaObject()->className()), className);
    }
}

void TestMainWindow::keyArrays()
{
    // Reads entries from up to but not including to, and does not check them for null.
    const auto names = [](auto *const *array, int from, int to) {
        QStringList list;
        for (int i = from; i < to; ++i)
            list << array[i]->objectName();
        return list;
    };
    TestWindow *w = m_window.get();
    QCOMPARE(names(w->keyLabels, 14, 20), QStringList({"labelE1", "labelE2", "labelE3", "labelE4", "labelFN1", "labelFN2"}));
    // After the seven numbered keys, entries 7 and 8 are the E keys, 9 is the FN key, and 10 and
    // 11 are the CCW and CW turntable directions. The 2P arrays keep this order with E3, E4 and
    // FN2.
    QCOMPARE(names(w->bindButtons1P, 7, 12), QStringList({"btnKeyboardBindE1", "btnKeyboardBindE2", "btnKeyboardBindFN1",
                                                          "btnTruntableKeyboardBind1PCCW", "btnTruntableKeyboardBind1PCW"}));
    QCOMPARE(names(w->bindButtons2P, 7, 12), QStringList({"btnKeyboardBindE3", "btnKeyboardBindE4", "btnKeyboardBindFN2",
                                                          "btnTruntableKeyboardBind2PCCW", "btnTruntableKeyboardBind2PCW"}));
    QCOMPARE(names(w->clearButtons1P, 7, 12), QStringList({"btnKeyboardClearE1", "btnKeyboardClearE2", "btnKeyboardClearFN1",
                                                           "btnTruntableKeyboardClear1PCCW", "btnTruntableKeyboardClear1PCW"}));
    QCOMPARE(names(w->clearButtons2P, 7, 12), QStringList({"btnKeyboardClearE3", "btnKeyboardClearE4", "btnKeyboardClearFN2",
                                                           "btnTruntableKeyboardClear2PCCW", "btnTruntableKeyboardClear2PCW"}));
    QCOMPARE(names(w->keyEdits1P, 7, 12), QStringList({"lineEditKeyboardMapE1", "lineEditKeyboardMapE2", "lineEditKeyboardMapFN1",
                                                       "LineEditTruntableKeyboardBind1PCCW", "LineEditTruntableKeyboardBind1PCW"}));
    QCOMPARE(names(w->keyEdits2P, 7, 12), QStringList({"lineEditKeyboardMapE3", "lineEditKeyboardMapE4", "lineEditKeyboardMapFN2",
                                                       "LineEditTruntableKeyboardBind2PCCW", "LineEditTruntableKeyboardBind2PCW"}));
    // Three blocks of six, one for each mode, each with the Fn1 and Fn2 widgets for bind, then
    // clear, then the line edit. Index 9 is 6 + 3, the Fn2 clear button of the second block.
    QCOMPARE(names(w->fnKeyWidgets, 0, 18),
             QStringList({"BtnEAC2dxHidModeFn1Bind", "BtnEAC2dxHidModeFn2Bind", "BtnEAC2dxHidModeFn1Clear",
                          "BtnEAC2dxHidModeFn2Clear", "LineEditEAC2dxHidModeFn1", "LineEditEAC2dxHidModeFn2",
                          "BtnLR2ModeFn1Bind", "BtnLR2ModeFn2Bind", "BtnLR2ModeFn1Clear", "BtnLR2ModeFn2Clear",
                          "LineEditLR2ModeFn1", "LineEditLR2ModeFn2", "BtnConytrollerModeFn1Bind",
                          "BtnConytrollerModeFn2Bind", "BtnConytrollerModeFn1Clear", "BtnConytrollerModeFn2Clear",
                          "lineEditConytrollerModeFn1", "lineEditConytrollerModeFn2"}));
}

void TestMainWindow::keyLabelPositions()
{
    // Covers entries 0 to 18, up to labelFN1. Entry 19 belongs to labelFN2 and is compared
    // separately, because it holds (0, 0) and not the label's position.
    for (int i = 0; i < 19; ++i)
        QCOMPARE(m_window->keyLabelPos[i], m_window->keyLabels[i]->pos());
    QCOMPARE(m_window->keyLabelPos[19], QPoint(0, 0));
    QVERIFY(m_window->keyLabels[19]->pos() != QPoint(0, 0));
}

void TestMainWindow::weightLevelValidator_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("0") << "0" << "0";
    QTest::newRow("7") << "7" << "7";
    QTest::newRow("42") << "42" << "42";
    QTest::newRow("100") << "100" << "100";
    // The validator judges every keystroke, not the finished text: 1 and 10 are accepted, the last
    // digit would make 101 and is dropped, so 10 remains.
    QTest::newRow("101") << "101" << "10";
    QTest::newRow("1000") << "1000" << "100";
    // The first 0 is accepted; then 00 and 07 are both refused, which leaves 0.
    QTest::newRow("007") << "007" << "0";
    // The minus sign is refused on its own, and the 1 typed after it lands in an empty field.
    QTest::newRow("-1") << "-1" << "1";
}

void TestMainWindow::weightLevelValidator()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    // Key clicks reach an edit only while it is enabled, so its group box is enabled for the
    // length of this test.
    const ShownAsConnected connected({m_window->ui->groupBox_10});
    for (QLineEdit *edit : m_window->weightLevelEdits) {
        QVERIFY(edit->validator());
        // Every edit starts empty and is emptied again at the end, so no row depends on the one
        // before it.
        edit->clear();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), shown);
        edit->clear();
    }
}

void TestMainWindow::weightLevelEnterOnEmpty()
{
    QLineEdit *edit = m_window->weightLevelEdits[0];
    const ShownAsConnected connected({m_window->ui->groupBox_10});
    // QLineEdit emits returnPressed only if its validator finds the text acceptable, so the
    // handler never sees an empty field. The second half, with 42 typed in, shows that the spy
    // does catch the signal.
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
    QTest::newRow("1") << "1" << true;
    QTest::newRow("0") << "0" << false;
    // Only the text 1 turns the switch on; any other value, not just 0, has to leave it off.
    QTest::newRow("2") << "2" << false;
}

void TestMainWindow::dpiSwitchFromSetting()
{
    QFETCH(QString, useDpi);
    QFETCH(bool, on);

    // Created before the window so that a request made during construction is recorded as well.
    RecordingRestarter restarter(true);
    TestWindow window(useDpi);
    ElaToggleSwitch *dpi = dpiSwitchOf(&window);
    QVERIFY(dpi);
    QCOMPARE(dpi->isToggled(), on);
    QCOMPARE(window.useDpi, useDpi);
    // Building the window asked for no restart and wrote nothing.
    QCoreApplication::processEvents();
    // The event pass above lets a restart that construction had queued run first; without it the
    // count would be zero in any case.
    QCOMPARE(restarter.requests, 0);
    QVERIFY(!userSettings().contains(QStringLiteral("UseDpi")));
}

void TestMainWindow::lightSwitchesRequestNoRestart()
{
    RecordingRestarter restarter(true);
    TestWindow window(QStringLiteral("1"));

    window.buttonLightPowerSwitch->click();
    window.turntableLightPowerSwitch->click();
    QVERIFY(!userSettings().contains(QStringLiteral("UseDpi")));

    // Any restart the light switches had asked for would come before the
    // DPI switch's, whose single shot starts later.
    dpiSwitchOf(&window)->click();
    // The switch started on from the setting 1, so one click turns it off and stores 0. The value
    // is there right after the click, before the restart request arrives through the event loop.
    QCOMPARE(userSettings().value(QStringLiteral("UseDpi")).toString(), QStringLiteral("0"));
    QTRY_COMPARE(restarter.requests, 1);
    QCOMPARE(restarter.starts, 0);
    // The removal proves that the file was written to disk, and it clears the path: the next test
    // creates a directory there, and titleVersionAndSize in a later run expects no file.
    QVERIFY(QFile::remove(userSettings().fileName()));
}

void TestMainWindow::dpiWriteFailureStillRestarts()
{
    // A directory where the settings file belongs: the write fails.
    const QString file = userSettings().fileName();
    QVERIFY(QDir().mkpath(file));
    RecordingRestarter restarter(true);
    TestWindow window(QStringLiteral("1"));
    // Has to be registered before the click. Qt Test also fails the test if the announced warning
    // never appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot write UseDpi"));
    dpiSwitchOf(&window)->click();
    QTRY_COMPARE(restarter.requests, 1);
    // rmdir removes only an empty directory, so this also confirms that nothing was left inside
    // it.
    QVERIFY(QDir().rmdir(file));
}

void TestMainWindow::destroyDuringFirstScan()
{
    auto window = std::make_unique<TestWindow>(QStringLiteral("1"), false);
    UsbmonitorThread *scan = window->usbMonitor;
    std::atomic<bool> ended{false};
    // With a direct connection the lambda runs in the scan thread as it finishes, hence the atomic
    // flag. A queued call would need this thread's event loop, which does not run between here and
    // the check.
    connect(scan, &QThread::finished, scan, [&ended] { ended = true; }, Qt::DirectConnection);
    QVERIFY(scan->isRunning());
    // The flag is tested straight afterwards without waiting, so the window's destructor itself
    // has to see the scan thread to its end.
    window.reset();
    QVERIFY(ended);
}

void TestMainWindow::missingWidgetStopsProgram()
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kHelperArg)});
    QVERIFY(child.waitForFinished(60000));
    // The missing widget has to abort the process; a child that returned from runHelper would
    // report a normal exit.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    const QByteArray errors = child.readAllStandardError();
    QVERIFY2(errors.contains(QByteArray("QComboBox named ") + kRenamedWidget), errors.constData());
}

int main(int argc, char **argv)
{
    // Decided before any QApplication exists, because runHelper creates its own and a process may
    // have only one.
    if (argc > 1 && std::strcmp(argv[1], kHelperArg) == 0)
        return runHelper(argc, argv);
    QApplication app(argc, argv);
    // Declared after the application and therefore destroyed before it, so a window the test
    // object still owns goes while the application exists.
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainwindow.moc"
