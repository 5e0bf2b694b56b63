// Which controls a record feeds and what the colour buttons may show.

#include "devicekind.h"
#include "refreshrules.h"

#include <QtTest>

using namespace RefreshRules;

// Pins three rule functions with tables: which side a record of a given role and board kind feeds,
// which colour buttons a style shows, and when the light bar colour is offered. Each _data slot
// fills the rows, then Qt Test calls the slot of the same name once per row, which fetches the
// inputs and compares the result with the expected columns. The rows share no state, so their
// order does not matter.
class TestRefreshRules : public QObject
{
    Q_OBJECT

private slots:
    void refreshedSides_data();
    void refreshedSides();
    void colourButtons_data();
    void colourButtons();
    void lightBarColour_data();
    void lightBarColour();
};

void TestRefreshRules::refreshedSides_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("side");
    // On a double board the role picks the side; role 2 has none and gives -1. Kinds are cast to
    // int because a cell must have exactly its column's type.
    QTest::newRow("double, role 0") << 0 << int(DEV_DOUBLE) << 0;
    QTest::newRow("double, role 1") << 1 << int(DEV_DOUBLE) << 1;
    QTest::newRow("double, role 2") << 2 << int(DEV_DOUBLE) << -1;
    // These three kinds ignore the role: even role 9 lands on side 0.
    QTest::newRow("plus, role 1") << 1 << int(DEV_KESTRELVOX_PLUS) << 0;
    QTest::newRow("entry, role 9") << 9 << int(DEV_KESTRELVOX_ENTRY) << 0;
    QTest::newRow("single, role 1") << 1 << int(DEV_SINGLE) << 0;
    // The factory kind does look at the role: role 1 gives -1 here, where a single board gives 0.
    QTest::newRow("factory, role 0") << 0 << int(DEV_FACTORY) << 0;
    QTest::newRow("factory, role 1") << 1 << int(DEV_FACTORY) << -1;
    QTest::newRow("no kind, role 1") << 1 << int(DEV_NONE) << -1;
}

void TestRefreshRules::refreshedSides()
{
    QFETCH(int, role);
    QFETCH(int, kind);
    QTEST(refreshedSide(role, kind), "side");
}

void TestRefreshRules::colourButtons_data()
{
    QTest::addColumn<int>("comboIndex");
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("left");
    QTest::addColumn<bool>("right");
    QTest::newRow("solid") << 0 << 0 << true << false;
    QTest::newRow("breathe") << 1 << 1 << true << false;
    QTest::newRow("trigger") << 2 << 2 << true << true;
    QTest::newRow("rainbow") << 3 << 3 << false << false;
    QTest::newRow("gradient") << 4 << 4 << true << true;
    // A combo box reports -1 when nothing is selected; with stored style 4 both buttons still
    // show, as in the gradient row.
    QTest::newRow("no current item") << -1 << 4 << true << true;
    // A stored style outside 0 to 4 hides both buttons whatever the combo says: index 2 shows both
    // with stored 2, none with stored 5.
    QTest::newRow("stored style 5") << 2 << 5 << false << false;
    QTest::newRow("stored style 7") << 0 << 7 << false << false;
    QTest::newRow("stored style -1") << 0 << -1 << false << false;
}

void TestRefreshRules::colourButtons()
{
    QFETCH(int, comboIndex);
    QFETCH(int, stored);
    const ColourButtons shown = turntableColourButtons(comboIndex, stored);
    QTEST(shown.left, "left");
    QTEST(shown.right, "right");
}

void TestRefreshRules::lightBarColour_data()
{
    QTest::addColumn<int>("comboIndex");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("shown");
    QTest::newRow("audio") << 0 << 0 << "QM410_KESTRELVOX+_V3" << true;
    QTest::newRow("keys") << 1 << 1 << "QM410_KESTRELVOX+_V3" << true;
    QTest::newRow("1P style") << 2 << 2 << "QM410_KESTRELVOX+_V3" << false;
    QTest::newRow("slot 3") << 1 << 3 << "QM410_KESTRELVOX+_V3" << false;
    // Index 0 and slot 0 pass in the first row, so only the version decides here: the plus sign is
    // required and case counts.
    QTest::newRow("other firmware") << 0 << 0 << "QM410_KESTRELVOX_V3" << false;
    QTest::newRow("lower case") << 0 << 0 << "QM410_kestrelvox+_V3" << false;
}

void TestRefreshRules::lightBarColour()
{
    QFETCH(int, comboIndex);
    QFETCH(int, slot);
    QFETCH(QString, version);
    QTEST(lightBarColourShown(comboIndex, slot, version), "shown");
}

QTEST_APPLESS_MAIN(TestRefreshRules)
#include "tst_refreshrules.moc"
