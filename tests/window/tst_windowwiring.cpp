// The main window's wiring after construction: its slots, which object and
// signal reaches each of them, and the workers' reports. The HID layer is
// the simulated bus, with no boards on it.

#include "mainwindowtestsupport.h"

#include "deadlineowner.h"
#include "elaapplication.h"
#include "elalineedit.h"
#include "usbhandlethread.h"
#include "usbhotplugdelete.h"
#include "usbmonitorthread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaMethod>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace WindowWidgets;

namespace {

// Warnings and criticals seen while a window is built.
QStringList *g_messages = nullptr;
// Holds the handler that qInstallMessageHandler replaced in initTestCase. collectMessages passes
// messages on to it, and initTestCase installs it again once the window is built.
QtMessageHandler g_previousHandler = nullptr;

// Installed only around the window's construction in initTestCase. With g_messages null it
// collects nothing and just forwards.
void collectMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_messages && type != QtDebugMsg && type != QtInfoMsg)
        g_messages->append(message);
    // Collected or not, the message still goes to the earlier handler, so the test log keeps
    // showing it.
    g_previousHandler(type, context, message);
}

// --- Probing the window's connections ------------------------------------------
//
// A typed connection is found only by a typed disconnect, which needs the
// slot's address: a disconnect by signature string or QMetaMethod does not
// match it. The window's slots are private; an explicit instantiation may
// name them (access is not checked there), which gives this test their
// addresses without any hook in the window.
template <typename Tag, typename Tag::Type Member>
struct WindowSlotAddress
{
    // Defined inside the template, so each instantiation emits an ordinary function overloaded on
    // its tag type. The address comes in as a template argument of the explicit instantiation, the
    // one place where a private member may be named.
    friend typename Tag::Type slotAddress(Tag) { return Member; }
};

// The tag struct declares the friend so that a call with a tag argument finds it by
// argument-dependent lookup; the instantiation after it supplies the body. WINDOW_SLOT(BtnBind,
// void), for example, makes BtnBind_slot, whose Type is a member pointer taking no arguments. A
// parameter list that does not fit the slot fails to compile.
#define WINDOW_SLOT(name, ...)                                                                                      \
    struct name##_slot                                                                                              \
    {                                                                                                               \
        using Type = void (VELTRIXoptions::*)(__VA_ARGS__);                                                         \
        friend Type slotAddress(name##_slot);                                                                       \
    };                                                                                                              \
    template struct WindowSlotAddress<name##_slot, &VELTRIXoptions::name>;
// Works only for a name that went through WINDOW_SLOT. The result is a plain member pointer,
// usable in a typed connect or disconnect.
#define SLOT_OF(name) slotAddress(name##_slot{})

// A private slot needs an entry here, with its exact parameter types, before a row below can name
// it through SLOT_OF. Slots that are accessible, such as UsbPlugIn, are named directly instead.
WINDOW_SLOT(ComboBoxTurntableDeadZone1P_currentIndexChanged, int)
WINDOW_SLOT(ComboBoxTurntableDeadZone2P_currentIndexChanged, int)
WINDOW_SLOT(ComboBoxTurntableReserveDeadZone1P_currentIndexChanged, int)
WINDOW_SLOT(ComboBoxTurntableReserveDeadZone2P_currentIndexChanged, int)
WINDOW_SLOT(ComboBoxTurntableResDeadZone1P_currentIndexChanged, int)
WINDOW_SLOT(ComboBoxTurntableResDeadZone2P_currentIndexChanged, int)
WINDOW_SLOT(ComboBoxTurnTableRotation1P_currentIndexChanged, int)
WINDOW_SLOT(ComboBoxTurnTableRotation2P_currentIndexChanged, int)
WINDOW_SLOT(checkBoxTurntableDeadZone1P_check, int)
WINDOW_SLOT(checkBoxTurntableDeadZone2P_check, int)
WINDOW_SLOT(checkBoxTurntableReserveDeadZone1P_check, int)
WINDOW_SLOT(checkBoxTurntableReserveDeadZone2P_check, int)
WINDOW_SLOT(checkBoxTurntableResDeadZone1P_check, int)
WINDOW_SLOT(checkBoxTurntableResDeadZone2P_check, int)
WINDOW_SLOT(checkBoxTurnTableRotation1P_check, int)
WINDOW_SLOT(checkBoxTurnTableRotation2P_check, int)
WINDOW_SLOT(ComboBoxTurntableResolution_currentIndexChanged, int)
WINDOW_SLOT(checkBoxTurntableResolution_check, int)
WINDOW_SLOT(checkBoxTurntableReverseTime_check, int)
WINDOW_SLOT(checkBoxTurntableHoldTime_check, int)
WINDOW_SLOT(checkBoxTurntableResisHoldTime_check, int)
WINDOW_SLOT(horizontalSliderTurntableReverseTime_valueChanged, int)
WINDOW_SLOT(horizontalSliderTurntableReverseTime_sliderReleased, void)
WINDOW_SLOT(horizontalSliderTurntableReverseTime_sliderPressed, void)
WINDOW_SLOT(horizontalSliderTurntableHoldTime_valueChanged, int)
WINDOW_SLOT(horizontalSliderTurntableHoldTime_sliderReleased, void)
WINDOW_SLOT(horizontalSliderTurntableHoldTime_sliderPressed, void)
WINDOW_SLOT(horizontalSliderTurntableResisHoldTime_valueChanged, int)
WINDOW_SLOT(horizontalSliderTurntableResisHoldTime_sliderReleased, void)
WINDOW_SLOT(horizontalSliderTurntableResisHoldTime_sliderPressed, void)
WINDOW_SLOT(LineEditTurntableLevelEnter, void)
WINDOW_SLOT(BtnBind, void)
WINDOW_SLOT(BtnClear, void)
WINDOW_SLOT(comboxKeyBind, int)
WINDOW_SLOT(SetBtnDefalut, void)
WINDOW_SLOT(onResatrt, void)
WINDOW_SLOT(SetRoleTimeout, AwaitedOperation)

// How many connections a signal has; QObject::receivers is protected.
struct SignalReceivers : QObject
{
    static int of(const QObject *sender, const QByteArray &signal)
    {
        // Naming the protected member through the derived class is allowed, and the pointer's type
        // is still that of a QObject member, so it can be applied to a sender that is no
        // SignalReceivers. The string must be in the form that signalString builds.
        return (sender->*(&SignalReceivers::receivers))(signal.constData());
    }
};

// Builds what the SIGNAL macro would: the signal code 2 and then the signature, so returnPressed()
// becomes "2returnPressed()". QObject::receivers expects that leading code.
QByteArray signalString(const QMetaMethod &signal)
{
    return QByteArray::number(QSIGNAL_CODE) + signal.methodSignature();
}

// One connection of the window: disconnecting it must succeed and remove
// exactly one connection (then it is made again); disconnecting the twin's
// slot must fail. Connections to functors, which no disconnect can name,
// are only counted.
struct WiringProbe
{
    // Null when the object was not found. The row is still added, and connectionTable fails it by
    // name, so one missing widget does not stop the rest of the table.
    const QObject *sender = nullptr;
    QByteArray signal;
    // Empty in a counted row and in a row without a sender, so it may be called only after both
    // cases are ruled out.
    std::function<bool()> disconnect;
    std::function<void()> reconnect;
    // Empty when the row has no twin; connectionTable tests it before the call.
    std::function<bool()> disconnectTwin;
    std::function<void()> reconnectTwin;
    // Minus one means that the row is probed by disconnecting. Zero or more is the exact number of
    // receivers the signal must have.
    int counted = -1;
    // For a counted one: the signal reaches what it should (true).
    std::function<bool()> reaches;
};

// Fills a matching pair of calls over the same four arguments. They are captured by copy because
// the calls run from connectionTable, after connectionTable_data and its local family arrays are
// gone.
template <typename Sender, typename Signal, typename Slot>
void linkTyped(std::function<bool()> &disconnect, std::function<void()> &reconnect, Sender *sender, Signal signal,
               VELTRIXoptions *window, Slot slot)
{
    // Typed disconnect breaks every connection between this signal and this slot, not just one,
    // and returns false when there was none. That is why connectionTable also compares receiver
    // counts.
    disconnect = [=] { return bool(QObject::disconnect(sender, signal, window, slot)); };
    // Makes one connection, of the default type, however many the disconnect removed.
    reconnect = [=] { QObject::connect(sender, signal, window, slot); };
}

// Adds one row that is probed by disconnecting. The twin is a slot that could be mixed up with the
// right one; it must accept the signal's arguments too, as the same typed calls are compiled for
// it.
template <typename Sender, typename Signal, typename Slot, typename Twin = std::nullptr_t>
void typedRow(const QString &row, Sender *sender, Signal signal, VELTRIXoptions *window, Slot slot,
              Twin twin = nullptr)
{
    WiringProbe probe;
    probe.sender = sender;
    // Taken from the signal's address and not from the object, so it works for a null sender as
    // well.
    probe.signal = signalString(QMetaMethod::fromSignal(signal));
    if (sender) {
        linkTyped(probe.disconnect, probe.reconnect, sender, signal, window, slot);
        // Without a twin this branch is not instantiated, and both twin functions stay empty.
        if constexpr (!std::is_same_v<Twin, std::nullptr_t>)
            linkTyped(probe.disconnectTwin, probe.reconnectTwin, sender, signal, window, twin);
    }
    QTest::newRow(qPrintable(row)) << probe;
}

// Adds a row for a signal whose receivers are functors. A bare count cannot tell what is
// connected, so a caller can pass a check that sends the signal and looks at the effect.
void countedRow(const QString &row, const QObject *sender, const QMetaMethod &signal, int receivers,
                std::function<bool()> reaches = {})
{
    WiringProbe probe;
    probe.sender = sender;
    probe.signal = signalString(signal);
    probe.counted = receivers;
    probe.reaches = std::move(reaches);
    QTest::newRow(qPrintable(row)) << probe;
}

// A slot connected by name: the object and signal its name gives, as
// connectSlotsByName reads it, or no sender when there is none.
void byNameRow(VELTRIXoptions *window, const QMetaMethod &slot, const QList<QObject *> &objects)
{
    // Stays without a sender when no object matches, which makes the row fail in connectionTable.
    WiringProbe probe;
    const QByteArray slotName = slot.name();
    for (QObject *object : objects) {
        const QByteArray prefix = "on_" + object->objectName().toLatin1() + '_';
        // A slot name can begin with the prefix of more than one object. For on_a_b_clicked, an
        // object "a" leaves "b_clicked", which is no signal of it, so the search goes on until "b"
        // or "a_b" style names are tried in turn.
        if (object->objectName().isEmpty() || !slotName.startsWith(prefix))
            continue;
        const QByteArray signalName = slotName.mid(prefix.size());
        const QMetaObject *meta = object->metaObject();
        // Starts at index 0 and not at methodOffset, because the signal is often inherited, as
        // clicked is from QAbstractButton.
        for (int i = 0; i < meta->methodCount() && !probe.sender; ++i) {
            const QMetaMethod signal = meta->method(i);
            // The argument check picks the overload: a slot that takes an int matches
            // currentIndexChanged(int) and not the QString one.
            if (signal.methodType() != QMetaMethod::Signal || signal.name() != signalName
                || !QMetaObject::checkConnectArgs(signal, slot))
                continue;
            probe.sender = object;
            probe.signal = signalString(signal);
            // Connections made by name are held by method index, so here the QMetaMethod form of
            // disconnect matches, where the typed form would not.
            probe.disconnect = [=] { return bool(QObject::disconnect(object, signal, window, slot)); };
            probe.reconnect = [=] { QObject::connect(object, signal, window, slot); };
        }
        if (probe.sender)
            break;
    }
    QTest::newRow(slot.methodSignature().constData()) << probe;
}

template <typename T>
T *child(QObject *window, const QString &name)
{
    // Null when no descendant has both this name and this type. typedRow and countedRow accept
    // that and leave the failure to the row.
    return window->findChild<T *>(name);
}

// currentIndexChanged has a QString overload too.
const auto kIndexChanged = QOverload<int>::of(&QComboBox::currentIndexChanged);

} // namespace

// Lets QTest keep a probe in a test data column and QFETCH read it back. The macro specialises a
// Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(WiringProbe)

class TestWindowWiring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void slotsDeclared();
    void slotsByNameAllConnected();
    void workersReportToWindow();
    void connectionTable_data();
    void connectionTable();

private:
    // Shared by the table's rows, whose functions hold raw pointers to it and its children; it
    // must outlive the last row. A test that leaves connections cut has to build a window of its
    // own.
    std::unique_ptr<TestWindow> m_window;
    // Filled through g_messages while the window is constructed, and read by
    // slotsByNameAllConnected.
    QStringList m_constructionMessages;
};

void TestWindowWiring::initTestCase()
{
    ElaApplication::instance()->init();
    // Set before the handler is installed, so that the first warning of the construction is
    // already caught.
    g_messages = &m_constructionMessages;
    g_previousHandler = qInstallMessageHandler(collectMessages);
    m_window = std::make_unique<TestWindow>();
    // Put back before the window is shown, so that warnings from showing it do not count as
    // construction messages.
    qInstallMessageHandler(g_previousHandler);
    g_messages = nullptr;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestWindowWiring::cleanupTestCase()
{
    m_window.reset();
}

void TestWindowWiring::slotsDeclared()
{
    // The static meta-object is enough here; no window is involved.
    const QMetaObject &meta = VELTRIXoptions::staticMetaObject;
    QCOMPARE(QString::fromLatin1(meta.className()), QStringLiteral("VELTRIXoptions"));
    QStringList publicSlots;
    int slotCount = 0;
    // Starting at methodOffset leaves out what is inherited from the base classes.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        // The class may declare slots only: a signal or an invokable method of its own would fail
        // here.
        QCOMPARE(method.methodType(), QMetaMethod::Slot);
        // A default argument adds a clone without it; count each slot once.
        if (method.attributes() & QMetaMethod::Cloned)
            continue;
        ++slotCount;
        if (method.access() == QMetaMethod::Public)
            publicSlots << QString::fromLatin1(method.name());
    }
    // Adding or removing a slot changes this total, and an on_ slot changes the next one too. Of
    // the 130, 43 do not start with on_.
    QCOMPARE(slotCount, 130);
    // 87 connected by name at the end of setupUi, the others by the constructor.
    int byName = 0;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (!(method.attributes() & QMetaMethod::Cloned) && method.name().startsWith("on_"))
            ++byName;
    }
    QCOMPARE(byName, 87);
    // The order counts as well, since the meta-object lists the slots as they are declared.
    QCOMPARE(publicSlots, QStringList({"UsbPlugOut", "UsbPlugIn", "FromThreadRefreshUi", "SetUsbThreadTimout",
                                       "RevUsbDeviceList", "ScanUsbDeviceList"}));
    // The lookup compares parameter types as text, so the declaration must spell them quint8 and
    // quint32; an equivalent type under another name would not be found.
    QVERIFY(meta.indexOfSlot("FromThreadRefreshUi(quint8,quint8,quint32)") >= 0);
}

// Qt logs a warning that names connectSlotsByName when an on_ slot matches nothing. This reads
// what initTestCase collected, and a failure prints the message with the slot's name.
void TestWindowWiring::slotsByNameAllConnected()
{
    // Every on_<object>_<signal> slot found its object and signal.
    for (const QString &message : qAsConst(m_constructionMessages))
        QVERIFY2(!message.contains(QLatin1String("connectSlotsByName")), qPrintable(message));
}

void TestWindowWiring::workersReportToWindow()
{
    // A separate window, because the loop cuts the workers' connections and does not make them
    // again; on the shared one the SendExecuteResult rows would then fail.
    TestWindow window;
    for (int side = 0; side < 2; ++side) {
        const UsbHandleThread *worker = window.workerOf(side);
        QVERIFY(worker);
        QCOMPARE(worker->role, uint32_t(side));
        // Without a parent the worker is not among the window's children, so findChild cannot
        // reach it and the tests go through workerOf.
        QVERIFY(!worker->parent());
        // Constructing the window must not start the workers.
        QVERIFY(!worker->isRunning());
        // The typed connection is there: disconnecting it succeeds once.
        QVERIFY(QObject::disconnect(worker, &UsbHandleThread::SendExecuteResult, &window,
                                    &VELTRIXoptions::FromThreadRefreshUi));
        // The same call must now fail, which shows that the success before it stood for a real
        // connection.
        QVERIFY(!QObject::disconnect(worker, &UsbHandleThread::SendExecuteResult, &window,
                                     &VELTRIXoptions::FromThreadRefreshUi));
    }
    QVERIFY(!window.scanThread()->parent());
}

void TestWindowWiring::connectionTable_data()
{
    QTest::addColumn<WiringProbe>("probe");
    // The shared window. The rows keep this pointer and use it when they run.
    TestWindow *w = m_window.get();
    using IntSlot = void (VELTRIXoptions::*)(int);
    using VoidSlot = void (VELTRIXoptions::*)();

    // Per-side turntable families: suffixes 1 to 6 are the 1P widgets of
    // modes 0 to 5, 7 to 12 their 2P twins.
    const struct
    {
        const char *pattern;
        bool combo;
        IntSlot slot1P;
        IntSlot slot2P;
    } sided[] = {
        {"ComboBoxTurntableDeadZone_%1", true, SLOT_OF(ComboBoxTurntableDeadZone1P_currentIndexChanged),
         SLOT_OF(ComboBoxTurntableDeadZone2P_currentIndexChanged)},
        {"ComboBoxTurntableReserveDeadZone_%1", true, SLOT_OF(ComboBoxTurntableReserveDeadZone1P_currentIndexChanged),
         SLOT_OF(ComboBoxTurntableReserveDeadZone2P_currentIndexChanged)},
        {"ComboBoxTurntableResDeadZone_%1", true, SLOT_OF(ComboBoxTurntableResDeadZone1P_currentIndexChanged),
         SLOT_OF(ComboBoxTurntableResDeadZone2P_currentIndexChanged)},
        {"ComboBoxTurnTableRotation_%1", true, SLOT_OF(ComboBoxTurnTableRotation1P_currentIndexChanged),
         SLOT_OF(ComboBoxTurnTableRotation2P_currentIndexChanged)},
        {"checkBoxTurntableDeadZone_%1", false, SLOT_OF(checkBoxTurntableDeadZone1P_check),
         SLOT_OF(checkBoxTurntableDeadZone2P_check)},
        {"checkBoxTurntableReserveDeadZone_%1", false, SLOT_OF(checkBoxTurntableReserveDeadZone1P_check),
         SLOT_OF(checkBoxTurntableReserveDeadZone2P_check)},
        {"checkBoxTurntableResDeadZone_%1", false, SLOT_OF(checkBoxTurntableResDeadZone1P_check),
         SLOT_OF(checkBoxTurntableResDeadZone2P_check)},
        {"checkBoxTurnTableRotation_%1", false, SLOT_OF(checkBoxTurnTableRotation1P_check),
         SLOT_OF(checkBoxTurnTableRotation2P_check)},
    };
    // Eight families of twelve widgets give 96 rows.
    for (const auto &family : sided) {
        for (int n = 1; n <= 12; ++n) {
            const QString name = QString::fromLatin1(family.pattern).arg(n);
            // The suffix decides the side: 6 is the last to expect the 1P slot with 2P as its
            // twin, and 7 is the first with the two swapped.
            const IntSlot own = n <= 6 ? family.slot1P : family.slot2P;
            const IntSlot twin = n <= 6 ? family.slot2P : family.slot1P;
            // The signals have different types, so each branch instantiates its own typedRow.
            if (family.combo)
                typedRow(name, child<QComboBox>(w, name), kIndexChanged, w, own, twin);
            else
                typedRow(name, child<QCheckBox>(w, name), &QCheckBox::stateChanged, w, own, twin);
        }
    }

    // Per-mode families, suffixes 1 to 6; a slider's release and press each
    // reach their own slot, not the other's.
    const struct
    {
        const char *pattern;
        IntSlot valueChanged;
        VoidSlot released;
        VoidSlot pressed;
    } sliders[] = {
        {"horizontalSliderTurntableReverseTime_%1", SLOT_OF(horizontalSliderTurntableReverseTime_valueChanged),
         SLOT_OF(horizontalSliderTurntableReverseTime_sliderReleased),
         SLOT_OF(horizontalSliderTurntableReverseTime_sliderPressed)},
        {"horizontalSliderTurntableHoldTime_%1", SLOT_OF(horizontalSliderTurntableHoldTime_valueChanged),
         SLOT_OF(horizontalSliderTurntableHoldTime_sliderReleased),
         SLOT_OF(horizontalSliderTurntableHoldTime_sliderPressed)},
        {"horizontalSliderTurntableResisHoldTime_%1", SLOT_OF(horizontalSliderTurntableResisHoldTime_valueChanged),
         SLOT_OF(horizontalSliderTurntableResisHoldTime_sliderReleased),
         SLOT_OF(horizontalSliderTurntableResisHoldTime_sliderPressed)},
    };
    const struct
    {
        const char *pattern;
        IntSlot slot;
    } modeChecks[] = {
        {"checkBoxResolution_%1", SLOT_OF(checkBoxTurntableResolution_check)},
        {"checkBoxTurntableReverseTime_%1", SLOT_OF(checkBoxTurntableReverseTime_check)},
        {"checkBoxTurntableHoldTime_%1", SLOT_OF(checkBoxTurntableHoldTime_check)},
        {"checkBoxTurntableResisiHoldTime_%1", SLOT_OF(checkBoxTurntableResisHoldTime_check)},
    };
    // Each mode adds 14 rows: the resolution combo box, four check boxes and three signals for
    // each of three sliders.
    for (int n = 1; n <= 6; ++n) {
        const QString resolution = QStringLiteral("ComboBoxResolution_%1").arg(n);
        typedRow(resolution, child<QComboBox>(w, resolution), kIndexChanged, w,
                 SLOT_OF(ComboBoxTurntableResolution_currentIndexChanged));
        for (const auto &family : modeChecks) {
            const QString name = QString::fromLatin1(family.pattern).arg(n);
            typedRow(name, child<QCheckBox>(w, name), &QCheckBox::stateChanged, w, family.slot);
        }
        for (const auto &family : sliders) {
            const QString name = QString::fromLatin1(family.pattern).arg(n);
            QSlider *slider = child<QSlider>(w, name);
            typedRow(name + " valueChanged", slider, &QSlider::valueChanged, w, family.valueChanged);
            // Release and press serve as each other's twin, so a swapped pair fails both rows.
            typedRow(name + " sliderReleased", slider, &QSlider::sliderReleased, w, family.released, family.pressed);
            typedRow(name + " sliderPressed", slider, &QSlider::sliderPressed, w, family.pressed, family.released);
        }
    }
    for (int n = 1; n <= 10; ++n) {
        const QString name = QStringLiteral("lineEditTurnableWeightLevel_%1").arg(n);
        typedRow(name, child<QLineEdit>(w, name), &QLineEdit::returnPressed, w, SLOT_OF(LineEditTurntableLevelEnter));
    }

    // Key bindings: a bind button reaches BtnBind and not BtnClear, a clear
    // button the other way round.
    QStringList bindButtons = {"BtnEAC2dxHidModeFn1Bind", "BtnEAC2dxHidModeFn2Bind", "BtnLR2ModeFn1Bind",
                               "BtnLR2ModeFn2Bind", "BtnConytrollerModeFn1Bind", "BtnConytrollerModeFn2Bind",
                               "btnKeyboardBindE1", "btnKeyboardBindE2", "btnKeyboardBindFN1",
                               "btnTruntableKeyboardBind1PCCW", "btnTruntableKeyboardBind1PCW", "btnKeyboardBindE3",
                               "btnKeyboardBindE4", "btnKeyboardBindFN2", "btnTruntableKeyboardBind2PCCW",
                               "btnTruntableKeyboardBind2PCW"};
    // Entries match the object names letter for letter, here and in the bind list. A respelled
    // name finds no widget, and its row fails with no sender.
    QStringList clearButtons = {"BtnEAC2dxHidModeFn1Clear", "BtnEAC2dxHidModeFn2Clear", "BtnLR2ModeFn1Clear",
                                "BtnLR2ModeFn2Clear", "BtnConytrollerModeFn1Clear", "BtnConytrollerModeFn2Clear",
                                "btnKeyboardClearE1", "btnKeyboardClearE2", "btnKeyboardClearFN1",
                                "btnTruntableKeyboardClear1PCCW", "btnTruntableKeyboardClear1PCW",
                                "btnKeyboardClearE3", "btnKeyboardClearE4", "btnKeyboardClearFN2",
                                "btnTruntableKeyboardClear2PCCW", "btnTruntableKeyboardClear2PCW"};
    // Adds 14 names to the 16 in each list, which makes 30 bind and 30 clear buttons.
    for (int n = 1; n <= 7; ++n) {
        bindButtons << QStringLiteral("btnKeyboardBind1p_%1").arg(n) << QStringLiteral("btnKeyboardBind2p_%1").arg(n);
        clearButtons << QStringLiteral("btnKeyboardClear1p_%1").arg(n) << QStringLiteral("btnKeyboardClear2p_%1").arg(n);
    }
    for (const QString &name : qAsConst(bindButtons))
        typedRow(name, child<QPushButton>(w, name), &QPushButton::clicked, w, SLOT_OF(BtnBind), SLOT_OF(BtnClear));
    for (const QString &name : qAsConst(clearButtons))
        typedRow(name, child<QPushButton>(w, name), &QPushButton::clicked, w, SLOT_OF(BtnClear), SLOT_OF(BtnBind));
    // Thirteen boxes for each side, all on the one slot, so there is no twin to tell apart.
    for (int n = 1; n <= 13; ++n) {
        for (const QString &name : {QStringLiteral("comboBoxBtnMap_%1").arg(n), QStringLiteral("comboBoxBtnMap2P_%1").arg(n)})
            typedRow(name, child<QComboBox>(w, name), kIndexChanged, w, SLOT_OF(comboxKeyBind));
    }
    for (int n = 1; n <= 11; ++n) {
        const QString name = QStringLiteral("BtnDefaultLAll_%1").arg(n);
        typedRow(name, child<QPushButton>(w, name), &QPushButton::clicked, w, SLOT_OF(SetBtnDefalut));
    }

    // The three toggle switches the window adds, and the debug editors.
    for (const char *name : {"dpiSwitch", "buttonLightPowerSwitch", "turntableLightPowerSwitch"}) {
        typedRow(QString::fromLatin1(name), child<ElaToggleSwitch>(w, QString::fromLatin1(name)),
                 &ElaToggleSwitch::toggled, w, SLOT_OF(onResatrt));
    }
    const QList<ElaLineEdit *> debugEdits =
        child<QWidget>(w, QStringLiteral("tabPS2BLE_2"))->findChildren<ElaLineEdit *>();
    for (int i = 0; i < 8; ++i) {
        // value() returns null past the end of the list, so with fewer than eight editors the
        // extra rows fail cleanly and nothing is read out of range.
        countedRow(QStringLiteral("debug editor %1").arg(i), debugEdits.value(i),
                   QMetaMethod::fromSignal(&QLineEdit::returnPressed), 1);
    }

    // Hot plug and scan: each signal reaches its own slot, not its pair's.
    UsbHotPlugDelete *hotPlug = w->findChild<UsbHotPlugDelete *>();
    // The hot plug object is found by its type alone. Its two signals are tested against each
    // other's slots, so crossed connections fail both rows.
    typedRow("hot plug deviceOut", hotPlug, &UsbHotPlugDelete::deviceOut, w, &VELTRIXoptions::UsbPlugOut,
             &VELTRIXoptions::UsbPlugIn);
    typedRow("hot plug deviceIn", hotPlug, &UsbHotPlugDelete::deviceIn, w, &VELTRIXoptions::UsbPlugIn,
             &VELTRIXoptions::UsbPlugOut);
    // Reached through the accessor because the scan thread has no parent and findChild would miss
    // it.
    const UsbmonitorThread *scan = w->scanThread();
    typedRow("scan SendDeviceList", scan, &UsbmonitorThread::SendDeviceList, w, &VELTRIXoptions::RevUsbDeviceList,
             &VELTRIXoptions::ScanUsbDeviceList);
    typedRow("scan ScanDeviceStart", scan, &UsbmonitorThread::ScanDeviceStart, w, &VELTRIXoptions::ScanUsbDeviceList,
             &VELTRIXoptions::RevUsbDeviceList);
    typedRow("scan BoardAccessRefused", scan, &UsbmonitorThread::BoardAccessRefused, w, &VELTRIXoptions::tellBoardAccessRefused,
             &VELTRIXoptions::tellMissingProtocolKeys);
    // Exactly one receiver is expected, so a second connection to finished fails the row as well
    // as a missing one.
    countedRow("scan finished", scan, QMetaMethod::fromSignal(&QThread::finished), 1);

    // The workers: results to the dispatch, progress to the progress bar.
    for (quint8 side = 0; side < 2; ++side) {
        const UsbHandleThread *worker = w->workerOf(side);
        typedRow(QStringLiteral("worker %1 SendExecuteResult").arg(side), worker, &UsbHandleThread::SendExecuteResult,
                 w, &VELTRIXoptions::FromThreadRefreshUi);
        // Everything is captured by value, because the check runs in connectionTable, when this
        // loop is long over.
        countedRow(QStringLiteral("worker %1 SendUpgradeProcess").arg(side), worker,
                   QMetaMethod::fromSignal(&UsbHandleThread::SendUpgradeProcess), 1, [w, worker, side] {
                       QProgressBar *bar = child<QProgressBar>(w, QStringLiteral("progressBar"));
                       const int before = bar->value();
                       // Side 0 reports 37 and side 1 reports 38, so the value waited for differs
                       // between the two workers.
                       const int percent = 37 + side;
                       // The worker's report, sent in its stead; its record is not touched.
                       // The window takes it from its event loop.
                       emit const_cast<UsbHandleThread *>(worker)->SendUpgradeProcess(uint(percent));
                       // Waiting runs the event loop, which delivers the report. If it does not
                       // arrive before the wait times out, this is false and the row fails.
                       const bool shown = QTest::qWaitFor([bar, percent] { return bar->value() == percent; });
                       // Restored whether or not the report arrived, so the next row starts from
                       // the same bar.
                       bar->setValue(before);
                       return shown;
                   });
    }

    // Timers, and the deadlines whose expiry the busy overlay only shows.
    typedRow("paramTimer", child<QTimer>(w, QStringLiteral("paramTimer")), &QTimer::timeout, w,
             &VELTRIXoptions::SetUsbThreadTimout);
    countedRow("voltageTimer", child<QTimer>(w, QStringLiteral("voltageTimer")),
               QMetaMethod::fromSignal(&QTimer::timeout), 1);
    // The watch timers are looked up by object name, so renaming one in the window makes its row
    // fail with no sender.
    countedRow("readLockWatch", child<QTimer>(w, QStringLiteral("readLockWatch")),
               QMetaMethod::fromSignal(&QTimer::timeout), 1);
    countedRow("runModeWatch", child<QTimer>(w, QStringLiteral("runModeWatch")), QMetaMethod::fromSignal(&QTimer::timeout), 1);
    typedRow("deadlines expired", child<DeadlineOwner>(w, QStringLiteral("deadlines")), &DeadlineOwner::expired, w,
             SLOT_OF(SetRoleTimeout));

    // Every on_<object>_<signal> slot, connected by name.
    const QList<QObject *> objects = w->findChildren<QObject *>();
    const QMetaObject &meta = VELTRIXoptions::staticMetaObject;
    // Goes by the declared slots and not by the connections found, so a slot left unconnected
    // still gets a row and fails it. Clones made by default arguments are skipped, which leaves
    // one row for each slot.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod slot = meta.method(i);
        if (!(slot.attributes() & QMetaMethod::Cloned) && slot.name().startsWith("on_"))
            byNameRow(w, slot, objects);
    }
}

void TestWindowWiring::connectionTable()
{
    // Runs once for each row. Probed rows put the connections back before they check anything, so
    // rows stay independent of each other.
    QFETCH(WiringProbe, probe);
    QVERIFY2(probe.sender, "no such sender");
    // Counts all receivers of the signal, including ones that have nothing to do with the probed
    // slot, so only the difference is compared below.
    const int before = SignalReceivers::of(probe.sender, probe.signal);
    if (probe.counted >= 0) {
        QCOMPARE(before, probe.counted);
        if (probe.reaches)
            QVERIFY(probe.reaches());
        // A counted row ends here: its disconnect is empty, and calling an empty std::function
        // throws.
        return;
    }

    const bool connected = probe.disconnect();
    // With two receivers before and one after, this gives 1. A slot connected twice loses both
    // connections at once and gives 2, which fails the comparison below.
    const int made = before - SignalReceivers::of(probe.sender, probe.signal);
    if (connected)
        probe.reconnect();
    // Tried after the right slot is connected again. A true result means that the signal also
    // reaches the wrong slot.
    const bool reachesTwin = probe.disconnectTwin && probe.disconnectTwin();
    if (reachesTwin)
        probe.reconnectTwin();
    // The checks wait until here because a failing one returns from the function at once, which
    // would leave the shared window with connections missing.
    QVERIFY2(connected, "not connected to its slot");
    QCOMPARE(made, 1);
    QVERIFY2(!reachesTwin, "connected to its twin's slot");
    // Confirms that the probe left the signal with as many receivers as it found.
    QCOMPARE(SignalReceivers::of(probe.sender, probe.signal), before);
}

QTEST_MAIN(TestWindowWiring)
#include "tst_windowwiring.moc"
