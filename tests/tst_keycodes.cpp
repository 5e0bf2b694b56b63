/*
 * Pins down the table that links keyboard scan codes to HID usages, and the lookups built on it:
 * usage to name, lookup key to usage, and scan code to system name. Several rows share a scan code
 * or a usage, so row order is part of the behaviour, and the tests fix both the order and the
 * winner of each clash. The data-driven tests check chosen keys, while the others walk the whole
 * table or the whole range of codes.
 */
#include "keycodes.h"

#include <QtTest>

#include <set>

class TestKeyCodes : public QObject
{
    Q_OBJECT

private slots:
    void nameFromUsage_data();
    void nameFromUsage();
    void duplicatesResolvedByOrder_data();
    void duplicatesResolvedByOrder();
    void usageBlocksInTableOrder();
    void everyRowHasAName();
    void systemNamesArePlain();
};

// An empty name means that the table has no row for the usage, which covers negative and too large
// values as well. Usage 0 is the exception, with a text of its own. Rows that share a scan code
// share a name: 0x31 and 0x32 both give a backslash.
void TestKeyCodes::nameFromUsage_data()
{
    QTest::addColumn<int>("usage");
    QTest::addColumn<QString>("name");
    QTest::newRow("0: no value") << 0 << "No value...";
    QTest::newRow("255: no row") << 255 << "";
    QTest::newRow("Print Screen: no row") << 0x46 << "";
    QTest::newRow("Pause: no row") << 0x48 << "";
    QTest::newRow("negative") << -1 << "";
    QTest::newRow("A") << 0x04 << "A";
    QTest::newRow("Z") << 0x1D << "Z";
    QTest::newRow("1") << 0x1E << "1";
    QTest::newRow("0") << 0x27 << "0";
    QTest::newRow("Enter") << 0x28 << "Enter";
    QTest::newRow("Escape") << 0x29 << "Esc";
    QTest::newRow("Tab") << 0x2B << "Tab";
    QTest::newRow("backslash") << 0x31 << "\\";
    QTest::newRow("non-US hash shares the backslash key") << 0x32 << "\\";
    QTest::newRow("F12") << 0x45 << "F12";
    QTest::newRow("Scroll Lock") << 0x47 << "Scroll Lock";
    QTest::newRow("Right arrow") << 0x4F << "Right";
    QTest::newRow("Left arrow") << 0x50 << "Left";
    QTest::newRow("Num Lock") << 0x53 << "Num Lock";
    QTest::newRow("keypad /") << 0x54 << "Num /";
    QTest::newRow("keypad Enter") << 0x58 << "Num Enter";
    QTest::newRow("keypad .") << 0x63 << "Num Del";
    QTest::newRow("Application") << 0x65 << "Application";
    QTest::newRow("F13") << 0x68 << "F13";
    QTest::newRow("F24") << 0x73 << "F24";
    QTest::newRow("LANG5 has scan 76, F24's key") << 0x94 << "F24";
    QTest::newRow("system power shares Power's key") << 0x81 << "Power";
    QTest::newRow("224") << 224 << "L-Ctrl";
    QTest::newRow("225") << 225 << "L-Shift";
    QTest::newRow("226") << 226 << "L-Alt";
    QTest::newRow("227") << 227 << "L-Windows";
    QTest::newRow("228") << 228 << "R-Ctrl";
    QTest::newRow("229") << 229 << "R-Shift";
    QTest::newRow("230") << 230 << "R-Alt";
    QTest::newRow("231") << 231 << "R-Windows";
    QTest::newRow("232: no row") << 232 << "";
}

void TestKeyCodes::nameFromUsage()
{
    QFETCH(int, usage);
    QFETCH(QString, name);
    QCOMPARE(KeyNameFromUsage(usage), name);
}

// When rows share a scan code, the earlier one wins: 0x2B stands in rows 45 and 46, with usages
// 0x31 and 0x32, and the lookup gives 0x31. A key without a row gives -1, and so does 0.
void TestKeyCodes::duplicatesResolvedByOrder_data()
{
    QTest::addColumn<int>("lookupKey");
    QTest::addColumn<int>("usage");
    QTest::newRow("2B: backslash, not non-US hash") << 0x2B << 0x31;
    QTest::newRow("76: F24, not LANG5") << 0x76 << 0x73;
    QTest::newRow("E05E: Power, not System Power Down") << 0xE05E << 0x66;
    QTest::newRow("36: Right Shift") << 0x36 << 0xE5;
    QTest::newRow("E036: Right Shift too") << 0xE036 << 0xE5;
    QTest::newRow("E045: Num Lock") << 0xE045 << 0x53;
    QTest::newRow("45: Pause has no row") << 0x45 << -1;
    QTest::newRow("E037: Print Screen has no row") << 0xE037 << -1;
    QTest::newRow("E01D: Right Ctrl") << 0xE01D << 0xE4;
    QTest::newRow("1D: left Ctrl") << 0x1D << 0xE0;
    QTest::newRow("E05F: System Sleep") << 0xE05F << 0x82;
    QTest::newRow("0: nothing") << 0 << -1;
}

void TestKeyCodes::duplicatesResolvedByOrder()
{
    QFETCH(int, lookupKey);
    QFETCH(int, usage);
    QCOMPARE(HidUsageFromLookupKey(lookupKey), usage);
    // Takes the key apart and builds it again: 0xE05E splits into code 0x5E with the extended flag
    // set and must come back as 0xE05E, while 0x36 has no prefix and must stay 0x36.
    const bool extended = lookupKey >= kExtendedScanPrefix;
    QCOMPARE(ScanCodeLookupKey(lookupKey & 0xFF, extended), lookupKey);
}

// Guards the row order that the first-match lookups depend on. Inserting, removing or moving a row
// shifts a block and fails here, even if each single pair is still right.
void TestKeyCodes::usageBlocksInTableOrder()
{
    struct Block
    {
        int firstRow;
        int rows;
        int firstUsage;
    };
    // Rows counted from 0; each block's usages rise by one per row.
    const Block blocks[] = {
        {0, 66, 0x04}, {66, 1, 0x47}, {67, 43, 0x49}, {110, 1, 0x85}, {111, 6, 0x87},
        {117, 5, 0x90}, {122, 8, 0xE0}, {130, 3, 0x81}, {133, 1, 0xE5},
    };
    int covered = 0;
    for (const Block &block : blocks) {
        for (int r = 0; r < block.rows; ++r) {
            const ScanCodeUsage &row = kScanCodeToHidUsage[block.firstRow + r];
            QCOMPARE(int(row.usage), block.firstUsage + r);
        }
        covered += block.rows;
    }
    // The blocks add up to 134 rows, so a row appended to the table without a block here is
    // noticed too.
    QCOMPARE(covered, kScanCodeRowCount);
    // Spot checks of the scan code side, which the loop does not look at. Row 45 has usage 0x04 +
    // 45 = 0x31 and row 46 has 0x32, the pair that shares 0x2B.
    QCOMPARE(int(kScanCodeToHidUsage[45].scanCode), 0x2B);
    QCOMPARE(int(kScanCodeToHidUsage[46].scanCode), 0x2B);
    QCOMPARE(int(kScanCodeToHidUsage[77].scanCode), 0xE045);
    QCOMPARE(int(kScanCodeToHidUsage[126].scanCode), 0xE01D);
    QCOMPARE(int(kScanCodeToHidUsage[133].scanCode), 0xE036);
}

// A new row needs a name by both routes, from its scan code and from its usage; an empty one would
// leave a key with no caption.
void TestKeyCodes::everyRowHasAName()
{
    for (const ScanCodeUsage &row : kScanCodeToHidUsage) {
        // The high byte tells whether the row is an extended key, and only the low byte goes to
        // SystemKeyName() with that flag.
        const bool extended = (row.scanCode & 0xFF00) == kExtendedScanPrefix;
        QVERIFY2(!SystemKeyName(row.scanCode & 0xFF, extended).isEmpty(),
                 qPrintable(QString::number(row.scanCode, 16)));
        QVERIFY(!KeyNameFromUsage(row.usage).isEmpty());
    }
}

// The short forms belong to the usage lookup: usage 224 reads "L-Ctrl" there, while its scan code
// 0x1D reads plain "Ctrl" here. The extended flag picks between two keys with the same code, as
// 0x45 shows with Pause and Num Lock. A code without a name gives an empty string.
void TestKeyCodes::systemNamesArePlain()
{
    // The layout's names: the capture rewrites "Left "/"Right ", never the table.
    QCOMPARE(SystemKeyName(0x1D, false), QStringLiteral("Ctrl"));
    QCOMPARE(SystemKeyName(0x1D, true), QStringLiteral("Right Ctrl"));
    QCOMPARE(SystemKeyName(0x38, true), QStringLiteral("Right Alt"));
    QCOMPARE(SystemKeyName(0x5B, true), QStringLiteral("Left Windows"));
    QCOMPARE(SystemKeyName(0x45, false), QStringLiteral("Pause"));
    QCOMPARE(SystemKeyName(0x45, true), QStringLiteral("Num Lock"));
    QCOMPARE(SystemKeyName(0x55, false), QString());
    // Sweeps all 256 codes with both flags, so a short form that slipped into any name is found,
    // also for codes that have no row in the table.
    for (int code = 0; code < 0x100; ++code) {
        for (bool extended : {false, true}) {
            const QString name = SystemKeyName(code, extended);
            QVERIFY2(!name.startsWith(QLatin1String("L-")) && !name.startsWith(QLatin1String("R-")),
                     qPrintable(name));
        }
    }
}

QTEST_APPLESS_MAIN(TestKeyCodes)
#include "tst_keycodes.moc"
