// Firmware files for the simulated boards: the image that names its version,
// a board that comes back from a finished transfer with that version, and
// the simfirmware tool whose files the simulated program offers.

#include "firmwarefilebuilder.h"
#include "workertestsupport.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace WorkerTest;

namespace {

// Upper bound for each wait; the waits end as soon as their condition holds, so only a failing run
// takes this long.
constexpr int kTimeoutMs = 20000;
const QString kBoardVersion = QStringLiteral("QM410_VJS_V213_20250519");
const QString kCarried = QStringLiteral("QM410_VJS_V300_20251201");

} // namespace

// Follows a version string from the image bytes to the board and through the external tool. The
// image test checks the layout alone; the transfer test writes a firmware file, loads it into a
// connected worker and asks the simulated board which version it ends up with; the tool tests run
// the program as a separate process and read its output back. The files share one temporary
// directory, which lasts as long as the test object, so a later row overwrites the file of an
// earlier one.
class TestSimFirmware : public WorkerTestCase
{
    Q_OBJECT

public:
    TestSimFirmware() : WorkerTestCase(BusAfterTest::Cleared) {}

private slots:
    void simulatedImage_data();
    void simulatedImage();
    void boardVersionAfterTransfer_data();
    void boardVersionAfterTransfer();
    void tool_data();
    void tool();
    void toolRefuses_data();
    void toolRefuses();

private:
    // The base class sets up first. A failed check in init makes QtTest skip the test function, so
    // no row runs without a usable directory.
    void init() override
    {
        WorkerTestCase::init();
        QVERIFY(m_dir.isValid());
    }

    // Loads `image` (header version `version`) into the connected worker and
    // runs the transfer; true once it reported.
    bool transfer(const Connected &c, ResultRecorder *recorder, const QString &version, const QByteArray &image)
    {
        const QString path = m_dir.filePath(QStringLiteral("image.fenlark"));
        if (!FirmwareFileBuilder(version, image).write(path, SimKeys::keySet().kFirmwareFileKey))
            return false;
        if (!c.worker->LoadFirmwareFile(path))
            return false;
        c.worker->SetState(&UsbHandleThread::ThreadUpdateFirmware);
        // Success and failure both end the wait, so true only means that a result came; the caller
        // checks which. The recorder must hold no earlier upgrade result, or this returns at once.
        return QTest::qWaitFor([&] { return recorder->count(EXEC_UPGRADE_OK) + recorder->count(EXEC_UPGRADE_FAIL) > 0; },
                               kTimeoutMs);
    }

    QTemporaryDir m_dir;
};

void TestSimFirmware::simulatedImage_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("carried");

    const QString v = QStringLiteral("QM410_VJD-QXV_V214_20250519");
    // sizeof counts the marker's own terminator, hence the - 1; the + 1 is the zero byte that ends
    // the version. For this 27-character version the head is the marker's length plus 28.
    const int head = int(sizeof(FirmwareFileBuilder::kVersionMarker)) - 1 + v.size() + 1;
    QTest::newRow("largest") << v << 102400 << v;
    QTest::newRow("exactly the head") << v << head << v;
    // One byte short, the version's text is complete but its zero byte is cut off, and then no
    // version may be read.
    QTest::newRow("no room for the zero byte") << v << head - 1 << QString();
    QTest::newRow("empty") << v << 0 << QString();
    QTest::newRow("empty version") << QString() << 100 << QString();
}

void TestSimFirmware::simulatedImage()
{
    QFETCH(QString, version);
    QFETCH(int, length);
    QFETCH(QString, carried);

    const QByteArray image = FirmwareFileBuilder::simulatedImage(version, length);
    QCOMPARE(image.size(), length);
    const QByteArray head = QByteArray(FirmwareFileBuilder::kVersionMarker) + version.toUtf8() + '\0';
    // One comparison covers both cases: when the image is shorter than the head, left() gives the
    // cut head and mid() past the end gives nothing; otherwise the whole head is followed by the
    // image's own remaining bytes.
    QCOMPARE(image, head.left(length) + image.mid(head.size()));
    QCOMPARE(FirmwareFileBuilder::versionInImage(image), carried);
    // The cross-check: a plain pattern of the same length must not be taken for a marked image.
    QCOMPARE(FirmwareFileBuilder::versionInImage(FirmwareFileBuilder::patternImage(length)), QString());
}

void TestSimFirmware::boardVersionAfterTransfer_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QString>("setAfterUpdate");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("expected");

    const QByteArray marked = FirmwareFileBuilder::simulatedImage(kCarried, 530);
    QTest::newRow("carried version") << marked << QString() << false << kCarried;
    QTest::newRow("the test's version wins") << marked << QStringLiteral("QM410_VJS_V999_1") << false
                                             << QStringLiteral("QM410_VJS_V999_1");
    // The file's header still names kCarried in this row, so keeping the old version shows that
    // the board goes by the image and not by the header.
    QTest::newRow("plain image keeps the version") << FirmwareFileBuilder::patternImage(530) << QString() << false
                                                   << kBoardVersion;
    QTest::newRow("refused transfer keeps the version") << marked << QString() << true << kBoardVersion;
}

void TestSimFirmware::boardVersionAfterTransfer()
{
    QFETCH(QByteArray, image);
    QFETCH(QString, setAfterUpdate);
    QFETCH(bool, refused);
    QFETCH(QString, expected);

    // Declared before the connected board and worker, so it is destroyed after them.
    ResultRecorder recorder;
    Connected c = prepareBoard(DEV_SINGLE, &recorder);
    c.board->setVersion(kBoardVersion);
    c.board->setRestartDelayMs(20);
    if (!setAfterUpdate.isEmpty())
        c.board->setVersionAfterUpdate(setAfterUpdate);
    startReconnect(c.worker.get());
    // The transfer starts only after the configuration has been read once, that is, on a finished
    // connection.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1, kTimeoutMs);
    if (refused) {
        ReplyFault fault;
        fault.noReply = true;
        // Set after the connection is up: the board leaves CMD_UPDATE unanswered, which has to end
        // in EXEC_UPGRADE_FAIL.
        c.board->setReplyFault(CMD_UPDATE, fault);
    }
    QVERIFY(transfer(c, &recorder, kCarried, image));
    QCOMPARE(recorder.count(EXEC_UPGRADE_OK), refused ? 0 : 1);
    if (!refused) {
        // After a successful upgrade the worker's thread ends by itself, and the board has a path
        // again only once it is back on the bus; its version is compared after that.
        QVERIFY(c.worker->wait(kTimeoutMs));
        QTRY_VERIFY(!SimulatedBus::instance().pathOf(c.board).isEmpty());
        QCOMPARE(c.board->receivedImage(), image);
    }
    QCOMPARE(c.board->version(), expected);
    c.worker->StopThread();
}

void TestSimFirmware::tool_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("version");

    QTest::newRow("double, its next version") << QStringList{QStringLiteral("double")}
                                              << QStringLiteral("QM410_VJD-QXV_V214_20250519");
    // The capital letter shows that the model's name is matched without regard to case.
    QTest::newRow("single, its next version") << QStringList{QStringLiteral("Single")}
                                              << QStringLiteral("QM410_VJS_V214_20250519");
    QTest::newRow("plus, its next version") << QStringList{QStringLiteral("plus")}
                                            << QStringLiteral("QM410_KESTRELVOX_KESTRELVOX+_V106_20250519");
    QTest::newRow("a version given") << QStringList{QStringLiteral("single"), QStringLiteral("QM410_VJS_V7_X")}
                                     << QStringLiteral("QM410_VJS_V7_X");
}

void TestSimFirmware::tool()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, version);

    const QString path = m_dir.filePath(QStringLiteral("sim.fenlark"));
    QProcess process;
    process.start(QStringLiteral(VELTRIX_SIMFIRMWARE_TOOL), QStringList{path} + arguments);
    QVERIFY(process.waitForFinished(kTimeoutMs));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed(), path + QStringLiteral(": ") + version);

    // The file loads with the simulator's key and carries the version twice:
    // in its header and at the start of its image.
    UsbHandleThread worker(nullptr);
    QVERIFY(worker.LoadFirmwareFile(path));
    QCOMPARE(worker.firmwareImages.size(), 1);
    const FirmwareImage &image = worker.firmwareImages.first();
    QCOMPARE(image.version, version);
    // The tool fills the image to its full capacity, however short the version is.
    QCOMPARE(image.imageLength, FirmwareImage::kCapacity);
    const QByteArray bytes(reinterpret_cast<const char *>(image.image.data()), image.imageLength);
    QCOMPARE(bytes, FirmwareFileBuilder::simulatedImage(version, FirmwareImage::kCapacity));
}

void TestSimFirmware::toolRefuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");

    const QString path = QStringLiteral("x.fenlark");
    // Exit code 2 stands for wrong arguments, 1 for a file that could not be written.
    QTest::newRow("no model") << QStringList{path} << 2;
    QTest::newRow("too many") << QStringList{path, QStringLiteral("single"), QStringLiteral("v"), QStringLiteral("w")}
                              << 2;
    QTest::newRow("unknown model") << QStringList{path, QStringLiteral("triple")} << 2;
    QTest::newRow("unwritable") << QStringList{QStringLiteral("no-such-dir/x.fenlark"), QStringLiteral("single")} << 1;
}

void TestSimFirmware::toolRefuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);

    QProcess process;
    // The rows give relative paths, which the tool resolves here; this lets the last check look
    // for a leftover file in the temporary directory.
    process.setWorkingDirectory(m_dir.path());
    process.start(QStringLiteral(VELTRIX_SIMFIRMWARE_TOOL), arguments);
    QVERIFY(process.waitForFinished(kTimeoutMs));
    QCOMPARE(process.exitCode(), exitCode);
    QVERIFY(!process.readAllStandardError().isEmpty());
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("x.fenlark"))));
}

QTEST_GUILESS_MAIN(TestSimFirmware)
#include "tst_simfirmware.moc"
