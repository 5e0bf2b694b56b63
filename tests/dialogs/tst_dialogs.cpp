/*
 * Checks alert, choice and tip message boxes, mostly by calling a blocking function and acting on
 * its dialog from a timer while the call waits. A DialogDriver must exist before that call; it
 * finds the open dialog and passes it to the test's action, which usually goes through perform.
 * Once the call returns, the test checks the outcome and that the driver really ran. Tests of
 * text, flags and geometry build the dialogs directly instead. Each run gets a fresh parent
 * window, which also receives the outside clicks.
 */
#include "alertdialog.h"
#include "confirmdialog.h"
#include "messageboxes.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

QDialog *openDialog()
{
    // Qt tracks popups apart from modal widgets, so both are asked. A popup that is not a QDialog
    // casts to null and the modal widget is tried next.
    if (auto *popup = qobject_cast<QDialog *>(QApplication::activePopupWidget()))
        return popup;
    return qobject_cast<QDialog *>(QApplication::activeModalWidget());
}

// Runs `action` once on the dialog that the code under test opens next;
// a dialog still open much later is rejected so that a failing test ends
// instead of hanging in exec().
class DialogDriver : public QObject
{
public:
    explicit DialogDriver(std::function<void(QDialog *)> action)
        : m_action(std::move(action))
    {
        // Passing this as context ties the connection to the driver's lifetime.
        connect(&m_poll, &QTimer::timeout, this, [this] {
            QDialog *dialog = openDialog();
            // Being visible is not enough: the native window must exist and be exposed before
            // input is sent to it. Until then each tick returns and the next one tries again.
            if (!dialog || !dialog->isVisible() || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
                return;
            // Stopped first, because simulated input can process events and a further tick would
            // run the action again.
            m_poll.stop();
            // Set before the action, so ran() reports that a dialog was found, not that the
            // action's checks passed.
            m_ran = true;
            m_action(dialog);
        });
        m_poll.start(5);
        // The watchdog is a member, so it dies with the driver at the end of a test and cannot
        // reject a later test's dialog.
        m_watchdog.setSingleShot(true);
        connect(&m_watchdog, &QTimer::timeout, this, [] {
            if (QDialog *dialog = openDialog())
                dialog->reject();
        });
        m_watchdog.start(60000);
    }

    bool ran() const { return m_ran; }

private:
    std::function<void(QDialog *)> m_action;
    QTimer m_poll;
    QTimer m_watchdog;
    bool m_ran = false;
};

QPushButton *button(QDialog *dialog, const char *name)
{
    // Finds the button by object name, so these names must match the ones set in the dialogs.
    return dialog->findChild<QPushButton *>(QLatin1String(name));
}

QLabel *tipsLabel(QDialog *dialog)
{
    return dialog->findChild<QLabel *>(QStringLiteral("labelTips"));
}

enum class Action { Ok, Cancel, Escape, Close, ClickOutside };

// Ok and Cancel need the dialog's named buttons, while Escape and Close act on the dialog itself.
// Only ClickOutside uses the outside widget, which must already have a native window.
void perform(QDialog *dialog, Action action, QWidget *outside)
{
    switch (action) {
    case Action::Ok:
        QTest::mouseClick(button(dialog, "BtnDefaultKeyMouse_12"), Qt::LeftButton);
        break;
    case Action::Cancel:
        QTest::mouseClick(button(dialog, "BtnDefaultKeyMouse_13"), Qt::LeftButton);
        break;
    case Action::Escape:
        QTest::keyClick(dialog, Qt::Key_Escape);
        break;
    case Action::Close:
        dialog->close();
        break;
    case Action::ClickOutside:
        // Through the window system, as a real click, so popup handling sees it.
        QTest::mouseClick(outside->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        break;
    }
}

} // namespace

// Lets QVariant carry the enum through the test data columns. The macro has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Action)

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showAlertResult_data();
    void showAlertResult();
    void showChoiceNeedsAButton_data();
    void showChoiceNeedsAButton();
    void showTipCloses_data();
    void showTipCloses();
    void messageLineBreaks_data();
    void messageLineBreaks();
    void tipFlags_data();
    void tipFlags();
    void alertFlags();
    void formGeometry_data();
    void formGeometry();
    void longMessageWraps();

private:
    std::unique_ptr<QWidget> m_window;
};

// Qt Test calls this before each data row as well as each plain test, so no window state carries
// over.
void TestDialogs::init()
{
    m_window = std::make_unique<QWidget>();
    // Larger than the 401 by 221 dialogs, so a dialog cannot cover the whole window and leaves
    // room to click outside.
    m_window->setGeometry(100, 100, 900, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestDialogs::cleanup()
{
    m_window.reset();
}

void TestDialogs::showAlertResult_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("result");
    QTest::newRow("ok") << Action::Ok << 1;
    QTest::newRow("cancel") << Action::Cancel << 0;
    // Escape and closing the window count as a cancel here, unlike in the choice dialog below.
    QTest::newRow("escape") << Action::Escape << 0;
    QTest::newRow("close") << Action::Close << 0;
}

void TestDialogs::showAlertResult()
{
    QFETCH(Action, action);
    QFETCH(int, result);

    QString caption[2];
    DialogDriver driver([&](QDialog *dialog) {
        // A failing QVERIFY returns from this lambda only. The dialog then stays open until the
        // watchdog rejects it, and the blocked call can return.
        QVERIFY(qobject_cast<AlertDialog *>(dialog));
        // Texts are copied while the dialog is open and compared after the call, where a mismatch
        // ends the test function itself.
        caption[0] = button(dialog, "BtnDefaultKeyMouse_12")->text();
        caption[1] = button(dialog, "BtnDefaultKeyMouse_13")->text();
        perform(dialog, action, m_window.get());
    });
    QCOMPARE(ShowAlert(m_window.get(), QStringLiteral("need sync param"), QStringLiteral("1P"),
                       QStringLiteral("2P")),
             result);
    QVERIFY(driver.ran());
    QCOMPARE(caption[0], QStringLiteral("1P"));
    QCOMPARE(caption[1], QStringLiteral("2P"));
}

void TestDialogs::showChoiceNeedsAButton_data()
{
    // First an action that must leave the question open, then the answer.
    QTest::addColumn<Action>("first");
    QTest::addColumn<bool>("rejectByOwner");
    QTest::addColumn<Action>("answer");
    QTest::addColumn<int>("result");
    // When the first action is already a button, the dialog is finished and the answer column goes
    // unused.
    QTest::newRow("ok") << Action::Ok << false << Action::Ok << 1;
    QTest::newRow("cancel") << Action::Cancel << false << Action::Cancel << 0;
    QTest::newRow("escape, then ok") << Action::Escape << false << Action::Ok << 1;
    QTest::newRow("escape, then cancel") << Action::Escape << false << Action::Cancel << 0;
    QTest::newRow("close, then cancel") << Action::Close << false << Action::Cancel << 0;
    // Here reject() is called in code, so the answer column is ignored and the result must differ
    // from both buttons.
    QTest::newRow("escape, then closed by its owner") << Action::Escape << true << Action::Ok << kNoAnswer;
}

void TestDialogs::showChoiceNeedsAButton()
{
    QFETCH(Action, first);
    QFETCH(bool, rejectByOwner);
    QFETCH(Action, answer);
    QFETCH(int, result);

    const bool buttonFirst = first == Action::Ok || first == Action::Cancel;
    bool openAfterFirst = false;
    DialogDriver driver([&](QDialog *dialog) {
        QVERIFY(qobject_cast<AlertDialog *>(dialog));
        perform(dialog, first, m_window.get());
        // Read straight after the first action: still visible means Escape or close was refused.
        // In "escape, then ok" this is true, and the following click gives 1.
        openAfterFirst = dialog->isVisible();
        if (buttonFirst)
            return;
        // A direct reject() must end the dialog even though Escape does not, so the two paths have
        // to stay distinct.
        if (rejectByOwner)
            dialog->reject();
        else
            perform(dialog, answer, m_window.get());
    });
    QCOMPARE(ShowChoice(m_window.get(), QStringLiteral("need sync param"), QStringLiteral("1P"),
                        QStringLiteral("2P")),
             result);
    QVERIFY(driver.ran());
    QCOMPARE(openAfterFirst, !buttonFirst);
    QVERIFY(!openDialog());
}

void TestDialogs::showTipCloses_data()
{
    QTest::addColumn<bool>("popup");
    QTest::addColumn<Action>("action");
    // Only the popup has an outside-click row, as a modal framed dialog does not close that way.
    QTest::newRow("popup, click outside") << true << Action::ClickOutside;
    QTest::newRow("popup, ok") << true << Action::Ok;
    QTest::newRow("popup, escape") << true << Action::Escape;
    QTest::newRow("framed, ok") << false << Action::Ok;
    QTest::newRow("framed, escape") << false << Action::Escape;
}

void TestDialogs::showTipCloses()
{
    QFETCH(bool, popup);
    QFETCH(Action, action);

    bool wasPopup = false;
    DialogDriver driver([&](QDialog *dialog) {
        QVERIFY(qobject_cast<confirmDialog *>(dialog));
        wasPopup = dialog->windowType() == Qt::Popup;
        perform(dialog, action, m_window.get());
    });
    // The test takes no result from ShowTip; that it returns, with the driver having run and no
    // dialog left open, shows that the action closed it.
    ShowTip(m_window.get(), QStringLiteral("saved"), QStringLiteral("OK"), popup);
    QVERIFY(driver.ran());
    QCOMPARE(wasPopup, popup);
    QVERIFY(!openDialog());
}

void TestDialogs::messageLineBreaks_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // In the source, \\n is two characters, a backslash and an n; the label must show them as one
    // line break.
    QTest::newRow("backslash n") << QStringLiteral("first\\nsecond") << QStringLiteral("first\nsecond");
    QTest::newRow("two in a row") << QStringLiteral("a\\n\\nb") << QStringLiteral("a\n\nb");
    QTest::newRow("real break") << QStringLiteral("first\nsecond") << QStringLiteral("first\nsecond");
    // The match is case-sensitive, and other backslashes, including one at the very end, stay as
    // they are.
    QTest::newRow("capital N") << QStringLiteral("a\\Nb") << QStringLiteral("a\\Nb");
    QTest::newRow("lone backslash") << QStringLiteral("a\\b\\") << QStringLiteral("a\\b\\");
    QTest::newRow("empty") << QString() << QString();
}

void TestDialogs::messageLineBreaks()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);

    // Neither dialog is shown: the label already holds the converted text after construction.
    AlertDialog alert(m_window.get(), message, QStringLiteral("OK"), QStringLiteral("Cancel"));
    QCOMPARE(tipsLabel(&alert)->text(), shown);
    confirmDialog tip(m_window.get(), message, QStringLiteral("OK"), false, true);
    QCOMPARE(tipsLabel(&tip)->text(), shown);
}

void TestDialogs::tipFlags_data()
{
    QTest::addColumn<bool>("hideOk");
    QTest::addColumn<bool>("popup");
    QTest::newRow("framed tip") << false << false;
    QTest::newRow("popup tip") << false << true;
    QTest::newRow("role prompt") << true << false;
    QTest::newRow("popup without ok") << true << true;
}

void TestDialogs::tipFlags()
{
    QFETCH(bool, hideOk);
    QFETCH(bool, popup);

    confirmDialog dialog(m_window.get(), QStringLiteral("press a key"), QStringLiteral("OK"), hideOk, popup);
    // A child's isVisible() is false until its window is shown, so the button checks below need
    // this.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QCOMPARE(dialog.windowTitle(), QStringLiteral(" "));
    QPushButton *ok = button(&dialog, "BtnDefaultKeyMouse_12");
    QPushButton *bar = button(&dialog, "BtnDefaultKeyMouse_13");
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QCOMPARE(ok->isVisible(), !hideOk);
    // This button acts as a bar across the top of the popup: disabled, without text, and hidden in
    // the framed form.
    QCOMPARE(bar->isVisible(), popup);
    QVERIFY(!bar->isEnabled());
    QVERIFY(bar->text().isEmpty());
    if (popup) {
        // The popup's flags are compared as a whole, so an extra flag fails too. The framed form
        // is checked flag by flag.
        QCOMPARE(dialog.windowFlags(), Qt::Popup | Qt::FramelessWindowHint);
    } else {
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(dialog.windowFlags() & Qt::FramelessWindowHint));
        QCOMPARE(dialog.windowType(), Qt::Dialog);
    }
    if (hideOk && !popup) {
        // The role prompt shows no button at all.
        for (QPushButton *any : dialog.findChildren<QPushButton *>())
            QVERIFY(!any->isVisible());
    }
}

void TestDialogs::alertFlags()
{
    AlertDialog dialog(m_window.get(), QStringLiteral("restore?"), QStringLiteral("OK"), QStringLiteral("Cancel"));
    // The title is exactly one space, so an empty title would fail.
    QCOMPARE(dialog.windowTitle(), QStringLiteral(" "));
    QCOMPARE(dialog.windowType(), Qt::Dialog);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMinimizeButtonHint));
    QCOMPARE(button(&dialog, "BtnDefaultKeyMouse_12")->text(), QStringLiteral("OK"));
    QCOMPARE(button(&dialog, "BtnDefaultKeyMouse_13")->text(), QStringLiteral("Cancel"));
}

void TestDialogs::formGeometry_data()
{
    QTest::addColumn<bool>("alert");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    // Rectangles are x, y, width, height. Cancel ends at 210 + 81 = 291, leaving 9 pixels before
    // OK at 300. The tip's message is 5 pixels taller than the alert's, 121 against 116.
    QTest::newRow("alert ok") << true << "BtnDefaultKeyMouse_12" << QRect(300, 180, 81, 23);
    QTest::newRow("alert message") << true << "labelTips" << QRect(30, 30, 351, 116);
    QTest::newRow("alert cancel") << true << "BtnDefaultKeyMouse_13" << QRect(210, 180, 81, 23);
    QTest::newRow("tip ok") << false << "BtnDefaultKeyMouse_12" << QRect(300, 180, 81, 23);
    QTest::newRow("tip message") << false << "labelTips" << QRect(30, 30, 351, 121);
    QTest::newRow("tip bar") << false << "BtnDefaultKeyMouse_13" << QRect(0, 0, 401, 23);
}

void TestDialogs::formGeometry()
{
    QFETCH(bool, alert);
    QFETCH(QString, name);
    QFETCH(QRect, geometry);

    std::unique_ptr<QDialog> dialog;
    if (alert)
        dialog = std::make_unique<AlertDialog>(m_window.get(), QString(), QString(), QString());
    else
        dialog = std::make_unique<confirmDialog>(m_window.get(), QString(), QString(), false, true);
    QCOMPARE(dialog->objectName(), alert ? QStringLiteral("AlertDialog") : QStringLiteral("confirmDialog"));
    // Equal minimum and maximum sizes fix the dialog at 401 by 221.
    QCOMPARE(dialog->minimumSize(), QSize(401, 221));
    QCOMPARE(dialog->maximumSize(), QSize(401, 221));

    // Looked up as a plain QWidget because the rows name both buttons and labels; the label checks
    // below apply only if the cast succeeds.
    auto *widget = dialog->findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(widget->font().family(), QStringLiteral("Microsoft YaHei"));
    QCOMPARE(widget->font().pointSize(), 9);
    QVERIFY(!widget->font().bold());
    QVERIFY(!widget->font().italic());
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        QVERIFY(label->wordWrap());
        // The mask drops other alignment bits, so only left and top are required.
        QCOMPARE(label->alignment() & (Qt::AlignLeft | Qt::AlignTop), Qt::AlignLeft | Qt::AlignTop);
    }
}

void TestDialogs::longMessageWraps()
{
    // The sentence has 67 characters with its trailing space, giving 402 in all, far more than one
    // line of the label holds.
    const QString message = QStringLiteral("The two boards hold different settings; choose which side to keep. ")
                                .repeated(6);
    confirmDialog dialog(m_window.get(), message, QStringLiteral("OK"), false, false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QLabel *label = tipsLabel(&dialog);
    // Long text must wrap inside the fixed layout and not enlarge the dialog or the label.
    QCOMPARE(dialog.size(), QSize(401, 221));
    QCOMPARE(label->geometry(), QRect(30, 30, 351, 121));
    // Several lines fit the label's width.
    const int lineHeight = label->fontMetrics().height();
    // A minimum of four lines leaves room for differing font metrics. With a line height of 15,
    // for example, the text must need at least 60 pixels. The measured height is printed on
    // failure.
    QVERIFY2(label->heightForWidth(351) >= 4 * lineHeight, qPrintable(QString::number(label->heightForWidth(351))));
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
