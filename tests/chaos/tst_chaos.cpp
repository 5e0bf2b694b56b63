// The randomized checker: seeded plans of user actions and outside events
// played on the real window against the simulated boards, the contract
// judged throughout (chaosdriver.h). The trace of steps is printed as they
// run; a failure names the seed and the promise broken. The same seed plays
// the same plan again.
//
// Environment:
//   VELTRIX_CHAOS_SEEDS  seeds to play: "7", "1-8" or "3,9,12" (default 1-4)
//   VELTRIX_CHAOS_STEPS  steps of each plan (default 24)
//   VELTRIX_CHAOS_DROP   steps left out, by index: "2,5,11" (the shrink of scripts/chaos)
//   VELTRIX_CHAOS_KNOWN  letters of known faults that are tolerated (chaosdriver.h)

#include "chaosdriver.h"

#include <QProcessEnvironment>

namespace {

QString env(const char *name, const QString &fallback = QString())
{
    return QProcessEnvironment::systemEnvironment().value(QString::fromLatin1(name), fallback);
}

QList<int> numbers(const QString &text)
{
    QList<int> list;
    for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList range = item.split(QLatin1Char('-'));
        const int from = range.first().trimmed().toInt();
        const int to = range.size() > 1 ? range.last().trimmed().toInt() : from;
        for (int n = from; n <= to; ++n)
            list << n;
    }
    return list;
}

} // namespace

class TestChaos : public ChaosDriver
{
    Q_OBJECT

private slots:
    void run_data();
    void run();
    void cleanupTestCase();

private:
    Result m_total;
};

void TestChaos::run_data()
{
    QTest::addColumn<int>("seed");
    for (int seed : numbers(env("VELTRIX_CHAOS_SEEDS", QStringLiteral("1-4"))))
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void TestChaos::run()
{
    QFETCH(int, seed);
    const int steps = env("VELTRIX_CHAOS_STEPS", QStringLiteral("24")).toInt();
    const QList<int> dropped = numbers(env("VELTRIX_CHAOS_DROP"));
    const Result result = play(Chaos::makePlan(uint32_t(seed), steps), QSet<int>(dropped.begin(), dropped.end()));
    for (int i = 0; i < int(Chaos::Act::Count); ++i) {
        m_total.actionsTried[i] += result.actionsTried[i];
        m_total.actionsRefused[i] += result.actionsRefused[i];
    }
    for (int i = 0; i < int(Chaos::Ev::Count); ++i)
        m_total.eventsTried[i] += result.eventsTried[i];
    m_total.tolerated += result.tolerated;
    for (const QString &line : result.tolerated)
        qInfo().noquote() << "chaos tolerated: seed" << seed << line;
    if (result.broke) {
        qInfo().noquote() << QStringLiteral("chaos broken: seed %1: %2: %3").arg(seed).arg(result.promise, result.what);
        QFAIL(qPrintable(QStringLiteral("seed %1 broke \"%2\": %3").arg(seed).arg(result.promise, result.what)));
    }
}

void TestChaos::cleanupTestCase()
{
    for (int i = 0; i < int(Chaos::Act::Count); ++i) {
        qInfo().noquote() << QStringLiteral("chaos action: %1: %2 tried, %3 refused")
                                 .arg(Chaos::nameOf(Chaos::Act(i))).arg(m_total.actionsTried[i]).arg(m_total.actionsRefused[i]);
    }
    for (int i = 0; i < int(Chaos::Ev::Count); ++i)
        qInfo().noquote() << QStringLiteral("chaos event: %1: %2 tried").arg(Chaos::nameOf(Chaos::Ev(i))).arg(m_total.eventsTried[i]);
    ChaosDriver::cleanupTestCase();
}

QTEST_MAIN(TestChaos)
#include "tst_chaos.moc"
