/*
 * Checks the chain that turns a pressed key into a name and a HID usage. A native scan code less
 * its offset is an evdev code, which becomes a set-1 code with an extended flag. That pair gives
 * the layout's name and forms the lookup key into kScanCodeToHidUsage, and the capture joins both
 * results. The table is also read backwards, from usage to name. Some codes and usages occur in
 * more than one row, so the order of the rows decides the answer and is checked by itself.
 */
#include "capturedkey.h"
#include "keycodes.h"
#include "nativekeys.h"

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
    void set1FromEvdev_data();
    void set1FromEvdev();
    void set1FromNativeScanCode();
    void captureSet1Key_data();
    void captureSet1Key();
    void captureNativeKeyWithoutCode();
};

// A usage is looked up as a row of the table, and the name comes from that row's scan code. Usages
// that share a scan code therefore share a name, and a usage other than 0 without a row gives an
// empty string.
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
    // 224 to 231 are 0xE0 to 0xE7, the modifiers, whose names carry the side as L- or R-.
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

// The other direction, from scan code to usage. Where two rows have the same code the earlier one
// wins: rows 45 and 46 both hold 0x2B, with usages 0x31 and 0x32, so the answer is 0x31. -1 means
// that no row has the code.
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
    const bool extended = lookupKey >= kExtendedScanPrefix;
    // Rebuilds the key from its parts: 0xE05E splits into 0x5E and the extended flag and must come
    // back as 0xE05E; 0x2B has no prefix and stays as it is.
    QCOMPARE(ScanCodeLookupKey(lookupKey & 0xFF, extended), lookupKey);
}

void TestKeyCodes::usageBlocksInTableOrder()
{
    // The table is pinned as runs of consecutive usages. The first run ends at 0x04 + 65 = 0x45,
    // the next is 0x47 alone and the third starts at 0x49, which leaves out 0x46 and 0x48, Print
    // Screen and Pause. Each run begins where the one before ends, and the rows add up to 134.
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
    // A row added at the end of the table without a run above fails this count.
    QCOMPARE(covered, kScanCodeRowCount);
    // Codes are spot-checked where order or prefix matters: row 77 has usage 0x49 + 10 = 0x53, Num
    // Lock, with the extended code, and row 133 is the second row for usage 0xE5.
    QCOMPARE(int(kScanCodeToHidUsage[45].scanCode), 0x2B);
    QCOMPARE(int(kScanCodeToHidUsage[46].scanCode), 0x2B);
    QCOMPARE(int(kScanCodeToHidUsage[77].scanCode), 0xE045);
    QCOMPARE(int(kScanCodeToHidUsage[126].scanCode), 0xE01D);
    QCOMPARE(int(kScanCodeToHidUsage[133].scanCode), 0xE036);
}

void TestKeyCodes::everyRowHasAName()
{
    for (const ScanCodeUsage &row : kScanCodeToHidUsage) {
        // The high byte tells an extended code, 0xE045, from a plain one, 0x45; the low byte is
        // the scan code itself.
        const bool extended = (row.scanCode & 0xFF00) == kExtendedScanPrefix;
        QVERIFY2(!SystemKeyName(row.scanCode & 0xFF, extended).isEmpty(),
                 qPrintable(QString::number(row.scanCode, 16)));
        QVERIFY(!KeyNameFromUsage(row.usage).isEmpty());
    }
}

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
    // All 256 codes in both forms, so that no shortened name can slip into the table unnoticed.
    for (int code = 0; code < 0x100; ++code) {
        for (bool extended : {false, true}) {
            const QString name = SystemKeyName(code, extended);
            QVERIFY2(!name.startsWith(QLatin1String("L-")) && !name.startsWith(QLatin1String("R-")),
                     qPrintable(name));
        }
    }
}

// In the rows up to 88 the evdev number equals the set-1 code, as 30 and 0x1E do for A; the later
// keys need a mapping of their own. The last two columns are not checked for rows that are not
// translated.
void TestKeyCodes::set1FromEvdev_data()
{
    QTest::addColumn<int>("evdev");
    QTest::addColumn<bool>("translated");
    QTest::addColumn<int>("scan");
    QTest::addColumn<bool>("extended");
    QTest::newRow("Esc") << 1 << true << 0x01 << false;
    QTest::newRow("1") << 2 << true << 0x02 << false;
    QTest::newRow("0") << 11 << true << 0x0B << false;
    QTest::newRow("A") << 30 << true << 0x1E << false;
    QTest::newRow("Z") << 44 << true << 0x2C << false;
    QTest::newRow("Tab") << 15 << true << 0x0F << false;
    QTest::newRow("left Ctrl") << 29 << true << 0x1D << false;
    QTest::newRow("Right Shift, not extended") << 54 << true << 0x36 << false;
    QTest::newRow("keypad *") << 55 << true << 0x37 << false;
    // Num Lock and Pause, 69 and 119, both give 0x45, so only the extended flag keeps them apart.
    QTest::newRow("Num Lock, extended") << 69 << true << 0x45 << true;
    QTest::newRow("Scroll Lock") << 70 << true << 0x46 << false;
    QTest::newRow("keypad .") << 83 << true << 0x53 << false;
    QTest::newRow("102nd key") << 86 << true << 0x56 << false;
    QTest::newRow("F11") << 87 << true << 0x57 << false;
    QTest::newRow("F12") << 88 << true << 0x58 << false;
    QTest::newRow("keypad Enter") << 96 << true << 0x1C << true;
    QTest::newRow("Right Ctrl") << 97 << true << 0x1D << true;
    QTest::newRow("keypad /") << 98 << true << 0x35 << true;
    QTest::newRow("Print Screen") << 99 << true << 0x37 << true;
    QTest::newRow("Right Alt") << 100 << true << 0x38 << true;
    QTest::newRow("Home") << 102 << true << 0x47 << true;
    QTest::newRow("Up") << 103 << true << 0x48 << true;
    QTest::newRow("Left") << 105 << true << 0x4B << true;
    QTest::newRow("Right") << 106 << true << 0x4D << true;
    QTest::newRow("Down") << 108 << true << 0x50 << true;
    QTest::newRow("Delete") << 111 << true << 0x53 << true;
    QTest::newRow("Volume Up") << 115 << true << 0x30 << true;
    QTest::newRow("Pause, not extended") << 119 << true << 0x45 << false;
    QTest::newRow("Left Windows") << 125 << true << 0x5B << true;
    QTest::newRow("Right Windows") << 126 << true << 0x5C << true;
    QTest::newRow("Application") << 127 << true << 0x5D << true;
    QTest::newRow("F13") << 183 << true << 0x64 << false;
    QTest::newRow("F18") << 188 << true << 0x69 << false;
    QTest::newRow("F23") << 193 << true << 0x6E << false;
    // The rows from F13 to F23 follow 0x64 + (code - 183), so 193 gives 0x6E. F24 leaves that run:
    // it has 0x76, not 0x6F.
    QTest::newRow("F24") << 194 << true << 0x76 << false;
    QTest::newRow("0: no key") << 0 << false << 0 << false;
    QTest::newRow("84: unused") << 84 << false << 0 << false;
    QTest::newRow("mic mute: no set-1 code") << 248 << false << 0 << false;
    QTest::newRow("negative") << -3 << false << 0 << false;
}

void TestKeyCodes::set1FromEvdev()
{
    QFETCH(int, evdev);
    QFETCH(bool, translated);
    QFETCH(int, scan);
    QFETCH(bool, extended);
    const std::optional<Set1Key> key = Set1FromEvdev(evdev);
    QCOMPARE(key.has_value(), translated);
    if (key) {
        QCOMPARE(key->scan, scan);
        QCOMPARE(key->extended, extended);
    }
}

void TestKeyCodes::set1FromNativeScanCode()
{
    QVERIFY(!Set1FromNativeScanCode(0));
    // The native code is the evdev code plus an offset of 8: 77 is 69, Num Lock, and 105 is 97,
    // Right Ctrl. The offset itself leaves evdev 0, which is no key, and a code below it or far
    // above the range must not wrap round to a valid one.
    QVERIFY(!Set1FromNativeScanCode(kNativeScanCodeOffset));
    QCOMPARE(*Set1FromNativeScanCode(9), (Set1Key{0x01, false}));
    QCOMPARE(*Set1FromNativeScanCode(77), (Set1Key{0x45, true}));
    QCOMPARE(*Set1FromNativeScanCode(105), (Set1Key{0x1D, true}));
    QVERIFY(!Set1FromNativeScanCode(0xFFFFFFFFu));
}

// The capture shortens the layout's name and looks up the usage separately, so a key can have a
// text and still return -1.
void TestKeyCodes::captureSet1Key_data()
{
    QTest::addColumn<int>("scan");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<int>("usage");
    QTest::newRow("A") << 0x1E << false << "" << "A" << 0x04;
    // The layout calls this key plain "Ctrl"; the capture adds the side.
    QTest::newRow("left Ctrl") << 29 << false << "" << "L-Ctrl" << 224;
    QTest::newRow("left Shift") << 42 << false << "" << "L-Shift" << 225;
    QTest::newRow("left Alt") << 56 << false << "" << "L-Alt" << 226;
    QTest::newRow("Right Ctrl") << 29 << true << "" << "R-Ctrl" << 228;
    QTest::newRow("Right Alt") << 56 << true << "" << "R-Alt" << 230;
    QTest::newRow("Right Shift at 54") << 54 << false << "" << "R-Shift" << 229;
    QTest::newRow("Right Shift extended") << 54 << true << "" << "R-Shift" << 229;
    QTest::newRow("Left Windows") << 0x5B << true << "" << "L-Windows" << 227;
    QTest::newRow("Right Windows") << 0x5C << true << "" << "R-Windows" << 231;
    QTest::newRow("Esc") << 0x01 << false << "" << "Esc" << 0x29;
    QTest::newRow("Enter") << 0x1C << false << "" << "Enter" << 0x28;
    QTest::newRow("keypad Enter") << 0x1C << true << "" << "Num Enter" << 0x58;
    QTest::newRow("keypad /") << 0x35 << true << "" << "Num /" << 0x54;
    QTest::newRow("Num Lock") << 0x45 << true << "" << "Num Lock" << 0x53;
    QTest::newRow("Pause: no row") << 0x45 << false << "" << "Pause" << -1;
    QTest::newRow("Print Screen: no row") << 0x37 << true << "" << "Prnt Scrn" << -1;
    // "Left" has no space after it, so the arrow is not taken for the "Left " prefix and cut to
    // "L-".
    QTest::newRow("Left arrow keeps its name") << 0x4B << true << "" << "Left" << 0x50;
    QTest::newRow("Right arrow keeps its name") << 0x4D << true << "" << "Right" << 0x4F;
    QTest::newRow("the layout's name wins over the fallback") << 0x1E << false << "Q" << "A" << 0x04;
    // The fallback fills in the text alone; the usage stays -1.
    QTest::newRow("unnamed key takes the fallback") << 0x30 << true << "Volume Up" << "Volume Up" << -1;
    QTest::newRow("unnamed key without fallback") << 0x55 << false << "" << "" << -1;
}

void TestKeyCodes::captureSet1Key()
{
    QFETCH(int, scan);
    QFETCH(bool, extended);
    QFETCH(QString, fallback);
    QFETCH(QString, keyText);
    QFETCH(int, usage);
    const CapturedKey key = CaptureSet1Key(Set1Key{scan, extended}, fallback);
    QCOMPARE(key.keyText, keyText);
    QCOMPARE(key.hidUsage, usage);
}

void TestKeyCodes::captureNativeKeyWithoutCode()
{
    CapturedKey key = CaptureNativeKey(0, QStringLiteral("F5"));
    QCOMPARE(key.keyText, QStringLiteral("F5"));
    QCOMPARE(key.hidUsage, -1);
    key = CaptureNativeKey(256, QStringLiteral("Mic"));  // evdev 248
    QCOMPARE(key.keyText, QStringLiteral("Mic"));
    QCOMPARE(key.hidUsage, -1);
    // 38 - 8 is evdev 30, scan code 0x1E, so the layout's "A" is used and the text passed in is
    // dropped.
    key = CaptureNativeKey(38, QStringLiteral("ignored"));
    QCOMPARE(key.keyText, QStringLiteral("A"));
    QCOMPARE(key.hidUsage, 4);
}

QTEST_APPLESS_MAIN(TestKeyCodes)
#include "tst_keycodes.moc"
