// The simulated program as a user starts it: offscreen, in a working
// directory of its own, with a simulated double controller. It reports its
// first painted window, then that both boards are connected and shown, and
// is then ended.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

class TestSmoke : public QObject
{
    Q_OBJECT

private slots:
    void firstPaintThenConnected();
    void unknownBoardNameIsNamed();
};

void TestSmoke::firstPaintThenConnected()
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELTRIX_REPORT_FIRST_PAINT"), QStringLiteral("1"));
    environment.remove(QStringLiteral("VELTRIX_SIM_BOARDS"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(QDir::currentPath());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(VELTRIX_SIMULATED_PROGRAM), QStringList());
    QVERIFY2(program.waitForStarted(30000), qPrintable(program.errorString()));

    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += program.readAllStandardOutput()).contains("first-paint\n")
                                 || program.state() == QProcess::NotRunning,
                             120000);
    QVERIFY2(output.contains("first-paint\n"), output.constData());
    QCOMPARE(program.state(), QProcess::Running);
    QTRY_VERIFY_WITH_TIMEOUT((output += program.readAllStandardOutput()).contains("connected\n")
                                 || program.state() == QProcess::NotRunning,
                             120000);
    QVERIFY2(output.endsWith("first-paint\nconnected\n"), output.constData());
    QCOMPARE(program.state(), QProcess::Running);
    // The program made its language pack where it was started.
    QVERIFY(QFile::exists(QStringLiteral("languagepack.xml")));

    program.terminate();
    if (!program.waitForFinished(30000)) {
        program.kill();
        program.waitForFinished(30000);
    }
}

void TestSmoke::unknownBoardNameIsNamed()
{
    // A misspelt board: the program says what it read and what it knows,
    // and starts with no board.
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELTRIX_REPORT_FIRST_PAINT"), QStringLiteral("1"));
    environment.insert(QStringLiteral("VELTRIX_SIM_BOARDS"), QStringLiteral("double,doubel:2"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(QDir::currentPath());
    program.start(QStringLiteral(VELTRIX_SIMULATED_PROGRAM), QStringList());
    QVERIFY2(program.waitForStarted(30000), qPrintable(program.errorString()));

    QByteArray output;
    QByteArray errors;
    QTRY_VERIFY_WITH_TIMEOUT((output += program.readAllStandardOutput()).contains("first-paint\n")
                                 || program.state() == QProcess::NotRunning,
                             120000);
    QVERIFY2(output.contains("first-paint\n"), output.constData());
    QTRY_VERIFY_WITH_TIMEOUT((errors += program.readAllStandardError()).contains("no boards simulated")
                                 || program.state() == QProcess::NotRunning,
                             120000);
    QCOMPARE(program.state(), QProcess::Running);
    QVERIFY2(errors.contains("VELTRIX_SIM_BOARDS=\"double,doubel:2\""), errors.constData());
    QVERIFY2(errors.contains("double, plus, entry, factory, single"), errors.constData());
    QVERIFY2(errors.contains("no boards simulated"), errors.constData());

    program.terminate();
    if (!program.waitForFinished(30000)) {
        program.kill();
        program.waitForFinished(30000);
    }
}

QTEST_GUILESS_MAIN(TestSmoke)
#include "tst_windowsmoke.moc"
