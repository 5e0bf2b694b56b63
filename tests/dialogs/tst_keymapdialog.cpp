/*
 * Drives a key-capture dialog with synthetic and real key events and checks the key text, the HID
 * usage number and the exec() result it leaves behind. The capture and cancel tests go through
 * runDialog, which waits until the dialog is active inside its own exec() loop and then runs the
 * test's action. The event helpers called from such an action send their events synchronously, so
 * the dialog has handled them before the action returns. The form, text, focus and screenshot
 * tests work without exec(). The last test has xdotool press keys through the X server, so the
 * native codes come from outside Qt.
 */
#include "keymapdialog.h"
#include "languagerecord.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

QLabel *messageLabel(KeyMapDialog &dialog)
{
    // The object name is the tie between test and dialog: findChild searches all descendants and
    // returns null for an unknown name, and the tests use the result unchecked. A rename in the
    // dialog has to be made here too.
    return dialog.findChild<QLabel *>(QStringLiteral("label_11"));
}

QPushButton *cancelButton(KeyMapDialog &dialog)
{
    return dialog.findChild<QPushButton *>(QStringLiteral("pushButton_28"));
}

// Where the platform would deliver a key: the focus widget, else the
// active window.
QWidget *keyTarget()
{
    if (QWidget *focus = QApplication::focusWidget())
        return focus;
    return QApplication::activeWindow();
}

void sendKey(QWidget *target, QEvent::Type type, int key, quint32 nativeScanCode)
{
    // The two zeros are the native virtual key and the native modifiers, so a receiver has just
    // the Qt key and the scan code to go by.
    QKeyEvent event(type, key, Qt::NoModifier, nativeScanCode, 0, 0);
    QApplication::sendEvent(target, &event);
}

void sendKey(QEvent::Type type, int key, quint32 nativeScanCode)
{
    QWidget *target = keyTarget();
    // QVERIFY returns from this helper alone. The failure is recorded, but the calling action
    // carries on, and a dialog that got no key stays open until runDialog's timeout.
    QVERIFY(target);
    sendKey(target, type, key, nativeScanCode);
}

// A key typed as the platform delivers it: the shortcut override first,
// then the press and the release, all to the widget that had the focus.
void typeKey(int key, quint32 nativeScanCode)
{
    // The target is looked up once, before the first event: that event may already end the dialog,
    // after which a new lookup could find another widget or none.
    QWidget *target = keyTarget();
    QVERIFY(target);
    sendKey(target, QEvent::ShortcutOverride, key, nativeScanCode);
    sendKey(target, QEvent::KeyPress, key, nativeScanCode);
    sendKey(target, QEvent::KeyRelease, key, nativeScanCode);
}

// Runs exec() on the dialog; `action` runs inside its loop once the dialog
// is shown and active. A dialog still open much later is rejected, so a
// failing test ends instead of hanging.
int runDialog(KeyMapDialog &dialog, const std::function<void()> &action)
{
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        // Activation is asynchronous, so the poll returns and tries again every 5 ms. Acting
        // earlier could leave keyTarget() without a widget, or let a key from xdotool go to
        // another window.
        if (!dialog.isVisible() || QApplication::activeWindow() != &dialog)
            return;
        // Stopped before the action, so that the action runs once even if it takes longer than a
        // poll interval or spins an event loop of its own.
        poll.stop();
        action();
    });
    poll.start(5);
    // With the dialog as context object, the pending shot is dropped when the dialog is destroyed,
    // so it cannot reach into a later test.
    QTimer::singleShot(60000, &dialog, &QDialog::reject);
    return dialog.exec();
}

LanguageRecord packWithKeyTexts()
{
    LanguageRecord record;
    record.languageName = QStringLiteral("Test");
    record.tipTexts.insert(QStringLiteral("SetKeyMap_hint1"), QStringLiteral("Taste zuweisen"));
    record.tipTexts.insert(QStringLiteral("SetKeyMap_hint"), QStringLiteral("Bitte eine Taste drücken."));
    record.tipTexts.insert(QStringLiteral("SetKeyMap_hint_btn1"), QStringLiteral("Abbrechen"));
    return record;
}

} // namespace

class TestKeyMapDialog : public QObject
{
    Q_OBJECT

private slots:
    void form();
    void texts_data();
    void texts();
    void capturesFirstKey_data();
    void capturesFirstKey();
    void releaseAloneCaptures();
    void laterKeysChangeNothing();
    void withoutNativeCode();
    void cancelRejects();
    void focusStaysOnDialog();
    void screenshot();
    void xdotoolUnderX11_data();
    void xdotoolUnderX11();
};

void TestKeyMapDialog::form()
{
    KeyMapDialog dialog(nullptr, nullptr);
    // Size, minimum and maximum are all equal, which makes the dialog impossible to resize.
    QCOMPARE(dialog.size(), QSize(218, 85));
    QCOMPARE(dialog.minimumSize(), QSize(218, 85));
    QCOMPARE(dialog.maximumSize(), QSize(218, 85));
    QCOMPARE(dialog.objectName(), QStringLiteral("KeyMapDialog"));
    QVERIFY(dialog.windowFlags().testFlag(Qt::Dialog));
    QVERIFY(dialog.windowFlags().testFlag(Qt::WindowSystemMenuHint));
    QCOMPARE(messageLabel(dialog)->geometry(), QRect(10, 5, 196, 16));
    QCOMPARE(messageLabel(dialog)->font().family(), QStringLiteral("Arial"));
    QCOMPARE(messageLabel(dialog)->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    QCOMPARE(cancelButton(dialog)->geometry(), QRect(10, 55, 61, 23));
    QCOMPARE(cancelButton(dialog)->font().family(), QStringLiteral("Arial"));
    // A button that takes no focus cannot swallow Space, Enter or Tab, which the dialog has to
    // receive as keys to bind.
    QCOMPARE(cancelButton(dialog)->focusPolicy(), Qt::NoFocus);
    // With input methods enabled, a key press could be composed into text instead of arriving as a
    // plain key event.
    QVERIFY(!dialog.testAttribute(Qt::WA_InputMethodEnabled));
    QCOMPARE(dialog.keyText, QString());
    // -1 stands for no usage, both before a capture and for a captured key that has none.
    QCOMPARE(dialog.hidUsage, -1);
}

void TestKeyMapDialog::texts_data()
{
    QTest::addColumn<int>("pack");  // 0 none, 1 with the keys, 2 without them
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("button");
    QTest::newRow("no record: built-in texts")
        << 0 << "Map the keyboard value" << "Please press any key of keyboard." << "Cancel";
    QTest::newRow("the pack's texts")
        << 1 << "Taste zuweisen" << "Bitte eine Taste drücken." << "Abbrechen";
    // Two separate fallbacks: a null record and a record that lacks the keys give different titles
    // and messages.
    QTest::newRow("a pack without the keys: English texts")
        << 2 << "Bind a keyboard key" << "Press the keyboard key to bind." << "Cancel";
}

void TestKeyMapDialog::texts()
{
    QFETCH(int, pack);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QString, button);
    LanguageRecord record = pack == 1 ? packWithKeyTexts() : LanguageRecord();
    // Gives the record an unrelated entry, so case 2 is a filled pack without the dialog's keys
    // rather than an empty one.
    record.tipTexts.insert(QStringLiteral("SetParam_hint"), QStringLiteral("Saved"));
    const LanguageRecord before = record;
    // For case 0 the record built above is left out and the dialog gets a null pointer.
    KeyMapDialog dialog(nullptr, pack == 0 ? nullptr : &record);
    QCOMPARE(dialog.windowTitle(), title);
    QCOMPARE(messageLabel(dialog)->text(), message);
    QCOMPARE(cancelButton(dialog)->text(), button);
    QCOMPARE(record.tipTexts, before.tipTexts);  // looking up adds no key
}

void TestKeyMapDialog::capturesFirstKey_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<int>("nativeScanCode");
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<int>("usage");
    QTest::newRow("A") << int(Qt::Key_A) << 38 << "A" << 0x04;
    // Escape, Enter and Tab normally reject a QDialog, press its default button or move the focus;
    // these rows require that they end up as captured keys instead.
    QTest::newRow("Escape is captured") << int(Qt::Key_Escape) << 9 << "Esc" << 0x29;
    QTest::newRow("Enter is captured") << int(Qt::Key_Return) << 36 << "Enter" << 0x28;
    QTest::newRow("Tab is captured") << int(Qt::Key_Tab) << 23 << "Tab" << 0x2B;
    // Both Ctrl rows carry Qt::Key_Control, so the scan code alone tells the sides apart: 105
    // gives R-Ctrl with 228, 37 gives L-Ctrl with 224.
    QTest::newRow("Right Ctrl") << int(Qt::Key_Control) << 105 << "R-Ctrl" << 228;
    QTest::newRow("left Ctrl") << int(Qt::Key_Control) << 37 << "L-Ctrl" << 224;
    QTest::newRow("Right Shift") << int(Qt::Key_Shift) << 62 << "R-Shift" << 229;
    QTest::newRow("Right Alt") << int(Qt::Key_AltGr) << 108 << "R-Alt" << 230;
    QTest::newRow("Num Lock") << int(Qt::Key_NumLock) << 77 << "Num Lock" << 0x53;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << 104 << "Num Enter" << 0x58;
    // A key without a usage is still accepted and keeps its text; the caller sees -1 as its usage.
    QTest::newRow("Print Screen: no usage") << int(Qt::Key_Print) << 107 << "Prnt Scrn" << -1;
    QTest::newRow("Pause: no usage") << int(Qt::Key_Pause) << 127 << "Pause" << -1;
    QTest::newRow("F24") << int(Qt::Key_F24) << 202 << "F24" << 0x73;
}

void TestKeyMapDialog::capturesFirstKey()
{
    QFETCH(int, qtKey);
    QFETCH(int, nativeScanCode);
    QFETCH(QString, keyText);
    QFETCH(int, usage);
    KeyMapDialog dialog(nullptr, nullptr);
    const int result = runDialog(dialog, [&] { typeKey(qtKey, quint32(nativeScanCode)); });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(dialog.keyText, keyText);
    QCOMPARE(dialog.hidUsage, usage);
}

void TestKeyMapDialog::releaseAloneCaptures()
{
    // A key held when the dialog opened: only its release arrives.
    KeyMapDialog dialog(nullptr, nullptr);
    const int result = runDialog(dialog, [] { sendKey(QEvent::KeyRelease, Qt::Key_S, 39); });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(dialog.keyText, QStringLiteral("S"));
    QCOMPARE(dialog.hidUsage, 0x16);
}

void TestKeyMapDialog::laterKeysChangeNothing()
{
    KeyMapDialog dialog(nullptr, nullptr);
    const int result = runDialog(dialog, [&] {
        // The shortcut override alone must settle the capture as A. The events go straight to the
        // dialog because a focus lookup might fail once it has been accepted.
        sendKey(&dialog, QEvent::ShortcutOverride, Qt::Key_A, 38);
        // Escape would make a plain QDialog reject, so this also checks that the accepted result
        // is not overturned.
        sendKey(&dialog, QEvent::KeyPress, Qt::Key_Escape, 9);
        sendKey(&dialog, QEvent::KeyPress, Qt::Key_B, 56);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(dialog.keyText, QStringLiteral("A"));
    QCOMPARE(dialog.hidUsage, 0x04);
}

void TestKeyMapDialog::withoutNativeCode()
{
    KeyMapDialog dialog(nullptr, nullptr);
    // Scan code 0 means that no native code is known: the text then comes from the Qt key, while
    // the usage stays -1.
    const int result = runDialog(dialog, [] { typeKey(Qt::Key_F5, 0); });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(dialog.keyText, QStringLiteral("F5"));
    QCOMPARE(dialog.hidUsage, -1);
}

void TestKeyMapDialog::cancelRejects()
{
    LanguageRecord record = packWithKeyTexts();
    KeyMapDialog dialog(nullptr, &record);
    // Cancelling takes the mouse here, since Escape counts as a key to bind.
    const int result = runDialog(dialog, [&] { QTest::mouseClick(cancelButton(dialog), Qt::LeftButton); });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(dialog.keyText, QString());
    QCOMPARE(dialog.hidUsage, -1);
}

void TestKeyMapDialog::focusStaysOnDialog()
{
    KeyMapDialog dialog(nullptr, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Focus may arrive slightly after activation, so it is retried. The cast gives both sides the
    // same pointer type, which QCOMPARE needs.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(&dialog));
    QTest::mouseClick(messageLabel(dialog), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(&dialog));
    dialog.reject();
}

// With VELTRIX_SCREENSHOT_DIR set, the dialog as the window opens it, on
// the window's dark style, with and without a language pack.
void TestKeyMapDialog::screenshot()
{
    const QString dir = qEnvironmentVariable("VELTRIX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("VELTRIX_SCREENSHOT_DIR not set");
    // Declared before the dialogs, so each dialog on the stack is destroyed before its parent. The
    // style sheet reaches them through that parent, which itself is not shown.
    QWidget window;
    window.setStyleSheet(QStringLiteral("background-color: #191919; color: #aaaaaa;"));
    const LanguageRecord record = packWithKeyTexts();
    const struct {
        const LanguageRecord *record;
        const char *file;
    } shots[] = {{nullptr, "keymapdialog.png"}, {&record, "keymapdialog-pack.png"}};
    for (const auto &shot : shots) {
        KeyMapDialog dialog(&window, shot.record);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Saving does not create the folder, so a directory that does not exist fails the test
        // here.
        QVERIFY(dialog.grab().save(dir + QLatin1Char('/') + QLatin1String(shot.file)));
        dialog.reject();
    }
}

void TestKeyMapDialog::xdotoolUnderX11_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<int>("usage");
    QTest::newRow("a") << "a" << "A" << 0x04;
    QTest::newRow("Escape") << "Escape" << "Esc" << 0x29;
    // By key code: xdotool sends a modifier keysym as the first key of its
    // modifier (Control_R as the left Ctrl key).
    QTest::newRow("Right Ctrl") << "105" << "R-Ctrl" << 228;
    QTest::newRow("keypad Enter") << "KP_Enter" << "Num Enter" << 0x58;
}

void TestKeyMapDialog::xdotoolUnderX11()
{
    // A missing X display or tool skips the row instead of failing it.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X display (run under Xvfb)");
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        QSKIP("xdotool is not installed");
    QFETCH(QString, key);
    QFETCH(QString, keyText);
    QFETCH(int, usage);

    KeyMapDialog dialog(nullptr, nullptr);
    int xdotoolExit = -1;
    const int result = runDialog(dialog, [&] {
        // Blocks until xdotool has exited. Its key events wait in the X connection meanwhile and
        // reach the dialog when control returns to the exec() loop.
        xdotoolExit = QProcess::execute(xdotool, {QStringLiteral("key"), key});
    });
    // Checked first, so a failing tool is reported as such and not as a wrong key. The initial -1
    // also shows up if the action did not run.
    QCOMPARE(xdotoolExit, 0);
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(dialog.keyText, keyText);
    QCOMPARE(dialog.hidUsage, usage);
}

// Widgets need a QApplication, which this macro creates. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestKeyMapDialog)
#include "tst_keymapdialog.moc"
