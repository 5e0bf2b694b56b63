// The firmware upgrade driven through the real window with its workers and
// scan thread on the simulated bus: the choice of a file and its checks,
// the transfer on both boards side by side, the results and their tips, the
// boards found again, what a transfer holds back (passes, a close, the
// switches) and the restart of the boards that reboot before they report.

#include "connectedwindowfixture.h"

#include "commandframe.h"
#include "confirmdialog.h"
#include "devicekind.h"
#include "elatoggleswitch.h"
#include "filechooser.h"
#include "firmwarefilebuilder.h"
#include "loadingform.h"
#include "tiptext.h"
#include "ui_veltrixoptions.h"

#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <atomic>
#include <functional>

namespace {

// The three versions share the part before the first underscore and differ after it. That
// difference makes the double image a model mismatch on a single board, while the factory board
// still takes the single image.
const QString kSingleVersion = QStringLiteral("QM410_VJS_V214_20250519");
const QString kDoubleVersion = QStringLiteral("QM410_VJD-QXV_V214_20250519");
const QString kPlusVersion = QStringLiteral("QM410_KESTRELVOX_KESTRELVOX+_V106_20250519");
// Twenty full chunks and a short one: quick, and still many frames.
constexpr int kImageLength = 20 * 52 + 12;

using Edit = std::function<void(FirmwareFileBuilder &)>;

// Answers every question for a file with the path it was given.
class ScriptedChooser : public FileChooser
{
public:
    // Constructing a chooser makes it the current one at once, so a second instance replaces the
    // first. When the second goes, the first is not put back by itself and has to be installed
    // again.
    ScriptedChooser() { install(this); }

    // Records what it was asked and returns at once, so no file dialog holds up the test. An empty
    // answer stands for a cancelled dialog.
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
                            const QString &filter) override
    {
        ++calls;
        lastParent = parent;
        lastCaption = caption;
        lastDirectory = directory;
        lastFilter = filter;
        return answer;
    }

    QString answer;
    int calls = 0;
    QWidget *lastParent = nullptr;
    QString lastCaption;
    // The window is expected to pass an empty directory, so the start value must be something
    // else. With an empty default the comparison would also hold if the field had never been
    // written.
    QString lastDirectory = QStringLiteral("unset");
    QString lastFilter;
};

// Copies the update frames out of the board's log in the order they arrived. The list is empty
// when no transfer reached the board.
QList<LoggedFrame> updateFrames(const BoardPtr &board)
{
    QList<LoggedFrame> frames;
    for (const LoggedFrame &f : board->frameLog()) {
        if (f.command() == CMD_UPDATE)
            frames << f;
    }
    return frames;
}

// From its first update frame to its last the board heard nothing else:
// no poll, no scan handshake, no write.
bool onlyUpdatesDuringTransfer(const BoardPtr &board)
{
    const QList<uint8_t> commands = board->receivedCommands();
    // Both searches give -1 when there is no update frame, and that case returns false, so a board
    // that got no transfer cannot pass by default. For poll, update, update, poll the range is 1
    // to 2 and the result is true; a poll between the two updates makes it false.
    const int first = commands.indexOf(uint8_t(CMD_UPDATE));
    const int last = commands.lastIndexOf(uint8_t(CMD_UPDATE));
    if (first < 0)
        return false;
    for (int i = first; i <= last; ++i) {
        if (commands.at(i) != CMD_UPDATE)
            return false;
    }
    return true;
}

// A board that answers every update frame `ms` late.
void slowUpdates(const BoardPtr &board, int ms)
{
    ReplyFault slow;
    // Only the replies to update frames are delayed, so connecting and polling keep their speed.
    // The delay stretches the transfer enough for a test to act in the middle of it.
    slow.delayMs = ms;
    board->setReplyFault(CMD_UPDATE, slow);
}

// Counts the passes that wait as after an upgrade, read in the scan thread
// as each pass begins.
class AfterUpgradePasses : public QObject
{
public:
    explicit AfterUpgradePasses(UsbmonitorThread *scan)
    {
        // The direct connection runs the lambda in the thread that emits the signal, so the flag
        // is read while the pass is beginning. A queued call would read it later in the test's
        // thread, when it may have changed.
        connect(scan, &UsbmonitorThread::ScanDeviceStart, this,
                [this, scan] { count += scan->afterUpgrade.load() ? 1 : 0; }, Qt::DirectConnection);
    }
    // Atomic because the scan thread adds to it while the test's thread reads it.
    std::atomic<int> count{0};
};

// Boards back on the bus soon after their restart, within the shortened
// settle wait of the pass after an upgrade (as they are within the real one).
void quickRestart(const QList<BoardPtr> &boards)
{
    for (const BoardPtr &board : boards)
        board->setRestartDelayMs(5);
}

// Shows each tip as the real dialog over the window, keeps the picture
// and closes it.
class PicturedTips : public TipPresenter
{
public:
    explicit PicturedTips(QWidget *window) : m_window(window) {}

    void showTip(QWidget *parent, const Tip &tip) override
    {
        // The dialog is shown without its own event loop. One round of event processing lets it
        // paint, both widgets are grabbed, and the call returns without waiting for anyone to
        // press the button.
        confirmDialog dialog(parent, tip.message, tip.button, false, tip.popup);
        dialog.show();
        QApplication::processEvents();
        QPixmap picture = m_window->grab();
        QPainter painter(&picture);
        const QPixmap shown = dialog.grab();
        // Centres the dialog over the window picture: a window 1000 wide and a dialog 400 wide
        // give x = 300.
        painter.drawPixmap((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2, shown);
        // Painting ends before the pixmap is copied into the list, so the kept copy holds the
        // finished picture.
        painter.end();
        pictures << picture;
        dialog.close();
    }
    int askQuestion(QWidget *, const Tip &) override { return 1; }

    QList<QPixmap> pictures;

private:
    // Not owned, and it must be alive whenever a tip is shown. The screenshot test installs the
    // usual presenter again before it closes this window.
    QWidget *m_window;
};

bool forceDisabled(QWidget *widget)
{
    // Qt sets this attribute on a widget that was disabled itself, not on one that is disabled
    // only through its parent. isEnabled() gives false in both cases and cannot tell them apart.
    return widget->testAttribute(Qt::WA_ForceDisabled);
}

} // namespace

// The data tables keep each column's values as QVariant, which needs the type declared to the
// meta-type system before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(Edit)

class TestFirmwareWindow : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    // Hides the fixture's init, so it has to call it explicitly. The temporary directory belongs
    // to the test object and is shared by all tests in the run; a file name used again overwrites
    // the earlier file.
    void init()
    {
        ConnectedWindowTest::init();
        QVERIFY(m_dir.isValid());
    }

    // Qt Test runs the slots in the order declared here. This one expects exactly one call of the
    // shared chooser, whose counter is not reset between tests, so it has to stay ahead of the
    // tests that choose files.
    void chooserAskedAsTheProductDoes();
    void choiceChangesNothing_data();
    void choiceChangesNothing();
    void choiceRejected_data();
    void choiceRejected();
    void factoryBoardTakesAnyModel();
    void singleBoardUpgrade_data();
    void singleBoardUpgrade();
    void doubleControllerSideBySide();
    void refusedChunkNamesTheRole();
    void plugDuringTransferWaits();
    void closeDuringTransferWaits();
    void switchesLockedDuringTransfer();
    void deviceChangeDisablesStart();
    void reconnectBeforeClickRefuses();
    void noBoardSendsNothing();
    void rebootingBoardTipsWhenBack();
    void rebootingBoardSlowToOpen();
    void rebootingBoardOtherBoardFirst();
    void rebootingBoardNeverBack();
    void screenshotsWhenAsked();

private:
    // Builds a file whose header and image agree, then lets the edit spoil one part before it is
    // written. If writing fails the result is an empty path, which the window would see as a
    // cancelled dialog.
    QString writeFile(const QString &name, const QString &version, int length = kImageLength, const Edit &edit = {})
    {
        FirmwareFileBuilder builder(version, FirmwareFileBuilder::simulatedImage(version, length));
        if (edit)
            edit(builder);
        const QString path = m_dir.filePath(name);
        if (!builder.write(path, SimKeys::keySet().kFirmwareFileKey))
            return QString();
        return path;
    }
    // The answer has to be set before the click, because the window asks the chooser while it
    // handles the click. click() does nothing on a disabled button, so this works only while
    // choosing a file is allowed.
    void choose(const QString &path)
    {
        chooser.answer = path;
        window()->ui->BtnSelectFile->click();
    }
    // The slot is called by name, so a renamed slot still compiles and fails here at run time. The
    // call is direct within the same thread: when it returns, the window has either started the
    // transfer or refused it.
    void clickStart()
    {
        // Through the slot: the tests of its refusals enable nothing by hand.
        QVERIFY(QMetaObject::invokeMethod(window(), "on_BtnStartUpdate_clicked"));
    }
    // Runs the event loop while it waits, so the workers' signals can reach the window. It is true
    // at once when no transfer is running, so it proves an upgrade only together with checks on
    // its result.
    bool waitTransferEnded()
    {
        TestWindow *w = window();
        return QTest::qWaitFor([w] { return !w->transferRunning(); }, kWaitMs);
    }
    // The role is put straight in front of the tip text with no separator, as the window is
    // expected to do.
    QString failureText(const char *role)
    {
        return QString::fromLatin1(role) + window()->tipTextOf(TipKey::Upgrade_hint3);
    }
    // A single board of `kind` connected, a file for `version` accepted.
    BoardPtr connectAndAccept(DeviceKind kind, const QString &version, int length = kImageLength)
    {
        // The board is on the bus before the window opens, so the first pass finds it. That pass
        // is number 1 in the tests' counts, and the next one they wait for is number 2. A null
        // result means the board did not connect. Whether the file was accepted is left for the
        // caller to check.
        const BoardPtr board = addBoard(kind);
        openWindow();
        if (!waitConnected() || !waitPassesListed(1))
            return nullptr;
        choose(writeFile(QStringLiteral("image.fenlark"), version, length));
        return board;
    }

    // Installed as soon as the test object is constructed, before any window is opened, and
    // current for the whole run unless a test replaces it.
    ScriptedChooser chooser;
    QTemporaryDir m_dir;
};

// --- choosing a file -------------------------------------------------------------

void TestFirmwareWindow::chooserAskedAsTheProductDoes()
{
    addBoard(DEV_SINGLE);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QVERIFY(!w->ui->BtnStartUpdate->isEnabled());   // nothing accepted yet
    choose(QString());
    QCOMPARE(chooser.calls, 1);
    QCOMPARE(chooser.lastParent, static_cast<QWidget *>(w));
    QCOMPARE(chooser.lastCaption, QStringLiteral("Open File"));
    QCOMPARE(chooser.lastDirectory, QString());
    QCOMPARE(chooser.lastFilter, QStringLiteral("firmware (*.fenlark *. *.cyacd2)"));

    // The installed chooser is the one asked until it goes.
    QCOMPARE(FileChooser::current(), static_cast<FileChooser *>(&chooser));
    {
        ScriptedChooser other;
        QCOMPARE(FileChooser::current(), static_cast<FileChooser *>(&other));
    }
    // The inner chooser has gone and the outer one did not come back in its place. It is installed
    // again below because the later tests choose their files through it.
    QVERIFY(FileChooser::current() != static_cast<FileChooser *>(&chooser));
    FileChooser::install(&chooser);
}

void TestFirmwareWindow::choiceChangesNothing_data()
{
    QTest::addColumn<QString>("name");   // empty: the dialog was cancelled

    QTest::newRow("cancelled") << QString();
    // The dialog's filter offers this suffix, yet choosing such a file has no effect.
    QTest::newRow(".cyacd2") << QStringLiteral("image.cyacd2");
    QTest::newRow("no .fenlark") << QStringLiteral("image.bin");
    // The suffix is matched with its case; otherwise this name would be loaded like any other
    // image.
    QTest::newRow(".FENLARK") << QStringLiteral("image.FENLARK");
}

void TestFirmwareWindow::choiceChangesNothing()
{
    QFETCH(QString, name);

    const BoardPtr board = connectAndAccept(DEV_SINGLE, kSingleVersion);
    QVERIFY(board);
    TestWindow *w = window();
    QVERIFY(w->ui->BtnStartUpdate->isEnabled());
    const QString label = w->ui->label_53->text();
    QCOMPARE(label, QStringLiteral("image.fenlark"));
    // The window notes, for each side, the connection session in which a file was accepted. An
    // ignored choice must leave that note alone, or Start would later be judged against the wrong
    // connection.
    const int session = w->upgradeAcceptedSession[0];

    // A file the loader would take, under a name it is not loaded by.
    const QString path = name.isEmpty() ? QString() : writeFile(name, QStringLiteral("QM410_OTHER_V1"));
    choose(path);
    QCOMPARE(tips.shown.size(), 0);
    QVERIFY(w->ui->BtnStartUpdate->isEnabled());
    QVERIFY(w->ui->BtnSelectFile->isEnabled());
    QCOMPARE(w->ui->label_53->text(), label);
    QCOMPARE(w->upgradeAcceptedSession[0], session);
    // The image list is shared with the worker, so it is read under the worker's mutex. The lock
    // is held until the function returns.
    QMutexLocker lock(&w->usbThreads[0]->ioMutex);
    QCOMPARE(w->usbThreads[0]->firmwareImages.size(), 1);
    QCOMPARE(w->usbThreads[0]->firmwareImages.first().version, kSingleVersion);
}

void TestFirmwareWindow::choiceRejected_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<Edit>("edit");
    // How many images the worker holds after the rejection. A remaining image does not mean that
    // anything is accepted, which is why the Start button and the session are checked apart from
    // it.
    QTest::addColumn<int>("imagesLeft");

    const Edit none;
    QTest::newRow("model mismatch") << kDoubleVersion << none << 1;
    QTest::newRow("no _ in the image's version") << QStringLiteral("QM410VJS") << none << 1;
    // Only the header is replaced. It gives a length of 0 while the image itself keeps its 20 * 52
    // + 12 = 1052 bytes.
    QTest::newRow("bin_len 0") << kSingleVersion << Edit([](FirmwareFileBuilder &b) {
        QJsonObject header = FirmwareFileBuilder::standardHeader(kSingleVersion, 0);
        b.header = FirmwareFileBuilder::headerText(header);
    }) << 0;
    // The JSON text breaks off after a comma, so it cannot be parsed.
    QTest::newRow("bad header") << kSingleVersion << Edit([](FirmwareFileBuilder &b) { b.header = "{\"Num\":1,"; })
                                << 0;
    // The loader keeps the earlier image when the size is wrong; it is not
    // accepted again for that.
    QTest::newRow("wrong size") << kSingleVersion << Edit([](FirmwareFileBuilder &b) { b.fileSize = 307199; })
                                << 1;
}

void TestFirmwareWindow::choiceRejected()
{
    QFETCH(QString, version);
    QFETCH(Edit, edit);
    QFETCH(int, imagesLeft);

    const BoardPtr board = connectAndAccept(DEV_SINGLE, kSingleVersion);
    QVERIFY(board);
    TestWindow *w = window();
    QVERIFY(w->ui->BtnStartUpdate->isEnabled());

    choose(writeFile(QStringLiteral("second.fenlark"), version, kImageLength, edit));
    QCOMPARE(tips.keys(), QStringList{TipKey::Upgrade_hint4});
    QCOMPARE(tips.shown.first().button, w->tipTextOf(TipKey::Upgrade_hint5_btn));
    QVERIFY(tips.shown.first().popup);
    // The earlier file had been accepted, and the rejection withdraws that as well: Start goes off
    // and the session becomes -1. This also holds in the rows where the worker still has an image.
    QVERIFY(!w->ui->BtnStartUpdate->isEnabled());
    QCOMPARE(w->upgradeAcceptedSession[0], -1);
    QMutexLocker lock(&w->usbThreads[0]->ioMutex);
    QCOMPARE(w->usbThreads[0]->firmwareImages.size(), imagesLeft);
}

void TestFirmwareWindow::factoryBoardTakesAnyModel()
{
    // Any model's image; the worker still wants the family before the first "_".
    const BoardPtr board = connectAndAccept(DEV_FACTORY, kSingleVersion);
    QVERIFY(board);
    TestWindow *w = window();
    QCOMPARE(tips.shown.size(), 0);
    QVERIFY(w->ui->BtnStartUpdate->isEnabled());
    clickStart();
    QVERIFY(waitTransferEnded());
    // The simulated image depends only on the version and the length, so it can be built again
    // here and compared with what the board received.
    QCOMPARE(board->receivedImage(), FirmwareFileBuilder::simulatedImage(kSingleVersion, kImageLength));
    QCOMPARE(tips.keys(), QStringList{TipKey::Upgrade_hint2});
}

// --- whole upgrades -----------------------------------------------------------------

void TestFirmwareWindow::singleBoardUpgrade_data()
{
    QTest::addColumn<QString>("comesBackWith");   // empty: the image's version

    QTest::newRow("the image's version") << QString();
    // The image transfers normally but the board then reports a version other than the image's.
    // The user still gets the success tip; the difference shows only in the log.
    QTest::newRow("another version") << QStringLiteral("QM410_VJS_V999_20991231");
}

void TestFirmwareWindow::singleBoardUpgrade()
{
    QFETCH(QString, comesBackWith);

    const BoardPtr board = connectAndAccept(DEV_SINGLE, kSingleVersion);
    QVERIFY(board);
    if (!comesBackWith.isEmpty())
        board->setVersionAfterUpdate(comesBackWith);
    TestWindow *w = window();
    QCOMPARE(w->ui->progressBar->maximum(), 100);
    QVERIFY(w->ui->progressBar->isVisible());
    QVERIFY(w->ui->label_53->isVisible());

    // Progress clears the file name over the bar.
    int lastProgress = -1;
    // The connections end with this object when the test returns, so the lambda cannot run later
    // with references to locals that are gone.
    QObject context;
    // The bar goes back to 0 when the transfer ends, so zeros are skipped to keep the last real
    // progress. The values 98, 100, 0 leave 100.
    connect(w->ui->progressBar, &QProgressBar::valueChanged, &context, [&](int v) {
        if (v > 0)
            lastProgress = v;
    });
    clickStart();
    // Checked before the event loop runs again: the window must lock itself within the click, not
    // on the worker's first report.
    QVERIFY(!w->ui->BtnStartUpdate->isEnabled());
    QVERIFY(!w->ui->BtnSelectFile->isEnabled());
    QVERIFY(!w->ui->centralwidget->isEnabled());
    QVERIFY(waitTransferEnded());
    QCOMPARE(lastProgress, 100);
    QCOMPARE(w->ui->label_53->text(), QString());
    QCOMPARE(w->ui->progressBar->value(), 0);
    QVERIFY(w->ui->centralwidget->isEnabled());
    QVERIFY(w->ui->BtnSelectFile->isEnabled());
    // Choosing a file is possible again but Start is not: the finished upgrade used up the
    // acceptance, and a file must be accepted again first.
    QVERIFY(!w->ui->BtnStartUpdate->isEnabled());

    // Pass 2 is the one after the upgrade. Waiting for it before the connection keeps the checks
    // below from reading the state of the connection made before the transfer.
    QVERIFY(waitPassesListed(2));
    QVERIFY(waitConnected());
    const QString expected = comesBackWith.isEmpty() ? kSingleVersion : comesBackWith;
    QCOMPARE(w->ui->labelMapA_3->text(), expected);
    QCOMPARE(tips.keys(), QStringList{TipKey::Upgrade_hint2});
    const int logged = MessageLog::countStartingWith(QStringLiteral("Upgraded board reports version"));
    QCOMPARE(logged, comesBackWith.isEmpty() ? 0 : 1);
    if (logged)
        QVERIFY(MessageLog::lines().contains(QStringLiteral("Upgraded board reports version \"%1\", the image was \"%2\"")
                                                 .arg(comesBackWith, kSingleVersion)));
    // A later connection of the same board logs nothing more.
    w->requestScanPass(false);
    QVERIFY(waitPassesListed(3));
    QVERIFY(waitConnected());
    // The count must stay at 0 or 1 as it was. The version is compared once after an upgrade, not
    // on every connection.
    QCOMPARE(MessageLog::countStartingWith(QStringLiteral("Upgraded board reports version")), logged);
}

void TestFirmwareWindow::doubleControllerSideBySide()
{
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    quickRestart(boards);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QVERIFY(waitPassesListed(1));
    QCOMPARE(w->usbThreads[1]->devicePath, pathOf(boards[1]));
    AfterUpgradePasses afterUpgrade(w->usbMonitor);
    const int length = 60 * 52;
    choose(writeFile(QStringLiteral("double.fenlark"), kDoubleVersion, length));
    QCOMPARE(tips.shown.size(), 0);
    QVERIFY(w->ui->BtnStartUpdate->isEnabled());
    QCOMPARE(w->ui->label_53->text(), QStringLiteral("double.fenlark"));
    // Only side 1 is slowed, so side 0 finishes well ahead of it. The test needs that gap to see
    // what the window does between the two results.
    slowUpdates(boards[1], 10);

    // What the window shows once side 0's success has been handled (this
    // connection comes after the window's own).
    bool firstOkSeen = false;
    bool selectEnabledAtFirstOk = true;
    int passesAtFirstOk = -1;
    int progressAfterFirstOk = 0;
    QObject context;
    // The context object lives in the test's thread, so the worker's signal is delivered there and
    // the lambda can read widgets and plain locals without a lock.
    connect(w->usbThreads[0], &UsbHandleThread::SendExecuteResult, &context, [&](quint8 code, quint8, quint32) {
        if (code != EXEC_UPGRADE_OK || firstOkSeen)
            return;
        firstOkSeen = true;
        selectEnabledAtFirstOk = w->ui->BtnSelectFile->isEnabled();
        passesAtFirstOk = passes->started;
    });
    // Counts side 1's progress reports that arrive after side 0 has succeeded. A count above zero
    // proves that the second transfer was still going at that point.
    connect(w->usbThreads[1], &UsbHandleThread::SendUpgradeProcess, &context, [&](uint) {
        progressAfterFirstOk += firstOkSeen ? 1 : 0;
    });

    clickStart();
    QVERIFY(waitTransferEnded());
    QVERIFY(firstOkSeen);
    // One side's success must not release the window while the other is still transferring:
    // choosing a file stays locked and the only pass so far is the first one.
    QVERIFY(!selectEnabledAtFirstOk);
    QCOMPARE(passesAtFirstOk, 1);
    QVERIFY(progressAfterFirstOk > 0);
    QCOMPARE(recorder(1).count(EXEC_UPGRADE_OK), 1);

    QVERIFY(waitPassesListed(2));
    QVERIFY(waitConnected());
    // Two upgraded boards lead to a single pass and a single success tip, not one for each side.
    QCOMPARE(afterUpgrade.count.load(), 1);
    QCOMPARE(tips.keys(), QStringList{TipKey::Upgrade_hint2});
    const QByteArray image = FirmwareFileBuilder::simulatedImage(kDoubleVersion, length);
    for (const BoardPtr &board : boards) {
        QVERIFY(onlyUpdatesDuringTransfer(board));
        QCOMPARE(board->receivedImage(), image);
        QCOMPARE(board->version(), kDoubleVersion);
    }
    // Both boards left the bus and came back, and each side must hold the same board as before.
    QCOMPARE(w->usbThreads[0]->devicePath, pathOf(boards[0]));
    QCOMPARE(w->usbThreads[1]->devicePath, pathOf(boards[1]));
    QCOMPARE(w->ui->labelMapA_3->text(), kDoubleVersion);
    QCOMPARE(w->ui->labelMapA_5->text(), kDoubleVersion);
    QCOMPARE(MessageLog::countStartingWith(QStringLiteral("Upgraded board reports version")), 0);
}

void TestFirmwareWindow::refusedChunkNamesTheRole()
{
    // The 2P board is served by side 0 here.
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    for (int i = 0; i < 2; ++i) {
        BoardConfig config = boards[i]->config();
        // Swaps the roles: board 0 gets role 1 and board 1 gets role 0. This is done before the
        // window opens, so the first connection already reads them.
        config.runRole = uint8_t(1 - i);
        boards[i]->setConfig(config);
    }
    quickRestart(boards);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QVERIFY(waitPassesListed(1));
    QCOMPARE(int(w->usbThreads[0]->runRole), 1);
    AfterUpgradePasses afterUpgrade(w->usbMonitor);
    const int length = 40 * 52;
    choose(writeFile(QStringLiteral("double.fenlark"), kDoubleVersion, length));
    QVERIFY(w->ui->BtnStartUpdate->isEnabled());
    // A chunk well inside the transfer goes unanswered, whatever polls
    // came before it.
    BoardFaults faults;
    // The number counts all frames the board has received. With 30 in the log the refused one is
    // number 50, about the twentieth chunk of 40, so a few polls before the start still leave it
    // inside the transfer.
    faults.refuseCommandNumber = boards[0]->frameLog().size() + 20;
    boards[0]->setFaults(faults);

    clickStart();
    QVERIFY(waitTransferEnded());
    QCOMPARE(recorder(0).count(EXEC_UPGRADE_FAIL), 1);
    QCOMPARE(recorder(1).count(EXEC_UPGRADE_OK), 1);
    QCOMPARE(tips.shown.size(), 1);
    // The tip follows the role the board reports, not the side that serves it: side 0 failed, and
    // the text says 2P.
    QCOMPARE(tips.shown.first().message, failureText("2P"));
    QCOMPARE(tips.shown.first().button, w->tipTextOf(TipKey::SwitchModeSuccess_hint_btn));
    QVERIFY(tips.shown.first().popup);
    QCOMPARE(MessageLog::count(QStringLiteral("UPDATE_CONNECT_ERROR")), 1);

    // The other board's success still finds both boards again.
    QVERIFY(waitPassesListed(2));
    QVERIFY(waitConnected());
    QCOMPARE(afterUpgrade.count.load(), 1);
    QCOMPARE(w->usbThreads[1]->devicePath, pathOf(boards[1]));
    // The refused board never got a complete image and so did not restart; only the other one did.
    // The single failure tip also stands for both sides, with no success tip beside it.
    QCOMPARE(boards[0]->restartCount(), 0);
    QCOMPARE(boards[1]->restartCount(), 1);
    QCOMPARE(tips.shown.size(), 1);
}

// --- what a transfer holds back ---------------------------------------------------------

void TestFirmwareWindow::plugDuringTransferWaits()
{
    const BoardPtr board = connectAndAccept(DEV_SINGLE, kSingleVersion, 60 * 52);
    QVERIFY(board);
    TestWindow *w = window();
    quickRestart({board});
    slowUpdates(board, 10);
    AfterUpgradePasses afterUpgrade(w->usbMonitor);
    clickStart();
    // Progress above zero shows that chunks are being answered, so the plug below really falls
    // inside the transfer.
    QTRY_VERIFY_WITH_TIMEOUT(w->ui->progressBar->value() > 0, kWaitMs);

    addBoard(DEV_SINGLE);
    // The new board asks for a scan pass, which is noted and put off. The started count stays at 1
    // until the transfer has ended.
    QTRY_VERIFY_WITH_TIMEOUT(w->upgradeRun.passDeferred(), kWaitMs);
    QVERIFY(w->transferRunning());
    QCOMPARE(passes->started, 1);
    QVERIFY(waitTransferEnded());

    // One pass for both: the restarted board and the new one.
    QVERIFY(waitPassesListed(2));
    QVERIFY(waitConnected());
    QCOMPARE(passes->started, 2);
    // The put-off pass and the one the upgrade needs are merged, and the merged pass still waits
    // as after an upgrade. Without that wait it could miss the restarting board.
    QCOMPARE(afterUpgrade.count.load(), 1);
    QCOMPARE(w->ui->comboBox_3->count(), 2);
    QVERIFY(!w->upgradeRun.passDeferred());
    QVERIFY(onlyUpdatesDuringTransfer(board));
}

void TestFirmwareWindow::closeDuringTransferWaits()
{
    const BoardPtr board = connectAndAccept(DEV_SINGLE, kSingleVersion, 40 * 52);
    QVERIFY(board);
    TestWindow *w = window();
    slowUpdates(board, 10);
    clickStart();
    QTRY_VERIFY_WITH_TIMEOUT(w->ui->progressBar->value() > 0, kWaitMs);

    // The success tip is the last report's handling: the window is still
    // there while it is open.
    bool visibleWithTipOpen = false;
    int polls = 0;
    // Set before the close, so it catches the success tip. The condition is asked repeatedly while
    // the tip is open and lets it go on the sixth call, when the counter passes 5; the last answer
    // on the window's visibility is kept.
    tips.holdNextUntil([&] {
        visibleWithTipOpen = w->isVisible();
        return ++polls > 5;
    });
    // close() returns false because the window refuses the event during a transfer. It remembers
    // the request and closes by itself once the result has been handled.
    QVERIFY(!w->close());
    QVERIFY(w->isVisible());
    QVERIFY(w->upgradeRun.closeDeferred);
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), kWaitMs);
    QVERIFY(visibleWithTipOpen);
    QCOMPARE(tips.keys(), QStringList{TipKey::Upgrade_hint2});
    QCOMPARE(board->receivedImage(), FirmwareFileBuilder::simulatedImage(kSingleVersion, 40 * 52));
    // No pass for a window that is gone.
    QCOMPARE(passes->started, 1);
    // The scan thread must have stopped as well, since the window it reports to has closed.
    QVERIFY(!w->usbMonitor->isRunning());
}

void TestFirmwareWindow::switchesLockedDuringTransfer()
{
    RecordingRestarter restarter(true);
    // A KESTRELVOX board shows the light-power switches.
    const BoardPtr board = connectAndAccept(DEV_KESTRELVOX_PLUS, kPlusVersion, 40 * 52);
    QVERIFY(board);
    TestWindow *w = window();
    QVERIFY(w->buttonLightPowerSwitch->isVisibleTo(w));
    slowUpdates(board, 10);
    clickStart();
    QTRY_VERIFY_WITH_TIMEOUT(w->ui->progressBar->value() > 0, kWaitMs);

    QVERIFY(!w->dpiSwitch->isEnabled());
    QVERIFY(!w->ui->centralwidget->isEnabled());
    // Disabling a widget stops the user but not setToggled() from code. Each switch must therefore
    // be back in its old state as soon as the call returns.
    for (ElaToggleSwitch *toggle : {w->dpiSwitch, w->buttonLightPowerSwitch, w->turntableLightPowerSwitch}) {
        const bool before = toggle->isToggled();
        toggle->setToggled(!before);
        QCOMPARE(toggle->isToggled(), before);
    }
    QVERIFY(w->transferRunning());
    QVERIFY(waitTransferEnded());
    QVERIFY(w->dpiSwitch->isEnabled());
    // No switch got as far as asking for a restart, and the check below shows that none of them
    // sent a write to the board either.
    QCOMPARE(restarter.requests, 0);
    QVERIFY(onlyUpdatesDuringTransfer(board));
}

// --- Start ------------------------------------------------------------------------------

void TestFirmwareWindow::deviceChangeDisablesStart()
{
    const BoardPtr board = connectAndAccept(DEV_SINGLE, kSingleVersion);
    QVERIFY(board);
    TestWindow *w = window();
    QVERIFY(w->ui->BtnStartUpdate->isEnabled());

    // The pass's stop disables it at once; the reconnection keeps it so.
    w->requestScanPass(false);
    // Waits only for the pass to begin, not to finish, so the next check sees the button between
    // the old connection and the new one.
    QTRY_COMPARE_WITH_TIMEOUT(passes->started, 2, kWaitMs);
    QVERIFY(!w->ui->BtnStartUpdate->isEnabled());
    QVERIFY(waitPassesListed(2));
    QVERIFY(waitConnected());
    QVERIFY(!w->ui->BtnStartUpdate->isEnabled());
    QCOMPARE(tips.shown.size(), 0);
}

void TestFirmwareWindow::reconnectBeforeClickRefuses()
{
    const BoardPtr board = connectAndAccept(DEV_SINGLE, kSingleVersion);
    QVERIFY(board);
    TestWindow *w = window();
    const quint16 acceptedIn = w->usbThreads[0]->currentSession();
    // The session is an unsigned 16-bit number, while the note is an int. That leaves -1 free to
    // mean that nothing is accepted, without clashing with a real session.
    QCOMPARE(w->upgradeAcceptedSession[0], int(acceptedIn));

    w->requestScanPass(false);
    QVERIFY(waitPassesListed(2));
    QVERIFY(waitConnected());
    QVERIFY(w->usbThreads[0]->currentSession() != acceptedIn);
    const int framesBefore = board->frameLog().size();
    // Start is already disabled after the reconnection, so the slot is called directly. It has to
    // compare the sessions itself and refuse, as it would for a click that arrived just before the
    // button went off.
    clickStart();
    QCOMPARE(tips.keys(), QStringList{TipKey::Upgrade_hint4});
    QCOMPARE(tips.shown.first().button, w->tipTextOf(TipKey::Upgrade_hint5_btn));
    QVERIFY(!w->ui->BtnStartUpdate->isEnabled());
    QVERIFY(!w->transferRunning());
    QVERIFY(w->ui->centralwidget->isEnabled());
    QCOMPARE(int(w->upgradeRun.upgradeStarted), 0);
    QVERIFY(w->usbThreads[0]->currentJob() != &UsbHandleThread::ThreadUpdateFirmware);
    // Commands received before the click are skipped, so only what the click caused could fail
    // this.
    QVERIFY(!board->receivedCommands().mid(framesBefore).contains(uint8_t(CMD_UPDATE)));
}

void TestFirmwareWindow::noBoardSendsNothing()
{
    const BoardPtr board = connectAndAccept(DEV_SINGLE, kSingleVersion);
    QVERIFY(board);
    TestWindow *w = window();
    SimulatedBus::instance().unplug(board);
    QVERIFY(waitPassesListed(2));
    QCOMPARE(w->ui->comboBox_3->count(), 0);
    QVERIFY(!w->usbThreads[0]->isConnected);

    // Enabling the button clears the mark left when the pass disabled it. The checks below can
    // then tell whether the slot locked the buttons although there was no board to upgrade.
    w->ui->BtnStartUpdate->setEnabled(true);
    clickStart();
    QCOMPARE(tips.shown.size(), 0);
    QVERIFY(!w->transferRunning());
    QVERIFY(!forceDisabled(w->ui->BtnStartUpdate));
    QVERIFY(!forceDisabled(w->ui->BtnSelectFile));
    QVERIFY(w->ui->centralwidget->isEnabled());
    QVERIFY(updateFrames(board).isEmpty());
}

// --- boards that reboot before they report (kinds 1 and 2) -------------------------------

void TestFirmwareWindow::rebootingBoardTipsWhenBack()
{
    const BoardPtr board = connectAndAccept(DEV_KESTRELVOX_PLUS, kPlusVersion);
    QVERIFY(board);
    TestWindow *w = window();
    bool overlayAtOk = false;
    bool pendingAtOk = false;
    QObject context;
    // Connected after the window's own handler and so called after it. It sees the state the
    // window has set for this result: the overlay up and the restart awaited.
    connect(w->usbThreads[0], &UsbHandleThread::SendExecuteResult, &context, [&](quint8 code, quint8, quint32) {
        if (code == EXEC_UPGRADE_OK) {
            overlayAtOk = w->loadingForm->isVisible();
            pendingAtOk = w->upgradeRebootPending;
        }
    });
    clickStart();
    QVERIFY(waitTransferEnded());
    QVERIFY(overlayAtOk);
    QVERIFY(pendingAtOk);
    QCOMPARE(tips.shown.size(), 0);   // not before the board is back

    QVERIFY(waitPassesListed(2));
    QVERIFY(waitConnected());
    QCOMPARE(tips.keys(), QStringList{TipKey::Upgrade_hint2});
    QVERIFY(!w->upgradeRebootPending);
    // The deadline has to stop once the board is back, or it would later report a failure for an
    // upgrade that succeeded.
    QVERIFY(!w->deadlines.isRunning(AwaitedOperation::UpgradeReboot));
    QVERIFY(!w->loadingForm->isVisible());
    QCOMPARE(w->ui->labelMapA_3->text(), kPlusVersion);
}

void TestFirmwareWindow::rebootingBoardSlowToOpen()
{
    const BoardPtr board = connectAndAccept(DEV_KESTRELVOX_ENTRY,
                                            QStringLiteral("QM410_KESTRELVOX-Entry-Model_V106_20250519"));
    QVERIFY(board);
    TestWindow *w = window();
    std::unique_ptr<HeldDeviceOpen> held;
    QObject context;
    connect(w->usbThreads[0], &UsbHandleThread::SendExecuteResult, &context, [&](quint8 code, quint8, quint32) {
        // Opening is held from the moment of success, so the pass after the upgrade lists the
        // board but no attempt to connect to it can finish until the hold is released.
        if (code == EXEC_UPGRADE_OK)
            held = std::make_unique<HeldDeviceOpen>();
    });
    clickStart();
    QVERIFY(waitTransferEnded());
    QVERIFY(held);
    const int rebootMs = w->windowTiming.ms(WindowTiming::kUpgradeRebootMs);
    QElapsedTimer sinceOk;
    sinceOk.start();

    // The reconnect tries outlast the first reboot deadline; each one
    // brings it back to its full length.
    QVERIFY(waitPassesListed(2));
    const int begins = recorder(0).count(EXEC_RECONNECT_BEGIN);
    // Asks for two more reconnect tries than were counted, and for more time than one full
    // deadline plus 500 ms. A deadline that ran only once from the success would have expired by
    // then.
    QTRY_VERIFY_WITH_TIMEOUT(sinceOk.elapsed() > rebootMs + 500 && recorder(0).count(EXEC_RECONNECT_BEGIN) > begins + 1,
                             kWaitMs);
    // The scan's own deadline may have told that the board did not connect
    // in time; the upgrade's has not failed it.
    QVERIFY(w->upgradeRebootPending);
    QCOMPARE(tips.count(TipKey::Upgrade_hint2), 0);
    held->release();
    QVERIFY(waitConnected());
    // Counts one key instead of comparing the whole list, because the scan's own tip may be among
    // those shown. The loop below then rules out the upgrade's failure text.
    QCOMPARE(tips.count(TipKey::Upgrade_hint2), 1);
    QVERIFY(!w->upgradeRebootPending);
    for (const Tip &tip : qAsConst(tips.shown))
        QVERIFY(tip.message != failureText("1P"));
}

void TestFirmwareWindow::rebootingBoardOtherBoardFirst()
{
    // The upgraded board restarts slowly; the pass after the upgrade finds
    // only the other board and connects it.
    const BoardPtr board = addBoard(DEV_KESTRELVOX_PLUS);
    const BoardPtr other = addBoard(DEV_SINGLE);
    // Long enough that the pass after the upgrade finds only the other board.
    board->setRestartDelayMs(1500);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QVERIFY(waitPassesListed(1));
    QCOMPARE(w->usbThreads[0]->devicePath, pathOf(board));
    choose(writeFile(QStringLiteral("plus.fenlark"), kPlusVersion));
    QVERIFY(w->ui->BtnStartUpdate->isEnabled());
    clickStart();
    QVERIFY(waitTransferEnded());
    QVERIFY(waitPassesListed(2));
    QVERIFY(waitConnected());
    QCOMPARE(w->usbThreads[0]->devicePath, pathOf(other));
    // The window is connected again, but to a board that was not upgraded. That must neither
    // complete the awaited restart nor show its tip.
    QVERIFY(w->upgradeRebootPending);
    QCOMPARE(tips.shown.size(), 0);

    // Back on the bus, chosen in the selector: now it is told.
    QTRY_VERIFY_WITH_TIMEOUT(w->ui->comboBox_3->count() == 2 && !w->usbMonitor->isRunning(), kWaitMs);
    // The entries carry the device path as their data. findData gives -1 when the path is not
    // listed, which the next line rules out before the index is used.
    const int index = w->ui->comboBox_3->findData(pathOf(board));
    QVERIFY(index >= 0);
    w->ui->comboBox_3->setCurrentIndex(index);
    QVERIFY(waitConnected());
    QCOMPARE(w->usbThreads[0]->devicePath, pathOf(board));
    QCOMPARE(tips.keys(), QStringList{TipKey::Upgrade_hint2});
    QVERIFY(!w->upgradeRebootPending);
}

void TestFirmwareWindow::rebootingBoardNeverBack()
{
    const BoardPtr board = connectAndAccept(DEV_KESTRELVOX_PLUS, kPlusVersion);
    QVERIFY(board);
    TestWindow *w = window();
    QObject context;
    connect(w->usbThreads[0], &UsbHandleThread::SendExecuteResult, &context, [&](quint8 code, quint8, quint32) {
        if (code == EXEC_UPGRADE_OK)
            SimulatedBus::instance().unplug(board);   // its return is cancelled
    });
    clickStart();
    QVERIFY(waitTransferEnded());
    QVERIFY(waitPassesListed(2));
    QCOMPARE(w->ui->comboBox_3->count(), 0);
    // With the board gone, only the upgrade's own deadline can end the wait, and it reports the
    // failure.
    QTRY_VERIFY_WITH_TIMEOUT(!w->upgradeRebootPending, kWaitMs);
    QCOMPARE(tips.shown.size(), 1);
    QCOMPARE(tips.shown.first().message, failureText("1P"));
    QCOMPARE(tips.shown.first().button, w->tipTextOf(TipKey::SwitchModeSuccess_hint_btn));
    QVERIFY(!w->loadingForm->isVisible());
    // Nothing else follows, not even the scan's own deadline.
    QTRY_VERIFY_WITH_TIMEOUT(!w->deadlines.isRunning(AwaitedOperation::ScanConnect), kWaitMs);
    QCOMPARE(tips.shown.size(), 1);
}

// --- pictures for a person to look at --------------------------------------------------

void TestFirmwareWindow::screenshotsWhenAsked()
{
    const QString dir = qEnvironmentVariable("VELTRIX_FIRMWARE_SHOTS_DIR");
    if (dir.isEmpty())
        QSKIP("VELTRIX_FIRMWARE_SHOTS_DIR not set");
    QVERIFY(QDir().mkpath(dir));
    // The second name ends in a space. Family names that differ in this way need a substitution
    // each.
    for (const QString &family : {QStringLiteral("Microsoft YaHei"), QStringLiteral("Microsoft YaHei ")})
        QFont::insertSubstitution(family, QStringLiteral("WenQuanYi Micro Hei"));
    // A QVERIFY inside the lambda returns only from the lambda. A picture that cannot be saved
    // marks the test as failed, but the remaining steps still run.
    const auto save = [&dir](const QPixmap &picture, const char *name) {
        QVERIFY(picture.save(QDir(dir).filePath(QString::fromLatin1(name) + QStringLiteral(".png"))));
    };

    // A double controller: the file accepted, the transfer half way, the tip.
    const QList<BoardPtr> boards = addBoards(DEV_DOUBLE);
    quickRestart(boards);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QVERIFY(waitPassesListed(1));
    choose(writeFile(QStringLiteral("simulated-double.fenlark"), kDoubleVersion, 100 * 52));
    QApplication::processEvents();
    save(w->grab(), "firmware-accepted");
    for (const BoardPtr &board : boards)
        slowUpdates(board, 5);
    PicturedTips pictured(w);
    // Takes the place of the fixture's presenter for this one transfer. It is a local object, so
    // the usual one is installed again below, before the window is closed.
    TipPresenter::install(&pictured);
    clickStart();
    QTRY_VERIFY_WITH_TIMEOUT(w->ui->progressBar->value() >= 45, kWaitMs);
    QApplication::processEvents();
    save(w->grab(), "firmware-transfer");
    QVERIFY(waitTransferEnded());
    QCOMPARE(pictured.pictures.size(), 1);
    save(pictured.pictures.first(), "firmware-success-tip");
    TipPresenter::install(&tips);
    QVERIFY(waitPassesListed(2));
    QVERIFY(waitConnected());
    save(w->grab(), "firmware-boards-back");

    // A KESTRELVOX+ board: the overlay while it restarts.
    closeWindow();
    // The bus is emptied only after the window has closed, so the first part's window does not
    // react to its boards going. The next window then starts with the one new board.
    SimulatedBus::instance().clear();
    const BoardPtr plus = addBoard(DEV_KESTRELVOX_PLUS);
    // The picture is taken a little over 300 ms after the success, so an absence of 1000 ms leaves
    // room for it before the board returns.
    plus->setRestartDelayMs(1000);
    w = openWindow();
    QVERIFY(waitConnected());
    QVERIFY(waitPassesListed(1));
    choose(writeFile(QStringLiteral("simulated-plus.fenlark"), kPlusVersion));
    QElapsedTimer sinceOk;
    QObject context;
    connect(w->usbThreads[0], &UsbHandleThread::SendExecuteResult, &context, [&](quint8 code, quint8, quint32) {
        if (code == EXEC_UPGRADE_OK)
            sinceOk.start();
    });
    clickStart();
    QVERIFY(waitTransferEnded());
    // A few of the overlay's own repaints, so that its dots have faded in;
    // the board is still away.
    QTRY_VERIFY_WITH_TIMEOUT(sinceOk.isValid() && sinceOk.elapsed() > 300, kWaitMs);
    QVERIFY(w->upgradeRebootPending);
    QVERIFY(w->loadingForm->isVisible());
    save(w->grab(), "firmware-reboot-overlay");
}

// Creates the QApplication that the widgets need and runs the slots. The moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestFirmwareWindow)
#include "tst_firmwarewindow.moc"
