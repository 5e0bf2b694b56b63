// The plot test dialog: its form, its inert controls, and its opening from
// the window's hidden test button.

#include "mainwindowtestsupport.h"

#include "dialogplot.h"
#include "elaapplication.h"
#include "ui_veltrixoptions.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QtTest>

#include <qcustomplot.h>

#include <functional>
#include <memory>

namespace {

// What a chart holds: nothing is ever plotted.
struct ChartContents
{
    // The counts start at -1, which no real count can be, so a chart that was not read fails a
    // comparison with 0.
    int graphs = -1;
    int plottables = -1;
    int items = -1;
    QCPRange xRange;
    QCPRange yRange;
};

// Reads values, not references, so a snapshot stays as it was when the plot changes later.
ChartContents contentsOf(QCustomPlot *plot)
{
    return {plot->graphCount(), plot->plottableCount(), plot->itemCount(), plot->xAxis->range(),
            plot->yAxis->range()};
}

// Once a modal dialog is open, hands it to `look` and closes it.
void whenModalOpens(const std::function<void(QDialog *)> &look)
{
    // On the heap because it must outlive this call: the ticks come later, from the dialog's own
    // event loop. Call this before the code that opens the dialog.
    auto *poll = new QTimer;
    poll->setInterval(5);
    // `look` is copied, since the caller's function object may be a temporary. The locals it
    // captures by reference must still live when the dialog opens.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, look] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // Null while no modal widget is up, or when it is not a QDialog; the next tick, 5 ms
        // later, tries again.
        if (!dialog)
            return;
        // Stopped first, so that events run by `look` cannot bring a second tick in here.
        poll->stop();
        // The timer is still inside its own signal, so deletion is left to the event loop.
        poll->deleteLater();
        look(dialog);
        // Ends the modal loop, which lets the blocked opening call return; `look` must have read
        // everything by now.
        dialog->reject();
    });
    poll->start();
}

} // namespace

class TestDialogPlot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void form();
    void controlsChangeNothing();
    void openedModallyFromTheWindow();
};

void TestDialogPlot::initTestCase()
{
    // Runs once, before the test functions create their first widget.
    ElaApplication::instance()->init();
}

void TestDialogPlot::form()
{
    DialogPlot dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("DialogPlot"));
    QCOMPARE(dialog.size(), QSize(640, 480));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
    QVERIFY(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);

    auto *row = qobject_cast<QHBoxLayout *>(dialog.layout());
    QVERIFY(row);
    QCOMPARE(row->objectName(), QStringLiteral("horizontalLayout"));
    QCOMPARE(row->count(), 2);
    auto *column = qobject_cast<QVBoxLayout *>(row->itemAt(0)->layout());
    QVERIFY(column);
    QCOMPARE(column->objectName(), QStringLiteral("verticalLayout_2"));
    auto *plot = dialog.findChild<QCustomPlot *>(QStringLiteral("plot"));
    QVERIFY(plot);
    QCOMPARE(row->itemAt(1)->widget(), plot);
    // Stretch 0 against 4 gives the spare width to the plot and leaves the column at its preferred
    // width.
    QCOMPARE(row->stretch(0), 0);
    QCOMPARE(row->stretch(1), 4);

    QCOMPARE(column->count(), 3);
    auto *clear = qobject_cast<QPushButton *>(column->itemAt(0)->widget());
    QVERIFY(clear);
    QCOMPARE(clear->objectName(), QStringLiteral("pushButtonClearPlot"));
    QCOMPARE(clear->text(), QStringLiteral("清除"));
    QCOMPARE(clear->font().pointSize(), 15);
    auto *sides = qobject_cast<QComboBox *>(column->itemAt(1)->widget());
    QVERIFY(sides);
    QCOMPARE(sides->objectName(), QStringLiteral("comboBox"));
    QCOMPARE(sides->count(), 2);
    QCOMPARE(sides->itemText(0), QStringLiteral("1P"));
    QCOMPARE(sides->itemText(1), QStringLiteral("2P"));
    QCOMPARE(sides->font().pointSize(), 14);
    QSpacerItem *spacer = column->itemAt(2)->spacerItem();
    QVERIFY(spacer);
    QCOMPARE(spacer->sizeHint(), QSize(20, 40));
    QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    // Takes the spare height, which keeps the button and the combo at the top.
    QCOMPARE(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);

    // Default axes, nothing plotted.
    const ChartContents chart = contentsOf(plot);
    QCOMPARE(chart.graphs, 0);
    QCOMPARE(chart.plottables, 0);
    QCOMPARE(chart.items, 0);
    QVERIFY(plot->xAxis && plot->yAxis);
}

void TestDialogPlot::controlsChangeNothing()
{
    DialogPlot dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *plot = dialog.findChild<QCustomPlot *>(QStringLiteral("plot"));
    const ChartContents before = contentsOf(plot);
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonClearPlot"))->click();
    // Index 1 is "2P", the second entry.
    dialog.findChild<QComboBox *>(QStringLiteral("comboBox"))->setCurrentIndex(1);
    // Delivers anything the two controls may have queued before the chart is read again.
    QCoreApplication::processEvents();
    const ChartContents after = contentsOf(plot);
    QCOMPARE(after.graphs, before.graphs);
    QCOMPARE(after.plottables, before.plottables);
    QCOMPARE(after.items, before.items);
    QCOMPARE(after.xRange, before.xRange);
    QCOMPARE(after.yRange, before.yRange);
    QVERIFY(dialog.isVisible());
}

void TestDialogPlot::openedModallyFromTheWindow()
{
    TestWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(byName<QPushButton>(&window, "pushButtonTest")->isHidden());

    // The second round shows that the button works again after a close.
    for (int opening = 0; opening < 2; ++opening) {
        // Declared inside the loop so the second opening cannot pass on the first one's results.
        bool seen = false;
        bool isPlotDialog = false;
        bool modal = false;
        QWidget *parent = nullptr;
        ChartContents chart;
        QSize size;
        // The callback just records: a failing QVERIFY in it would return from the lambda alone
        // and the test would go on.
        whenModalOpens([&](QDialog *dialog) {
            seen = true;
            isPlotDialog = qobject_cast<DialogPlot *>(dialog) != nullptr;
            modal = dialog->isModal();
            parent = dialog->parentWidget();
            size = dialog->size();
            // Without a plot the chart keeps its -1 counts and the checks below fail.
            if (auto *plot = dialog->findChild<QCustomPlot *>(QStringLiteral("plot")))
                chart = contentsOf(plot);
        });
        // The button stays hidden; a click from code reaches the slot.
        byName<QPushButton>(&window, "pushButtonTest")->click();
        // The click returns after the dialog has closed, so the recorded values are complete here.
        QVERIFY(seen);
        QVERIFY(isPlotDialog);
        QVERIFY(modal);
        QCOMPARE(parent, static_cast<QWidget *>(&window));
        QCOMPARE(size, QSize(640, 480));
        QCOMPARE(chart.graphs, 0);
        QCOMPARE(chart.items, 0);
        // Gone once closed: nothing is kept between openings.
        QVERIFY(window.findChildren<DialogPlot *>().isEmpty());
    }
}

QTEST_MAIN(TestDialogPlot)
#include "tst_windowdialogplot.moc"
