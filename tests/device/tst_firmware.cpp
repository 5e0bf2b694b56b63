// The firmware file loader on generated files, the transfer plan, and whole
// upgrades against simulated boards: frames, progress, results. Scan passes
// during a transfer are in tst_scanworker.

#include "firmwarefile.h"
#include "firmwarefilebuilder.h"
#include "firmwaretransferplan.h"
#include "loadfirmwarefile.h"
#include "workertestsupport.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <atomic>
#include <functional>

using namespace WorkerTest;

// QTest keeps table values in a QVariant, which takes a std::function only once its type is
// declared, and the declaration has to stand outside any namespace. Mutation below is an alias of
// the same type, so it is covered too.
Q_DECLARE_METATYPE(std::function<void(FirmwareFileBuilder &)>)

namespace {

using Mutation = std::function<void(FirmwareFileBuilder &)>;

// An upper bound only: the waits that use it return as soon as their condition holds.
constexpr int kTimeoutMs = 20000;

// What a board does as an upgrade's finish goes out.
enum AtFinish { FinishAnswered, UnpluggedBefore, FinishUnanswered, LeavesOnFinish };
// The version in the file's header differs from the one the simulated board is told to report
// after its restart, so a test can tell which of the two it sees.
const QString kImageVersion = QStringLiteral("QM410_VJS_V214_20251001");
const QString kVersionAfterUpdate = QStringLiteral("QM410_VJS_V215_20251101");

std::array<uint8_t, 16> fileKey()
{
    return SimKeys::keySet().kFirmwareFileKey;
}

// A builder whose header is `header` after `edit`.
Mutation editHeader(std::function<void(QJsonObject &)> edit)
{
    // The edit is copied into the returned function, which runs later, when the test applies it to
    // its own builder.
    return [edit](FirmwareFileBuilder &b) {
        QJsonObject header = FirmwareFileBuilder::standardHeader(kImageVersion, b.image.size());
        edit(header);
        b.header = FirmwareFileBuilder::headerText(header);
    };
}

// Takes a QJsonValue rather than a string, so that a row can also give the length as a JSON
// number.
Mutation binLen(const QJsonValue &value)
{
    return editHeader([value](QJsonObject &h) { h.insert(QStringLiteral("bin_len"), value); });
}

Mutation without(const QString &member)
{
    return editHeader([member](QJsonObject &h) { h.remove(member); });
}

// Turns a plan into one line that a table can hold. A chunk reads offset+length, then "last" if it
// is, and a step that reports progress ends with its percentage: "chunk 0+52 98". An empty plan
// gives an empty string.
QString plainText(const QVector<FirmwareTransferPlan::Step> &steps)
{
    QStringList parts;
    for (const FirmwareTransferPlan::Step &s : steps) {
        QString part;
        switch (s.kind) {
        case FirmwareTransferPlan::Start: part = QStringLiteral("start"); break;
        case FirmwareTransferPlan::Chunk:
            part = QStringLiteral("chunk %1+%2").arg(s.offset).arg(s.length);
            if (s.last)
                part += QStringLiteral(" last");
            break;
        case FirmwareTransferPlan::Checksum: part = QStringLiteral("checksum"); break;
        case FirmwareTransferPlan::Finish: part = QStringLiteral("finish"); break;
        }
        // A negative progress means that the step reports none; 0 is a real report, as the first
        // chunks of a large image give it.
        if (s.progress >= 0)
            part += QStringLiteral(" %1").arg(s.progress);
        parts << part;
    }
    return parts.join(QStringLiteral(" | "));
}

// The CMD_UPDATE payloads the plan for `image` sends.
QList<QByteArray> plannedPayloads(const QByteArray &image, bool boot)
{
    // Built by the same planner that the plan tests check against literal text, so the transfer
    // tests can compare a board's log with it for any image.
    QList<QByteArray> list;
    const auto *bytes = reinterpret_cast<const uint8_t *>(image.constData());
    for (const FirmwareTransferPlan::Step &s : FirmwareTransferPlan::plan(image.size(), boot)) {
        // Zeroed anew for each step, so that no bytes of a longer payload carry over into the
        // next. Only the n bytes that payload() reports are kept.
        uint8_t payload[60] = {};
        const int n = FirmwareTransferPlan::payload(s, bytes, image.size(), payload);
        list << QByteArray(reinterpret_cast<const char *>(payload), n);
    }
    return list;
}

// The percentages a complete transfer reports, in order. A test of a broken transfer takes the
// front part of this list.
QList<uint> plannedProgress(int length, bool boot)
{
    QList<uint> list;
    for (const FirmwareTransferPlan::Step &s : FirmwareTransferPlan::plan(length, boot)) {
        if (s.progress >= 0)
            list << uint(s.progress);
    }
    return list;
}

QList<QByteArray> updatePayloads(const BoardPtr &board)
{
    QList<QByteArray> list;
    for (const LoggedFrame &f : board->frameLog()) {
        // The log also holds the polls and reads around a transfer, so only update frames are
        // kept, in the order they arrived.
        if (f.command() == CMD_UPDATE)
            list << f.payload();
    }
    return list;
}

} // namespace

class TestFirmware : public WorkerTestCase
{
    Q_OBJECT

public:
    TestFirmware() : WorkerTestCase(BusAfterTest::Cleared) {}

private slots:
    void loader_data();
    void loader();
    void secondLoad_data();
    void secondLoad();
    void plan_data();
    void plan();
    void planOfLargestImage();
    void transfer_data();
    void transfer();
    void failureStopsTransfer_data();
    void failureStopsTransfer();
    void finishReachesTheBoard_data();
    void finishReachesTheBoard();
    void refusedWithoutSending_data();
    void refusedWithoutSending();

private:
    void init() override
    {
        WorkerTestCase::init();
        QVERIFY(m_dir.isValid());
    }

    // Returns a null path when the file could not be written. loadImage() passes that on
    // unchecked, so its callers have to verify the result of the load.
    QString writeFile(const QString &name, const FirmwareFileBuilder &builder)
    {
        const QString path = m_dir.filePath(name);
        if (!builder.write(path, fileKey()))
            return QString();
        return path;
    }

    Connected connectSingle(ResultRecorder *recorder, const QString &boardVersion = QString())
    {
        Connected c = prepareBoard(DEV_SINGLE, recorder);
        if (!boardVersion.isEmpty())
            c.board->setVersion(boardVersion);
        // The version is set before the worker starts to connect; otherwise it could read the
        // preset's version first and take a boot loader for a normal board.
        startReconnect(c.worker.get());
        return c;
    }

    bool loadImage(UsbHandleThread *worker, const QByteArray &image, const QString &version = kImageVersion)
    {
        return worker->LoadFirmwareFile(writeFile(QStringLiteral("image.fenlark"), FirmwareFileBuilder(version, image)));
    }

    // Lives as long as the test object, so files of earlier rows are still there. Each test writes
    // its file again before loading it.
    QTemporaryDir m_dir;
};

// Each row changes one thing about an otherwise good file. The version column counts only for
// accepted rows, as loader() returns early for the others.
void TestFirmware::loader_data()
{
    QTest::addColumn<Mutation>("mutation");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("imageLength");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("version");

    const Mutation none = [](FirmwareFileBuilder &) {};
    const QString name = QStringLiteral("update.fenlark");
    QTest::newRow("accepted") << none << name << 4000 << true << kImageVersion;
    // The extension may stand anywhere in the name, but its case matters, as the .FENLARK row
    // shows.
    QTest::newRow("name in the middle") << none << QStringLiteral("a.fenlark.bin") << 100 << true << kImageVersion;
    // One byte below and one byte above 307200 are both refused: the size has to match exactly and
    // is not just a limit.
    QTest::newRow("307199 bytes") << Mutation([](FirmwareFileBuilder &b) { b.fileSize = 307199; }) << name << 100
                                  << false << QString();
    QTest::newRow("307201 bytes") << Mutation([](FirmwareFileBuilder &b) { b.fileSize = 307201; }) << name << 100
                                  << false << QString();
    QTest::newRow(".FENLARK") << none << QStringLiteral("update.FENLARK") << 100 << false << QString();
    QTest::newRow("missing Version") << without(QStringLiteral("Version")) << name << 100 << false << QString();
    QTest::newRow("missing CLog") << without(QStringLiteral("CLog")) << name << 100 << false << QString();
    QTest::newRow("missing ELog") << without(QStringLiteral("ELog")) << name << 100 << false << QString();
    QTest::newRow("missing JLog") << without(QStringLiteral("JLog")) << name << 100 << false << QString();
    QTest::newRow("missing bin_len") << without(QStringLiteral("bin_len")) << name << 100 << false << QString();
    // Num may be absent, but if present it has to be the number 1: 2 is refused, and so is the
    // text "1".
    QTest::newRow("missing Num") << without(QStringLiteral("Num")) << name << 100 << true << kImageVersion;
    QTest::newRow("Num 2") << editHeader([](QJsonObject &h) { h.insert(QStringLiteral("Num"), 2); }) << name << 100
                           << false << QString();
    QTest::newRow("Num as text") << editHeader([](QJsonObject &h) { h.insert(QStringLiteral("Num"), QStringLiteral("1")); })
                                 << name << 100 << false << QString();
    // Version has to exist, yet its type is not checked: a number loads as an empty version. Such
    // an image is turned down later, when the upgrade starts (see refusedWithoutSending).
    QTest::newRow("Version a number") << editHeader([](QJsonObject &h) { h.insert(QStringLiteral("Version"), 7); })
                                      << name << 100 << true << QString();
    QTest::newRow("empty Version") << editHeader([](QJsonObject &h) { h.insert(QStringLiteral("Version"), QString()); })
                                   << name << 100 << true << QString();
    // The length is accepted only as text, even though the number itself would be right.
    QTest::newRow("bin_len a JSON number") << binLen(100) << name << 100 << false << QString();
    // The largest image allowed. The row with 102401 has the same image and fails on its header
    // alone.
    QTest::newRow("bin_len 102400") << binLen(QStringLiteral("102400")) << name << 102400 << true << kImageVersion;
    // Leading blanks and a plus sign are skipped, as strtol does, but nothing may follow the
    // digits: "1024 " and "12abc" are refused.
    QTest::newRow("bin_len ' 1024'") << binLen(QStringLiteral(" 1024")) << name << 1024 << true << kImageVersion;
    QTest::newRow("bin_len '+52'") << binLen(QStringLiteral("+52")) << name << 52 << true << kImageVersion;
    QTest::newRow("bin_len 102401") << binLen(QStringLiteral("102401")) << name << 102400 << false << QString();
    QTest::newRow("bin_len -1") << binLen(QStringLiteral("-1")) << name << 100 << false << QString();
    QTest::newRow("bin_len 0") << binLen(QStringLiteral("0")) << name << 100 << false << QString();
    QTest::newRow("bin_len empty") << binLen(QString()) << name << 100 << false << QString();
    QTest::newRow("bin_len 12abc") << binLen(QStringLiteral("12abc")) << name << 100 << false << QString();
    QTest::newRow("bin_len '1024 '") << binLen(QStringLiteral("1024 ")) << name << 1024 << false << QString();
    // Far beyond any integer type, so a parser that wraps around could arrive at a length that
    // looks valid.
    QTest::newRow("bin_len huge") << binLen(QStringLiteral("99999999999999999999999")) << name << 100 << false
                                  << QString();
    QTest::newRow("no zero byte in the header area")
        << Mutation([](FirmwareFileBuilder &b) { b.terminateHeader = false; }) << name << 100 << false << QString();
    // Cut off in the middle of the object, whereas the next row is complete JSON of the wrong
    // kind. Both have to be refused.
    QTest::newRow("not JSON") << Mutation([](FirmwareFileBuilder &b) { b.header = "{\"Num\":1,"; }) << name << 100
                              << false << QString();
    QTest::newRow("JSON array") << Mutation([](FirmwareFileBuilder &b) { b.header = "[1,2]"; }) << name << 100
                                << false << QString();
}

void TestFirmware::loader()
{
    QFETCH(Mutation, mutation);
    QFETCH(QString, fileName);
    QFETCH(int, imageLength);
    QFETCH(bool, accepted);
    QFETCH(QString, version);

    FirmwareFileBuilder builder(kImageVersion, FirmwareFileBuilder::patternImage(imageLength));
    // Applied before the filler is appended: a header rebuilt by the mutation takes its bin_len
    // from the image's size, which would then be 64 too large.
    mutation(builder);
    // Whatever follows the image in the file must not reach the record.
    builder.image += QByteArray(64, char(0xEE));
    const QString path = writeFile(fileName, builder);
    // Without this check a file that was never written would let the refusing rows pass for the
    // wrong reason.
    QVERIFY(!path.isEmpty());

    // The worker is not started: the loader only needs it for its list of images, so all of this
    // runs in the test's thread.
    UsbHandleThread worker(nullptr);
    QCOMPARE(LoadFirmwareFile(&worker, path), accepted);
    QCOMPARE(worker.firmwareImages.size(), accepted ? 1 : 0);
    if (!accepted)
        return;
    const FirmwareImage &image = worker.firmwareImages.first();
    QCOMPARE(image.version, version);
    QCOMPARE(image.imageLength, imageLength);
    // Compares the whole record and not just the image, so that filler bytes (0xEE) copied past
    // bin_len would show where zeros are expected.
    const QByteArray held(reinterpret_cast<const char *>(image.image.data()), FirmwareImage::kCapacity);
    QCOMPARE(held.left(imageLength), FirmwareFileBuilder::patternImage(imageLength));
    QCOMPARE(held.mid(imageLength), QByteArray(FirmwareImage::kCapacity - imageLength, '\0'));
    QCOMPARE(image.cLog, QStringLiteral("change log"));
}

void TestFirmware::secondLoad_data()
{
    // What a failed load does to the image already held depends on how far it got. A wrong name, a
    // wrong size or a missing file leaves it in place, while a file refused for its header has
    // already emptied the list.
    QTest::addColumn<Mutation>("mutation");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("imagesAfter");

    const QString name = QStringLiteral("second.fenlark");
    QTest::newRow("bad header empties the list") << binLen(QStringLiteral("abc")) << name << 0;
    QTest::newRow("too short keeps the image")
        << Mutation([](FirmwareFileBuilder &b) { b.fileSize = 307199; }) << name << 1;
    QTest::newRow("wrong name keeps the image") << Mutation([](FirmwareFileBuilder &) {}) << QStringLiteral("second.bin")
                                                << 1;
    QTest::newRow("missing file keeps the image") << Mutation([](FirmwareFileBuilder &) {})
                                                  << QStringLiteral("missing/second.fenlark") << 1;
}

void TestFirmware::secondLoad()
{
    QFETCH(Mutation, mutation);
    QFETCH(QString, fileName);
    QFETCH(int, imagesAfter);

    UsbHandleThread worker(nullptr);
    QVERIFY(loadImage(&worker, FirmwareFileBuilder::patternImage(300)));

    // Version and length both differ from the first image's, so the checks at the end can tell a
    // kept record from a replaced one.
    FirmwareFileBuilder second(QStringLiteral("QM410_OTHER"), FirmwareFileBuilder::patternImage(10));
    mutation(second);
    // Not through writeFile(), which would return no path for the missing directory; the loader is
    // to be given the full path of a file that does not exist.
    const QString path = m_dir.filePath(fileName);
    second.write(path, fileKey());   // fails for the missing directory, as intended
    QVERIFY(!worker.LoadFirmwareFile(path));
    QCOMPARE(worker.firmwareImages.size(), imagesAfter);
    if (imagesAfter == 1) {
        QCOMPARE(worker.firmwareImages.first().version, kImageVersion);
        QCOMPARE(worker.firmwareImages.first().imageLength, 300);
    }
}

// Progress is the share of bytes sent so far, cut to a whole number: 52 of 53 bytes give 98. The
// last chunk reports nothing, as the checksum step after it reports 100. A boot loader gets no
// checksum step, so there the last chunk reports the 100 itself.
void TestFirmware::plan_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("boot");
    QTest::addColumn<QString>("expected");

    // No image, no steps: not even a start or a finish is planned.
    QTest::newRow("0") << 0 << false << QString();
    QTest::newRow("1") << 1 << false << "start | chunk 0+1 last | checksum 100 | finish";
    QTest::newRow("1 boot") << 1 << true << "start | chunk 0+1 last 100 | finish";
    QTest::newRow("52") << 52 << false << "start | chunk 0+52 last | checksum 100 | finish";
    QTest::newRow("53") << 53 << false << "start | chunk 0+52 98 | chunk 52+1 last | checksum 100 | finish";
    QTest::newRow("104") << 104 << false << "start | chunk 0+52 50 | chunk 52+52 last | checksum 100 | finish";
    QTest::newRow("104 boot") << 104 << true << "start | chunk 0+52 50 | chunk 52+52 last 100 | finish";
}

void TestFirmware::plan()
{
    QFETCH(int, length);
    QFETCH(bool, boot);
    QFETCH(QString, expected);
    QCOMPARE(plainText(FirmwareTransferPlan::plan(length, boot)), expected);
}

void TestFirmware::planOfLargestImage()
{
    const QVector<FirmwareTransferPlan::Step> steps = FirmwareTransferPlan::plan(102400, false);
    QCOMPARE(steps.size(), 1973);   // start, 1970 chunks, checksum, finish
    // 1969 full chunks cover 102388 bytes and leave 12 for the last. Step 1969 is the last full
    // chunk, since the start is step 0: it begins at 1968 * 52 = 102336 and reports 99, as 99.98
    // is cut and not rounded.
    QCOMPARE(plainText(steps.mid(1969)),
             QStringLiteral("chunk 102336+52 99 | chunk 102388+12 last | checksum 100 | finish"));
    QList<uint> progress = plannedProgress(102400, false);
    QCOMPARE(progress.size(), 1970);   // every full chunk, and 100 once more
    QCOMPARE(progress.first(), 0u);   // 52 of 102400 bytes
    // Values repeat, as 1970 reports share the numbers 0 to 100, but they may not go back.
    QVERIFY(std::is_sorted(progress.begin(), progress.end()));
    // Entry i is reported after i + 1 chunks. For i = 19 that is 1040 bytes, 1.01 %, reported as
    // 1.
    for (int i = 0; i < 1969; ++i)
        QCOMPARE(progress[i], uint(double(52 * (i + 1)) / 102400.0 * 100.0));
}

void TestFirmware::transfer_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("boot");

    QTest::newRow("1") << 1 << false;
    QTest::newRow("52") << 52 << false;
    QTest::newRow("53") << 53 << false;
    QTest::newRow("104") << 104 << false;
    QTest::newRow("102400") << 102400 << false;
    // Ten full chunks and one of 10 bytes, sent without a checksum step.
    QTest::newRow("boot loader") << 530 << true;
}

void TestFirmware::transfer()
{
    QFETCH(int, length);
    QFETCH(bool, boot);

    ResultRecorder recorder;
    Connected c = connectSingle(&recorder, boot ? QStringLiteral("QM410_VJS_BOOT_V1") : QString());
    // The upgrade starts from a settled state: the parameters have been read and the idle poll is
    // running, so no frame of the connect can end up among those of the transfer.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1 && pollCount(c.board) > 0, kTimeoutMs);
    // Set before the job starts, because the board restarts as soon as it has the finish.
    c.board->setVersionAfterUpdate(kVersionAfterUpdate);
    const QByteArray image = FirmwareFileBuilder::patternImage(length, uint8_t(length));
    QVERIFY(loadImage(c.worker.get(), image));

    QList<uint> progress;
    QObject context;
    // The signal comes from the worker thread but `context` lives in this one, so each report is
    // queued and runs here while the test waits. That is why the list needs no lock.
    connect(c.worker.get(), &UsbHandleThread::SendUpgradeProcess, &context, [&progress](uint t) { progress << t; });
    c.worker->SetState(&UsbHandleThread::ThreadUpdateFirmware);

    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_UPGRADE_OK) == 1, kTimeoutMs);
    QVERIFY(c.worker->wait(kTimeoutMs));   // the board restarts: the worker ends by itself
    QCOMPARE(recorder.count(EXEC_UPGRADE_FAIL), 0);
    QCOMPARE(int(c.worker->isConnected), 1);
    QCOMPARE(progress, plannedProgress(length, boot));

    // The board took every chunk at its offset and, unless a boot loader,
    // checked the sum; then it restarted with the new version.
    QCOMPARE(updatePayloads(c.board), plannedPayloads(image, boot));
    QCOMPARE(c.board->receivedImage(), image);
    QCOMPARE(c.board->restartCount(), 1);
    // The path is empty while the board is off the bus, so this waits for its return before the
    // new version is read.
    QTRY_VERIFY(!SimulatedBus::instance().pathOf(c.board).isEmpty());
    QCOMPARE(c.board->version(), kVersionAfterUpdate);
    const QList<uint8_t> commands = c.board->receivedCommands();
    // Nothing may be sent after the finish: no poll or read follows it to a board that is
    // restarting.
    QCOMPARE(commands.last(), uint8_t(CMD_UPDATE));
    QCOMPARE(MessageLog::count(QStringLiteral("last pkg")), 1);
    QCOMPARE(MessageLog::count(QStringLiteral("UPDATE_CONNECT_ERROR")), 0);
}

void TestFirmware::failureStopsTransfer_data()
{
    // Chunks count from 1 here, so the number is also the index of the failing payload, with the
    // start command as payload 0.
    QTest::addColumn<int>("failingChunk");   // 0: the start command
    QTest::addColumn<bool>("logged");

    QTest::newRow("start") << 0 << true;
    QTest::newRow("chunk 2") << 2 << true;
    QTest::newRow("chunk 5") << 5 << true;
    // The sixth and last chunk fails the upgrade like the others, but leaves no
    // UPDATE_CONNECT_ERROR in the log.
    QTest::newRow("last chunk") << 6 << false;
}

void TestFirmware::failureStopsTransfer()
{
    QFETCH(int, failingChunk);
    QFETCH(bool, logged);

    ResultRecorder recorder;
    Connected c = connectSingle(&recorder);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1 && pollCount(c.board) > 0, kTimeoutMs);
    // 270 bytes: five full chunks and one of 10.
    const QByteArray image = FirmwareFileBuilder::patternImage(5 * 52 + 10);   // six chunks
    QVERIFY(loadImage(c.worker.get(), image));

    ReplyFault silent;
    silent.noReply = true;
    // There is no progress report before the start command, so its fault has to be in place before
    // the job runs.
    if (failingChunk == 0)
        c.board->setReplyFault(CMD_UPDATE, silent);
    // Chunk k goes out right after the progress of chunk k - 1 (in the worker thread).
    std::atomic<int> reports{0};
    BoardPtr board = c.board;
    // The direct connection runs this inside the worker's emit, before the next chunk is sent; a
    // queued call could come too late. For chunk 5 the fault is set on the fourth report. For the
    // start command the comparison is with -1 and does not match, as the fault is already set.
    connect(c.worker.get(), &UsbHandleThread::SendUpgradeProcess, c.worker.get(), [&reports, board, failingChunk, silent](uint) {
        if (++reports == failingChunk - 1)
            board->setReplyFault(CMD_UPDATE, silent);
    }, Qt::DirectConnection);
    QList<uint> progress;
    QObject context;
    connect(c.worker.get(), &UsbHandleThread::SendUpgradeProcess, &context, [&progress](uint t) { progress << t; });

    // Drops the frames of the connect, so that the comparisons below see the transfer and what
    // follows it.
    c.board->clearFrameLog();
    c.worker->SetState(&UsbHandleThread::ThreadUpdateFirmware);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_UPGRADE_FAIL) == 1, kTimeoutMs);
    // The board answers again, so the idle poll that has to follow can run undisturbed.
    c.board->clearFaults();
    QTRY_VERIFY(pollCount(c.board) > 0);

    // The transfer's frames end with the failed one; the idle poll follows.
    const QList<QByteArray> expected = plannedPayloads(image, false).mid(0, failingChunk + 1);
    QCOMPARE(updatePayloads(c.board), expected);
    const QList<uint8_t> commands = c.board->receivedCommands();
    const int lastUpdate = commands.lastIndexOf(CMD_UPDATE);
    // Every command after the last update frame has to be a poll: their number must equal the
    // number of all commands that follow it.
    QCOMPARE(commands.mid(lastUpdate + 1).count(CMD_POLL_INPUT), commands.size() - lastUpdate - 1);
    // A chunk reports only once it was answered, so a failure at chunk 5 leaves four reports. qMax
    // matters for the start command: mid(0, -1) would return the whole list.
    QCOMPARE(progress, plannedProgress(image.size(), false).mid(0, qMax(0, failingChunk - 1)));
    QCOMPARE(MessageLog::count(QStringLiteral("UPDATE_CONNECT_ERROR")), logged ? 1 : 0);
    QCOMPARE(recorder.count(EXEC_UPGRADE_OK), 0);
    QVERIFY(c.worker->isRunning());
    // Despite its name, this is the job in which the worker idles and polls the board.
    QCOMPARE(c.worker->currentJob(), &UsbHandleThread::ThreadDisconnectUsb);
    // After a success the worker ends by itself, but after a failure it keeps polling and has to
    // be stopped.
    c.worker->StopThread();
}

void TestFirmware::finishReachesTheBoard_data()
{
    QTest::addColumn<QString>("boardVersion"); // empty: the preset's
    // Holds an AtFinish value, cast to int in the rows so that the enum need not be declared to
    // the meta-type system.
    QTest::addColumn<int>("atFinish");         // what happens as the finish goes out
    QTest::addColumn<bool>("upgraded");        // EXEC_UPGRADE_OK

    const QString boot = QStringLiteral("QM410_VJS_BOOT_V1");
    QTest::newRow("answered") << QString() << int(FinishAnswered) << true;
    QTest::newRow("answered by a boot loader") << boot << int(FinishAnswered) << true;
    // The board is gone before the finish is sent, so it cannot have taken the image. In the last
    // row it leaves because the finish arrived, and that counts as a success although no echo came
    // back either.
    QTest::newRow("unplugged after the checksum echo") << QString() << int(UnpluggedBefore) << false;
    QTest::newRow("unanswered by a board that stays") << QString() << int(FinishUnanswered) << false;
    QTest::newRow("unanswered by a boot loader that stays") << boot << int(FinishUnanswered) << false;
    // A board that restarts on the finish may leave before its echo gets out.
    QTest::newRow("left the bus on the finish") << QString() << int(LeavesOnFinish) << true;
}

// The last step before the finish reports 100 %: what the board does from
// there decides whether it took the image.
void TestFirmware::finishReachesTheBoard()
{
    QFETCH(QString, boardVersion);
    QFETCH(int, atFinish);
    QFETCH(bool, upgraded);

    ResultRecorder recorder;
    Connected c = connectSingle(&recorder, boardVersion);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1 && pollCount(c.board) > 0, kTimeoutMs);
    const QByteArray image = FirmwareFileBuilder::patternImage(3 * 52 + 10);
    QVERIFY(loadImage(c.worker.get(), image));
    BoardPtr board = c.board;
    connect(
        c.worker.get(), &UsbHandleThread::SendUpgradeProcess, c.worker.get(),
        [board, atFinish](uint percent) {
            // 100 comes from the checksum step, or from the last chunk for a boot loader. The
            // direct connection runs this in the worker thread, so whatever is set up here is in
            // force before the finish goes out.
            if (percent != 100)
                return;
            if (atFinish == UnpluggedBefore) {
                SimulatedBus::instance().unplug(board);
            } else if (atFinish == FinishUnanswered) {
                ReplyFault silent;
                silent.noReply = true;
                board->setReplyFault(CMD_UPDATE, silent);
            } else if (atFinish == LeavesOnFinish) {
                BoardFaults faults;
                // By now every chunk has been answered, so the next CMD_UPDATE to arrive is the
                // finish.
                faults.disconnectOnCommand = CMD_UPDATE;
                board->setFaults(faults);
            }
        },
        Qt::DirectConnection);

    c.worker->SetState(&UsbHandleThread::ThreadUpdateFirmware);
    // Waits for whichever result comes first; the next line then says which one it had to be.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_UPGRADE_OK) + recorder.count(EXEC_UPGRADE_FAIL) == 1, kTimeoutMs);
    QCOMPARE(recorder.count(EXEC_UPGRADE_OK), upgraded ? 1 : 0);
    QCOMPARE(MessageLog::count(QStringLiteral("UPDATE_FINISH_ERROR")), upgraded ? 0 : 1);
    if (upgraded) {
        QVERIFY(c.worker->wait(kTimeoutMs)); // the board restarts: the worker ends
    } else {
        // Back in the idle poll, as after any failed transfer.
        QTRY_COMPARE(c.worker->currentJob(), &UsbHandleThread::ThreadDisconnectUsb);
        // The failed transfer leaves the worker running, so it is stopped here, while after an
        // upgrade the thread has already ended.
        c.worker->StopThread();
    }
    // A board that answered took the image; one that stayed silent kept its own.
    if (atFinish == FinishAnswered)
        QCOMPARE(c.board->receivedImage(), image);
    if (atFinish == FinishUnanswered) {
        // All chunks were sent and answered, yet the simulated board counts an image as received
        // only with the finish. Without it there is no restart, and the board stays on the bus.
        QCOMPARE(c.board->receivedImage(), QByteArray());
        QCOMPARE(c.board->restartCount(), 0);
        QVERIFY(!SimulatedBus::instance().pathOf(c.board).isEmpty());
    }
}

void TestFirmware::refusedWithoutSending_data()
{
    QTest::addColumn<QString>("imageVersion");   // null: nothing loaded

    // The part before the first underscore has to match the board's: QM411 is not QM410.
    QTest::newRow("another family") << QStringLiteral("QM411_VJS_V1");
    // The text equals the board's family, but without an underscore no family can be read from it,
    // so it is refused too.
    QTest::newRow("image version without _") << QStringLiteral("QM410");
    // Empty but not null, so an image is loaded and it is its version that gets refused. The null
    // string of the next row skips the load altogether.
    QTest::newRow("empty image version") << QStringLiteral("");
    QTest::newRow("nothing loaded") << QString();
}

void TestFirmware::refusedWithoutSending()
{
    QFETCH(QString, imageVersion);

    ResultRecorder recorder;
    Connected c = connectSingle(&recorder);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_PARAMS_READ) == 1 && pollCount(c.board) > 0, kTimeoutMs);
    // isNull() and not isEmpty(), which would skip the load for the empty version as well and test
    // the same thing twice.
    if (!imageVersion.isNull())
        QVERIFY(loadImage(c.worker.get(), FirmwareFileBuilder::patternImage(100), imageVersion));
    c.board->clearFrameLog();
    c.worker->SetState(&UsbHandleThread::ThreadUpdateFirmware);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.count(EXEC_UPGRADE_FAIL) == 1, kTimeoutMs);
    // Once polls are seen the worker is past the refusal, so an update frame sent by mistake would
    // already be in the log that the next line checks.
    QTRY_VERIFY(pollCount(c.board) > 0);
    QVERIFY(!c.board->receivedCommands().contains(CMD_UPDATE));
    QCOMPARE(c.worker->currentJob(), &UsbHandleThread::ThreadDisconnectUsb);
    c.worker->StopThread();
}

QTEST_GUILESS_MAIN(TestFirmware)
#include "tst_firmware.moc"
