/*
 * Compares the settings that two boards of opposite roles share, and copies them from one record
 * to the other. comparable() tells whether both records have been read far enough, compare()
 * reports differences as log lines, sourceSide() finds the side holding a given role, and
 * copyShared() overwrites the destination's shared fields. After such a copy, compare() finds no
 * difference between the two records. None of the functions checks its pointers, so the line list
 * and the destination must exist.
 */
#include "boardsync.h"

#include "deviceconfigrecord.h"
#include "littleendian.h"
#include "readmask.h"

#include <QByteArray>

#include <algorithm>

namespace {

// globalParam 0..12: the debounce, turntable and light values.
constexpr int kSharedGlobalCount = e_TurnTableRotation + 1;
// Per mode: reverse interval, hold time and resistance hold time.
constexpr int kSharedModeIndices[] = {e_TurntablReverseTimeInterval, e_TurntableHoldTime,
                                      e_TurntableResistanceHoldTime};

// Writes each value low byte first, so 300 (0x012c) shows as "2c 01". The dump holds the whole
// block, while compareGlobal() tests only the first kSharedGlobalCount values, so two dumps may
// also differ in places that did not cause the report.
QString globalBlockText(const DeviceConfigRecord &record)
{
    uint8_t bytes[2 * kGlobalParamCount];
    LittleEndian::writeU16Array(bytes, record.globalParam, kGlobalParamCount);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes).toHex(' '));
}

// "followed by": one blank, then the value.
QString followedBy(const char *text, int value)
{
    return QLatin1String(text) + QLatin1Char(' ') + QString::number(value);
}

bool compareGlobal(const DeviceConfigRecord &r, const DeviceConfigRecord &o, QStringList *lines)
{
    if (std::equal(r.globalParam, r.globalParam + kSharedGlobalCount, o.globalParam))
        return false;
    *lines << QStringLiteral(" globalParam diff") << globalBlockText(r) << globalBlockText(o);
    return true;
}

// One mode's five items in their order; false when all agree.
bool compareMode(const DeviceConfigRecord &r, const DeviceConfigRecord &o, int m, QStringList *lines)
{
    const uint8_t *rm = r.modeParamMask[m];
    const uint8_t *om = o.modeParamMask[m];
    const uint16_t *rv = r.modeParam[m];
    const uint16_t *ov = o.modeParam[m];
    // The chain stops at the first item that differs, so a mode adds the lines of one item at
    // most. If both the reverse interval's mask and the hold time differ, only the mask is logged.
    if (rm[e_TurntablReverseTimeInterval] != om[e_TurntablReverseTimeInterval]) {
        *lines << followedBy(" e_TurntablReverseTimeInterval mask diff ", m);
    } else if (rm[e_TurntableResistanceHoldTime] != om[e_TurntableResistanceHoldTime]) {
        *lines << followedBy(" e_TurntableResistanceHoldTime mask diff ", m);
    } else if (rv[e_TurntablReverseTimeInterval] != ov[e_TurntablReverseTimeInterval]) {
        *lines << QString::number(rv[e_TurntablReverseTimeInterval])
               << QString::number(ov[e_TurntablReverseTimeInterval])
               << QStringLiteral("e_TurntablReverseTimeInterval  diff");
    } else if (rm[e_TurntableHoldTime] != om[e_TurntableHoldTime]) {
        *lines << QStringLiteral(" e_TurntableHoldTime  mask diff");
    } else if (rv[e_TurntableHoldTime] != ov[e_TurntableHoldTime]) {
        *lines << QStringLiteral(" e_TurntableHoldTime  diff");
    } else {
        return false;
    }
    return true;
}

bool compareModes(const DeviceConfigRecord &r, const DeviceConfigRecord &o, QStringList *lines)
{
    // Modes after the first differing one are neither compared nor logged, so the lines do not
    // list every mode that differs.
    for (int m = 0; m < kModeCount; ++m) {
        if (compareMode(r, o, m, lines))
            return true;
    }
    return false;
}

bool compareByte(uint8_t a, uint8_t b, const char *line, QStringList *lines)
{
    if (a == b)
        return false;
    *lines << QLatin1String(line);
    return true;
}

bool readAsRole(const DeviceConfigRecord &record)
{
    // A role counts only if it came from a read and is 0 or 1; a record's unread role says nothing
    // about the board.
    return (record.readMask.load() & ReadMask::kRunRole) && record.runRole <= 1;
}

} // namespace

namespace BoardSync {

bool comparable(const DeviceConfigRecord &a, const DeviceConfigRecord &b, uint32_t writeAllBlocks)
{
    // As readAsRole() admits only 0 and 1, unequal roles mean one board of each. Both read masks
    // must also cover the same writeAllBlocks.
    return readAsRole(a) && readAsRole(b) && a.runRole != b.runRole
        && ReadMask::covers(a.readMask.load(), writeAllBlocks) && ReadMask::covers(b.readMask.load(), writeAllBlocks);
}

bool compare(const DeviceConfigRecord &reporting, const DeviceConfigRecord &other, QStringList *lines)
{
    bool differs = compareGlobal(reporting, other, lines);
    // The |= operator does not short-circuit, so every group is still compared and logged after an
    // earlier one has differed. Using || here would cut the log short.
    differs |= compareModes(reporting, other, lines);
    const bool levelsDiffer = !std::equal(reporting.turnableWeightLevel,
                                          reporting.turnableWeightLevel + kWeightLevelCount,
                                          other.turnableWeightLevel);
    if (levelsDiffer)
        *lines << QStringLiteral(" turnableWeightLevel  diff");
    differs |= levelsDiffer;
    differs |= compareByte(reporting.SleepUint, other.SleepUint, " SleepUint diff", lines);
    differs |= compareByte(reporting.run_mod, other.run_mod, " run_mod diff", lines);
    return differs;
}

int sourceSide(uint8_t role, uint8_t side0Role, uint8_t side1Role)
{
    // Side 0 wins when both sides have the role. With role 1 and side roles 0 and 1 the result is
    // 1; with neither matching it is -1, which must not be used as an index.
    if (side0Role == role)
        return 0;
    if (side1Role == role)
        return 1;
    return -1;
}

void copyShared(const DeviceConfigRecord &source, DeviceConfigRecord *destination)
{
    // Global values from kSharedGlobalCount on keep what the destination had, and so does its
    // runRole, which is not copied at all.
    std::copy(source.globalParam, source.globalParam + kSharedGlobalCount, destination->globalParam);
    for (int m = 0; m < kModeCount; ++m) {
        for (int index : kSharedModeIndices) {
            // Mask and value travel together, since compareMode() looks at masks as well as
            // values. Other indices of the mode stay the destination's own.
            destination->modeParamMask[m][index] = source.modeParamMask[m][index];
            destination->modeParam[m][index] = source.modeParam[m][index];
        }
    }
    std::copy(source.turnableWeightLevel, source.turnableWeightLevel + kWeightLevelCount,
              destination->turnableWeightLevel);
    destination->run_mod = source.run_mod;
    destination->SleepUint = source.SleepUint;
}

} // namespace BoardSync
