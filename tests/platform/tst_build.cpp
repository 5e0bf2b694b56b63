#include <QtTest>

// Checks the test environment every other test relies on.
class TestBuild : public QObject
{
    Q_OBJECT
private slots:
    void sandboxIsPrivate()
    {
        const QByteArray home = qgetenv("HOME");
        QVERIFY(!home.isEmpty());
        QVERIFY(QDir::currentPath() != QString::fromLocal8Bit(home));
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("offscreen"));
    }
};

QTEST_GUILESS_MAIN(TestBuild)
#include "tst_build.moc"
