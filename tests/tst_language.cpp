// The window's captions in the chosen language, from a pack captioned in
// English and Chinese (tests/data/language/captions.xml): the selector's
// switch, what the walk over the widgets sets and leaves, and the caption
// of the E1/E4 swap box by model. No board is connected: a test that needs
// a model sets worker 0's kind.

#include "mainwindowtestsupport.h"

#include "devicekind.h"
#include "elaapplication.h"
#include "languagepacktestsupport.h"
#include "tiptext.h"
#include "ui_veltrixoptions.h"
#include "usbhandlethread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace {

// A relative path, so the pack lies in the working directory of the test run, where the window
// reads it and writes it back. The tests share this one file.
const char kPackFile[] = "languagepack.xml";

QString chinese()
{
    return LanguagePackTest::chinese();
}

// The using-declarations make these members of VELTRIXoptions public, so a test can read the
// loaded pack, set a worker's kind and run the caption steps without a board.
class LanguageWindow : public TestWindow
{
public:
    using VELTRIXoptions::ApplyLanguage;
    using VELTRIXoptions::RefreshE1E4Caption;
    using VELTRIXoptions::languagePack;
    using VELTRIXoptions::usbThreads;

    // Picks a language in the selector as a user does.
    void pick(const QString &language)
    {
        // A language that is not listed gives index -1 and clears the selection. Picking the one
        // already shown changes no index, so the combo box emits no change signal and a handler
        // tied to it does not run.
        QComboBox *selector = byName<QComboBox>(this, "comboBox_2");
        selector->setCurrentIndex(selector->findText(language));
    }
};

// The old pack is removed first, so a failed write cannot leave the previous test's file behind to
// be loaded instead.
bool installPack(const QByteArray &bytes)
{
    QFile::remove(QLatin1String(kPackFile));
    return LanguagePackTest::writeBytes(QLatin1String(kPackFile), bytes);
}

// Reads the source file in the data directory on each call. Tests change only the returned bytes
// or the installed copy, so the source stays as it is.
QByteArray captionsPack()
{
    return LanguagePackTest::readBytes(QStringLiteral(VELTRIX_TEST_DATA_DIR "/language/captions.xml"));
}

} // namespace

// The order within a test matters: init() installs the pack, the test may replace it, and only
// then is the window built, because the window loads the pack while it is constructed. A pack
// installed after that would not be seen by these checks.
class TestLanguage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsInTheFilesLanguage();
    void switchChangesCaptionsTabsAndDefault();
    void keyTheSecondLacksKeepsTheFirstsText();
    void comboItemsUpToFourteen();
    void runTimeLabelsKeepTheirTexts();
    void tipsFromTheNewRecord();
    void e1e4Caption_data();
    void e1e4Caption();
    void e1e4CaptionWithoutItsKey();
    void singleBoardCaptionsSurviveASwitch();
    void sameNameTwiceLastStays();
    void defaultWithoutRecord();

private:
    // Held by the fixture so that cleanup() destroys the window even when a failed check leaves
    // the test early.
    std::unique_ptr<LanguageWindow> m_window;
};

// The Ela library is set up once, before the first window is built. Reading the pack here makes a
// missing data file fail at the start and not as a row of wrong captions later.
void TestLanguage::initTestCase()
{
    ElaApplication::instance()->init();
    QVERIFY(!captionsPack().isEmpty());
}

// Needed before each test because picking a language rewrites the default in the file: after a
// test that ends in Chinese, the next window would otherwise start in Chinese.
void TestLanguage::init()
{
    // Each test starts from the pack as shipped with the tests.
    QVERIFY(installPack(captionsPack()));
}

// Destroys the window before the next init() replaces the pack, so no window from an earlier test
// is alive beside the new one.
void TestLanguage::cleanup()
{
    m_window.reset();
}

// The default named in the file must reach three places without any pick: the selector, the
// current record and the widgets.
void TestLanguage::startsInTheFilesLanguage()
{
    m_window = std::make_unique<LanguageWindow>();
    QWidget *const form = m_window.get();
    QCOMPARE(byName<QComboBox>(form, "comboBox_2")->currentText(), QStringLiteral("English"));
    QCOMPARE(m_window->languagePack.currentRecord.languageName, QStringLiteral("English"));
    // Only the English record has this one; the form says "Comming!".
    QCOMPARE(byName<QLabel>(form, "label_205")->text(), QStringLiteral("Coming soon!"));
    QCOMPARE(byName<QGroupBox>(form, "groupBox_6")->title(), QStringLiteral("Preview"));
}

// Takes one or more widgets of each translated type, since each type has its own map in the
// record. Tabs are checked by index, first and last for the main tab widget.
void TestLanguage::switchChangesCaptionsTabsAndDefault()
{
    m_window = std::make_unique<LanguageWindow>();
    QWidget *const form = m_window.get();
    m_window->pick(chinese());

    QCOMPARE(m_window->languagePack.defaultLanguage, chinese());
    QCOMPARE(m_window->languagePack.currentRecord.languageName, chinese());
    // The pick must reach the file and not just memory, because the next start takes its language
    // from this attribute.
    QVERIFY(LanguagePackTest::readBytes(QLatin1String(kPackFile))
                .contains(QStringLiteral("<language default=\"%1\">").arg(chinese()).toUtf8()));

    QCOMPARE(byName<QPushButton>(form, "BtnChangeModeBtn")->text(), QStringLiteral("点击切换"));
    QCOMPARE(byName<QLabel>(form, "label_99")->text(), QStringLiteral("转盘转动重量："));
    QCOMPARE(byName<QGroupBox>(form, "groupBox_6")->title(), QStringLiteral("按键预览"));
    QCOMPARE(byName<QComboBox>(form, "comboBoxSleep")->itemText(0), QStringLiteral("从不休眠"));
    QCOMPARE(byName<QCheckBox>(form, "checkBoxTurntableDeadZone_1")->text(), QStringLiteral("使用全局设置"));
    QCOMPARE(byName<QRadioButton>(form, "radioButton1PBtn")->text(), QStringLiteral("作为按键："));
    QCOMPARE(byName<QTabWidget>(form, "tabWidget")->tabText(0), QStringLiteral("PS2 和蓝牙模式"));
    QCOMPARE(byName<QTabWidget>(form, "tabWidget")->tabText(6), QStringLiteral("NS 模式"));
    QCOMPARE(byName<QTabWidget>(form, "tabWidgetGlobal")->tabText(2), QStringLiteral("灯光设置"));
    // The swap box takes its plain caption at a switch, whatever the model.
    QCOMPARE(byName<QCheckBox>(form, "checkBoxE1E4")->text(), QStringLiteral("E1 和 E4 对换"));

    // And back: the English record has every caption it changed.
    m_window->pick(QStringLiteral("English"));
    // Going back has to replace the Chinese texts with those of the English record, so a walk that
    // only filled in captions once would fail here.
    QCOMPARE(byName<QGroupBox>(form, "groupBox_6")->title(), QStringLiteral("Preview"));
    QCOMPARE(byName<QTabWidget>(form, "tabWidget")->tabText(0), QStringLiteral("PS2 and BLE mode"));
    QCOMPARE(m_window->languagePack.defaultLanguage, QStringLiteral("English"));
    QVERIFY(LanguagePackTest::readBytes(QLatin1String(kPackFile)).contains("<language default=\"English\">"));
}

// A missing key means "leave the widget alone", so after a switch the window can show texts of two
// languages. Blanking the label or going back to the form's own text would both fail.
void TestLanguage::keyTheSecondLacksKeepsTheFirstsText()
{
    m_window = std::make_unique<LanguageWindow>();
    QCOMPARE(byName<QLabel>(m_window.get(), "label_205")->text(), QStringLiteral("Coming soon!"));
    // Makes sure that the pack still lacks the key. If someone added it to the Chinese record, the
    // comparison below would no longer test the missing case.
    QVERIFY(!m_window->languagePack.languageRecords.at(1).labelTexts.contains(QStringLiteral("label_205")));
    m_window->pick(chinese());
    QCOMPARE(byName<QLabel>(m_window.get(), "label_205")->text(), QStringLiteral("Coming soon!"));
    // Nothing was inserted for the missing key.
    QVERIFY(!m_window->languagePack.currentRecord.labelTexts.contains(QStringLiteral("label_205")));
}

// Item keys are the box's name, an underscore and the item's index, so comboBoxBtnMap_1_20 means
// item 20 of comboBoxBtnMap_1. Items 0 and 14 are checked as translated and item 20 as left alone.
void TestLanguage::comboItemsUpToFourteen()
{
    m_window = std::make_unique<LanguageWindow>();
    QComboBox *map = byName<QComboBox>(m_window.get(), "comboBoxBtnMap_1");
    QComboBox *modes = byName<QComboBox>(m_window.get(), "comboBox");
    // Taken before the switch, so the later comparison does not depend on what the form or the
    // English record calls the item.
    const QString item20 = map->itemText(20);
    m_window->pick(chinese());
    QCOMPARE(map->itemText(14), QStringLiteral("PS 键"));
    QCOMPARE(map->itemText(0), QStringLiteral("无"));
    // Item 20 has a key in the pack but lies beyond the translated items.
    QVERIFY(m_window->languagePack.currentRecord.comboBoxTexts.contains(QStringLiteral("comboBoxBtnMap_1_20")));
    QCOMPARE(map->itemText(20), item20);
    // The mode selector keeps six items; a key for a seventh does nothing.
    QCOMPARE(modes->count(), 6);
    // findText() gives -1 when no item has the text, so the surplus key neither added an item nor
    // overwrote one of the six.
    QCOMPARE(modes->findText(QStringLiteral("never shown")), -1);
    QCOMPARE(modes->itemText(5), QStringLiteral("DS4 模式 - Steam 用"));
}

// These labels hold values that the window writes while it runs, and a language switch must not
// replace them with captions. The marker contains the label's own name, so a text that landed on
// the wrong label would show as well.
void TestLanguage::runTimeLabelsKeepTheirTexts()
{
    m_window = std::make_unique<LanguageWindow>();
    QWidget *const form = m_window.get();
    QLabel *const labels[] = {byName<QLabel>(form, "labelMapA_3"), byName<QLabel>(form, "label_97"), byName<QLabel>(form, "labelReleaseTime"), byName<QLabel>(form, "labelTurntableReverseTime_1"),
                              byName<QLabel>(form, "labelSliderTurntableResisHoldTime_6")};
    // Run-time texts the window wrote.
    for (QLabel *label : labels)
        label->setText(QStringLiteral("run-time ") + label->objectName());
    m_window->pick(chinese());
    for (QLabel *label : labels) {
        // The pack does have a caption for each of these labels, so they keep their texts because
        // the walk skips them and not because a key is missing.
        QVERIFY(m_window->languagePack.currentRecord.labelTexts.contains(label->objectName()));
        QCOMPARE(label->text(), QStringLiteral("run-time ") + label->objectName());
    }
    // Applying the same language again, without a change in the selector, must spare them too.
    m_window->ApplyLanguage();
    for (QLabel *label : labels)
        QCOMPARE(label->text(), QStringLiteral("run-time ") + label->objectName());
}

// Tips belong to no widget and are looked up by key in the current record, so they change language
// as soon as that record is replaced.
void TestLanguage::tipsFromTheNewRecord()
{
    m_window = std::make_unique<LanguageWindow>();
    const QString key = QStringLiteral("SetParam_hint");
    QCOMPARE(tipText(m_window->languagePack.currentRecord, key), QStringLiteral("The settings were saved."));
    m_window->pick(chinese());
    QCOMPARE(tipText(m_window->languagePack.currentRecord, key), QStringLiteral("参数已保存。"));
}

// The expected caption depends on both language and model: a double controller has a key of its
// own, checkBoxE1E4VJD, and the other kinds use the plain one. The last row expects no fallback to
// the plain Chinese caption when the double key is missing.
void TestLanguage::e1e4Caption_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    const QString kept = QStringLiteral("kept");
    QTest::newRow("English, double") << "English" << int(DEV_DOUBLE) << "Swap E1 and E4 on both boards";
    QTest::newRow("English, single") << "English" << int(DEV_SINGLE) << "Swap E1 and E4";
    QTest::newRow("English, plus") << "English" << int(DEV_KESTRELVOX_PLUS) << "Swap E1 and E4";
    QTest::newRow("Chinese, single") << chinese() << int(DEV_SINGLE) << "E1 和 E4 对换";
    // The record lacks the double controller's key: the caption stays.
    QTest::newRow("Chinese, double without its key") << chinese() << int(DEV_DOUBLE) << kept;
}

void TestLanguage::e1e4Caption()
{
    QFETCH(QString, language);
    QFETCH(int, kind);
    QFETCH(QString, caption);
    m_window = std::make_unique<LanguageWindow>();
    m_window->pick(language);
    QCheckBox *box = byName<QCheckBox>(m_window.get(), "checkBoxE1E4");
    // Written after the pick, because a switch sets the plain caption itself. From here on only
    // RefreshE1E4Caption() can change the text, so "kept" at the end means that it left the box
    // alone.
    box->setText(QStringLiteral("kept"));
    // Stands in for a connected board; the caption follows the kind held by worker 0.
    m_window->usbThreads[0]->deviceKind = kind;
    m_window->RefreshE1E4Caption();
    QCOMPARE(box->text(), caption);
    QCOMPARE(m_window->languagePack.currentRecord.languageName, language);
    // Nothing inserted into the current record.
    QCOMPARE(m_window->languagePack.currentRecord.checkBoxTexts.contains(QStringLiteral("checkBoxE1E4VJD")),
             language == QLatin1String("English"));
}

// This pack has the double controller's key but not the plain checkBoxE1E4. The box keeps the
// form's own text, both when the window is built and after a refresh for a double controller.
void TestLanguage::e1e4CaptionWithoutItsKey()
{
    QVERIFY(installPack("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<language default=\"English\">\n"
                        "<type name=\"English\"><CheckBox checkBoxE1E4VJD=\"double only\"/>"
                        "<Tips SetParam_hint=\"from this pack\"/></type>\n</language>\n"));
    m_window = std::make_unique<LanguageWindow>();
    QCheckBox *box = byName<QCheckBox>(m_window.get(), "checkBoxE1E4");
    const QString builtIn = box->text();
    QCOMPARE(builtIn, QStringLiteral("E1和E4对换"));
    m_window->usbThreads[0]->deviceKind = DEV_DOUBLE;
    // Emptied on purpose: the tip found below can then only be there because RefreshE1E4Caption()
    // made the pack's record current again.
    m_window->languagePack.currentRecord = LanguageRecord();
    m_window->RefreshE1E4Caption();
    QCOMPARE(box->text(), builtIn);
    // The record still becomes the current one.
    QCOMPARE(tipText(m_window->languagePack.currentRecord, QStringLiteral("SetParam_hint")),
             QStringLiteral("from this pack"));
}

// Only the characters "1P" are cut from the captions, so the space after them stays: "1P 主板 PCBA
// 版本：" becomes " 主板 PCBA 版本：". Each switch writes the full captions from the record again, so the
// cut has to be repeated after it.
void TestLanguage::singleBoardCaptionsSurviveASwitch()
{
    m_window = std::make_unique<LanguageWindow>();
    QWidget *const form = m_window.get();
    // A KESTRELVOX entry board: its captions lose "1P" even unconnected.
    m_window->usbThreads[0]->deviceKind = DEV_KESTRELVOX_ENTRY;
    // The kind is held twice, by worker 0 and by the window itself, and both are set here so that
    // they agree.
    m_window->deviceKind = DEV_KESTRELVOX_ENTRY;
    m_window->pick(chinese());
    QCOMPARE(byName<QLabel>(form, "label_50")->text(), QStringLiteral(" 主板 PCBA 版本："));
    QCOMPARE(byName<QGroupBox>(form, "groupBox_7")->title(), QStringLiteral(" 转盘设置"));
    QCOMPARE(byName<QGroupBox>(form, "groupBox_21")->title(), QStringLiteral(" 的其他设置"));
    m_window->pick(QStringLiteral("English"));
    QCOMPARE(byName<QLabel>(form, "label_50")->text(), QStringLiteral(" Main PCBA version:"));
    QCOMPARE(byName<QLabel>(form, "label1PTurntable")->text(), QStringLiteral(" TT"));
    QCOMPARE(byName<QGroupBox>(form, "groupBox_21")->title(), QString());

    // A double controller keeps them.
    m_window->deviceKind = DEV_DOUBLE;
    m_window->pick(chinese());
    QCOMPARE(byName<QLabel>(form, "label_50")->text(), QStringLiteral("1P 主板 PCBA 版本："));
}

// Two records with one name are both applied, in file order: label_205 and the tip end with the
// second record's text, while label_147, which only the first has, keeps what the first one set.
void TestLanguage::sameNameTwiceLastStays()
{
    QVERIFY(installPack("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<language default=\"English\">\n"
                        "<type name=\"English\"><Label label_205=\"first\" label_147=\"first only\"/>"
                        "<Tips SetParam_hint=\"first\"/></type>\n"
                        "<type name=\"English\"><Label label_205=\"second\"/><Tips SetParam_hint=\"second\"/></type>\n"
                        "</language>\n"));
    m_window = std::make_unique<LanguageWindow>();
    QCOMPARE(byName<QLabel>(m_window.get(), "label_205")->text(), QStringLiteral("second"));
    QCOMPARE(byName<QLabel>(m_window.get(), "label_147")->text(), QStringLiteral("first only"));
    QCOMPARE(tipText(m_window->languagePack.currentRecord, QStringLiteral("SetParam_hint")), QStringLiteral("second"));
}

// A default that names no record is no error: the window opens with nothing selected, and a later
// pick works as usual and replaces the unknown name in the file.
void TestLanguage::defaultWithoutRecord()
{
    QByteArray pack = captionsPack();
    // replace() does nothing when the text is not found. If the root tag in the data file changed,
    // the window would start in English and the index check below would fail.
    pack.replace("<language default=\"English\">", "<language default=\"Deutsch\">");
    QVERIFY(installPack(pack));
    m_window = std::make_unique<LanguageWindow>();
    QWidget *const form = m_window.get();
    // With no item selected, the following pick is a real index change for any language.
    QCOMPARE(byName<QComboBox>(form, "comboBox_2")->currentIndex(), -1);
    // No record applied: the form's texts, an empty current record.
    QCOMPARE(byName<QLabel>(form, "label_205")->text(), QStringLiteral("Comming!"));
    QVERIFY(m_window->languagePack.currentRecord.languageName.isEmpty());

    m_window->pick(chinese());
    QCOMPARE(byName<QGroupBox>(form, "groupBox_6")->title(), QStringLiteral("按键预览"));
    QCOMPARE(m_window->languagePack.defaultLanguage, chinese());
    QVERIFY(LanguagePackTest::readBytes(QLatin1String(kPackFile))
                .contains(QStringLiteral("<language default=\"%1\">").arg(chinese()).toUtf8()));
}

// Builds real widgets, so it needs the QApplication that this macro creates.
QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
