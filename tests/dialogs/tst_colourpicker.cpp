/*
 * Exercises a replaceable colour picker: the default one runs a modal QColorDialog, and a scripted
 * one answers from a queue. Since pickColour blocks until it has an answer, the default-picker
 * tests first arm a polling timer, whose callback then runs inside the dialog's own event loop.
 * The picker returned by current() is shared by the tests, so an installed picker is destroyed
 * before its test returns.
 */
#include "colourpicker.h"
#include "colourpickertestsupport.h"

#include <QApplication>
#include <QColorDialog>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Runs `action` on the colour dialog once it is open; rejects it much
// later so a failing test ends.
void onColourDialog(const std::function<void(QColorDialog *)> &action)
{
    auto *poll = new QTimer;
    // Captured by value because this function returns before the first tick.
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the action, so no later tick can run it twice. Deletion is deferred
        // because this lambda belongs to the timer's own connection.
        poll->stop();
        poll->deleteLater();
        action(dialog);
    });
    poll->start(5);
    QTimer::singleShot(60000, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
}

} // namespace

class TestColourPicker : public QObject
{
    Q_OBJECT

private slots:
    void defaultPickerRunsQtDialog();
    void defaultPickerCancel();
    void installAndRemove();
    void scriptedPickerWaitsInNestedLoop();
};

void TestColourPicker::defaultPickerRunsQtDialog()
{
    QColor initialShown;
    bool nonNative = false;
    bool parentless = false;
    // Capturing locals by reference works because pickColour returns only after the dialog has
    // closed.
    onColourDialog([&](QColorDialog *dialog) {
        initialShown = dialog->currentColor();
        nonNative = dialog->testOption(QColorDialog::DontUseNativeDialog);
        parentless = dialog->parentWidget() == nullptr;
        dialog->setCurrentColor(QColor(12, 200, 99));
        dialog->accept();
    });
    const std::optional<QColor> picked = ColourPicker::current()->pickColour(QColor(255, 0, 127));
    QCOMPARE(initialShown, QColor(255, 0, 127));
    QVERIFY(nonNative);
    QVERIFY(parentless);
    QVERIFY(picked.has_value());
    QCOMPARE(*picked, QColor(12, 200, 99));
}

void TestColourPicker::defaultPickerCancel()
{
    onColourDialog([](QColorDialog *dialog) {
        dialog->setCurrentColor(Qt::blue);
        dialog->reject();
    });
    // Blue was already the dialog's current colour, yet rejecting must yield no value, neither
    // blue nor the initial red.
    QVERIFY(!ColourPicker::current()->pickColour(Qt::red).has_value());
}

void TestColourPicker::installAndRemove()
{
    ColourPicker *fallback = ColourPicker::current();
    {
        // Constructing the scripted picker makes it current, and leaving the scope restores the
        // previous one.
        ScriptedColourPicker scripted;
        QCOMPARE(ColourPicker::current(), static_cast<ColourPicker *>(&scripted));
    }
    QCOMPARE(ColourPicker::current(), fallback);
    auto *other = new ColourPicker;
    ColourPicker::install(other);
    QCOMPARE(ColourPicker::current(), other);
    delete other;  // removes itself
    QCOMPARE(ColourPicker::current(), fallback);
}

void TestColourPicker::scriptedPickerWaitsInNestedLoop()
{
    ScriptedColourPicker picker;
    bool fired = false;
    // This timer can fire only if pickColour processes events while it waits for the condition.
    QTimer::singleShot(20, [&] { fired = true; });
    picker.push({QColor(1, 2, 3), [&] { return fired; }});
    picker.cancel();
    QCOMPARE(*ColourPicker::current()->pickColour(Qt::green), QColor(1, 2, 3));
    QVERIFY(fired);  // answered only once the condition held
    QVERIFY(!ColourPicker::current()->pickColour(Qt::white).has_value());
    // An unscripted question gets an empty answer at once, but is still recorded in asked().
    QVERIFY(!ColourPicker::current()->pickColour(Qt::black).has_value());  // script used up
    QCOMPARE(picker.asked(), (QList<QColor>{Qt::green, Qt::white, Qt::black}));
}

QTEST_MAIN(TestColourPicker)
#include "tst_colourpicker.moc"
