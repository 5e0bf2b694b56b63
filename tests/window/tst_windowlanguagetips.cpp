// The language of a connected window: the tips after a switch, and the
// E1/E4 box's caption when a board connects, with the captioned test pack.

#include "connectedwindowfixture.h"

#include "languagepacktestsupport.h"
#include "ui_veltrixoptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>

using namespace WindowWidgets;

class TestLanguageTips : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    void init();
    void tipAfterASwitchComesFromTheNewRecord();
    void e1e4CaptionAtConnection();
};

void TestLanguageTips::init()
{
    ConnectedWindowTest::init();
    QFile::remove(QStringLiteral("languagepack.xml"));
    QVERIFY(QFile::copy(QStringLiteral(VELTRIX_TEST_DATA_DIR "/language/captions.xml"),
                        QStringLiteral("languagepack.xml")));
    QFile::setPermissions(QStringLiteral("languagepack.xml"), QFile::ReadOwner | QFile::WriteOwner);
}

void TestLanguageTips::tipAfterASwitchComesFromTheNewRecord()
{
    addBoards(DEV_DOUBLE);
    openWindow();
    QVERIFY(waitConnected());
    TestWindow *w = window();
    QComboBox *languages = byName<QComboBox>(w, "comboBox_2");
    languages->setCurrentIndex(languages->findText(LanguagePackTest::chinese()));
    QCOMPARE(byName<QGroupBox>(w, "groupBox_6")->title(), QStringLiteral("按键预览"));

    // A per-mode box unchecked: one write to both boards, one tip.
    QCheckBox *box = reverseTimeCheck(w, w->workerOf(0)->run_mod);
    QVERIFY(box->isChecked());
    box->setChecked(false);
    QTRY_COMPARE_WITH_TIMEOUT(tips.count(TipKey::SetParam_hint), 1, kWaitMs);
    QCOMPARE(tips.shown.last().message, QStringLiteral("参数已保存。"));
    QCOMPARE(tips.shown.last().button, QStringLiteral("确定"));
}

void TestLanguageTips::e1e4CaptionAtConnection()
{
    addBoards(DEV_DOUBLE);
    openWindow();
    QVERIFY(waitConnected());
    // The language's plain caption gave way to the double controller's.
    QCOMPARE(byName<QCheckBox>(window(), "checkBoxE1E4")->text(), QStringLiteral("Swap E1 and E4 on both boards"));
    byName<QComboBox>(window(), "comboBox_2")->setCurrentIndex(1);
    QCOMPARE(byName<QCheckBox>(window(), "checkBoxE1E4")->text(), QStringLiteral("E1 和 E4 对换"));
}

QTEST_MAIN(TestLanguageTips)
#include "tst_windowlanguagetips.moc"
