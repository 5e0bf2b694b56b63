// The bookkeeping of one firmware upgrade run: masks, its end, what waits
// for it, and how an upgraded board is known again.

#include "upgraderun.h"

#include <QtTest>

namespace {

// Drives the bookkeeping of an upgrade run with made-up boards, without any device or transfer. A
// run begins with a list of boards, takes one success or failure report per started side, and
// hands out its end once when all have reported and no tip is open. Apart from that it holds a
// deferred pass until someone takes it, and recognises an upgraded board when it first comes back.
// The board record itself answers whether a path or uid is its own, which role text to show and
// whether a reported version is its image's.
UpgradedBoard boardOn(quint8 side, const QString &path, uint8_t uidSeed, int runRole = -1)
{
    UpgradedBoard b;
    b.side = side;
    b.path = path;
    // Consecutive bytes from the seed: seed 1 gives 01, 02, 03 and so on, so different seeds give
    // different uids and the same seed always gives the same one.
    for (size_t i = 0; i < b.uid.size(); ++i)
        b.uid[i] = uint8_t(uidSeed + i);
    // A negative role means the side number is used, so a test that needs a stored role of -1 has
    // to set it after this call.
    b.runRole = runRole < 0 ? side : runRole;
    b.imageVersion = QStringLiteral("QM410_VJD-QXV_V214");
    return b;
}

UpgradedBoard::Uid uid(uint8_t seed)
{
    return boardOn(0, QString(), seed).uid;
}

} // namespace

// Each slot builds its own run or board, so no state passes from one test to another.
class TestUpgradeRun : public QObject
{
    Q_OBJECT

private slots:
    void reports_data();
    void reports();
    void endIsTakenOnce();
    void newRunForgetsTheOld();
    void deferredPass();
    void firstReturn();
    void sameBoard_data();
    void sameBoard();
    void roleText_data();
    void roleText();
    void runsImage_data();
    void runsImage();
};

void TestUpgradeRun::reports_data()
{
    QTest::addColumn<int>("sides");         // bit mask of started sides
    QTest::addColumn<QString>("results");   // "0+" side 0 succeeded, "1-" side 1 failed
    QTest::addColumn<QList<bool>>("taken");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("every");
    QTest::addColumn<bool>("any");

    // An empty run counts as neither running nor wholly successful, though no side has failed.
    QTest::newRow("nothing started") << 0 << QString() << QList<bool>{} << false << false << false;
    QTest::newRow("both started, none reported") << 3 << QString() << QList<bool>{} << true << false << false;
    QTest::newRow("one of two succeeded") << 3 << "0+" << QList<bool>{true} << true << false << true;
    QTest::newRow("both succeeded") << 3 << "0+ 1+" << QList<bool>{true, true} << false << true << true;
    QTest::newRow("one failed, one succeeded") << 3 << "1- 0+" << QList<bool>{true, true} << false << false << true;
    QTest::newRow("both failed") << 3 << "0- 1-" << QList<bool>{true, true} << false << false << false;
    QTest::newRow("single board") << 1 << "0+" << QList<bool>{true} << false << true << true;
    // Only side 0 was started, so a report for side 1 is refused and the run goes on waiting for
    // side 0.
    QTest::newRow("a side not started") << 1 << "1+" << QList<bool>{false} << true << false << false;
    // The first report of a side stands: the later failure is refused, side 0 keeps its success,
    // and the run still waits for side 1.
    QTest::newRow("a second report of a side") << 3 << "0+ 0-" << QList<bool>{true, false} << true << false << true;
    QTest::newRow("side 2") << 1 << "2+" << QList<bool>{false} << true << false << false;
}

void TestUpgradeRun::reports()
{
    QFETCH(int, sides);
    QFETCH(QString, results);
    QFETCH(QList<bool>, taken);
    QFETCH(bool, running);
    QFETCH(bool, every);
    QFETCH(bool, any);

    UpgradeRun run;
    QList<UpgradedBoard> boards;
    for (quint8 s = 0; s < 2; ++s) {
        // Bit s of the mask starts side s, so 3 starts both and 1 only side 0. The seeds 1 and 11
        // keep the two uids apart.
        if (sides & (1 << s))
            boards << boardOn(s, QStringLiteral("p%1").arg(s), uint8_t(10 * s + 1));
    }
    run.begin(boards);
    for (quint8 s = 0; s < 2; ++s)
        QCOMPARE(run.board(s) != nullptr, (sides & (1 << s)) != 0);
    QList<bool> got;
    // Each token is a side digit followed by its sign, so "1- 0+" reports a failure of side 1,
    // then a success of side 0. The order of the tokens is the order of the reports.
    for (const QString &r : results.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        got << run.report(quint8(r.at(0).digitValue()), r.at(1) == QLatin1Char('+'));
    QCOMPARE(got, taken);
    QCOMPARE(run.running(), running);
    QCOMPARE(run.everySucceeded(), every);
    QCOMPARE(run.anySucceeded(), any);
    // Every started side has reported: the end is there to take, once.
    QCOMPARE(run.takeEnd(), sides != 0 && !running);
    QVERIFY(!run.takeEnd());
    // A side that reported reports no more, success or failure.
    for (quint8 s = 0; s < 2; ++s) {
        if (results.contains(QString::number(s)))
            QVERIFY(!run.report(s, true) && !run.report(s, false));
    }
}

void TestUpgradeRun::endIsTakenOnce()
{
    UpgradeRun run;
    QVERIFY(!run.inProgress());
    QVERIFY(!run.takeEnd());   // nothing started
    run.begin({boardOn(0, QStringLiteral("a"), 1), boardOn(1, QStringLiteral("b"), 20)});
    QVERIFY(run.inProgress());
    run.report(0, true);
    QVERIFY(!run.takeEnd());
    // The caller keeps this count, raising and lowering it in pairs; while it is above zero the
    // end is held back.
    ++run.tipsOpen;            // side 0's tip is still open when side 1 reports
    run.report(1, true);
    QVERIFY(!run.running());
    // Running stops with the last report, but the run stays in progress until its end is taken.
    // Code that must wait for the whole run has to ask for the latter.
    QVERIFY(run.inProgress());
    QVERIFY(!run.takeEnd());
    --run.tipsOpen;
    QVERIFY(run.takeEnd());
    QVERIFY(!run.inProgress());
    QVERIFY(!run.takeEnd());
    // Once the end is taken the same object can begin another run.
    run.begin({boardOn(0, QStringLiteral("a"), 1)});
    QVERIFY(run.inProgress());
}

void TestUpgradeRun::newRunForgetsTheOld()
{
    UpgradeRun run;
    run.begin({boardOn(0, QStringLiteral("a"), 1), boardOn(1, QStringLiteral("b"), 20)});
    QVERIFY(run.report(0, true));
    QVERIFY(run.report(1, false));
    // The first run's end was never taken, yet a new begin replaces it completely. Both boards
    // here claim side 0, so side 1 has no record although two boards were passed.
    run.begin({boardOn(0, QStringLiteral("c"), 40), boardOn(0, QStringLiteral("d"), 60)});
    QVERIFY(run.running());
    QVERIFY(!run.anySucceeded());
    QVERIFY(!run.board(1));
    QCOMPARE(run.board(0)->path, QStringLiteral("c"));   // one record per side, the first
    // The old results are gone: side 0 reports afresh, side 1 not at all.
    QVERIFY(!run.report(1, true));
    QVERIFY(run.report(0, false));
    QVERIFY(!run.running());
    QVERIFY(!run.anySucceeded());
}

void TestUpgradeRun::deferredPass()
{
    UpgradeRun run;
    bool afterUpgrade = true;
    QVERIFY(!run.takeDeferredPass(&afterUpgrade));
    // The flag is written even when no pass is waiting: it went in as true and comes back false.
    QVERIFY(!afterUpgrade);
    // Two requests collapse into one pass, so a single take empties the queue.
    run.deferPass(false);
    run.deferPass(false);
    QVERIFY(run.takeDeferredPass(&afterUpgrade));
    QVERIFY(!afterUpgrade);
    // Taken: none is left.
    QVERIFY(!run.takeDeferredPass(&afterUpgrade));

    // Many requests keep one pass, after-upgrade when any asked for it.
    run.deferPass(false);
    run.deferPass(true);
    run.deferPass(false);
    QVERIFY(run.takeDeferredPass(&afterUpgrade));
    QVERIFY(afterUpgrade);
    // The caller may pass null when it does not need the flag.
    QVERIFY(!run.takeDeferredPass(nullptr));
}

void TestUpgradeRun::firstReturn()
{
    UpgradeRun run;
    run.begin({boardOn(0, QStringLiteral("old0"), 1), boardOn(1, QStringLiteral("old1"), 20)});
    // Path and uid both match, but a board can only return after its own side has reported
    // success.
    QVERIFY(!run.firstReturn(QStringLiteral("old0"), uid(1)));   // not reported yet
    run.report(0, true);
    run.report(1, false);

    QVERIFY(!run.firstReturn(QStringLiteral("new"), uid(99)));
    QVERIFY(!run.firstReturn(QStringLiteral("old1"), uid(20)));   // its transfer failed
    // The path has changed, so the uid alone identifies the board of side 0. No end has been taken
    // at this point, so a return is recognised before that.
    const UpgradedBoard *back = run.firstReturn(QStringLiteral("new"), uid(1));
    QVERIFY(back);
    QCOMPARE(int(back->side), 0);
    QVERIFY(!run.firstReturn(QStringLiteral("new"), uid(1)));     // only the first time
    // The old path would match by itself, but side 0 has already returned; the mark belongs to the
    // board, not to the path or uid it came back with.
    QVERIFY(!run.firstReturn(QStringLiteral("old0"), uid(99)));
}

void TestUpgradeRun::sameBoard_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("uidBytes");
    QTest::addColumn<bool>("same");

    // The same twelve bytes that boardOn writes for seed 1, so this uid equals that of the board
    // under test.
    const QByteArray own = QByteArray::fromHex("0102030405060708090a0b0c");
    QTest::newRow("same path, other uid") << QStringLiteral("p") << QByteArray(12, '\x77') << true;
    QTest::newRow("other path, same uid") << QStringLiteral("q") << own << true;
    QTest::newRow("both other") << QStringLiteral("q") << QByteArray(12, '\x77') << false;
    QTest::newRow("empty path never matches") << QString() << QByteArray(12, '\x77') << false;
}

void TestUpgradeRun::sameBoard()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, uidBytes);
    QFETCH(bool, same);

    UpgradedBoard b = boardOn(0, QStringLiteral("p"), 1);
    UpgradedBoard::Uid other{};
    // The copy does not check the target's size, so a row must not hold more bytes than a uid has.
    std::copy(uidBytes.begin(), uidBytes.end(), other.begin());
    QCOMPARE(b.sameBoard(path, other), same);

    // An identity never read is no identity.
    UpgradedBoard unread = b;
    // With uid zeroed and path empty, the calls below compare equal values and must still get
    // false; otherwise two boards that could not be read would pass for the same one.
    unread.uid.fill(0);
    unread.path.clear();
    QVERIFY(!unread.sameBoard(path, UpgradedBoard::Uid{}));
    QVERIFY(!unread.sameBoard(QString(), UpgradedBoard::Uid{}));
}

void TestUpgradeRun::roleText_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("runRole");
    QTest::addColumn<QString>("text");

    QTest::newRow("1P board on side 0") << 0 << 0 << "1P";
    QTest::newRow("2P board on side 0") << 0 << 1 << "2P";
    QTest::newRow("1P board on side 1") << 1 << 0 << "1P";
    QTest::newRow("2P board on side 1") << 1 << 1 << "2P";
    // Roles other than 0 and 1 fall back to the side: role 7 reads 1P on side 0 and 2P on side 1.
    QTest::newRow("role 7 on side 0") << 0 << 7 << "1P";
    QTest::newRow("role 7 on side 1") << 1 << 7 << "2P";
    QTest::newRow("role -1 on side 1") << 1 << -1 << "2P";
}

void TestUpgradeRun::roleText()
{
    QFETCH(int, side);
    QFETCH(int, runRole);
    QFETCH(QString, text);
    UpgradedBoard b = boardOn(quint8(side), QStringLiteral("p"), 1);
    // Set directly, since boardOn would turn the -1 row into the side number.
    b.runRole = runRole;
    QCOMPARE(b.roleText(), text);
}

void TestUpgradeRun::runsImage_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("reported");
    QTest::addColumn<bool>("runs");

    const QString image = QStringLiteral("QM410_VJD-QXV_V214");
    QTest::newRow("the image's version") << image << image << true;
    QTest::newRow("the old version") << image << QStringLiteral("QM410_VJD-QXV_V213") << false;
    // The comparison is exact, so a version differing only in case does not count as the image
    // running.
    QTest::newRow("another case") << image << image.toLower() << false;
    QTest::newRow("a loader") << image << QStringLiteral("QM410_VJD-QXV_BOOT") << false;
    QTest::newRow("nothing read") << image << QString() << false;
    // Two empty versions are equal but prove nothing, so the answer is false.
    QTest::newRow("an image without a version") << QString() << QString() << false;
}

void TestUpgradeRun::runsImage()
{
    QFETCH(QString, image);
    QFETCH(QString, reported);
    QFETCH(bool, runs);
    UpgradedBoard b = boardOn(0, QStringLiteral("p"), 1);
    b.imageVersion = image;
    QCOMPARE(b.runsImage(reported), runs);
}

// Runs the slots under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TestUpgradeRun)
#include "tst_upgraderun.moc"
