// The layout decisions by model and connection, without widgets.

#include "devicekind.h"
#include "devicelayout.h"

#include <QtTest>

using namespace DeviceLayout;

// Checks the pure functions that choose what the device window shows for a model number, a role
// and a connection state: the page plan, key positions, side indicators, edited captions,
// translated texts and style sheets. Most tests come in pairs: Qt Test runs the _data function
// first, then the test body once for each row it added. QTEST compares a result with the column of
// the given name, so column names and types must match the body. No state passes from one test to
// another. The metatype declaration lets Indicator be a column type.
Q_DECLARE_METATYPE(DeviceLayout::Indicator)

class TestDeviceLayout : public QObject
{
    Q_OBJECT

private slots:
    void plans_data();
    void plans();
    void compactRows();
    void stepRowEdges();
    void styledSides_data();
    void styledSides();
    void indicators_data();
    void indicators();
    void captionRules_data();
    void captionRules();
    void captionEdits_data();
    void captionEdits();
    void captionsOfTheModel_data();
    void captionsOfTheModel();
    void languageTexts();
    void readingsAmongCaptions_data();
    void readingsAmongCaptions();
    void weightLevels();
    void sheets();
};

// Models 0 to 4 are double, plus, entry, factory and single. The double keeps its turntable at
// (10, 130) for either role. For the other models the role decides: 0 gives x = 130 and 1 gives x
// = 360, both at y = 125. Only the plus has the light bar, and only the single has the extras.
void TestDeviceLayout::plans_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("isDouble");
    QTest::addColumn<bool>("lightBar");
    QTest::addColumn<bool>("extras");
    QTest::addColumn<QPoint>("turntable");

    QTest::newRow("double, 1P") << 0 << 0 << true << false << false << QPoint(10, 130);
    QTest::newRow("double, 2P") << 0 << 1 << true << false << false << QPoint(10, 130);
    QTest::newRow("plus, 1P") << 1 << 0 << false << true << false << QPoint(130, 125);
    QTest::newRow("plus, 2P") << 1 << 1 << false << true << false << QPoint(360, 125);
    QTest::newRow("entry, 2P") << 2 << 1 << false << false << false << QPoint(360, 125);
    QTest::newRow("factory, 1P") << 3 << 0 << false << false << false << QPoint(130, 125);
    QTest::newRow("single, 1P") << 4 << 0 << false << false << true << QPoint(130, 125);
    QTest::newRow("single, 2P") << 4 << 1 << false << false << true << QPoint(360, 125);
    // A role that is neither 0 nor 1 is laid out as 1P: role 7 gives x = 130, not 360.
    QTest::newRow("single, role 7") << 4 << 7 << false << false << true << QPoint(130, 125);
}

void TestDeviceLayout::plans()
{
    QFETCH(int, model);
    QFETCH(int, role);
    const Plan plan = planFor(model, role);
    QTEST(plan.doubleController, "isDouble");
    QTEST(plan.lightBar, "lightBar");
    QTEST(plan.singleExtras, "extras");
    QTEST(plan.turntable, "turntable");
}

// Pins the exact positions. Within each row the keys are 35 apart, but the rows start at different
// x values (205, 225, 210), so one row can't be derived from another by moving it down.
void TestDeviceLayout::compactRows()
{
    QCOMPARE(compactExtraKeys(), QVector<QPoint>({{205, 60}, {240, 60}, {275, 60}, {310, 60}}));
    QCOMPARE(compactUpperKeys(), QVector<QPoint>({{225, 110}, {260, 110}, {295, 110}}));
    QCOMPARE(compactLowerKeys(), QVector<QPoint>({{210, 165}, {245, 165}, {280, 165}, {315, 165}}));
}

void TestDeviceLayout::stepRowEdges()
{
    // The end is exclusive: from 0 in steps of 10 up to 30 gives 0, 10 and 20, but not 30. The
    // last argument is the y shared by all points.
    QCOMPARE(stepRow(0, 10, 30, 1), QVector<QPoint>({{0, 1}, {10, 1}, {20, 1}}));
    QVERIFY(stepRow(30, 10, 30, 1).isEmpty());
    // A step of 0 would never reach the end, so it has to give an empty row instead of looping.
    QVERIFY(stepRow(0, 0, 30, 1).isEmpty());
}

// The kind decides whether the role counts at all. Plus, entry and single (1, 2, 4) give side 0
// even for role 1. Double, factory and no kind (0, 3, 5) follow the role, and there a value such
// as 255 counts as side 1 just as 1 does.
void TestDeviceLayout::styledSides_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("side");
    QTest::newRow("role 0, double") << 0 << 0 << 0;
    QTest::newRow("role 1, double") << 1 << 0 << 1;
    QTest::newRow("role 255, double") << 255 << 0 << 1;
    QTest::newRow("role 1, plus") << 1 << 1 << 0;
    QTest::newRow("role 1, entry") << 1 << 2 << 0;
    QTest::newRow("role 1, factory") << 1 << 3 << 1;
    QTest::newRow("role 1, single") << 1 << 4 << 0;
    QTest::newRow("role 255, none") << 255 << 5 << 1;
}

void TestDeviceLayout::styledSides()
{
    QFETCH(int, role);
    QFETCH(int, kind);
    // The role column is an int, but the function takes a byte. 255 is the largest value that
    // survives the cast, so a larger one in a new row would wrap round.
    QTEST(styledSide(quint8(role), kind), "side");
}

// A change on one side must not disturb the other, so the other side gets Keep rather than a look
// of its own. With role 1 connecting, 2P becomes Active and 1P is left as it is.
void TestDeviceLayout::indicators_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("anyConnected");
    QTest::addColumn<Indicator>("side1P");
    QTest::addColumn<Indicator>("side2P");

    QTest::newRow("2P connects") << true << 1 << 0 << true << Indicator::Keep << Indicator::Active;
    QTest::newRow("1P connects") << true << 0 << 0 << true << Indicator::Active << Indicator::Keep;
    QTest::newRow("1P leaves, 2P stays") << false << 0 << 0 << true << Indicator::Inactive << Indicator::Keep;
    // anyConnected overrides the event: even with connected true, both sides go Inactive when it
    // is false.
    QTest::newRow("nothing connected") << true << 0 << 0 << false << Indicator::Inactive << Indicator::Inactive;
    // Kinds 4 and 5 use neither indicator, so both are set Inactive and not kept, which clears a
    // look left by an earlier device.
    QTest::newRow("single board") << true << 0 << 4 << true << Indicator::Inactive << Indicator::Inactive;
    QTest::newRow("no kind") << true << 1 << 5 << true << Indicator::Inactive << Indicator::Inactive;
}

void TestDeviceLayout::indicators()
{
    QFETCH(bool, connected);
    QFETCH(int, role);
    QFETCH(int, kind);
    QFETCH(bool, anyConnected);
    const Indicators look = indicatorsFor(connected, quint8(role), kind, anyConnected);
    QTEST(look.side1P, "side1P");
    QTEST(look.side2P, "side2P");
}

// The entry model drops the side from its captions even with nothing connected, while the plus
// does so only with a connection. The other kinds keep the full captions.
void TestDeviceLayout::captionRules_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("anyConnected");
    QTest::addColumn<bool>("drops");
    QTest::newRow("entry, nothing connected") << 2 << false << true;
    QTest::newRow("plus, connected") << 1 << true << true;
    QTest::newRow("plus, nothing connected") << 1 << false << false;
    QTest::newRow("single") << 4 << true << false;
    QTest::newRow("double") << 0 << true << false;
    QTest::newRow("factory") << 3 << true << false;
}

void TestDeviceLayout::captionRules()
{
    QFETCH(int, kind);
    QFETCH(bool, anyConnected);
    QTEST(dropsSideFromCaptions(kind, anyConnected), "drops");
}

// The two edits are checked on their own here. without1P removes each "1P" and nothing around it,
// so "Others for 1P and 2P" keeps two spaces in a row. afterFirst2P returns what follows the first
// "2P", or the whole text if there is none. Both are case-sensitive.
void TestDeviceLayout::captionEdits_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("without1P");
    QTest::addColumn<QString>("after2P");
    QTest::newRow("1P TT") << "1P TT" << " TT" << "1P TT";
    QTest::newRow("twice") << "1P and 1P" << " and " << "1P and 1P";
    // The text ends with its first "2P", so nothing is left after it and the result is empty.
    QTest::newRow("others") << "Others for 1P and 2P" << "Others for  and 2P" << "";
    QTest::newRow("text after 2P") << "a 2P b 2P" << "a 2P b 2P" << " b 2P";
    QTest::newRow("lower case") << "1p 2p" << "1p 2p" << "1p 2p";
    QTest::newRow("empty") << "" << "" << "";
}

void TestDeviceLayout::captionEdits()
{
    QFETCH(QString, caption);
    QTEST(without1P(caption), "without1P");
    QTEST(afterFirst2P(caption), "after2P");
}

// The drops flag comes first: when it is false the full text is shown, whichever edit the caption
// has. When it is true the edit applies, and a box text without "2P" passes through unchanged.
void TestDeviceLayout::captionsOfTheModel_data()
{
    QTest::addColumn<QString>("full");
    QTest::addColumn<bool>("afterFirst2P");
    QTest::addColumn<bool>("drops");
    QTest::addColumn<QString>("shown");
    QTest::newRow("entry") << "1P TT" << false << true << " TT";
    QTest::newRow("double") << "1P TT" << false << false << "1P TT";
    QTest::newRow("entry, right-hand box") << "Others for 1P and 2P" << true << true << "";
    QTest::newRow("double, right-hand box") << "Others for 1P and 2P" << true << false << "Others for 1P and 2P";
    QTest::newRow("entry, box without 2P") << " rest" << true << true << " rest";
}

void TestDeviceLayout::captionsOfTheModel()
{
    QFETCH(QString, full);
    QFETCH(bool, afterFirst2P);
    QFETCH(bool, drops);
    const CaptionEdit edit = afterFirst2P ? CaptionEdit::AfterFirst2P : CaptionEdit::Without1P;
    QTEST(captionFor(full, edit, drops), "shown");
    // The edit starts from the full text each time: applied twice, it is the same.
    QTEST(captionFor(full, edit, drops), "shown");
}

// Two records share the name English, with another language between them, to show that lookup goes
// through the whole list and does not stop at the first match.
void TestDeviceLayout::languageTexts()
{
    LanguageRecord first;
    first.languageName = QStringLiteral("English");
    first.labelTexts.insert(QStringLiteral("label_50"), QStringLiteral("first"));
    first.labelTexts.insert(QStringLiteral("label_51"), QStringLiteral("only first"));
    LanguageRecord other;
    other.languageName = QStringLiteral("Other");
    other.labelTexts.insert(QStringLiteral("label_50"), QStringLiteral("other"));
    LanguageRecord second;
    second.languageName = QStringLiteral("English");
    second.labelTexts.insert(QStringLiteral("label_50"), QStringLiteral("second"));
    second.groupBoxTexts.insert(QStringLiteral("groupBox_7"), QStringLiteral("box"));
    const QVector<LanguageRecord> records{first, other, second};
    const QString english = QStringLiteral("English");

    // Records of one name apply in turn: the last entry stands.
    QCOMPARE(languageText(records, english, &LanguageRecord::labelTexts, QStringLiteral("label_50")),
             std::optional<QString>(QStringLiteral("second")));
    // The later English record has no label_51, so the earlier entry still stands: records are
    // merged key by key, not replaced as a whole.
    QCOMPARE(languageText(records, english, &LanguageRecord::labelTexts, QStringLiteral("label_51")),
             std::optional<QString>(QStringLiteral("only first")));
    QCOMPARE(languageText(records, english, &LanguageRecord::groupBoxTexts, QStringLiteral("groupBox_7")),
             std::optional<QString>(QStringLiteral("box")));
    // Another kind of widget, another language, or no entry: none.
    QCOMPARE(languageText(records, english, &LanguageRecord::checkBoxTexts, QStringLiteral("label_50")),
             std::optional<QString>());
    QCOMPARE(languageText(records, QStringLiteral("Missing"), &LanguageRecord::labelTexts, QStringLiteral("label_50")),
             std::optional<QString>());
    QCOMPARE(languageText(records, english, &LanguageRecord::labelTexts, QStringLiteral("label_275")),
             std::optional<QString>());
}

// Separates labels that currently show a number from those that show a caption. A leading digit is
// not enough, as "1P TT" shows; a minus sign is accepted, and empty text is no reading.
void TestDeviceLayout::readingsAmongCaptions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("reading");
    QTest::newRow("counter") << "999" << true;
    QTest::newRow("position 0") << "0" << true;
    QTest::newRow("negative") << "-12" << true;
    QTest::newRow("caption") << "1P TT" << false;
    QTest::newRow("dropped caption") << " TT" << false;
    QTest::newRow("empty") << "" << false;
}

void TestDeviceLayout::readingsAmongCaptions()
{
    QFETCH(QString, text);
    QTEST(showsReading(text), "reading");
}

// The version text decides. KESTRELVOX in capitals rules the levels out, whatever follows it,
// while the lower-case spelling does not. An empty version counts as having them.
void TestDeviceLayout::weightLevels()
{
    QVERIFY(hasWeightLevels(QStringLiteral("QM410_VJD-QXV_V12_20250519")));
    QVERIFY(hasWeightLevels(QString()));
    QVERIFY(!hasWeightLevels(QStringLiteral("QM410_KESTRELVOX+_V3")));
    QVERIFY(!hasWeightLevels(QStringLiteral("QM410_KESTRELVOX-Entry-Model_V1")));
    QVERIFY(hasWeightLevels(QStringLiteral("QM410_kestrelvox_V1")));
}

// The sheets are compared character for character, spaces included, so any edit to a style has to
// be made here too. The flag changes only the text colour of the banner, but both the text and
// background colours of the indicator.
void TestDeviceLayout::sheets()
{
    QCOMPARE(bannerSheet(true), QStringLiteral("color: rgba(255,191,0,255); font: 24pt; border: 0px; padding: 0px 0px; "
                                               "font-weight: bold; background-color: #191919;"));
    QCOMPARE(bannerSheet(false), QStringLiteral("color: #444444; font: 24pt; border: 0px; padding: 0px 0px; "
                                                "font-weight: bold; background-color: #191919;"));
    QCOMPARE(sideIndicatorSheet(true),
             QStringLiteral("color: #191919; border: 0px groove #2d2d2d; background-color: rgba(255,191,0,255); "
                            "padding: 0px 0px; border-radius: 8px; font-size: 6pt;"));
    QCOMPARE(sideIndicatorSheet(false),
             QStringLiteral("color: #aaaaaa; border: 0px groove #2d2d2d; background-color: #272727; "
                            "padding: 0px 0px; border-radius: 8px; font-size: 6pt;"));
}

// No application object is created, which is enough because the tests use only values and need no
// event loop.
QTEST_APPLESS_MAIN(TestDeviceLayout)
#include "tst_devicelayout.moc"
