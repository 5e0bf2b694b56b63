/*
 * Checks the tables that decide which boards a setting goes to, which byte of which mode block it
 * fills, and how typed numbers are accepted. A control is first turned into a Target, which names
 * a set of boards, a mode and a byte. The set is then resolved against the two sides, and boards
 * that do not run that mode are dropped. Results are bit masks: 1 is side 0, 2 is side 1, 3 is
 * both. The small builders at the top make the sides and expected targets that the rows combine.
 */
#include "boardsets.h"
#include "editedtables.h"
#include "keymaptargets.h"
#include "restoretable.h"

#include <QtTest>

using BoardSets::Set;
using BoardSets::Side;
using BoardSets::Sides;
using KeyMapTargets::Option;
using KeyMapTargets::Target;

// Qt Test stores row values as QVariant, so these types must be registered before the first
// addColumn or QFETCH that uses them, and outside any namespace.
Q_DECLARE_METATYPE(BoardSets::Set)
Q_DECLARE_METATYPE(BoardSets::Sides)
Q_DECLARE_METATYPE(KeyMapTargets::Target)
Q_DECLARE_METATYPE(KeyMapTargets::Option)

namespace {

// A connected board whose mode is known to be 1 unless the row says otherwise. With modeRead false
// the mode number is still filled in, so a row can show that an unread value is not used.
Side board(quint8 role, int mode = 1, bool modeRead = true)
{
    Side s;
    s.connected = true;
    s.runRole = role;
    s.runMode = quint8(mode);
    s.runModeRead = modeRead;
    return s;
}

// A single board (kinds 1, 2 and 4): the 1P controls serve it whatever its role.
Side single(quint8 role)
{
    Side s = board(role);
    s.singleBoard = true;
    return s;
}

Side away(quint8 role)
{
    // Role and mode stay as for a connected board, so the missing connection alone has to exclude
    // it.
    Side s = board(role);
    s.connected = false;
    return s;
}

Target target(Set set, int mode, int byte)
{
    Target t;
    t.stores = true;
    t.set = set;
    t.mode = mode;
    t.byte = byte;
    return t;
}

// When nothing is to be stored, set, mode and byte carry no meaning and are not compared. A
// failing QCOMPARE returns from this helper only, so a test should call it as its last step.
void compareTargets(const Target &actual, const Target &expected)
{
    QCOMPARE(actual.stores, expected.stores);
    if (!expected.stores)
        return;
    QCOMPARE(actual.set, expected.set);
    QCOMPARE(actual.mode, expected.mode);
    QCOMPARE(actual.byte, expected.byte);
}

} // namespace

class TestBindingTables : public QObject
{
    Q_OBJECT

private slots:
    void boardSets_data();
    void boardSets();
    void sidesWritten_data();
    void sidesWritten();
    void withRunMode();
    void keyTargets_data();
    void keyTargets();
    void buttonMapValue_data();
    void buttonMapValue();
    void options_data();
    void options();
    void restoreRows_data();
    void restoreRows();
    void weightLevels_data();
    void weightLevels();
    void debugParam_data();
    void debugParam();
};

void TestBindingTables::boardSets_data()
{
    QTest::addColumn<Sides>("sides");
    QTest::addColumn<Set>("set");
    QTest::addColumn<int>("mask");
    // Sides lists side 0 first, then side 1. Split has role 0 on side 0 and role 1 on side 1, so
    // each role gives a single bit.
    const Sides split{board(0), board(1)};
    const Sides both0{board(0), board(0)};
    const Sides both1{board(1), board(1)};
    const Sides swapped{board(1), board(0)};
    const Sides only1{away(0), board(0)};
    const Sides none{away(0), away(1)};
    const Sides odd{board(2), board(0)};
    const Sides single2P{single(1), away(0)};
    // Marked as a single board but not connected: the single-board rule must not bring back an
    // absent side.
    Sides singleAway{away(0), away(0)};
    singleAway[0].singleBoard = true;
    QTest::newRow("split R0") << split << Set::Role0 << 1;
    QTest::newRow("split R1") << split << Set::Role1 << 2;
    QTest::newRow("split R0 first") << split << Set::Role0First << 1;
    QTest::newRow("split R1 first") << split << Set::Role1First << 2;
    QTest::newRow("split all") << split << Set::All << 3;
    QTest::newRow("both 0 R0") << both0 << Set::Role0 << 3;
    // With role 0 on both sides the plain set gives 3, while the First set stops at side 0 and
    // gives 1.
    QTest::newRow("both 0 R0 first") << both0 << Set::Role0First << 1;
    QTest::newRow("both 0 R1") << both0 << Set::Role1 << 0;
    // A First set without a board of its role is empty; it does not fall back to the other role.
    QTest::newRow("both 0 R1 first") << both0 << Set::Role1First << 0;
    QTest::newRow("both 1 R1 first") << both1 << Set::Role1First << 1;
    // First means the first side with the role, not side 0: role 0 sits on side 1 here, so the
    // mask is 2.
    QTest::newRow("swapped R0 first") << swapped << Set::Role0First << 2;
    QTest::newRow("swapped R1 first") << swapped << Set::Role1First << 1;
    // Both sides have role 0, but side 0 is away. The search passes over it and gives side 1, mask
    // 2.
    QTest::newRow("side 1 only R0 first") << only1 << Set::Role0First << 2;
    QTest::newRow("side 1 only all") << only1 << Set::All << 2;
    QTest::newRow("none all") << none << Set::All << 0;
    // A role other than 0 and 1 is not treated as role 0, yet the board still belongs to the set
    // of all.
    QTest::newRow("role 2 R0") << odd << Set::Role0 << 2;
    QTest::newRow("role 2 all") << odd << Set::All << 3;
    // The board reports role 1 but is single, so the role 0 sets include it as well.
    QTest::newRow("single 2P R0") << single2P << Set::Role0 << 1;
    QTest::newRow("single 2P R0 first") << single2P << Set::Role0First << 1;
    QTest::newRow("single 2P R1") << single2P << Set::Role1 << 1;
    QTest::newRow("single 2P all") << single2P << Set::All << 1;
    QTest::newRow("single away R0") << singleAway << Set::Role0 << 0;
}

void TestBindingTables::boardSets()
{
    QFETCH(Sides, sides);
    QFETCH(Set, set);
    QFETCH(int, mask);
    QCOMPARE(int(BoardSets::sidesOf(set, sides)), mask);
}

// A page's byte reaches only the boards running the page's mode: each
// board sends its own run mode's block.
void TestBindingTables::sidesWritten_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<Sides>("sides");
    QTest::addColumn<int>("mask");
    const Target hid = KeyMapTargets::option(Option::HidResistance);
    const Target fn1 = KeyMapTargets::fnKey(1, 0);
    const Target lift1P = KeyMapTargets::option(Option::Lr2Lift1P);
    const Target key1P = KeyMapTargets::keyboardKey(0, 0, false);
    QTest::newRow("both in the page's mode") << hid << Sides{board(0, 1), board(1, 1)} << 3;
    QTest::newRow("side 1 in mode 4") << hid << Sides{board(0, 1), board(1, 4)} << 1;
    // Side 0 carries the matching mode number 1, but it was never read, so just side 1 remains and
    // the mask is 2.
    QTest::newRow("side 0 mode unread") << hid << Sides{board(0, 1, false), board(1, 1)} << 2;
    QTest::newRow("neither") << hid << Sides{board(0, 0), board(1, 2)} << 0;
    // The board is chosen before the mode is checked. Side 0 is the first with role 0 and runs
    // mode 4, so it is dropped; side 1 would fit mode 1 but does not take its place.
    QTest::newRow("R0 first dropped, not replaced")
        << fn1 << Sides{board(0, 4), board(0, 1)} << 0;
    QTest::newRow("R0 first in mode") << fn1 << Sides{board(0, 1), board(0, 1)} << 1;
    QTest::newRow("R0 on mode 2 page") << lift1P << Sides{board(0, 2), board(0, 1)} << 1;
    QTest::newRow("keyboard key, neither in mode 4") << key1P << Sides{board(0, 1), board(0, 3)} << 0;
    QTest::newRow("keyboard key, side 1 in mode 4") << key1P << Sides{board(0, 1), board(0, 4)} << 2;
    QTest::newRow("keyboard key, mode 4 unread") << key1P << Sides{board(0, 4, false), board(0, 4)} << 2;
    // Side 0 runs the keyboard mode 4 but has the wrong role, and side 1 has the role but runs
    // mode 1, so neither is written.
    QTest::newRow("2P key, role-1 board in mode 1") << KeyMapTargets::keyboardKey(1, 2, false)
                                                    << Sides{board(0, 4), board(1, 1)} << 0;
    QTest::newRow("single E3, board in mode 1") << KeyMapTargets::keyboardKey(1, 7, true)
                                                << Sides{single(0), away(1)} << 0;
    QTest::newRow("DS4 byte, side 0 in mode 5") << KeyMapTargets::buttonMap(0, 0, false)
                                                << Sides{board(0, 5), board(0, 4)} << 1;
    // DS4 options belong to mode 5. The role 1 board runs mode 4, and the role 0 board in mode 5
    // does not stand in for it.
    QTest::newRow("DS4 option, 2P board in mode 4") << KeyMapTargets::option(Option::Ds4Buttons2P)
                                                    << Sides{board(0, 5), board(1, 4)} << 0;
    // The mouse options live in the mode 4 block together with the keyboard keys, so a board in
    // mode 4 receives them.
    QTest::newRow("mouse axis, 2P board in mode 4") << KeyMapTargets::option(Option::MouseAxis2P)
                                                    << Sides{board(0, 1), board(1, 4)} << 2;
    // Both boards run mode 4, so the empty mask comes from the target itself, which stores
    // nothing.
    QTest::newRow("nothing stored") << KeyMapTargets::keyboardKey(1, 0, true)
                                    << Sides{board(0, 4), board(1, 4)} << 0;
}

void TestBindingTables::sidesWritten()
{
    QFETCH(Target, target);
    QFETCH(Sides, sides);
    QFETCH(int, mask);
    QCOMPARE(int(KeyMapTargets::sidesWritten(target, sides)), mask);
}

// The boards whose run mode was read and names a mode block.
void TestBindingTables::withRunMode()
{
    // Mode 5 is read and counts; side 1 has a valid mode 2 that was not read. Mask 3 therefore
    // shrinks to 1, and mask 2 to 0.
    const Sides sides{board(0, 5), board(1, 2, false)};
    QCOMPARE(int(BoardSets::withRunMode(3, sides)), 1);
    QCOMPARE(int(BoardSets::withRunMode(2, sides)), 0);
    // Mode 6 has no block while mode 0 does, so just side 1 stays. The accepted range takes in 0
    // and 5 and ends before 6.
    QCOMPARE(int(BoardSets::withRunMode(3, Sides{board(0, 6), board(1, 0)})), 2);
}

void TestBindingTables::keyTargets_data()
{
    QTest::addColumn<Target>("actual");
    QTest::addColumn<Target>("expected");
    using namespace KeyMapTargets;
    const Target none;
    // The FN keys exist on pages 1 to 3, each time at byte 0 or 1. They use the First sets, so
    // with two boards of the same role one board gets the byte.
    QTest::newRow("FN1 page 1") << fnKey(1, 0) << target(Set::Role0First, 1, 0);
    QTest::newRow("FN1 page 2") << fnKey(2, 0) << target(Set::Role0First, 2, 0);
    QTest::newRow("FN2 page 3") << fnKey(3, 1) << target(Set::Role1First, 3, 1);
    QTest::newRow("Fn page 4") << fnKey(4, 0) << none;
    QTest::newRow("key 1P B1") << keyboardKey(0, 0, false) << target(Set::Role0, 4, 0);
    QTest::newRow("key 1P CW") << keyboardKey(0, 11, true) << target(Set::Role0, 4, 11);
    QTest::newRow("key 2P FN2") << keyboardKey(1, 9, false) << target(Set::Role1, 4, 9);
    QTest::newRow("key 2P E3 double") << keyboardKey(1, 7, false) << target(Set::Role1, 4, 7);
    // On a single board the two extra keys of the 2P column go to the role 0 set, behind the
    // twelve 1P keys at bytes 0 to 11: index 7 becomes byte 12 and index 8 byte 13. Other 2P keys
    // have no place there.
    QTest::newRow("key E3 single") << keyboardKey(1, 7, true) << target(Set::Role0, 4, 12);
    QTest::newRow("key E4 single") << keyboardKey(1, 8, true) << target(Set::Role0, 4, 13);
    QTest::newRow("key 2P B8 single") << keyboardKey(1, 0, true) << none;
    QTest::newRow("key 2P FN2 single") << keyboardKey(1, 9, true) << none;
    // The last keyboard index is 11, so 12 is the first one refused.
    QTest::newRow("key index 12") << keyboardKey(0, 12, false) << none;
    QTest::newRow("map 1P B1") << buttonMap(0, 0, false) << target(Set::Role0, 5, 0);
    QTest::newRow("map 1P FN1") << buttonMap(0, 9, false) << target(Set::Role0, 5, 9);
    // Indexes 0 to 9 are their own byte, but from the axis on the map jumps by 11: 10 becomes 21,
    // 11 becomes 22 and 12 becomes 23.
    QTest::newRow("map 1P axis") << buttonMap(0, 10, false) << target(Set::Role0, 5, 21);
    QTest::newRow("map 1P CCW") << buttonMap(0, 11, false) << target(Set::Role0, 5, 22);
    QTest::newRow("map 1P CW") << buttonMap(0, 12, true) << target(Set::Role0, 5, 23);
    QTest::newRow("map 2P axis") << buttonMap(1, 10, false) << target(Set::Role1, 5, 21);
    // The single-board keys land at 11 and 12 here, not at 12 and 13 as in the keyboard block,
    // because the map's axis and turntable entries moved up to 21 to 23.
    QTest::newRow("map E3 single") << buttonMap(1, 7, true) << target(Set::Role0, 5, 11);
    QTest::newRow("map E4 single") << buttonMap(1, 8, true) << target(Set::Role0, 5, 12);
    QTest::newRow("map 2P axis single") << buttonMap(1, 10, true) << none;
    QTest::newRow("map index 13") << buttonMap(0, 13, false) << none;
}

void TestBindingTables::keyTargets()
{
    QFETCH(Target, actual);
    QFETCH(Target, expected);
    compareTargets(actual, expected);
}

// The axis at index 10 shares one number range with the buttons: buttons use the item as it is, up
// to 30, and axis items are shifted by 31, so item 0 is 31 and item 6 is 37.
void TestBindingTables::buttonMapValue_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("value");
    QTest::newRow("B1 none") << 0 << 0 << 0;
    QTest::newRow("FN1 last button") << 9 << 30 << 30;
    QTest::newRow("axis none") << 10 << 0 << 31;
    QTest::newRow("axis last") << 10 << 6 << 37;
    QTest::newRow("CW") << 12 << 15 << 15;
}

void TestBindingTables::buttonMapValue()
{
    QFETCH(int, index);
    QFETCH(int, item);
    QFETCH(int, value);
    QCOMPARE(int(KeyMapTargets::buttonMapValue(index, item)), value);
}

void TestBindingTables::options_data()
{
    QTest::addColumn<Option>("option");
    QTest::addColumn<Target>("expected");
    // The mode 1 options for one player use the First sets, like the FN keys, while the per-player
    // options of modes 2 to 5 below go to each board of the role.
    QTest::newRow("EAC axis 1P") << Option::EacAxis1P << target(Set::Role0First, 1, 2);
    QTest::newRow("EAC reverse 2P") << Option::EacReverse2P << target(Set::Role1First, 1, 3);
    // Options without a player suffix go to all boards, whatever their role.
    QTest::newRow("HID resistance") << Option::HidResistance << target(Set::All, 1, 4);
    QTest::newRow("HID light turntable") << Option::HidLightTurntable << target(Set::All, 1, 6);
    QTest::newRow("E1 E4 swap") << Option::E1E4Swap << target(Set::All, 1, 10);
    QTest::newRow("LR2 baffle") << Option::Lr2Baffle << target(Set::All, 2, 7);
    QTest::newRow("LR2 lift 2P") << Option::Lr2Lift2P << target(Set::Role1, 2, 8);
    QTest::newRow("controller axis 1P") << Option::ControllerAxis1P << target(Set::Role0, 3, 2);
    QTest::newRow("controller analogs 2P") << Option::ControllerAnalogs2P << target(Set::Role1, 3, 9);
    // In mode 4 the options start at byte 23, clear of the key bytes, which end at 13 even on a
    // single board.
    QTest::newRow("keyboard turntable 1P") << Option::KeyboardTurntable1P << target(Set::Role0, 4, 23);
    QTest::newRow("mouse axis 2P") << Option::MouseAxis2P << target(Set::Role1, 4, 24);
    QTest::newRow("mouse reverse 1P") << Option::MouseReverse1P << target(Set::Role0, 4, 25);
    // In mode 5 the options follow directly on the button map, whose last byte is 23.
    QTest::newRow("DS4 buttons 2P") << Option::Ds4Buttons2P << target(Set::Role1, 5, 24);
    QTest::newRow("DS4 reverse 1P") << Option::Ds4Reverse1P << target(Set::Role0, 5, 25);
}

void TestBindingTables::options()
{
    QFETCH(Option, option);
    QFETCH(Target, expected);
    compareTargets(KeyMapTargets::option(option), expected);
}

void TestBindingTables::restoreRows_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("selector");
    QTest::addColumn<QString>("question");
    const QString one = QStringLiteral("SetDefault_hint4");
    QTest::newRow("before") << -1 << false << 0 << QString();
    // The first entry restores everything and is the one whose selector differs from its index:
    // 255 instead of 0.
    QTest::newRow("all") << 0 << true << 255 << QStringLiteral("SetDefault_hint1");
    // The row name counts modes from 0 while the entry counts from 1, so mode 0 is entry 1 with
    // selector 1.
    for (int entry = 1; entry <= 6; ++entry)
        QTest::addRow("mode %d", entry - 1) << entry << true << entry << one;
    QTest::newRow("weights") << 7 << true << 7 << QStringLiteral("SetTurntableWeight_hint1");
    QTest::newRow("buttons") << 8 << true << 8 << one;
    QTest::newRow("turntable") << 9 << true << 9 << one;
    QTest::newRow("lights") << 10 << true << 10 << one;
    QTest::newRow("after") << 11 << false << 0 << QString();
}

void TestBindingTables::restoreRows()
{
    QFETCH(int, entry);
    QFETCH(bool, exists);
    QFETCH(int, selector);
    QFETCH(QString, question);
    const std::optional<RestoreTable::Row> row = RestoreTable::rowOf(entry);
    QCOMPARE(row.has_value(), exists);
    // Without a row there is nothing to compare, and reading through an empty optional would be
    // undefined.
    if (!exists)
        return;
    QCOMPARE(int(row->selector), selector);
    QCOMPARE(QString::fromLatin1(row->questionKey), question);
}

void TestBindingTables::weightLevels_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QList<int>>("values");
    // Exactly ten levels from 0 to 100 are expected. Each later list is a copy of this one with
    // one or two texts changed, so a refusal can be traced to that text.
    const QStringList falling = {"100", "90", "80", "70", "60", "50", "40", "30", "20", "10"};
    QTest::newRow("falling") << falling << true << QList<int>{100, 90, 80, 70, 60, 50, 40, 30, 20, 10};
    QStringList empty = falling;
    empty[3].clear();
    QTest::newRow("empty is 0") << empty << true << QList<int>{100, 90, 80, 0, 60, 50, 40, 30, 20, 10};
    // Text that is no number, and a negative number, count as 0 and do not refuse the list.
    QStringList letters = falling;
    letters[0] = QStringLiteral("abc");
    letters[9] = QStringLiteral("-1");
    QTest::newRow("not numbers are 0") << letters << true << QList<int>{0, 90, 80, 70, 60, 50, 40, 30, 20, 0};
    QStringList high = falling;
    high[4] = QStringLiteral("150");
    QTest::newRow("150 in edit 5") << high << false << QList<int>();
    QStringList justAbove = falling;
    // The limit itself passes in the first list, and 101 is the smallest value refused. One bad
    // text at the very end rejects all ten, so no partial result comes back.
    justAbove[9] = QStringLiteral("101");
    QTest::newRow("101 in the last edit") << justAbove << false << QList<int>();
    QStringList byte = falling;
    // The low byte of 256 is 0, a valid level, so the range has to be checked before the value is
    // narrowed to a byte.
    byte[0] = QStringLiteral("256");
    QTest::newRow("256 is not its low byte") << byte << false << QList<int>();
    QTest::newRow("nine texts") << QStringList(falling.mid(1)) << false << QList<int>();
}

void TestBindingTables::weightLevels()
{
    QFETCH(QStringList, texts);
    QFETCH(bool, accepted);
    QFETCH(QList<int>, values);
    const std::optional<EditedTables::WeightLevels> levels = EditedTables::weightLevels(texts);
    QCOMPARE(levels.has_value(), accepted);
    if (!accepted)
        return;
    // Copied into a list of int so that it compares with the expected column.
    QList<int> got;
    for (quint8 v : *levels)
        got.append(v);
    QCOMPARE(got, values);
}

void TestBindingTables::debugParam_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("value");
    // The parameter may use the whole byte, so 255 passes and 256 does not; 300 must not shrink to
    // its low byte 44. Empty and non-numeric texts count as 0, as with the weights.
    QTest::newRow("7") << QStringLiteral("7") << true << 7;
    QTest::newRow("255") << QStringLiteral("255") << true << 255;
    QTest::newRow("empty") << QString() << true << 0;
    QTest::newRow("letters") << QStringLiteral("x1") << true << 0;
    QTest::newRow("256") << QStringLiteral("256") << false << 0;
    QTest::newRow("300") << QStringLiteral("300") << false << 0;
}

void TestBindingTables::debugParam()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(int, value);
    const std::optional<quint8> param = EditedTables::debugParam(text);
    QCOMPARE(param.has_value(), accepted);
    // The value column means nothing for refused rows, and the optional is empty then.
    if (accepted)
        QCOMPARE(int(*param), value);
}

// No application object is created, so code tested here must not need an event loop or a GUI.
QTEST_APPLESS_MAIN(TestBindingTables)
#include "tst_bindingtables.moc"
