/*
 * Checks how a colour edit finds its board and how it notices later that the board is no longer
 * the one it began with. Two board states, one for each side, go through boardSide to find the
 * side of a role; beginColourEdit notes that side with its session and stored index, and
 * colourEditStillApplies compares the note with the boards as they are now. The tables build their
 * boards from two small helpers, so a row names only what differs from a connected double
 * controller in session 1 with index 0. The logic works on plain values, with no state kept
 * between calls.
 */
#include "devicekind.h"
#include "lighttargets.h"

#include <QtTest>

using namespace LightTargets;

namespace {

// Builds a connected board; the defaults keep a row down to the values it is about.
BoardState board(int runRole, int kind = DEV_DOUBLE, quint16 session = 1, int stored = 0)
{
    BoardState state;
    state.connected = true;
    state.runRole = runRole;
    state.deviceKind = kind;
    state.session = session;
    state.storedIndex = stored;
    return state;
}

// A default-constructed state stands for an empty side, so these tests rely on connected being
// false by default.
BoardState absent()
{
    return BoardState{};
}

} // namespace

Q_DECLARE_METATYPE(LightTargets::Boards)

class TestLightTargets : public QObject
{
    Q_OBJECT

private slots:
    void boardSide_data();
    void boardSide();
    void beginColourEdit_data();
    void beginColourEdit();
    void stillApplies_data();
    void stillApplies();
};

// The lookup takes the first connected side that fits, or -1. For 1P a board fits by role 0 or by
// its kind, for 2P by role 1 alone.
void TestLightTargets::boardSide_data()
{
    QTest::addColumn<Boards>("boards");
    QTest::addColumn<int>("side1P");
    QTest::addColumn<int>("side2P");
    QTest::newRow("1P on side 0, 2P on side 1") << Boards{board(0), board(1)} << 0 << 1;
    QTest::newRow("1P on side 1, 2P on side 0") << Boards{board(1), board(0)} << 1 << 0;
    QTest::newRow("both role 0: the first") << Boards{board(0), board(0)} << 0 << -1;
    QTest::newRow("both role 1: the first 2P") << Boards{board(1), board(1)} << -1 << 0;
    // The same board answers both lookups: its kind makes it the 1P board, its role 1 the 2P
    // board.
    QTest::newRow("single board role 1 is 1P by its kind")
        << Boards{board(1, DEV_SINGLE), absent()} << 0 << 0;
    QTest::newRow("KESTRELVOX+ role 1") << Boards{board(1, DEV_KESTRELVOX_PLUS), absent()} << 0 << 0;
    // Role 3 shows the two rules apart: the kind still makes it 1P, but without role 1 it is no 2P
    // board.
    QTest::newRow("KESTRELVOX Entry role 3") << Boards{board(3, DEV_KESTRELVOX_ENTRY), absent()} << 0 << -1;
    QTest::newRow("factory board role 1 is not 1P") << Boards{board(1, DEV_FACTORY), absent()} << -1 << 0;
    QTest::newRow("only side 1 connected") << Boards{absent(), board(0)} << 1 << -1;
    QTest::newRow("none connected") << Boards{absent(), absent()} << -1 << -1;
    // The role stays 0 and only the connection is dropped, so the row proves that connected is
    // looked at before the role.
    BoardState gone = board(0);
    gone.connected = false;
    QTest::newRow("a disconnected record is skipped") << Boards{gone, board(0)} << 1 << -1;
}

void TestLightTargets::boardSide()
{
    QFETCH(Boards, boards);
    QFETCH(int, side1P);
    QFETCH(int, side2P);
    QCOMPARE(LightTargets::boardSide(boards, 0), side1P);
    QCOMPARE(LightTargets::boardSide(boards, 1), side2P);
}

// An edit needs a board of the role and a stored index from 0 to slotCount - 1. With 5 slots index
// 4 is the last that works; 7 and -1 give side -1.
void TestLightTargets::beginColourEdit_data()
{
    QTest::addColumn<Boards>("boards");
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("slotCount");
    QTest::addColumn<int>("side");
    QTest::newRow("1P style 4 of 5") << Boards{board(0, DEV_DOUBLE, 7, 4), board(1)} << 0 << 5 << 0;
    QTest::newRow("2P style 0") << Boards{board(0), board(1, DEV_DOUBLE, 3, 0)} << 1 << 5 << 1;
    QTest::newRow("style 7: no edit") << Boards{board(0, DEV_DOUBLE, 1, 7), board(1)} << 0 << 5 << -1;
    QTest::newRow("bar slot 1 of 2") << Boards{board(0, DEV_KESTRELVOX_PLUS, 1, 1), absent()} << 0 << 2 << 0;
    QTest::newRow("bar slot 3: no edit") << Boards{board(0, DEV_KESTRELVOX_PLUS, 1, 3), absent()} << 0 << 2 << -1;
    QTest::newRow("negative index: no edit") << Boards{board(0, DEV_DOUBLE, 1, -1), absent()} << 0 << 5 << -1;
    QTest::newRow("no board of the role") << Boards{board(0), board(0)} << 1 << 5 << -1;
}

void TestLightTargets::beginColourEdit()
{
    QFETCH(Boards, boards);
    QFETCH(int, role);
    QFETCH(int, slotCount);
    QFETCH(int, side);
    const ColourEdit edit = LightTargets::beginColourEdit(boards, role, slotCount);
    QCOMPARE(edit.side, side);
    // The role is noted even when no edit came about; only the side tells failure.
    QCOMPARE(edit.role, role);
    if (side >= 0) {
        QCOMPARE(edit.session, boards[side].session);
        QCOMPARE(edit.storedIndex, boards[side].storedIndex);
        QVERIFY(colourEditStillApplies(edit, boards));
    } else {
        // A failed edit must not apply to any board, so callers need no separate check of the
        // side.
        QVERIFY(!colourEditStillApplies(edit, boards));
    }
}

void TestLightTargets::stillApplies_data()
{
    QTest::addColumn<Boards>("now");
    QTest::addColumn<bool>("applies");
    // Noted with the 1P board on side 1 (session 5, style 2), 2P on side 0.
    QTest::newRow("unchanged") << Boards{board(1), board(0, DEV_DOUBLE, 5, 2)} << true;
    // Side 0 may come or go freely as long as side 1 stays the first board that fits 1P.
    QTest::newRow("the other side changed") << Boards{absent(), board(0, DEV_DOUBLE, 5, 2)} << true;
    QTest::newRow("side disconnected") << Boards{board(1), absent()} << false;
    // Role and style are the same, but session 6 instead of 5 means another connection, and the
    // edit must not carry over to it.
    QTest::newRow("reconnected: new session") << Boards{board(1), board(0, DEV_DOUBLE, 6, 2)} << false;
    QTest::newRow("side 1 now the 2P board") << Boards{board(0), board(1, DEV_DOUBLE, 5, 2)} << false;
    // Side 1 itself is unchanged. The lookup now stops at side 0, so the noted side is no longer
    // the 1P board.
    QTest::newRow("side 0 became 1P first") << Boards{board(0), board(0, DEV_DOUBLE, 5, 2)} << false;
    QTest::newRow("style changed") << Boards{board(1), board(0, DEV_DOUBLE, 5, 3)} << false;
}

void TestLightTargets::stillApplies()
{
    QFETCH(Boards, now);
    QFETCH(bool, applies);
    // The 1P board sits on side 1 on purpose: a side left at 0 by mistake would show up in the
    // check below.
    const Boards then{board(1), board(0, DEV_DOUBLE, 5, 2)};
    const ColourEdit edit = LightTargets::beginColourEdit(then, 0, 5);
    QCOMPARE(edit.side, 1);
    QCOMPARE(colourEditStillApplies(edit, now), applies);
}

// The tested functions need no event loop, so no application object is created.
QTEST_APPLESS_MAIN(TestLightTargets)
#include "tst_lighttargets.moc"
