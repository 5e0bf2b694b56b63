// How the key-test view paints: a change of an indicator (key label,
// turntable label, turntable bar) or of a supply read-out repaints it
// alone, never the widgets beneath it, and what reaches the screen looks as
// a full paint of the window does: the indicator's colours over its group
// box.

#include "connectedwindowfixture.h"

#include "liveinputstyle.h"
#include "supplyvoltage.h"

#include <QLabel>
#include <QPaintEvent>
#include <QProgressBar>
#include <QScreen>
#include <QWindow>

using namespace WindowWidgets;

namespace {

// The paints of a widget and the part of each that lies in `watched`
// (the indicator's rect, in the widget's coordinates).
class PaintCounter : public QObject
{
public:
    PaintCounter(QWidget *widget, const QRect &watched)
        : m_widget(widget)
        , m_watched(watched)
    {
        widget->installEventFilter(this);
    }
    int paints = 0;
    int paintsOverWatched = 0;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (object == m_widget && event->type() == QEvent::Paint) {
            ++paints;
            if (static_cast<QPaintEvent *>(event)->region().intersects(m_watched))
                ++paintsOverWatched;
        }
        return false;
    }

private:
    QWidget *m_widget;
    QRect m_watched;
};

// What the window's backing store holds: the incremental repaints.
QImage onScreen(QWidget *window)
{
    return window->windowHandle()->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

QColor over(const QColor &top, const QColor &beneath)
{
    const auto mix = [&](int a, int b) { return (a * top.alpha() + b * (255 - top.alpha()) + 127) / 255; };
    return QColor(mix(top.red(), beneath.red()), mix(top.green(), beneath.green()), mix(top.blue(), beneath.blue()));
}

QColor pixelOf(const QImage &image, const QWidget *window, const QWidget *widget, const QPoint &at)
{
    return image.pixelColor(widget->mapTo(window, at));
}

QColor groupColour(const QWidget *widget)
{
    return widget->parentWidget()->palette().color(QPalette::Window);
}

} // namespace

class TestLiveInputPaint : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    void aChangeRepaintsTheIndicatorAlone_data();
    void aChangeRepaintsTheIndicatorAlone();
    void theScreenShowsTheIndicatorsAsAFullPaint();
};

void TestLiveInputPaint::aChangeRepaintsTheIndicatorAlone_data()
{
    QTest::addColumn<QString>("indicator");
    QTest::addColumn<QString>("input"); // what the 1P board changes
    QTest::newRow("key label") << "labelB1" << "key";
    QTest::newRow("turntable label in the preview") << "label1PTurntable" << "turntable";
    QTest::newRow("turntable label of the mode page") << "label1PTurntablePS2Mode" << "turntable";
    QTest::newRow("turntable bar") << "progressBarPS21P" << "turntable";
    QTest::newRow("supply read-out") << "lineEdit_4" << "supply";
}

void TestLiveInputPaint::aChangeRepaintsTheIndicatorAlone()
{
    QFETCH(QString, indicator);
    QFETCH(QString, input);
    const bool key = input == QLatin1String("key");
    const bool supply = input == QLatin1String("supply");
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    boards[0]->setTurntable(0, 10);
    openWindow();
    QVERIFY(waitConnected());
    TestWindow *w = window();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QWidget *widget = w->findChild<QWidget *>(indicator);
    QVERIFY(widget && widget->isVisible());
    QLabel *position = byName<QLabel>(w, "label1PTurntablePS2Mode");
    QTRY_COMPARE(position->text(), QStringLiteral("10"));

    PaintCounter own(widget, widget->rect());
    QList<PaintCounter *> beneath;
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        beneath.append(new PaintCounter(parent, QRect(widget->mapTo(parent, QPoint()), widget->size())));
    for (int step = 1; step <= 4; ++step) {
        const int before = own.paints;
        const bool pressed = step % 2;
        const QString number = QString::number(10 + 20 * step);
        const uint16_t reading = uint16_t(1800 + 100 * step);
        if (key)
            boards[0]->setKey(2, pressed);
        else if (supply)
            boards[0]->setSupplyReading(reading);
        else
            boards[0]->setTurntable(pressed ? 3 : 2, uint8_t(10 + 20 * step));
        if (key)
            QTRY_COMPARE(byName<QLabel>(w, "labelB1")->styleSheet(), LiveInputStyle::indicator(pressed));
        else if (supply)
            QTRY_COMPARE(byName<QLabel>(w, "lineEdit_4")->text(), SupplyVoltage::text(reading));
        else
            QTRY_COMPARE(position->text(), number);
        QTRY_VERIFY(own.paints > before);
    }
    for (PaintCounter *counter : beneath) {
        QCOMPARE(counter->paintsOverWatched, 0);
        delete counter;
    }
}

void TestLiveInputPaint::theScreenShowsTheIndicatorsAsAFullPaint()
{
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    openWindow();
    QVERIFY(waitConnected());
    TestWindow *w = window();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QLabel *b1 = byName<QLabel>(w, "labelB1");
    QLabel *b3 = byName<QLabel>(w, "labelB3");
    QLabel *turntable = byName<QLabel>(w, "label1PTurntablePS2Mode");
    // Pressed, released, pressed again, and a turn each way: each indicator
    // is repainted over what it showed before.
    for (int step = 0; step < 3; ++step) {
        boards[0]->setKey(2, step != 1);
        boards[0]->setKey(3, step == 1);
        boards[0]->setTurntable(step == 1 ? 2 : 3, uint8_t(50 + step));
        QTRY_COMPARE(turntable->text(), QString::number(50 + step));
    }
    QTRY_COMPARE(b1->styleSheet(), LiveInputStyle::indicator(true));
    QTRY_COMPARE(b3->styleSheet(), LiveInputStyle::indicator(false));
    // And a supply read-out repainted over what it showed.
    boards[0]->setSupplyReading(2100);
    QTRY_COMPARE(byName<QLabel>(w, "lineEdit_4")->text(), SupplyVoltage::text(2100));

    // The screen catches up with the last changes, then matches a paint of
    // the whole window.
    const QImage full = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QTRY_COMPARE(onScreen(w), full);
    const QImage screen = onScreen(w);
    const QPoint clearOfText(2, 2);
    QCOMPARE(pixelOf(screen, w, b1, clearOfText), over(QColor(241, 105, 105, 200), groupColour(b1)));
    QCOMPARE(pixelOf(screen, w, b3, clearOfText), QColor(0x27, 0x27, 0x27));
    // The round label's corner is its group box.
    QCOMPARE(pixelOf(screen, w, turntable, QPoint(1, 1)), groupColour(turntable));
    QVERIFY(pixelOf(screen, w, turntable, QPoint(40, 4)) != groupColour(turntable));
}

QTEST_MAIN(TestLiveInputPaint)
#include "tst_windowliveinputpaint.moc"
