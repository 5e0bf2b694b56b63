#include "loadingform.h"

#include <QImage>
#include <QtMath>
#include <QtTest>

namespace {

// Runs the event loop for at least `ticks` overlay ticks, timed by a second
// overlay's own countdown, so that a tick timer left running would show.
void runForTicks(QWidget *parent, int ticks)
{
    LoadingForm sentinel(parent);
    sentinel.StartLoading(ticks * 70);
    QTRY_VERIFY_WITH_TIMEOUT(sentinel.isHidden(), 20000);
}

// One paint of the overlay alone, on a transparent image.
QImage paint(LoadingForm &form)
{
    QImage image(form.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    form.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The overlay's 10 ms repaint timer.
QTimer *repaintTimerOf(const LoadingForm &form)
{
    for (QTimer *timer : form.findChildren<QTimer *>()) {
        if (timer->interval() == 10)
            return timer;
    }
    return nullptr;
}

QPoint dotCentre(const QSize &size, int dot)
{
    // Dot 0 points straight down; the others follow every 51 degrees.
    const double angle = qDegreesToRadians(dot * 51.0);
    const double x = 0.5, y = 75.0;
    return QPoint(size.width() / 2 + qRound(x * qCos(angle) - y * qSin(angle)),
                  size.height() / 2 + qRound(x * qSin(angle) + y * qCos(angle)));
}

// The dots painted at full opacity: a paint lights the dot of a tick not
// painted yet, so after a first paint a second one lights a dot only when
// the overlay ticked in between.
int litDots(LoadingForm &form)
{
    const QImage image = paint(form);
    int lit = 0;
    for (int dot = 0; dot < 7; ++dot)
        lit += image.pixelColor(dotCentre(form.size(), dot)).alpha() == 255 ? 1 : 0;
    return lit;
}

} // namespace

class TestLoadingForm : public QObject
{
    Q_OBJECT

private slots:
    void countdownEndsAtTick_data();
    void countdownEndsAtTick();
    void endStopsTheTicks();
    void stopStopsTheTicks();
    void startRestartsCountdown();
    void firstPaintLightsDotZero();
    void takesParentSize_data();
    void takesParentSize();
    void repaintsOnlyWhileShown();
};

void TestLoadingForm::countdownEndsAtTick_data()
{
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("endTick");
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("50") << 50 << 1;
    QTest::newRow("70") << 70 << 1;
    QTest::newRow("139") << 139 << 1;
    QTest::newRow("140") << 140 << 2;
    QTest::newRow("10000") << 10000 << 142;
    QTest::newRow("15000") << 15000 << 214;
    QTest::newRow("20000") << 20000 << 285;
}

void TestLoadingForm::countdownEndsAtTick()
{
    QFETCH(int, duration);
    QFETCH(int, endTick);

    QWidget window;
    LoadingForm form(&window);
    form.StartLoading(duration);
    QVERIFY(!form.isHidden());

    int tick = 0;
    while (!form.isHidden() && tick < 1000) {
        ++tick;
        QMetaObject::invokeMethod(&form, "onTick");
    }
    QCOMPARE(tick, endTick);
    QVERIFY(form.isHidden());
}

void TestLoadingForm::endStopsTheTicks()
{
    QWidget window;
    LoadingForm form(&window);
    form.StartLoading(140);
    QTRY_VERIFY_WITH_TIMEOUT(form.isHidden(), 20000);
    litDots(form);

    // A tick timer still running would light a dot again, and would end
    // the countdown again (a hidden overlay shown for nothing).
    runForTicks(&window, 4);
    QCOMPARE(litDots(form), 0);
    QVERIFY(form.isHidden());
}

void TestLoadingForm::stopStopsTheTicks()
{
    QWidget window;
    LoadingForm form(&window);

    form.StartLoading(10000);
    form.StopLoading();
    QVERIFY(form.isHidden());
    litDots(form);
    runForTicks(&window, 3);
    QCOMPARE(litDots(form), 0);

    // Stopping a hidden overlay changes nothing.
    form.StopLoading();
    QVERIFY(form.isHidden());
    QCOMPARE(litDots(form), 0);
}

void TestLoadingForm::startRestartsCountdown()
{
    QWidget window;
    LoadingForm form(&window);

    form.StartLoading(140);
    QMetaObject::invokeMethod(&form, "onTick");
    form.StartLoading(140);
    QMetaObject::invokeMethod(&form, "onTick");
    QVERIFY(!form.isHidden());
    QMetaObject::invokeMethod(&form, "onTick");
    QVERIFY(form.isHidden());

    // After StopLoading a new showing counts from its own duration.
    form.StartLoading(10000);
    form.StopLoading();
    form.StartLoading(140);
    QMetaObject::invokeMethod(&form, "onTick");
    QVERIFY(!form.isHidden());
    QMetaObject::invokeMethod(&form, "onTick");
    QVERIFY(form.isHidden());
}

void TestLoadingForm::firstPaintLightsDotZero()
{
    QWidget window;
    LoadingForm form(&window);
    const QSize size = form.size();

    const QImage first = paint(form);
    const QColor lit = first.pixelColor(dotCentre(size, 0));
    QCOMPARE(lit.alpha(), 255);
    QCOMPARE(lit.rgb(), QColor(0, 128, 255).rgb());
    for (int dot = 1; dot < 7; ++dot) {
        const QColor faded = first.pixelColor(dotCentre(size, dot));
        QVERIFY2(qAbs(faded.alpha() - 26) <= 3, qPrintable(QString::number(faded.alpha())));
    }
    // Nothing but the dots is painted.
    QCOMPARE(first.pixelColor(size.width() / 2, size.height() / 2).alpha(), 0);

    // One tick later dot 1 is lit and dot 0 has begun to fade.
    QMetaObject::invokeMethod(&form, "onTick");
    const QImage second = paint(form);
    QCOMPARE(second.pixelColor(dotCentre(size, 1)).alpha(), 255);
    const int fading = second.pixelColor(dotCentre(size, 0)).alpha();
    QVERIFY2(fading < 255 && fading > 240, qPrintable(QString::number(fading)));
}

void TestLoadingForm::takesParentSize_data()
{
    QTest::addColumn<QSize>("parentSize");
    QTest::addColumn<QSize>("overlaySize");
    // A window not yet sized by its form has a new window's default size.
    QTest::newRow("fresh window") << QSize() << QSize(640, 480);
    QTest::newRow("sized window") << QSize(300, 200) << QSize(300, 200);
}

void TestLoadingForm::takesParentSize()
{
    QFETCH(QSize, parentSize);
    QFETCH(QSize, overlaySize);

    QWidget window;
    if (parentSize.isValid())
        window.resize(parentSize);
    LoadingForm form(&window);
    QCOMPARE(form.size(), overlaySize);
    QCOMPARE(form.minimumSize(), overlaySize);
    QCOMPARE(form.maximumSize(), overlaySize);

    // Later sizing of the window leaves the overlay as it was, size and
    // place: centring it is the window's step (tst_windowmain's
    // overlayCentred checks the window's overlay at (630, 260)).
    window.setFixedSize(1900, 1000);
    QCOMPARE(form.size(), overlaySize);
    QCOMPARE(form.pos(), QPoint(0, 0));
}

// A hidden overlay draws nothing: its repaint timer runs only while it is
// shown, so a window that waits for nothing does not wake for it.
void TestLoadingForm::repaintsOnlyWhileShown()
{
    QWidget window;
    LoadingForm form(&window);
    form.StopLoading();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTimer *repaint = repaintTimerOf(form);
    QVERIFY(repaint);
    QVERIFY(!repaint->isActive());

    form.StartLoading(10000);
    QVERIFY(repaint->isActive());
    form.StopLoading();
    QVERIFY(!repaint->isActive());

    // The end of a countdown hides it too.
    form.StartLoading(70);
    QVERIFY(repaint->isActive());
    QMetaObject::invokeMethod(&form, "onTick");
    QVERIFY(form.isHidden());
    QVERIFY(!repaint->isActive());

    // Shown again with the window after the window was hidden.
    form.StartLoading(10000);
    window.hide();
    QVERIFY(!repaint->isActive());
    window.show();
    QVERIFY(repaint->isActive());
}

QTEST_MAIN(TestLoadingForm)
#include "tst_loadingform.moc"

