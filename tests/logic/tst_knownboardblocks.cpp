// The blocks a board holds as far as the window knows: what a read that
// misses a block puts back into the record.

#include "knownboardblocks.h"

#include <QtTest>

class TestKnownBoardBlocks : public QObject
{
    Q_OBJECT

private slots:
    void missedBlocksComeBack();
    void unknownAndRunModeStay();
};

void TestKnownBoardBlocks::missedBlocksComeBack()
{
    // Read: global 80, mode 2's mask set, style 1's colour; then the record
    // takes edits that never reach the board, and the next read misses
    // those blocks but not the levels.
    DeviceConfigRecord record;
    record.globalParam[5] = 80;
    record.modeParamMask[2][12] = 1;
    record.turntableColor[1][0] = HsvColor{10.0f, 0.5f, 0.5f};
    record.turnableWeightLevel[0] = 70;
    KnownBoardBlocks known;
    const uint32_t all = ReadMask::kGlobal | ReadMask::modeMask(2) | ReadMask::colourStyle(1) | ReadMask::kLevels;
    known.note(record, all);
    QCOMPARE(known.known(), all);

    record.globalParam[5] = 90;
    record.modeParamMask[2][12] = 0;
    record.turntableColor[1][0] = HsvColor{1.0f, 0.5f, 0.5f};
    record.turnableWeightLevel[0] = 50; // read again below: the board's now
    known.restoreMissed(&record, ReadMask::kLevels);
    QCOMPARE(int(record.globalParam[5]), 80);
    QCOMPARE(int(record.modeParamMask[2][12]), 1);
    QCOMPARE(record.turntableColor[1][0].hue, 10.0f);
    QCOMPARE(int(record.turnableWeightLevel[0]), 50);

    // A confirmed write of the global block: that block is known anew.
    record.globalParam[5] = 95;
    known.note(record, ReadMask::kGlobal);
    record.globalParam[5] = 99;
    known.restoreMissed(&record, 0);
    QCOMPARE(int(record.globalParam[5]), 95);
}

void TestKnownBoardBlocks::unknownAndRunModeStay()
{
    // Blocks never read, the run mode and role, and everything after the
    // board left stay as the record has them.
    DeviceConfigRecord record;
    record.globalParam[5] = 80;
    record.run_mod = 2;
    KnownBoardBlocks known;
    known.note(record, ReadMask::kGlobal | ReadMask::kRunMode | ReadMask::kRunRole);
    QCOMPARE(known.known(), ReadMask::kGlobal);
    record.run_mod = 4;
    record.modeParam[0][1] = 7;
    known.restoreMissed(&record, 0);
    QCOMPARE(int(record.run_mod), 4);
    QCOMPARE(int(record.modeParam[0][1]), 7);

    known.forget();
    record.globalParam[5] = 90;
    known.restoreMissed(&record, 0);
    QCOMPARE(int(record.globalParam[5]), 90);
}

QTEST_GUILESS_MAIN(TestKnownBoardBlocks)
#include "tst_knownboardblocks.moc"
