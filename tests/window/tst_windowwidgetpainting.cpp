// The window's painting helpers on a small styled widget tree: a widget
// that paints its parent's colour itself (OpaqueOverParent) looks as it did
// and counts as opaque; a paced progress bar (PacedBarValue) takes each
// value at once, repaints once an interval and is never left out of what
// reaches the screen.

#include "opaqueoverparent.h"
#include "pacedbarvalue.h"

#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QColor kGroup(0x20, 0x20, 0x20);
const QColor kChunk(0x55, 0xaf, 0xff);
const QString kWindowSheet = QStringLiteral(
    "* { background: #202020; }"
    "QProgressBar { border: none; background: rgba(85,175,255,32); }"
    "QProgressBar::chunk { background-color: #55afff; }");

// What the window's backing store holds.
QImage onScreen(QWidget *window)
{
    return window->windowHandle()->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A window with a group and, in it, a translucent rounded label and a bar
// with a caption over it, as the firmware group has the file name over its
// bar.
struct Tree
{
    explicit Tree(const QString &groupSheet)
    {
        window.setStyleSheet(kWindowSheet);
        window.setGeometry(0, 0, 220, 120);
        group = new QWidget(&window);
        group->setObjectName(QStringLiteral("group"));
        group->setGeometry(0, 0, 220, 120);
        group->setAttribute(Qt::WA_StyledBackground);
        group->setStyleSheet(groupSheet);
        label = new QLabel(QStringLiteral("B1"), group);
        label->setGeometry(10, 40, 80, 60);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("background-color: rgba(241,105,105,200); border-radius: 20px;"));
        bar = new QProgressBar(group);
        bar->setGeometry(10, 10, 180, 12);
        bar->setTextVisible(false);
        bar->setValue(0);
        caption = new QLabel(group);
        caption->setGeometry(10, 5, 180, 22);
        caption->setStyleSheet(QStringLiteral("background: transparent;"));
    }
    void show()
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    QWidget window;
    QWidget *group = nullptr;
    QLabel *label = nullptr;
    QProgressBar *bar = nullptr;
    QLabel *caption = nullptr;
};

// Every posted event handled: no paint is pending any more.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace

class TestWidgetPainting : public QObject
{
    Q_OBJECT

private slots:
    void opaqueOverAPlainColour();
    void backgroundFollowsEachChange();
    void notOverAnythingElse_data();
    void notOverAnythingElse();
    void barTakesEachValueAtOnceAndRepaintsOnce();
    void aWindowPaintKeepsTheBar();
    void barEndsOnItsLastValue();
};

void TestWidgetPainting::opaqueOverAPlainColour()
{
    Tree plain(QString{});
    Tree painted(QString{});
    OpaqueOverParent::install(painted.label);
    OpaqueOverParent::install(painted.bar);
    plain.show();
    painted.show();
    QVERIFY(painted.label->testAttribute(Qt::WA_OpaquePaintEvent));
    QVERIFY(painted.bar->testAttribute(Qt::WA_OpaquePaintEvent));
    QTRY_COMPARE(onScreen(&painted.window), onScreen(&plain.window));

    // A new sheet polishes the label again, which clears the attribute.
    for (Tree *tree : {&plain, &painted}) {
        tree->label->setStyleSheet(QStringLiteral("background-color: #272727; border-radius: 30px;"));
        tree->bar->setValue(60);
    }
    QVERIFY(painted.label->testAttribute(Qt::WA_OpaquePaintEvent));
    settle();
    QTRY_COMPARE(onScreen(&painted.window), onScreen(&plain.window));
    QCOMPARE(onScreen(&painted.window).pixelColor(painted.label->geometry().topLeft()), kGroup);
}

// The background drawn once and copied after: every change that alters it
// (a new sheet, a resize, the parent's colour, the enabled state) is shown,
// and between them the text changes over it as before.
void TestWidgetPainting::backgroundFollowsEachChange()
{
    Tree plain(QString{});
    Tree painted(QString{});
    OpaqueOverParent::install(painted.label);
    plain.show();
    painted.show();
    const QList<std::function<void(Tree *)>> changes = {
        [](Tree *t) { t->label->setText(QStringLiteral("B2")); },
        [](Tree *t) { t->label->setStyleSheet(QStringLiteral("background-color: #272727; border-radius: 30px;")); },
        [](Tree *t) { t->label->setText(QStringLiteral("120")); },
        [](Tree *t) { t->label->resize(70, 70); },
        [](Tree *t) { t->label->setStyleSheet(QStringLiteral(
                          "background-color: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 red, stop:0.5 #2d2d2d);"
                          "border-radius: 35px;")); },
        [](Tree *t) { t->label->setEnabled(false); },
        [](Tree *t) { t->group->setStyleSheet(QStringLiteral("background: #303030;")); },
        [](Tree *t) { t->label->setEnabled(true); },
    };
    for (int i = 0; i < changes.size(); ++i) {
        for (Tree *tree : {&plain, &painted})
            changes.at(i)(tree);
        settle();
        QVERIFY2(painted.label->testAttribute(Qt::WA_OpaquePaintEvent), qPrintable(QString::number(i)));
        QTRY_VERIFY2(onScreen(&painted.window) == onScreen(&plain.window), qPrintable(QString::number(i)));
    }
}

void TestWidgetPainting::notOverAnythingElse_data()
{
    QTest::addColumn<QString>("groupSheet");
    QTest::newRow("translucent group") << "background: rgba(32,32,32,128);";
    QTest::newRow("gradient group") << "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 red, stop:1 blue);";
}

void TestWidgetPainting::notOverAnythingElse()
{
    QFETCH(QString, groupSheet);
    Tree tree(groupSheet);
    OpaqueOverParent::install(tree.label);
    tree.show();
    QVERIFY(!tree.label->testAttribute(Qt::WA_OpaquePaintEvent));
}

void TestWidgetPainting::barTakesEachValueAtOnceAndRepaintsOnce()
{
    Tree tree(QString{});
    OpaqueOverParent::install(tree.bar);
    // An interval no test run reaches.
    PacedBarValue paced(tree.bar, 3600 * 1000);
    tree.show();
    settle();
    PaintCounter counter(tree.bar);

    paced.follow(10);
    QCOMPARE(tree.bar->value(), 10);
    QTRY_COMPARE(counter.paints, 1);
    for (int value = 11; value <= 40; ++value) {
        paced.follow(value);
        QCOMPARE(tree.bar->value(), value);
        settle();
    }
    QCOMPARE(counter.paints, 1);

    // set() repaints at once.
    paced.set(0);
    QCOMPARE(tree.bar->value(), 0);
    QTRY_COMPARE(counter.paints, 2);
}

void TestWidgetPainting::aWindowPaintKeepsTheBar()
{
    Tree tree(QString{});
    OpaqueOverParent::install(tree.bar);
    PacedBarValue paced(tree.bar, 3600 * 1000);
    tree.show();
    settle();
    const QPoint inChunk = tree.bar->geometry().topLeft() + QPoint(20, 5);
    paced.follow(50);
    QTRY_COMPARE(onScreen(&tree.window).pixelColor(inChunk), kChunk);
    paced.follow(51);

    // Something else repaints the window while the bar waits for its
    // interval's end: the bar is still on the screen.
    tree.window.repaint();
    QCOMPARE(onScreen(&tree.window).pixelColor(inChunk), kChunk);
    tree.label->setText(QStringLiteral("B2"));
    tree.group->update();
    settle();
    QCOMPARE(onScreen(&tree.window).pixelColor(inChunk), kChunk);
}

void TestWidgetPainting::barEndsOnItsLastValue()
{
    Tree tree(QString{});
    OpaqueOverParent::install(tree.bar);
    PacedBarValue paced(tree.bar, 1);
    tree.show();
    const QRect bar = tree.bar->geometry();
    const QPoint atTheEnd(bar.right() - 2, bar.center().y());
    for (int value = 1; value <= 100; ++value) {
        paced.follow(value);
        QCoreApplication::processEvents();
    }
    QCOMPARE(tree.bar->value(), 100);
    QTRY_COMPARE(onScreen(&tree.window).pixelColor(atTheEnd), kChunk);

    paced.follow(99);
    paced.follow(0);
    QCOMPARE(tree.bar->value(), 0);
    QTRY_VERIFY(onScreen(&tree.window).pixelColor(atTheEnd) != kChunk);
    QTRY_VERIFY(onScreen(&tree.window).pixelColor(bar.topLeft() + QPoint(2, 5)) != kChunk);
}

QTEST_MAIN(TestWidgetPainting)
#include "tst_windowwidgetpainting.moc"
