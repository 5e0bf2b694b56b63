// What a transfer's progress reports change in the firmware group.

#include "upgradeprogress.h"

#include <QtTest>

class TestUpgradeProgress : public QObject
{
    Q_OBJECT

private slots:
    void firstReportClearsTheName();
    void repeatedValueSetsNothing();
    void eitherBoardsLatestValueIsShown();
};

void TestUpgradeProgress::firstReportClearsTheName()
{
    const UpgradeProgress::Change first = UpgradeProgress::forReport(0, 0, true);
    QVERIFY(first.clearName);
    QVERIFY(!first.setBar);
    const UpgradeProgress::Change next = UpgradeProgress::forReport(1, 0, false);
    QVERIFY(!next.clearName);
    QVERIFY(next.setBar);
    QCOMPARE(next.value, 1);
}

void TestUpgradeProgress::repeatedValueSetsNothing()
{
    const UpgradeProgress::Change same = UpgradeProgress::forReport(37, 37, false);
    QVERIFY(!same.setBar);
    QVERIFY(!same.clearName);
}

// Two boards report into one bar: it follows whichever reported last, also
// back to the slower one's value.
void TestUpgradeProgress::eitherBoardsLatestValueIsShown()
{
    int bar = 40;
    for (unsigned report : {41u, 40u, 41u, 41u}) {
        const UpgradeProgress::Change change = UpgradeProgress::forReport(report, bar, false);
        QCOMPARE(change.setBar, int(report) != bar);
        if (change.setBar)
            bar = change.value;
        QCOMPARE(bar, int(report));
    }
}

QTEST_APPLESS_MAIN(TestUpgradeProgress)
#include "tst_upgradeprogress.moc"
