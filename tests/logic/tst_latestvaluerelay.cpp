// The latest value of a fast stream, handed from other threads to the GUI
// thread at most once an interval.

#include "latestvaluerelay.h"

#include <QtTest>

#include <thread>

namespace {

// Long enough that the interval never ends during a test.
constexpr int kEndlessMs = 3600 * 1000;

} // namespace

class TestLatestValueRelay : public QObject
{
    Q_OBJECT

private slots:
    void firstPostIsHandedOverAtOnce();
    void postsWithinTheIntervalWaitAndOnlyTheNewestGoes();
    void flushHandsOverWhatWaits();
    void flushWithNothingStoredHandsOverNothing();
    void quietRelayWakesForTheNextPost();
    void negativeValuesAreIgnored();
    void postsFromAnotherThreadEndWithTheLast();
};

void TestLatestValueRelay::firstPostIsHandedOverAtOnce()
{
    QList<int> received;
    LatestValueRelay relay(kEndlessMs, [&](int v) { received << v; });
    relay.post(5);
    QVERIFY(received.isEmpty());   // in the relay's thread, from its event loop
    QTRY_COMPARE(received, QList<int>{5});
}

void TestLatestValueRelay::postsWithinTheIntervalWaitAndOnlyTheNewestGoes()
{
    QList<int> received;
    LatestValueRelay relay(kEndlessMs, [&](int v) { received << v; });
    relay.post(1);
    QTRY_COMPARE(received, QList<int>{1});
    relay.post(2);
    relay.post(3);
    relay.post(4);
    QCoreApplication::processEvents();
    QCOMPARE(received, QList<int>{1});
    relay.flush();
    QCOMPARE(received, (QList<int>{1, 4}));
}

void TestLatestValueRelay::flushHandsOverWhatWaits()
{
    QList<int> received;
    LatestValueRelay relay(kEndlessMs, [&](int v) { received << v; });
    relay.post(100);
    relay.flush();
    QCOMPARE(received, QList<int>{100});
    // The wake the post queued finds nothing more.
    QCoreApplication::processEvents();
    QCOMPARE(received, QList<int>{100});
}

void TestLatestValueRelay::flushWithNothingStoredHandsOverNothing()
{
    QList<int> received;
    LatestValueRelay relay(kEndlessMs, [&](int v) { received << v; });
    relay.flush();
    relay.post(3);
    QTRY_COMPARE(received, QList<int>{3});
    relay.flush();
    QCOMPARE(received, QList<int>{3});
}

void TestLatestValueRelay::quietRelayWakesForTheNextPost()
{
    QList<int> received;
    LatestValueRelay relay(1, [&](int v) { received << v; });
    relay.post(1);
    QTRY_COMPARE(received, QList<int>{1});
    relay.post(2);
    relay.post(3);
    QTRY_COMPARE(received.last(), 3);
    // Each value once at most, in the order posted.
    QVERIFY(received == (QList<int>{1, 3}) || received == (QList<int>{1, 2, 3}));
    // After an interval that ended with nothing new, a post still arrives.
    const int before = received.size();
    relay.post(7);
    QTRY_COMPARE(received.last(), 7);
    QCOMPARE(received.size(), before + 1);
}

void TestLatestValueRelay::negativeValuesAreIgnored()
{
    QList<int> received;
    LatestValueRelay relay(kEndlessMs, [&](int v) { received << v; });
    relay.post(-1);
    relay.flush();
    QCoreApplication::processEvents();
    QVERIFY(received.isEmpty());
}

void TestLatestValueRelay::postsFromAnotherThreadEndWithTheLast()
{
    constexpr int kPosts = 20000;
    QList<int> received;
    LatestValueRelay relay(1, [&](int v) { received << v; });
    std::thread sender([&relay] {
        for (int i = 0; i < kPosts; ++i)
            relay.post(i);
    });
    // Taken while the sender runs, too.
    QTRY_VERIFY_WITH_TIMEOUT(!received.isEmpty() && received.last() == kPosts - 1, 30000);
    sender.join();
    relay.flush();
    QCOMPARE(received.last(), kPosts - 1);
    for (int i = 1; i < received.size(); ++i)
        QVERIFY(received.at(i) > received.at(i - 1));
}

QTEST_GUILESS_MAIN(TestLatestValueRelay)
#include "tst_latestvaluerelay.moc"
