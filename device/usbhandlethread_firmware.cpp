#include "usbhandlethread.h"

#include "aes.h"
#include "commandframe.h"
#include "executeresult.h"
#include "firmwarefile.h"
#include "firmwaretransferplan.h"
#include "loadfirmwarefile.h"
#include "protocolkeys.h"
#include "regularfile.h"

#include <QDebug>

#include <cstring>
#include <memory>

#include <string.h>   // explicit_bzero

namespace {

// The text before the first "_"; false when there is none.
bool familyOf(const QString &version, QString *family)
{
    const int underscore = version.indexOf(QLatin1Char('_'));
    if (underscore < 0)
        return false;
    *family = version.left(underscore);
    return true;
}

// A firmware image that is zeroed before its memory is freed, as the
// loader's buffer is: decrypted firmware stays in memory no longer than needed.
class WipedImage
{
public:
    WipedImage() : m_image(std::make_unique<FirmwareImage>()) {}
    ~WipedImage() { explicit_bzero(m_image->image.data(), m_image->image.size()); }
    WipedImage(const WipedImage &) = delete;
    WipedImage &operator=(const WipedImage &) = delete;
    FirmwareImage *operator->() const { return m_image.get(); }
    FirmwareImage &operator*() const { return *m_image; }

private:
    std::unique_ptr<FirmwareImage> m_image;
};

} // namespace

bool LoadFirmwareFile(UsbHandleThread *worker, const QString &path)
{
    return worker && worker->LoadFirmwareFile(path);
}

bool UsbHandleThread::LoadFirmwareFile(const QString &path)
{
    QMutexLocker lock(&ioMutex);
    if (!FirmwareFile::pathAccepted(path) || !ProtocolKeys::configured())
        return false;
    // Opened without blocking and checked as opened: a FIFO or a device
    // chosen by mistake must not stall the window while it holds ioMutex.
    RegularFile file(path);
    QByteArray buffer(FirmwareFile::kFileSize, '\0');
    if (file.open(FirmwareFile::kFileSize, FirmwareFile::kFileSize) != RegularFile::Status::Ok
        || !file.readInto(buffer.data(), FirmwareFile::kFileSize)) {
        qWarning().noquote() << "Firmware file " + path + " refused: " + file.reason() + ".";
        return false;
    }

    const ProtocolKeySet keys = ProtocolKeys::keys();
    auto *bytes = reinterpret_cast<uint8_t *>(buffer.data());
    AES(keys.kFirmwareFileKey.data()).Decrypt(bytes, FirmwareFile::kFileSize);

    firmwareImages.clear();
    const WipedImage image;
    const bool accepted = FirmwareFile::parseDecrypted(bytes, size_t(FirmwareFile::kFileSize), &*image)
        == FirmwareFile::Header::Accepted;
    if (accepted)
        firmwareImages.append(*image);
    // The decrypted image stays in memory no longer than needed.
    explicit_bzero(bytes, size_t(buffer.size()));
    return accepted;
}

bool UsbHandleThread::finishTaken(bool echoed) const
{
    // A board restarts on the finish and may leave the bus before its echo
    // gets out: gone once the finish went out counts as restarted. A finish
    // that never went out, or that a board still on the bus leaves
    // unanswered (it refuses an image it could not check), keeps the old image.
    return echoed || (lastRequestWentOut() && deviceFailed.load(std::memory_order_acquire));
}

int UsbHandleThread::UpgradeFirmware()
{
    // What is sent is what was loaded when the job started.
    const WipedImage image;
    QString boardVersion;
    const bool loaded = editRecord([&] {
        boardVersion = QString::fromLatin1(firmwareVersion, int(strnlen(firmwareVersion, kTextSize)));
        if (firmwareImages.isEmpty())
            return false;
        *image = firmwareImages.first();
        return true;
    });
    if (!loaded) {
        qDebug() << "UpgradeFirmware: no firmware image loaded";
        return 0;
    }
    QString boardFamily;
    QString imageFamily;
    if (!familyOf(boardVersion, &boardFamily) || !familyOf(image->version, &imageFamily)
        || boardFamily != imageFamily)
        return 0;

    const int length = image->imageLength;
    if (length < 1 || length > FirmwareImage::kCapacity)
        return 0;   // nothing that could be sent
    const bool bootLoader = boardVersion.contains(QLatin1String("BOOT"));
    try {
        for (const FirmwareTransferPlan::Step &step : FirmwareTransferPlan::plan(length, bootLoader)) {
            if (step.last)
                qDebug() << "last pkg"; // fixed diagnostic
            uint8_t payload[kMaxRequestPayload] = {};
            const int n = FirmwareTransferPlan::payload(step, image->image.data(), length, payload);
            const bool ok = SendCommand(CMD_UPDATE, payload, uint8_t(n));
            if (step.kind == FirmwareTransferPlan::Finish) {
                if (finishTaken(ok))
                    break;
                qDebug() << "UPDATE_FINISH_ERROR";
                return 1;
            }
            if (!ok) {
                const bool quiet = step.last || step.kind == FirmwareTransferPlan::Checksum;
                if (!quiet)
                    qDebug() << "UPDATE_CONNECT_ERROR"; // fixed diagnostic
                return 1;
            }
            if (step.progress >= 0)
                emit SendUpgradeProcess(uint(step.progress));
        }
    } catch (...) {
        return 1;
    }
    return 2;
}

void UsbHandleThread::ThreadUpdateFirmware()
{
    if (refusedWhileUnconnected("ThreadUpdateFirmware", EXEC_UPGRADE_FAIL))
        return;
    int result = 0;
    {
        // Held shared for the whole transfer: a scan pass's handshakes would
        // otherwise go to this board between two chunks and take their
        // replies off every open handle, and the pass would list the board
        // while it may be restarting. The other side's transfer shares it.
        const GateTurn turn(*this, GateUse::Transfer);
        // A stop that came while a pass enumerated ends the job: nothing
        // was sent and there is nothing to report.
        if (!turn.held() || stopping())
            return;
        m_transferHoldsGate = true;
        // A stop never cuts a transfer short: the board would be left with
        // half an image (the window does not stop a transferring worker).
        hidIo.setStopFlag(nullptr);
        result = UpgradeFirmware();
        hidIo.setStopFlag(&stopRequested);
        m_transferHoldsGate = false;
    }
    if (result == 2) {
        report(EXEC_UPGRADE_OK);
        // The board restarts with the new firmware.
        stopRequested.store(true, std::memory_order_release);
        return;
    }
    report(EXEC_UPGRADE_FAIL);
    finishJob();
}
