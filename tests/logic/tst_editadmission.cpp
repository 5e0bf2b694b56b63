// Whether an edit may go to the boards: a write cycle's start, an edit
// confirmed in a dialog whose loop ran on, and which refusals are told.

#include "editadmission.h"

#include <QtTest>

using EditAdmission::Verdict;

// Checks the decisions that admit or refuse an edit, and whether a refusal is shown to the user.
// Sides are bit masks, with bit 0 for the first board and bit 1 for the second, so 3 means both.
// The decision is made at the start of a write, and again after a dialog by comparing the boards
// served when it opened with those served now. The resulting verdict then decides whether a
// message is due.
Q_DECLARE_METATYPE(Verdict)
Q_DECLARE_METATYPE(EditAdmission::Served)

namespace {

// Sessions are given for both sides even when the mask leaves one out, so that rows can show that
// an unserved side's session is ignored.
EditAdmission::Served served(quint8 sides, quint16 session0, quint16 session1)
{
    EditAdmission::Served s;
    s.sides = sides;
    s.sessions = {session0, session1};
    return s;
}

} // namespace

class TestEditAdmission : public QObject
{
    Q_OBJECT

private slots:
    void writeStart_data();
    void writeStart();
    void afterDialog_data();
    void afterDialog();
    void refusalTold_data();
    void refusalTold();
};

// A refusal leaves sides at 0, so nothing is written to either board, even if only one of them
// stands in the way. reread names the boards whose edited record has to be fetched again.
void TestEditAdmission::writeStart_data()
{
    QTest::addColumn<int>("connected");
    QTest::addColumn<int>("reading");
    QTest::addColumn<int>("noSettings");
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<int>("sides");
    QTest::addColumn<int>("reread");

    QTest::newRow("both boards") << 3 << 0 << 0 << Verdict::Admitted << 3 << 0;
    QTest::newRow("side 1 alone") << 2 << 0 << 0 << Verdict::Admitted << 2 << 0;
    // Bits above the two sides are ignored: 0xFF leaves 3 connected, and 0xFC leaves none reading.
    QTest::newRow("only the sides' bits") << 0xFF << 0xFC << 0 << Verdict::Admitted << 3 << 0;
    QTest::newRow("no board") << 0 << 0 << 0 << Verdict::NoBoard << 0 << 0;
    QTest::newRow("no board, one connecting") << 0 << 2 << 0 << Verdict::NoBoard << 0 << 0;
    // The reading board's read overwrites its record; the other's is read again.
    QTest::newRow("the second board reads") << 3 << 2 << 0 << Verdict::BoardReading << 0 << 1;
    QTest::newRow("both read back") << 3 << 3 << 0 << Verdict::BoardReading << 0 << 0;
    QTest::newRow("the only board reads back") << 1 << 1 << 0 << Verdict::BoardReading << 0 << 0;
    // Factory firmware keeps no settings: nothing to write, nothing to read again.
    QTest::newRow("a factory board") << 1 << 0 << 1 << Verdict::NoSettings << 0 << 0;
    // The factory bit matters only for a connected board: side 0 is marked but absent, so side 1
    // is written as usual.
    QTest::newRow("a factory board, not connected") << 2 << 0 << 1 << Verdict::Admitted << 2 << 0;
}

void TestEditAdmission::writeStart()
{
    QFETCH(int, connected);
    QFETCH(int, reading);
    QFETCH(int, noSettings);
    QFETCH(Verdict, verdict);
    QFETCH(int, sides);
    QFETCH(int, reread);

    const EditAdmission::WriteStart start = EditAdmission::writeStart(quint8(connected), quint8(reading), quint8(noSettings));
    QCOMPARE(start.verdict, verdict);
    QCOMPARE(start.admitted(), verdict == Verdict::Admitted);
    QCOMPARE(int(start.sides), sides);
    QCOMPARE(int(start.reread), reread);
}

// The checks have an order. No board left comes first, then a change in the served sides or their
// sessions, and last a read in progress. The session number tells a board that stayed from one
// found again, which the side mask alone can't do.
void TestEditAdmission::afterDialog_data()
{
    QTest::addColumn<EditAdmission::Served>("atOpen");
    QTest::addColumn<EditAdmission::Served>("now");
    QTest::addColumn<int>("reading");
    QTest::addColumn<Verdict>("verdict");

    QTest::newRow("the same boards") << served(3, 4, 9) << served(3, 4, 9) << 0 << Verdict::Admitted;
    // A side that was not served keeps whatever session it has.
    QTest::newRow("one board, the other worker restarted") << served(1, 4, 9) << served(1, 4, 10) << 0 << Verdict::Admitted;
    QTest::newRow("found again by a rescan") << served(3, 4, 9) << served(3, 5, 10) << 0 << Verdict::BoardsChanged;
    QTest::newRow("the 1P board found again") << served(3, 4, 9) << served(3, 5, 9) << 0 << Verdict::BoardsChanged;
    QTest::newRow("a second board came") << served(1, 4, 9) << served(3, 4, 9) << 0 << Verdict::BoardsChanged;
    QTest::newRow("the second board left") << served(3, 4, 9) << served(1, 4, 10) << 0 << Verdict::BoardsChanged;
    // The sides and sessions differ here too, but NoBoard takes precedence over BoardsChanged.
    QTest::newRow("no board any more") << served(3, 4, 9) << served(0, 5, 10) << 0 << Verdict::NoBoard;
    QTest::newRow("a board reads") << served(3, 4, 9) << served(3, 4, 9) << 2 << Verdict::BoardReading;
    // Both reasons hold; the changed boards are reported, since waiting for the read to finish
    // would not make the edit valid again.
    QTest::newRow("found again, one still reads") << served(3, 4, 9) << served(3, 5, 10) << 2 << Verdict::BoardsChanged;
}

void TestEditAdmission::afterDialog()
{
    QFETCH(EditAdmission::Served, atOpen);
    QFETCH(EditAdmission::Served, now);
    QFETCH(int, reading);
    QFETCH(Verdict, verdict);
    QCOMPARE(EditAdmission::afterDialog(atOpen, now, quint8(reading)), verdict);
}

// An admitted edit gives no message. Only for NoBoard do the rows show served deciding: without a
// served board it stays silent, with one it is told.
void TestEditAdmission::refusalTold_data()
{
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<bool>("served");
    QTest::addColumn<bool>("told");

    QTest::newRow("admitted") << Verdict::Admitted << true << false;
    QTest::newRow("no board, none served: the window shows it") << Verdict::NoBoard << false << false;
    QTest::newRow("no board while a pass stops them") << Verdict::NoBoard << true << true;
    QTest::newRow("a board reads") << Verdict::BoardReading << false << true;
    QTest::newRow("other boards") << Verdict::BoardsChanged << false << true;
    QTest::newRow("a factory board") << Verdict::NoSettings << true << true;
}

void TestEditAdmission::refusalTold()
{
    QFETCH(Verdict, verdict);
    QFETCH(bool, served);
    QFETCH(bool, told);
    QCOMPARE(EditAdmission::refusalTold(verdict, served), told);
}

QTEST_APPLESS_MAIN(TestEditAdmission)
#include "tst_editadmission.moc"
