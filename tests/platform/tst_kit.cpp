/*
 * Checks the font, style and palette that initialisation gives the whole application, then the
 * combo box list, the toggle switch and the line edit on real widgets. Initialisation happens
 * once, before the other tests, which read the state it leaves in QApplication. That state is
 * shared by the process, so a test that changes it has to put it back. Input is simulated, signals
 * are counted with spies, and drawing is judged by single pixels of an off-screen image.
 */
#include "elaapplication.h"
#include "elalineedit.h"
#include "elatoggleswitch.h"
#include "kitstyle.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Renders with DrawChildren alone, which leaves out the window background. Pixels the widget does
// not paint itself therefore stay transparent, and switchDrawsState relies on that to find where
// the track ends.
QImage paint(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before alpha values mean
    // anything.
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class TestKit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void applicationFont();
    void styleAndPalette();
    void initOnlyOnce();
    void comboListDropsBelow_data();
    void comboListDropsBelow();

    void switchUserToggles_data();
    void switchUserToggles();
    void switchSetter();
    void switchIsNoPushButton();
    void switchDrawsState();

    void lineEditReturnAndSize();
};

void TestKit::initTestCase()
{
    // QtTest runs this slot first and skips the others if it fails, so they can count on a
    // finished initialisation.
    QVERIFY(!ElaApplication::instance()->isInitialised());
    ElaApplication::instance()->init();
    QVERIFY(ElaApplication::instance()->isInitialised());
}

void TestKit::applicationFont()
{
    QCOMPARE(QApplication::font().family(), QStringLiteral("Microsoft YaHei"));
    QWidget widget;
    // QFont::family() gives the requested name, not the font found for it, so these two checks
    // pass on a machine without the font.
    QCOMPARE(widget.font().family(), QStringLiteral("Microsoft YaHei"));

    const QStringList substitutes = QFont::substitutes(QStringLiteral("Microsoft YaHei"));
    QVERIFY(!substitutes.isEmpty());
    QCOMPARE(substitutes.first().toLower(), QStringLiteral("wenquanyi micro hei"));

    const QString installed = QStringLiteral("WenQuanYi Micro Hei");
    // The substitution list can be checked anywhere, but resolving it needs the real font, so only
    // the last check is skipped.
    if (!QFontDatabase().families().contains(installed))
        QSKIP("WenQuanYi Micro Hei is not installed (scripts/install-deps)");
    // QFontInfo reports the font that was matched, which shows the substitution at work.
    QCOMPARE(QFontInfo(QFont(QStringLiteral("Microsoft YaHei"), 9)).family(), installed);
}

void TestKit::styleAndPalette()
{
    auto *style = qobject_cast<KitStyle *>(QApplication::style());
    QVERIFY(style);
    QVERIFY(style->baseStyle());
    QCOMPARE(style->baseStyle()->objectName().toLower(), QStringLiteral("fusion"));
    // 0 asks for a list that drops down instead of a menu laid over the box; comboListDropsBelow
    // checks the effect on screen.
    QCOMPARE(style->styleHint(QStyle::SH_ComboBox_Popup), 0);
    QCOMPARE(QApplication::palette(), style->standardPalette());
}

void TestKit::initOnlyOnce()
{
    QStyle *style = QApplication::style();
    // A different family makes a second setting of the font visible; with the first one still in
    // place, a repeated init() would go unnoticed.
    QApplication::setFont(QFont(QStringLiteral("Sans")));
    ElaApplication::instance()->init();
    QCOMPARE(QApplication::style(), style);
    QCOMPARE(QApplication::font().family(), QStringLiteral("Sans"));

    QFont font = QApplication::font();
    // Later tests share the application font, so the changed family must not outlast this one.
    font.setFamily(ElaApplication::fontFamily());
    QApplication::setFont(font);
}

void TestKit::comboListDropsBelow_data()
{
    QTest::addColumn<QString>("styleSheet");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("maxVisible");
    // For a widget with a style sheet, Qt puts its own style in front of the application's. The
    // styled rows check that the list still drops below the box then.
    const QString sheet = QStringLiteral(
        "QComboBox { background-color: #191919; color: #aaaaaa; border: 1px solid #444444; }"
        "QComboBox QAbstractItemView { background-color: #272727; color: #aaaaaa; }");
    QTest::newRow("31 items, 25 visible") << QString() << 31 << 25;
    QTest::newRow("31 items, 25 visible, styled") << sheet << 31 << 25;
    QTest::newRow("31 items, 16 visible, styled") << sheet << 31 << 16;
    QTest::newRow("5 items") << sheet << 5 << 25;
}

void TestKit::comboListDropsBelow()
{
    QFETCH(QString, styleSheet);
    QFETCH(int, items);
    QFETCH(int, maxVisible);

    QWidget window;
    window.setGeometry(0, 0, 400, 120);
    auto *combo = new QComboBox(&window);
    combo->setGeometry(10, 10, 200, 23);
    combo->setStyleSheet(styleSheet);
    for (int i = 0; i < items; ++i)
        combo->addItem(QStringLiteral("Item %1").arg(i));
    combo->setMaxVisibleItems(maxVisible);
    // A current item in the middle tells the two layouts apart: with 31 items it is item 15, and a
    // list aligned on it would begin well above the box.
    combo->setCurrentIndex(items / 2);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    combo->showPopup();
    QAbstractItemView *view = combo->view();
    QWidget *popup = view->window();
    // The popup may appear only after some events are handled, so this polls instead of checking
    // once.
    QTRY_VERIFY(popup->isVisible());

    // The list starts below its box instead of over it around the current item.
    const int boxBottom = combo->mapToGlobal(QPoint(0, combo->height())).y();
    // One pixel of overlap is allowed, so that shared borders pass: with the box ending at y = 33,
    // a popup top of 32 is accepted and 31 is not.
    QVERIFY2(popup->geometry().top() >= boxBottom - 1,
             qPrintable(QStringLiteral("%1 < %2").arg(popup->geometry().top()).arg(boxBottom)));

    int fullyVisible = 0;
    // Rows cut off at an edge or scrolled out of view do not count. Of 31 items with a limit of 25
    // exactly 25 must fit, and of 5 items all 5.
    for (int row = 0; row < items; ++row) {
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        if (view->viewport()->rect().contains(rect))
            ++fullyVisible;
    }
    QCOMPARE(fullyVisible, qMin(items, maxVisible));
    combo->hidePopup();
}

void TestKit::switchUserToggles_data()
{
    QTest::addColumn<bool>("space");
    QTest::newRow("click") << false;
    QTest::newRow("space") << true;
}

void TestKit::switchUserToggles()
{
    QFETCH(bool, space);

    QWidget window;
    ElaToggleSwitch toggle(&window);
    toggle.setGeometry(10, 10, 65, 16);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    toggle.setFocus();
    QSignalSpy toggled(&toggle, &ElaToggleSwitch::toggled);

    auto act = [&] {
        if (space)
            QTest::keyClick(&toggle, Qt::Key_Space);
        else
            QTest::mouseClick(&toggle, Qt::LeftButton);
    };
    // The first action turns the switch on and the second turns it off; each must emit one signal
    // that carries the new state.
    act();
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(toggled.at(0).at(0).toBool(), true);
    QVERIFY(toggle.isToggled());
    act();
    QCOMPARE(toggled.count(), 2);
    QCOMPARE(toggled.at(1).at(0).toBool(), false);
    QVERIFY(!toggle.isToggled());
}

void TestKit::switchSetter()
{
    ElaToggleSwitch toggle;
    QVERIFY(!toggle.isToggled());
    QSignalSpy toggled(&toggle, &ElaToggleSwitch::toggled);

    toggle.setToggled(true);
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(toggled.at(0).at(0).toBool(), true);
    // Setting the state it already has must not emit again, so the count stays at 1.
    toggle.setToggled(true);
    QCOMPARE(toggled.count(), 1);

    // Set from a board's record with signals blocked: state only.
    toggle.blockSignals(true);
    toggle.setToggled(false);
    toggle.blockSignals(false);
    QVERIFY(!toggle.isToggled());
    QCOMPARE(toggled.count(), 1);
}

void TestKit::switchIsNoPushButton()
{
    QWidget window;
    auto *toggle = new ElaToggleSwitch(&window);
    // A real push button, so that the search below has one to find: a count of 1 means the switch
    // was not taken for another.
    new QPushButton(&window);
    QVERIFY(!qobject_cast<QPushButton *>(toggle));
    QCOMPARE(window.findChildren<QPushButton *>().size(), 1);
    QCOMPARE(window.findChildren<ElaToggleSwitch *>().size(), 1);
}

void TestKit::switchDrawsState()
{
    ElaToggleSwitch toggle;
    toggle.resize(65, 16);

    toggle.setToggled(true);
    // No events are handled between setting the state and painting, so the switch must draw its
    // final state at once.
    const QImage on = paint(toggle);
    toggle.setToggled(false);
    const QImage off = paint(toggle);

    // Away from the knob, the track shows the state's colour.
    QCOMPARE(on.pixelColor(4, 8).rgb(), ElaToggleSwitch::onColor().rgb());
    // The track is taken as 2.6 times the height: int(16 * 2.6) is 41, so x = 36 lies near its
    // right end, while x = 63 is beyond it.
    const int offX = int(16 * 2.6) - 5;
    QCOMPARE(off.pixelColor(offX, 8).rgb(), ElaToggleSwitch::offColor().rgb());
    // Beyond the track nothing is painted.
    QCOMPARE(on.pixelColor(63, 8).alpha(), 0);
}

void TestKit::lineEditReturnAndSize()
{
    QWidget window;
    auto *edit = new ElaLineEdit(&window);
    QVERIFY(qobject_cast<QLineEdit *>(edit));
    edit->setFixedSize(175, 18);
    edit->move(530, 18);
    window.resize(800, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Showing the window must not alter the fixed size.
    QCOMPARE(edit->size(), QSize(175, 18));

    QSignalSpy returnPressed(edit, &QLineEdit::returnPressed);
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("7"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(returnPressed.count(), 1);
    // Return reports the entry but leaves the text in place.
    QCOMPARE(edit->text(), QStringLiteral("7"));
}

QTEST_MAIN(TestKit)
#include "tst_kit.moc"
