// The window's captions in the chosen language, from a pack captioned in
// English and Chinese (tests/data/language/captions.xml): the selector's
// switch, what the walk over the widgets sets and leaves, the caption of the
// E1/E4 swap box by the model of the board that connects, and the tips a
// record's texts reach, all through the real window on the simulated bus.

#include "connectedwindowfixture.h"
#include "languagepacktestsupport.h"

#include "commandframe.h"
#include "devicekind.h"
#include "ui_veltrixoptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace WindowWidgets;

namespace {

const char kPackFile[] = "languagepack.xml";

QString chinese()
{
    return LanguagePackTest::chinese();
}

bool installPack(const QByteArray &bytes)
{
    QFile::remove(QLatin1String(kPackFile));
    return LanguagePackTest::writeBytes(QLatin1String(kPackFile), bytes);
}

QByteArray captionsPack()
{
    return LanguagePackTest::readBytes(QStringLiteral(VELTRIX_TEST_DATA_DIR "/language/captions.xml"));
}

// The part of the shipped test pack that is the Chinese record.
QByteArray chineseRecordOfPack()
{
    const QByteArray pack = captionsPack();
    return pack.mid(pack.indexOf(QStringLiteral("<type name=\"%1\">").arg(chinese()).toUtf8()));
}

} // namespace

class TestLanguage : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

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
    // Picks a language in the selector as a user does.
    void pick(const QString &language);
    // A window connected to one board of `kind`.
    TestWindow *openConnected(DeviceKind kind);
    // The user picks another sleep time: the text of the tip that says the
    // boards saved it, or an empty text when none came.
    QString savedTipText();
};

void TestLanguage::initTestCase()
{
    ConnectedWindowTest::initTestCase();
    QVERIFY(!captionsPack().isEmpty());
}

void TestLanguage::init()
{
    ConnectedWindowTest::init();
    // Each test starts from the pack as shipped with the tests.
    QVERIFY(installPack(captionsPack()));
}

void TestLanguage::pick(const QString &language)
{
    QComboBox *selector = byName<QComboBox>(window(), "comboBox_2");
    selector->setCurrentIndex(selector->findText(language));
}

TestWindow *TestLanguage::openConnected(DeviceKind kind)
{
    if (kind == DEV_DOUBLE)
        addBoards(DEV_DOUBLE);
    else
        addBoard(kind);
    TestWindow *w = openWindow();
    if (!waitConnected())
        qWarning("TestLanguage: the board did not connect");
    return w;
}

QString TestLanguage::savedTipText()
{
    const int before = tips.count(TipKey::SetParam_hint);
    QComboBox *sleep = byName<QComboBox>(window(), "comboBoxSleep");
    sleep->setCurrentIndex((sleep->currentIndex() + 1) % sleep->count());
    if (!QTest::qWaitFor([this, before] { return tips.count(TipKey::SetParam_hint) > before; }, kWaitMs))
        return QString();
    for (int i = tips.shown.size() - 1; i >= 0; --i) {
        if (tips.shown.at(i).key == QLatin1String(TipKey::SetParam_hint))
            return tips.shown.at(i).message;
    }
    return QString();
}

void TestLanguage::startsInTheFilesLanguage()
{
    TestWindow *w = openConnected(DEV_SINGLE);
    QCOMPARE(byName<QComboBox>(w, "comboBox_2")->currentText(), QStringLiteral("English"));
    // Only the English record has this one; the form says "Comming!".
    QCOMPARE(byName<QLabel>(w, "label_205")->text(), QStringLiteral("Coming soon!"));
    QCOMPARE(byName<QGroupBox>(w, "groupBox_6")->title(), QStringLiteral("Preview"));
    // The English record is the current one: its tip texts are shown.
    QCOMPARE(savedTipText(), QStringLiteral("The settings were saved."));
}

void TestLanguage::switchChangesCaptionsTabsAndDefault()
{
    TestWindow *w = openWindow();
    pick(chinese());
    QVERIFY(LanguagePackTest::readBytes(QLatin1String(kPackFile))
                .contains(QStringLiteral("<language default=\"%1\">").arg(chinese()).toUtf8()));

    QCOMPARE(byName<QPushButton>(w, "BtnChangeModeBtn")->text(), QStringLiteral("点击切换"));
    QCOMPARE(byName<QLabel>(w, "label_99")->text(), QStringLiteral("转盘转动重量："));
    QCOMPARE(byName<QGroupBox>(w, "groupBox_6")->title(), QStringLiteral("按键预览"));
    QCOMPARE(byName<QComboBox>(w, "comboBoxSleep")->itemText(0), QStringLiteral("从不休眠"));
    QCOMPARE(byName<QCheckBox>(w, "checkBoxTurntableDeadZone_1")->text(), QStringLiteral("使用全局设置"));
    QCOMPARE(byName<QRadioButton>(w, "radioButton1PBtn")->text(), QStringLiteral("作为按键："));
    QCOMPARE(byName<QTabWidget>(w, "tabWidget")->tabText(0), QStringLiteral("PS2 和蓝牙模式"));
    QCOMPARE(byName<QTabWidget>(w, "tabWidget")->tabText(6), QStringLiteral("NS 模式"));
    QCOMPARE(byName<QTabWidget>(w, "tabWidgetGlobal")->tabText(2), QStringLiteral("灯光设置"));
    // The swap box takes its plain caption at a switch, whatever the model.
    QCOMPARE(byName<QCheckBox>(w, "checkBoxE1E4")->text(), QStringLiteral("E1 和 E4 对换"));

    // The choice is the default now: the next start is in Chinese.
    closeWindow();
    w = openWindow();
    QCOMPARE(byName<QComboBox>(w, "comboBox_2")->currentText(), chinese());
    QCOMPARE(byName<QGroupBox>(w, "groupBox_6")->title(), QStringLiteral("按键预览"));

    // And back: the English record has every caption it changed.
    pick(QStringLiteral("English"));
    QCOMPARE(byName<QGroupBox>(w, "groupBox_6")->title(), QStringLiteral("Preview"));
    QCOMPARE(byName<QTabWidget>(w, "tabWidget")->tabText(0), QStringLiteral("PS2 and BLE mode"));
    QVERIFY(LanguagePackTest::readBytes(QLatin1String(kPackFile)).contains("<language default=\"English\">"));
    closeWindow();
    w = openWindow();
    QCOMPARE(byName<QComboBox>(w, "comboBox_2")->currentText(), QStringLiteral("English"));
}

void TestLanguage::keyTheSecondLacksKeepsTheFirstsText()
{
    // The Chinese record of the pack has no text for label_205.
    QVERIFY(!chineseRecordOfPack().contains("label_205="));
    TestWindow *w = openWindow();
    QLabel *label = byName<QLabel>(w, "label_205");
    QCOMPARE(label->text(), QStringLiteral("Coming soon!"));
    pick(chinese());
    QCOMPARE(label->text(), QStringLiteral("Coming soon!"));
    // Nothing was inserted for the missing key: applied again, the Chinese
    // record still leaves the text alone.
    pick(QStringLiteral("English"));
    pick(chinese());
    QCOMPARE(label->text(), QStringLiteral("Coming soon!"));
}

void TestLanguage::comboItemsUpToFourteen()
{
    TestWindow *w = openWindow();
    QComboBox *map = byName<QComboBox>(w, "comboBoxBtnMap_1");
    QComboBox *modes = byName<QComboBox>(w, "comboBox");
    const QString item20 = map->itemText(20);
    pick(chinese());
    QCOMPARE(map->itemText(14), QStringLiteral("PS 键"));
    QCOMPARE(map->itemText(0), QStringLiteral("无"));
    // Item 20 has a key in the record but lies beyond the translated items.
    QVERIFY(chineseRecordOfPack().contains("comboBoxBtnMap_1_20="));
    QCOMPARE(map->itemText(20), item20);
    // The mode selector keeps six items; a key for a seventh does nothing.
    QCOMPARE(modes->count(), 6);
    QCOMPARE(modes->findText(QStringLiteral("never shown")), -1);
    QCOMPARE(modes->itemText(5), QStringLiteral("DS4 模式 - Steam 用"));
}

void TestLanguage::runTimeLabelsKeepTheirTexts()
{
    // Texts the window writes at run time: the firmware version, the model
    // banner and slider values of the board that connected.
    TestWindow *w = openConnected(DEV_SINGLE);
    QLabel *const labels[] = {byName<QLabel>(w, "labelMapA_3"), byName<QLabel>(w, "label_97"),
                              byName<QLabel>(w, "labelReleaseTime"), byName<QLabel>(w, "labelTurntableReverseTime_1"),
                              byName<QLabel>(w, "labelSliderTurntableResisHoldTime_6")};
    QStringList shown;
    for (QLabel *label : labels) {
        // The pack has a text for each, which the walk leaves.
        QVERIFY(chineseRecordOfPack().contains(label->objectName().toUtf8() + '='));
        shown << label->text();
    }
    QCOMPARE(shown.first(), SimulatedBus::instance().devices().first().board->version());
    pick(chinese());
    for (int i = 0; i < shown.size(); ++i)
        QCOMPARE(labels[i]->text(), shown.at(i));
    pick(QStringLiteral("English"));
    for (int i = 0; i < shown.size(); ++i)
        QCOMPARE(labels[i]->text(), shown.at(i));
}

void TestLanguage::tipsFromTheNewRecord()
{
    openConnected(DEV_SINGLE);
    QCOMPARE(savedTipText(), QStringLiteral("The settings were saved."));
    pick(chinese());
    QCOMPARE(savedTipText(), QStringLiteral("参数已保存。"));
}

void TestLanguage::e1e4Caption_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::newRow("English, double") << "English" << int(DEV_DOUBLE) << "Swap E1 and E4 on both boards";
    QTest::newRow("English, single") << "English" << int(DEV_SINGLE) << "Swap E1 and E4";
    QTest::newRow("English, plus") << "English" << int(DEV_KESTRELVOX_PLUS) << "Swap E1 and E4";
    QTest::newRow("Chinese, single") << chinese() << int(DEV_SINGLE) << "E1 和 E4 对换";
    // The record lacks the double controller's key: the caption the switch
    // gave stays.
    QTest::newRow("Chinese, double without its key") << chinese() << int(DEV_DOUBLE) << "E1 和 E4 对换";
}

void TestLanguage::e1e4Caption()
{
    QFETCH(QString, language);
    QFETCH(int, kind);
    QFETCH(QString, caption);
    TestWindow *w = openWindow();
    QVERIFY(waitPassesListed(1));
    pick(language);
    QCOMPARE(byName<QComboBox>(w, "comboBox_2")->currentText(), language);
    // Then a board of that model connects.
    if (kind == DEV_DOUBLE)
        addBoards(DEV_DOUBLE);
    else
        addBoard(DeviceKind(kind));
    w->UsbPlugIn(QString());
    QVERIFY(waitPassesListed(2));
    QVERIFY(waitConnected());
    QCheckBox *box = byName<QCheckBox>(w, "checkBoxE1E4");
    QCOMPARE(box->text(), caption);
    // Nothing was inserted into the record: found again, the board gets
    // the same caption.
    w->UsbPlugIn(QString());
    QVERIFY(waitPassesListed(3));
    QVERIFY(waitConnected());
    QCOMPARE(box->text(), caption);
}

void TestLanguage::e1e4CaptionWithoutItsKey()
{
    QVERIFY(installPack("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<language default=\"English\">\n"
                        "<type name=\"English\"><CheckBox checkBoxE1E4VJD=\"double only\"/>"
                        "<Tips SetParam_hint=\"from this pack\"/></type>\n</language>\n"));
    TestWindow *w = openConnected(DEV_DOUBLE);
    // Without the plain key the double controller's key is not used either.
    QCOMPARE(byName<QCheckBox>(w, "checkBoxE1E4")->text(), QStringLiteral("E1和E4对换"));
    // The record is the current one for the tips.
    QCOMPARE(savedTipText(), QStringLiteral("from this pack"));
}

void TestLanguage::singleBoardCaptionsSurviveASwitch()
{
    // A KESTRELVOX entry board: its captions lose "1P".
    const BoardPtr entry = addBoard(DEV_KESTRELVOX_ENTRY);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    pick(chinese());
    QCOMPARE(byName<QLabel>(w, "label_50")->text(), QStringLiteral(" 主板 PCBA 版本："));
    QCOMPARE(byName<QGroupBox>(w, "groupBox_7")->title(), QStringLiteral(" 转盘设置"));
    QCOMPARE(byName<QGroupBox>(w, "groupBox_21")->title(), QStringLiteral(" 的其他设置"));
    pick(QStringLiteral("English"));
    QCOMPARE(byName<QLabel>(w, "label_50")->text(), QStringLiteral(" Main PCBA version:"));
    QCOMPARE(byName<QLabel>(w, "label1PTurntable")->text(), QStringLiteral(" TT"));
    QCOMPARE(byName<QGroupBox>(w, "groupBox_21")->title(), QString());

    // Even unconnected: found again, the board names no known model to its
    // worker after the pass's read, so each try fails and is retried.
    BoardFaults faults;
    faults.versionChangeFrom = entry->receivedCommands().count(CMD_SYNC_VERSION) + 2;
    faults.changedVersion = QStringLiteral("QM410_UNKNOWN_V01");
    entry->setFaults(faults);
    const int tries = recorder(0).count(EXEC_RECONNECT_BEGIN);
    w->UsbPlugIn(QString());
    QVERIFY(waitPassesListed(2));
    QTRY_VERIFY_WITH_TIMEOUT(recorder(0).count(EXEC_RECONNECT_BEGIN) > tries + 1, kWaitMs);
    QCOMPARE(w->sidesConnected(), quint8(0));
    pick(chinese());
    QCOMPARE(byName<QLabel>(w, "label_50")->text(), QStringLiteral(" 主板 PCBA 版本："));
    SimulatedBus::instance().unplug(entry);

    // A double controller keeps them.
    pick(QStringLiteral("English"));
    addBoards(DEV_DOUBLE);
    w->UsbPlugIn(QString());
    QVERIFY(waitPassesListed(3));
    QVERIFY(waitConnected());
    pick(chinese());
    QCOMPARE(byName<QLabel>(w, "label_50")->text(), QStringLiteral("1P 主板 PCBA 版本："));
}

void TestLanguage::sameNameTwiceLastStays()
{
    QVERIFY(installPack("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<language default=\"English\">\n"
                        "<type name=\"English\"><Label label_205=\"first\" label_147=\"first only\"/>"
                        "<Tips SetParam_hint=\"first\"/></type>\n"
                        "<type name=\"English\"><Label label_205=\"second\"/><Tips SetParam_hint=\"second\"/></type>\n"
                        "</language>\n"));
    TestWindow *w = openConnected(DEV_SINGLE);
    QCOMPARE(byName<QLabel>(w, "label_205")->text(), QStringLiteral("second"));
    QCOMPARE(byName<QLabel>(w, "label_147")->text(), QStringLiteral("first only"));
    QCOMPARE(savedTipText(), QStringLiteral("second"));
}

void TestLanguage::defaultWithoutRecord()
{
    QByteArray pack = captionsPack();
    pack.replace("<language default=\"English\">", "<language default=\"Deutsch\">");
    QVERIFY(installPack(pack));
    // A board that does not answer the read of its key maps: its tip shows
    // the built-in text, as no record is current.
    const BoardPtr board = addBoard(DEV_SINGLE);
    ReplyFault refused;
    refused.noReply = true;
    refused.readsOnly = true;
    board->setReplyFault(CMD_SYNC_KEY_MAP, refused);
    TestWindow *w = openWindow();
    QCOMPARE(byName<QComboBox>(w, "comboBox_2")->currentIndex(), -1);
    // No record applied: the form's texts.
    QCOMPARE(byName<QLabel>(w, "label_205")->text(), QStringLiteral("Comming!"));
    QTRY_COMPARE_WITH_TIMEOUT(tips.count(TipKey::ReadParam_hint1), 1, kWaitMs);
    QCOMPARE(tips.shown.first().message,
             QStringLiteral("Reading the settings from the board failed; some values shown may not be the board's."));

    pick(chinese());
    QCOMPARE(byName<QGroupBox>(w, "groupBox_6")->title(), QStringLiteral("按键预览"));
    QVERIFY(LanguagePackTest::readBytes(QLatin1String(kPackFile))
                .contains(QStringLiteral("<language default=\"%1\">").arg(chinese()).toUtf8()));
    // The Chinese record is current now, for the next start too.
    w->UsbPlugIn(QString());
    QTRY_COMPARE_WITH_TIMEOUT(tips.count(TipKey::ReadParam_hint1), 2, kWaitMs);
    QCOMPARE(tips.shown.last().message, QStringLiteral("参数读取失败。"));
    closeWindow();
    w = openWindow();
    QCOMPARE(byName<QComboBox>(w, "comboBox_2")->currentText(), chinese());
}

QTEST_MAIN(TestLanguage)
#include "tst_windowlanguage.moc"
