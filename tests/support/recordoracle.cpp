/*
 * Checks the worker's record against a board's configuration, using the read mask to tell which
 * blocks the worker has read. readBlocksDiffer lets blocksOf lay out both sides as bytes and
 * reports the first block that is marked read yet unequal. withUnreadFromRecord builds the
 * configuration to expect instead: the board's values where a block is marked read, the record's
 * values elsewhere. Both load the mask before they look at the record.
 */
#include "recordoracle.h"

#include "devicekind.h"
#include "littleendian.h"
#include "readmask.h"

#include <QByteArray>
#include <QList>
#include <QMutexLocker>

#include <algorithm>

namespace {

// A part of the record covered by one bit of the read mask. Both sides are kept in the same byte
// form, so a plain comparison of the arrays decides.
struct Block
{
    QString name;
    uint32_t bit;
    QByteArray record;
    QByteArray board;
};

QByteArray raw(const void *data, int size)
{
    return QByteArray(static_cast<const char *>(data), size);
}

// Two bytes per value, low byte first, whatever the host's byte order: 0x0102 becomes 02 01.
QByteArray u16Wire(const uint16_t *values, int count)
{
    QByteArray out(2 * count, 0);
    LittleEndian::writeU16Array(reinterpret_cast<uint8_t *>(out.data()), values, count);
    return out;
}

// The record holds colours as HsvColor, the board's configuration as wire bytes, so the record's
// side is converted before comparing.
QByteArray colourWire(const HsvColor pair[2])
{
    uint8_t wire[2 * HsvColor::kWireSize];
    HsvColor::pairToWire(pair, wire);
    return raw(wire, sizeof wire);
}

template <typename Array>
QByteArray arrayBytes(const Array &a)
{
    // sizeof gives the bytes of the elements only for a type that stores them inline, as
    // std::array does; a vector would yield the size of its header.
    return raw(a.data(), int(sizeof a));
}

// Under the worker's lock: the record's blocks beside the board's.
QList<Block> blocksOf(const UsbHandleThread &w, const BoardConfig &c)
{
    // The order of the appends decides which difference is reported when there are several.
    QList<Block> b;
    b.append({"globalParam", ReadMask::kGlobal, u16Wire(w.globalParam, kGlobalParamCount),
              u16Wire(c.globalParam.data(), kGlobalParamCount)});
    b.append({"globalParamMin", ReadMask::kLowerBounds, u16Wire(w.globalParamMin, kGlobalParamCount),
              u16Wire(c.globalParamMin.data(), kGlobalParamCount)});
    b.append({"globalParamMax", ReadMask::kUpperBounds, u16Wire(w.globalParamMax, kGlobalParamCount),
              u16Wire(c.globalParamMax.data(), kGlobalParamCount)});
    // Each mode has separate bits for its parameters, mask and key map, so one of them can be
    // compared while the others are still unread.
    for (int m = 0; m < kModeCount; ++m) {
        const QString mode = QStringLiteral(" of mode %1").arg(m);
        b.append({"modeParam" + mode, ReadMask::modeParam(m), u16Wire(w.modeParam[m], kGlobalParamCount),
                  u16Wire(c.modeParam[m].data(), kGlobalParamCount)});
        b.append({"modeParamMask" + mode, ReadMask::modeMask(m), raw(w.modeParamMask[m], kGlobalParamCount),
                  arrayBytes(c.modeParamMask[m])});
        b.append({"modeKeyMap" + mode, ReadMask::keyMap(m), raw(w.modeKeyMap[m], kKeyMapSize), arrayBytes(c.modeKeyMap[m])});
    }
    for (int s = 0; s < kLightStyleCount; ++s) {
        b.append({QStringLiteral("turntableColor of style %1").arg(s), ReadMask::colourStyle(s), colourWire(w.turntableColor[s]),
                  arrayBytes(c.turntableColor[s])});
    }
    b.append({"lightBarColor", ReadMask::kLightBar, colourWire(w.lightBarColor), arrayBytes(c.lightBarColor)});
    b.append(
        {"turnableWeightLevel", ReadMask::kLevels, raw(w.turnableWeightLevel, kWeightLevelCount), arrayBytes(c.weightLevels)});
    b.append({"run_mod", ReadMask::kRunMode, raw(&w.run_mod, 1), raw(&c.runMode, 1)});
    b.append({"runRole", ReadMask::kRunRole, raw(&w.runRole, 1), raw(&c.runRole, 1)});
    b.append({"SleepUint", ReadMask::kSleep, raw(&w.SleepUint, 1), raw(&c.sleep, 1)});
    // These two boards answer the sleep read with their light-power switches.
    if (w.deviceKind == DEV_KESTRELVOX_PLUS || w.deviceKind == DEV_KESTRELVOX_ENTRY) {
        // Shares the kSleep bit with the block above, so one read of it makes both count.
        const uint8_t record[2] = {w.turntableLightPower, w.buttonLightPower};
        const uint8_t board[2] = {c.turntableLightPower, c.buttonLightPower};
        b.append({"light power", ReadMask::kSleep, raw(record, 2), raw(board, 2)});
    }
    return b;
}

} // namespace

namespace RecordOracle {

// Returns an empty string when every block marked read matches. Otherwise the text names the first
// differing block and shows both sides in hex.
QString readBlocksDiffer(const UsbHandleThread &worker, const BoardConfig &board)
{
    // Loaded before the record is read: a block whose bit is set in between still counts as unread
    // and is passed over, not compared.
    const uint32_t read = worker.readMask.load(std::memory_order_acquire);
    const QList<Block> blocks = worker.readRecord([&] { return blocksOf(worker, board); });
    for (const Block &b : blocks) {
        if ((read & b.bit) && b.record != b.board) {
            return QStringLiteral("%1 is marked read but differs from the board: record %2, board %3")
                .arg(b.name, QString::fromLatin1(b.record.toHex()), QString::fromLatin1(b.board.toHex()));
        }
    }
    return QString();
}

BoardConfig withUnreadFromRecord(const UsbHandleThread &worker, const BoardConfig &board)
{
    const uint32_t read = worker.readMask.load(std::memory_order_acquire);
    // Starts as the board's own values, so a block whose bit is set needs no further step.
    BoardConfig seen = board;
    // With read 0101, bit 0010 gives 0 and is unread, while bit 0100 is not.
    const auto unread = [read](uint32_t bit) { return (read & bit) == 0; };
    // Held until the return, so the values are copied from the record under a single lock.
    QMutexLocker lock(&worker.ioMutex);
    const UsbHandleThread &w = worker;
    if (unread(ReadMask::kGlobal))
        std::copy_n(w.globalParam, kGlobalParamCount, seen.globalParam.begin());
    if (unread(ReadMask::kLowerBounds))
        std::copy_n(w.globalParamMin, kGlobalParamCount, seen.globalParamMin.begin());
    if (unread(ReadMask::kUpperBounds))
        std::copy_n(w.globalParamMax, kGlobalParamCount, seen.globalParamMax.begin());
    for (int m = 0; m < kModeCount; ++m) {
        const size_t k = size_t(m);
        if (unread(ReadMask::modeParam(m)))
            std::copy_n(w.modeParam[m], kGlobalParamCount, seen.modeParam[k].begin());
        if (unread(ReadMask::modeMask(m)))
            std::copy_n(w.modeParamMask[m], kGlobalParamCount, seen.modeParamMask[k].begin());
        if (unread(ReadMask::keyMap(m)))
            std::copy_n(w.modeKeyMap[m], kKeyMapSize, seen.modeKeyMap[k].begin());
    }
    for (int s = 0; s < kLightStyleCount; ++s) {
        // Converted on the way, since the configuration stores colours in wire form.
        if (unread(ReadMask::colourStyle(s)))
            HsvColor::pairToWire(w.turntableColor[s], seen.turntableColor[size_t(s)].data());
    }
    if (unread(ReadMask::kLightBar))
        HsvColor::pairToWire(w.lightBarColor, seen.lightBarColor.data());
    if (unread(ReadMask::kLevels))
        std::copy_n(w.turnableWeightLevel, kWeightLevelCount, seen.weightLevels.begin());
    if (unread(ReadMask::kRunMode))
        seen.runMode = w.run_mod;
    if (unread(ReadMask::kRunRole))
        seen.runRole = w.runRole;
    // One bit stands for three fields here. The two light powers are copied for every device kind,
    // while blocksOf compares them for two kinds only.
    if (unread(ReadMask::kSleep)) {
        seen.sleep = w.SleepUint;
        seen.turntableLightPower = w.turntableLightPower;
        seen.buttonLightPower = w.buttonLightPower;
    }
    return seen;
}

} // namespace RecordOracle
