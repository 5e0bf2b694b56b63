// A firmware file chosen in the window that is no regular file of the
// file's size: a FIFO, /dev/zero through a link, a directory, a file over
// the size. Loaded in the GUI thread under the worker's lock, it must be
// refused at once with the file-refused tip, and the board's poll go on.

#include "firmwarewindowfixture.h"
#include "hostilefilesupport.h"

#include <QElapsedTimer>

using namespace WindowWidgets;
using namespace FirmwareTest;
using namespace HostileFiles;

class TestFirmwareSpecialFiles : public FirmwareWindowTest
{
    Q_OBJECT

private slots:
    void refusedAtOnce_data();
    void refusedAtOnce();
};

void TestFirmwareSpecialFiles::refusedAtOnce_data()
{
    addKindRows();
}

void TestFirmwareSpecialFiles::refusedAtOnce()
{
    QFETCH(int, kind);
    QFETCH(QString, reason);
    const BoardPtr board = connectAndAccept(DEV_SINGLE, kSingleVersion);
    QVERIFY(board);
    TestWindow *w = window();
    QVERIFY(byName<QPushButton>(w, "BtnStartUpdate")->isEnabled());

    const QString path = m_dir.filePath(QStringLiteral("special-%1.fenlark").arg(kind));
    QVERIFY(make(Kind(kind), path, 307200));
    if (Kind(kind) == Kind::OverCap)
        reason = QStringLiteral("307201 bytes, not 307200");
    const int warnings = MessageLog::countStartingWith(QStringLiteral("Firmware file ") + path + " refused: ");
    QElapsedTimer clock;
    clock.start();
    choose(path);
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(tips.keys(), QStringList{TipKey::Upgrade_hint4});
    QCOMPARE(tips.shown.first().button, englishTipText(TipKey::Upgrade_hint5_btn));
    QVERIFY(!byName<QPushButton>(w, "BtnStartUpdate")->isEnabled());
    QCOMPARE(MessageLog::countStartingWith(QStringLiteral("Firmware file ") + path + " refused: " + reason),
             warnings + 1);

    // The window and the board's poll go on.
    const int frames = board->receivedCommands().size();
    QTRY_VERIFY_WITH_TIMEOUT(board->receivedCommands().size() > frames + 2, kWaitMs);
    QVERIFY(byName<QPushButton>(w, "BtnSelectFile")->isEnabled());
    choose(writeFile(QStringLiteral("again.fenlark"), kSingleVersion));
    QVERIFY(byName<QPushButton>(w, "BtnStartUpdate")->isEnabled());
}

QTEST_MAIN(TestFirmwareSpecialFiles)
#include "tst_windowfirmwarespecialfiles.moc"
