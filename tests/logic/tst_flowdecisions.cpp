// The decisions of the role procedure and of the mode switch, without a
// window.

#include "devicekind.h"
#include "deviceselection.h"
#include "modeswitchcheck.h"
#include "readmask.h"
#include "rolesteps.h"
#include "rolewrites.h"

#include <QtTest>

#include <array>

// The data tables keep these enums in QVariant, through addColumn and QFETCH. The macro has to
// stand at global scope and ahead of the first use, because it specializes a Qt template.
Q_DECLARE_METATYPE(RoleSteps::Conflict)
Q_DECLARE_METATYPE(RoleSteps::Pick)
Q_DECLARE_METATYPE(ModeSwitchCheck::Outcome)

class TestFlowDecisions : public QObject
{
    Q_OBJECT

private slots:
    void shownRole();
    // QtTest pairs a slot with the one of the same name plus _data and runs the test once for each
    // row that one adds. Renaming only one of the two cuts the test off from its table.
    void conflict_data();
    void conflict();
    void keyChanged_data();
    void keyChanged();
    void pick_data();
    void pick();
    void gate_data();
    void gate();
    void modeSwitch_data();
    void modeSwitch();
    void modeSwitchAfterSync_data();
    void modeSwitchAfterSync();
    void stopWaitsForTheMode_data();
    void stopWaitsForTheMode();
    void identityOfEitherInterface_data();
    void identityOfEitherInterface();
    void roleWritesInARow();
};

void TestFlowDecisions::shownRole()
{
    // The first argument is the role in the record, the second the mask of blocks that were read.
    // The role counts only with the kRunRole bit set; other bits beside it change nothing.
    QCOMPARE(RoleSteps::shownRole(1, ReadMask::kRunRole), 1);
    QCOMPARE(RoleSteps::shownRole(0, ReadMask::kRunRole | ReadMask::kGlobal), 0);
    // A role outside 0 and 1 passes through unchanged. Judging it is left to conflictAt, which the
    // rows with role 7 below cover.
    QCOMPARE(RoleSteps::shownRole(7, ReadMask::kRunRole), 7);
    // Having read the run mode says nothing about the role. The 0 in the record must come back as
    // kUnread here, or a record that was never filled would pass for a board in role 0.
    QCOMPARE(RoleSteps::shownRole(0, ReadMask::kRunMode), RoleSteps::kUnread);
    QCOMPARE(RoleSteps::shownRole(1, 0), RoleSteps::kUnread);
}

// Each row gives the role the reporting board shows, whether another board is connected, that
// board's role, and whether the reporting board has left. The rows fix the order of the checks: a
// board that left gives None whatever else holds, then a role other than 0 or 1 gives Blank, and
// only then are the two roles compared.
void TestFlowDecisions::conflict_data()
{
    using RoleSteps::Conflict;
    QTest::addColumn<int>("reporting");
    QTest::addColumn<bool>("otherConnected");
    QTest::addColumn<int>("other");
    QTest::addColumn<bool>("left");
    QTest::addColumn<Conflict>("expected");
    QTest::newRow("0 and 1") << 0 << true << 1 << false << Conflict::None;
    QTest::newRow("1 and 0") << 1 << true << 0 << false << Conflict::None;
    QTest::newRow("both 0") << 0 << true << 0 << false << Conflict::Both1P;
    QTest::newRow("both 1") << 1 << true << 1 << false << Conflict::Both2P;
    // The other board's role is still 0 in the record, but a record without a connection must not
    // count, so equal roles are no conflict here.
    QTest::newRow("both 0, other gone") << 0 << false << 0 << false << Conflict::None;
    QTest::newRow("both 1, other gone") << 1 << false << 1 << false << Conflict::None;
    QTest::newRow("role 7") << 7 << true << 1 << false << Conflict::Blank;
    // Blank needs no second board: a role that is neither 0 nor 1 is told even when this board is
    // the only one.
    QTest::newRow("role 7 alone") << 7 << false << 0 << false << Conflict::Blank;
    QTest::newRow("unread") << RoleSteps::kUnread << true << 1 << false << Conflict::Blank;
    // Only the reporting board can be Blank. An unread role on the other side equals neither 0 nor
    // 1, so nothing is told at this report.
    QTest::newRow("other unread") << 0 << true << RoleSteps::kUnread << false << Conflict::None;
    // A board that left during its read-all: only the failed read is told.
    QTest::newRow("unread, left") << RoleSteps::kUnread << true << 1 << true << Conflict::None;
    QTest::newRow("unread alone, left") << RoleSteps::kUnread << false << 0 << true << Conflict::None;
    // Without the left flag this is the row "role 7" above, which gives Blank; leaving turns it
    // into None.
    QTest::newRow("role 7 read, then left") << 7 << true << 1 << true << Conflict::None;
    QTest::newRow("both 0 read, then left") << 0 << true << 0 << true << Conflict::None;
}

void TestFlowDecisions::conflict()
{
    QFETCH(int, reporting);
    QFETCH(bool, otherConnected);
    QFETCH(int, other);
    QFETCH(bool, left);
    QFETCH(RoleSteps::Conflict, expected);
    QCOMPARE(RoleSteps::conflictAt(reporting, otherConnected, other, left), expected);
}

// The rows sit on both sides of the limit: a change in byte 15 counts as a key, one in byte 16
// does not. The turntable bytes 21 and 22 lie beyond it, so turning the table cannot answer a step
// that waits for a key.
void TestFlowDecisions::keyChanged_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("changed");
    QTest::newRow("key byte 0") << 0 << true;
    QTest::newRow("key byte 11") << 11 << true;
    QTest::newRow("byte 15") << 15 << true;
    QTest::newRow("byte 16") << 16 << false;
    QTest::newRow("turntable motion") << 21 << false;
    QTest::newRow("turntable position") << 22 << false;
    QTest::newRow("nothing") << -1 << false;
}

void TestFlowDecisions::keyChanged()
{
    QFETCH(int, index);
    QFETCH(bool, changed);
    std::array<uint8_t, 64> shown{};
    // A filling other than zero makes the test tell a changed byte from one that is merely set:
    // with index -1 both buffers hold 0x20 throughout, and the answer still has to be false.
    shown.fill(0x20);
    std::array<uint8_t, 64> input = shown;
    // Flipping the lowest bit turns 0x20 into 0x21, the smallest possible change. Index -1 has to
    // be skipped, since as a size_t it would point far outside the array.
    if (index >= 0)
        input[size_t(index)] ^= 1;
    QCOMPARE(RoleSteps::keyChanged(input.data(), shown.data()), changed);
}

// A key press picks a board only while one of the two role states is RoleWaitKey. Which state
// waits decides between As1P and As2P; role1PSide matters for the 2P step, where it names the side
// already taken.
void TestFlowDecisions::pick_data()
{
    using RoleSteps::Pick;
    QTest::addColumn<int>("state1P");
    QTest::addColumn<int>("state2P");
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("role1PSide");
    QTest::addColumn<Pick>("expected");
    QTest::newRow("1P step, side 0") << int(RoleWaitKey) << int(RoleIdle) << 0 << 0 << Pick::As1P;
    QTest::newRow("1P step, side 1") << int(RoleWaitKey) << int(RoleIdle) << 1 << 1 << Pick::As1P;
    QTest::newRow("2P step, other side") << int(RoleIdle) << int(RoleWaitKey) << 1 << 0 << Pick::As2P;
    // The board on side 0 has just become the 1P board, so its key must not make it the 2P board
    // as well. The row above differs only in the side and is picked.
    QTest::newRow("2P step, 1P board") << int(RoleIdle) << int(RoleWaitKey) << 0 << 0 << Pick::None;
    // Between the key press and the result of the write no board is picked, so a second press
    // cannot start another write.
    QTest::newRow("write awaited") << int(RoleWaitWrite) << int(RoleIdle) << 0 << 0 << Pick::None;
    QTest::newRow("2P write awaited") << int(RoleIdle) << int(RoleWaitWrite) << 1 << 0 << Pick::None;
    QTest::newRow("idle") << int(RoleIdle) << int(RoleIdle) << 0 << 1 << Pick::None;
}

void TestFlowDecisions::pick()
{
    QFETCH(int, state1P);
    QFETCH(int, state2P);
    QFETCH(int, side);
    QFETCH(int, role1PSide);
    QFETCH(RoleSteps::Pick, expected);
    // The table holds the sides as int because a uint8_t would be printed as a character in a
    // failure message; the function takes them narrowed.
    QCOMPARE(RoleSteps::pickAt(state1P, state2P, uint8_t(side), uint8_t(role1PSide)), expected);
}

// The gate looks at one finished read: side is the board that was read and shown the role it
// reported. The after columns and sideSet tell how the states move on, and ends is judged from the
// states as they were passed in. It is true when no write is awaited and either a conflict stands
// or some state is not idle.
void TestFlowDecisions::gate_data()
{
    QTest::addColumn<bool>("conflict");
    QTest::addColumn<int>("state1P");
    QTest::addColumn<int>("state2P");
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<int>("after1P");
    QTest::addColumn<int>("after2P");
    QTest::addColumn<bool>("sideSet");

    const int idle = RoleIdle, key = RoleWaitKey, write = RoleWaitWrite, done = RoleDone, failed = RoleFailed;
    // roleSide is 1 in every row.
    QTest::newRow("nothing running") << false << idle << idle << 0 << 0 << false << idle << idle << false;
    QTest::newRow("conflict stands") << true << idle << idle << 1 << 0 << true << idle << idle << false;
    // Side 1 was asked to become 1P and now reports role 0, so the write counts as done and
    // sideSet is true. Even so ends stays false, because the state was still RoleWaitWrite when
    // the read came in.
    QTest::newRow("1P read back") << false << write << idle << 1 << 0 << false << done << idle << true;
    QTest::newRow("1P read back, conflict") << true << write << idle << 1 << 0 << false << done << idle << true;
    // The board still reports its former role 1, so the state stays at RoleWaitWrite and a later
    // read can complete it.
    QTest::newRow("1P, old role") << false << write << idle << 1 << 1 << false << write << idle << false;
    QTest::newRow("1P, role unread") << false << write << idle << 1 << RoleSteps::kUnread << false << write << idle
                                     << false;
    // Role 0 is the awaited value, but it comes from side 0 while the write went to side 1. A
    // report of the other board must not complete the write.
    QTest::newRow("1P, other side") << false << write << idle << 0 << 0 << false << write << idle << false;
    // The 2P write is complete when its board reports role 1. sideSet stays false, since it
    // belongs to the 1P step alone.
    QTest::newRow("2P read back") << false << idle << write << 1 << 1 << false << idle << done << false;
    QTest::newRow("2P, old role") << false << idle << write << 1 << 0 << false << idle << write << false;
    QTest::newRow("2P, role unread") << false << idle << write << 1 << RoleSteps::kUnread << false << idle << write
                                     << false;
    // Waiting for a key ends the gate without moving the state: a read carries no key press, so it
    // cannot answer this step.
    QTest::newRow("key awaited") << false << key << idle << 1 << 0 << true << key << idle << false;
    QTest::newRow("2P key awaited") << false << idle << key << 0 << 0 << true << idle << key << false;
    QTest::newRow("done") << false << done << idle << 1 << 0 << true << done << idle << false;
    QTest::newRow("failed") << false << failed << failed << 1 << 0 << true << failed << failed << false;
}

void TestFlowDecisions::gate()
{
    QFETCH(bool, conflict);
    QFETCH(int, state1P);
    QFETCH(int, state2P);
    QFETCH(int, side);
    QFETCH(int, shown);
    QFETCH(bool, ends);
    QFETCH(int, after1P);
    QFETCH(int, after2P);
    QFETCH(bool, sideSet);
    // The literal 1 is the roleSide the table speaks of, the side the awaited write went to.
    const RoleSteps::Gate gate = RoleSteps::gateAt(conflict, state1P, state2P, uint8_t(side), 1, shown);
    QCOMPARE(gate.ends, ends);
    QCOMPARE(gate.role1PState, after1P);
    QCOMPARE(gate.role2PState, after2P);
    QCOMPARE(gate.role1PSideSet, sideSet);
}

// A mode counts only from a board that is connected and whose mode was read. With both sides
// expected, both must show mode 4 before ConfirmedBoth; with one expected, the reporting board's
// mode decides.
void TestFlowDecisions::modeSwitch_data()
{
    using ModeSwitchCheck::Outcome;
    // Each side as "e c r m": expected, connected, mode read, run mode;
    // the requested mode is 4.
    QTest::addColumn<QString>("side0");
    QTest::addColumn<QString>("side1");
    QTest::addColumn<int>("reporting");
    QTest::addColumn<Outcome>("expected");
    // Both boards show mode 4 already, but no side is expected, so there is nothing to confirm.
    QTest::newRow("nothing awaited") << "0 1 1 4" << "0 1 1 4" << 0 << Outcome::Waiting;
    QTest::newRow("both, both show it") << "1 1 1 4" << "1 1 1 4" << 1 << Outcome::ConfirmedBoth;
    QTest::newRow("both, first read-back only") << "1 1 1 4" << "1 1 1 2" << 0 << Outcome::Waiting;
    // Side 1 still has mode 4 in its record from before. It must not count while the board is
    // away, and the next row asks the same of a mode that was not read.
    QTest::newRow("both, other not connected") << "1 1 1 4" << "1 0 1 4" << 0 << Outcome::Waiting;
    QTest::newRow("both, other's mode unread") << "1 1 1 4" << "1 1 0 4" << 0 << Outcome::Waiting;
    QTest::newRow("one board") << "1 1 1 4" << "0 0 0 0" << 0 << Outcome::Confirmed;
    QTest::newRow("one board, old mode") << "1 1 1 2" << "0 0 0 0" << 0 << Outcome::Waiting;
    QTest::newRow("one board, mode unread") << "1 1 0 4" << "0 0 0 0" << 0 << Outcome::Waiting;
    // Side 0 was switched and still shows mode 2, while side 1 reports mode 4. The report of side
    // 1 is enough for Confirmed, as a single expected side asks only for the reporting board's
    // mode.
    QTest::newRow("one of two switched, other reports") << "1 1 1 2" << "0 1 1 4" << 1 << Outcome::Confirmed;
    QTest::newRow("2P side switched alone") << "0 1 1 2" << "1 1 1 4" << 1 << Outcome::Confirmed;
}

void TestFlowDecisions::modeSwitch()
{
    QFETCH(QString, side0);
    QFETCH(QString, side1);
    QFETCH(int, reporting);
    QFETCH(ModeSwitchCheck::Outcome, expected);
    ModeSwitchCheck::Side sides[2];
    const QString texts[2] = {side0, side1};
    for (int s = 0; s < 2; ++s) {
        // A row's text needs exactly these four fields with single spaces between them: a second
        // space would give an empty field and shift the rest, and at() asserts on an index past
        // the end.
        const QStringList f = texts[s].split(QLatin1Char(' '));
        sides[s].expected = f.at(0) == QLatin1String("1");
        sides[s].connected = f.at(1) == QLatin1String("1");
        sides[s].modeRead = f.at(2) == QLatin1String("1");
        sides[s].runMode = uint8_t(f.at(3).toInt());
    }
    QCOMPARE(ModeSwitchCheck::confirmAt(sides, 4, reporting), expected);
}

// A sync can copy one board's settings to the other after the switch was confirmed. If the copied
// mode differs from the requested one, the confirmation no longer holds and becomes Undone.
void TestFlowDecisions::modeSwitchAfterSync_data()
{
    using ModeSwitchCheck::Outcome;
    // The requested mode is 4; -1: the sync copied nothing.
    QTest::addColumn<Outcome>("before");
    QTest::addColumn<int>("copied");
    QTest::addColumn<Outcome>("expected");
    QTest::newRow("no sync") << Outcome::Confirmed << -1 << Outcome::Confirmed;
    QTest::newRow("the switched board kept") << Outcome::Confirmed << 4 << Outcome::Confirmed;
    QTest::newRow("the other board kept") << Outcome::Confirmed << 2 << Outcome::Undone;
    QTest::newRow("both confirmed, the other board kept") << Outcome::ConfirmedBoth << 2 << Outcome::Undone;
    // Only a confirmation can be undone. Waiting stays as it is although the copied mode 2 differs
    // from 4, so a later report can still confirm the switch.
    QTest::newRow("nothing confirmed") << Outcome::Waiting << 2 << Outcome::Waiting;
}

void TestFlowDecisions::modeSwitchAfterSync()
{
    QFETCH(ModeSwitchCheck::Outcome, before);
    QFETCH(int, copied);
    QFETCH(ModeSwitchCheck::Outcome, expected);
    QCOMPARE(ModeSwitchCheck::afterSync(before, copied, 4), expected);
}

// Taken together the rows say: a stop waits when the side is expected and its worker runs, and the
// mode write is either selected, or held while the switch is still sending.
void TestFlowDecisions::stopWaitsForTheMode_data()
{
    // "e r s h p": expected, running, selected, held, the switch still sending.
    QTest::addColumn<QString>("side");
    QTest::addColumn<bool>("waits");
    QTest::newRow("selected") << "1 1 1 0 1" << true;
    QTest::newRow("held behind a late write") << "1 1 0 1 1" << true;
    QTest::newRow("selected, the board found again") << "1 1 1 0 0" << true;
    // Compare this with the row above: once the switch no longer sends, a selected write is still
    // waited for, but a held one is not.
    QTest::newRow("held, the board found again") << "1 1 0 1 0" << false;
    QTest::newRow("sent: the worker ended") << "1 0 1 0 1" << false;
    QTest::newRow("not switched") << "0 1 1 1 1" << false;
    QTest::newRow("switched, nothing left") << "1 1 0 0 1" << false;
}

void TestFlowDecisions::stopWaitsForTheMode()
{
    QFETCH(QString, side);
    QFETCH(bool, waits);
    const QStringList f = side.split(QLatin1Char(' '));
    ModeSwitchCheck::PendingMode pending;
    pending.expected = f.at(0) == QLatin1String("1");
    pending.running = f.at(1) == QLatin1String("1");
    pending.selected = f.at(2) == QLatin1String("1");
    pending.held = f.at(3) == QLatin1String("1");
    pending.sending = f.at(4) == QLatin1String("1");
    QCOMPARE(ModeSwitchCheck::stopWaits(pending), waits);
}

void TestFlowDecisions::identityOfEitherInterface_data()
{
    // Entry 1 is a double controller (interfaces ID-B and ID-P); entry 0 a
    // single board; entry 2 a double controller's odd interface.
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<int>("index");
    QTest::newRow("first interface") << QByteArray("ID-B") << 1;
    QTest::newRow("second interface") << QByteArray("ID-P") << 1;
    QTest::newRow("single board") << QByteArray("ID-A") << 0;
    // Entry 2 gets neither a pairedPath nor a second identity below. A field left unset there must
    // not be taken for a match with the saved identity.
    QTest::newRow("unpaired interface, zero identity") << QByteArray(12, '\0') << -1;
    QTest::newRow("unknown") << QByteArray("ID-X") << -1;
}

void TestFlowDecisions::identityOfEitherInterface()
{
    QFETCH(QByteArray, saved);
    QFETCH(int, index);
    // Pads the text with zeros to the length of a device identity, so "ID-B" fills four bytes and
    // the rest stay zero. The limit of 12 keeps the copy within the text and the array.
    const auto uidOf = [](const QByteArray &text) {
        std::array<uint8_t, 64> uid{};
        std::copy_n(text.constData(), std::min<int>(text.size(), 12), uid.begin());
        return uid;
    };
    QList<DeviceEntry> entries{DeviceEntry(), DeviceEntry(), DeviceEntry()};
    entries[0].model = DEV_SINGLE;
    entries[0].path = QStringLiteral("a");
    entries[0].deviceUid = uidOf("ID-A");
    entries[1].model = DEV_DOUBLE;
    entries[1].path = QStringLiteral("b");
    entries[1].pairedPath = QStringLiteral("p");
    entries[1].deviceUid = uidOf("ID-B");
    entries[1].pairedDeviceUid = uidOf("ID-P");
    entries[2].model = DEV_DOUBLE;
    entries[2].path = QStringLiteral("c");
    entries[2].deviceUid = uidOf("ID-C");
    DeviceSelection::DeviceUid wanted{};
    // The entries hold 64 bytes, the saved identity only as many as DeviceUid has. Cutting the
    // padded form keeps the two comparable from the first byte on.
    const auto full = uidOf(saved);
    std::copy_n(full.begin(), wanted.size(), wanted.begin());
    // The path given is that of entry 0. The row "unknown" still expects -1, so with these
    // arguments an identity that matches nothing does not fall back to the path.
    const DeviceSelection::Choice choice = DeviceSelection::choose(entries, true, wanted, QStringLiteral("a"));
    QCOMPARE(choice.index, index);
    QCOMPARE(choice.identityMatched, index >= 0);
}

void TestFlowDecisions::roleWritesInARow()
{
    // One write: its result ends the series.
    RoleWrites one;
    QVERIFY(!one.underWay());
    // The first argument is the role to write, the second the role known before. A failed write
    // reports the second one back, a successful one the role that was sent.
    one.ask(0, 1);
    QVERIFY(one.underWay());
    QCOMPARE(one.selected(), 0);
    // Selecting hands a role out once. Until the next ask there is nothing left to send, which is
    // told as -1.
    QCOMPARE(one.selected(), -1);
    RoleWrites::Report report = one.reported(false);
    QVERIFY(report.last);
    QCOMPARE(report.known, quint8(1));
    QVERIFY(!one.underWay());

    // A click while a write is on its way: the record keeps the first
    // click's role until the second write is selected, which sends the
    // last click's; the first result ends nothing.
    RoleWrites two;
    two.ask(0, 1);
    QCOMPARE(two.selected(), 0);
    two.ask(1, 0);
    // Repeated clicks before the second write is selected do not queue up: one selection serves
    // them both, and the result that follows it is already the last.
    two.ask(1, 0);
    report = two.reported(false);
    QVERIFY(!report.last);
    QCOMPARE(report.known, quint8(1));
    QCOMPARE(two.selected(), 1);
    report = two.reported(true);
    QVERIFY(report.last);
    QCOMPARE(report.known, quint8(1));

    // The second write selected before the first one's result is handled
    // (the held job goes first): the first result still names its own role.
    RoleWrites answered;
    answered.ask(0, 1);
    QCOMPARE(answered.selected(), 0);
    answered.ask(1, 0);
    QCOMPARE(answered.selected(), 1);
    report = answered.reported(true);
    QVERIFY(!report.last);
    QCOMPARE(report.known, quint8(0));
    // The second write fails, so the role known is the 0 the first write brought, not the 1 from
    // before the series.
    report = answered.reported(false);
    QVERIFY(report.last);
    QCOMPARE(report.known, quint8(0));

    // A write that waits behind another job keeps the series open.
    RoleWrites waiting;
    waiting.ask(0, 1);
    QCOMPARE(waiting.selected(), 0);
    waiting.ask(1, 0);
    QVERIFY(!waiting.reported(true).last);
    QVERIFY(waiting.underWay());

    // A stop loses what was under way; a result without a write tells nothing.
    waiting.reset();
    QVERIFY(!waiting.underWay());
    QCOMPARE(waiting.selected(), -1);
    // After the reset no write is open, so a late result must not look like the end of a series.
    QVERIFY(!waiting.reported(true).last);
    waiting.ask(1, 1);
    // The object can be used again after a reset: a new ask starts a series that does not depend
    // on the lost one.
    QCOMPARE(waiting.selected(), 1);
    QCOMPARE(waiting.reported(true).known, quint8(1));
}

// This main creates a QCoreApplication and no GUI, so the test runs without a display. The moc
// file has to be included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestFlowDecisions)
#include "tst_flowdecisions.moc"
