// Checks on the whole form: every widget with its class, parent and place in
// the creation and stacking order, the census of what the Designer file sets,
// the siblings that overlap, the style sheets in use, the slots connected by
// name and a quiet paint of every page.
#include "formsetup.h"
#include "formtestsupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMetaMethod>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>
#include <QtTest>

#include <cstring>
#include <map>

namespace {

// One widget of the fixture. The position of an entry in the vector carries meaning: entry i is
// the i-th widget created, and the tests match it with entry i + 1 of the Designer file and with
// pointer i of the form record.
struct TreeEntry
{
    QString name;
    QString parent;   // empty for the central widget
};

// The widget tree fixture: one name per line, indented one blank per level.
const QVector<TreeEntry> &widgetTree()
{
    // Read once on first use and then shared, because isPage and expectedChildOrder scan the whole
    // tree again for each name they are given.
    static const QVector<TreeEntry> tree = [] {
        QVector<TreeEntry> entries;
        QFile file(QStringLiteral(VELTRIX_TEST_DATA_DIR "/form_settings/widgettree.txt"));
        // qFatal ends the run here, since the QtTest macros leave with a bare return, which does
        // not fit a lambda that has to yield a vector.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            qFatal("missing widget tree fixture");
        // Names on the path from the root down to the latest entry. Its size is the depth at which
        // a child of that entry would stand.
        QStringList stack;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).remove(QLatin1Char('\n'));
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QString name = line.trimmed();
            // The name starts after the leading blanks, so its position in the line is the number
            // of blanks and with that the level.
            const int depth = line.indexOf(name);
            // Drops everything at this depth or deeper, so that the parent is on top. After a, b
            // at one blank and c at two blanks the stack is a, b, c. A line d at one blank cuts it
            // to a, which becomes d's parent, and the stack goes on as a, d.
            while (stack.size() > depth)
                stack.removeLast();
            // At depth 0 the stack has just been emptied and last() must not be called, so the
            // parent stays empty. An indented line needs an entry before it.
            entries.append({name, depth ? stack.last() : QString()});
            stack.append(name);
        }
        return entries;
    }();
    return tree;
}

// The class follows from the object name's prefix; two supply-voltage
// read-outs are labels despite their names.
QString classFor(const QString &name)
{
    // Pages are matched by their full names. A "tab" prefix in the table below would also take
    // tabWidget and tabWidgetGlobal, which are of another class.
    static const QSet<QString> pages = {"tabPS2BLE", "tabEAC2dx", "tabLR2", "tabBeatoraia", "tabKeyboard_2",
                                        "tabSteam", "tabNS", "tabPS2BLE_2", "tab", "tab_2", "centralwidget"};
    if (pages.contains(name))
        return QStringLiteral("QWidget");
    // This has to come before the prefix table, where "lineEdit" would turn both into QLineEdit.
    if (name == QLatin1String("lineEdit_3") || name == QLatin1String("lineEdit_4"))
        return QStringLiteral("QLabel");
    // The match is case-sensitive, hence the pairs such as Btn and btn. No prefix here is the
    // beginning of another, so the rows can stand in any order. A longer prefix that starts with
    // an existing one would have to come before it.
    static const std::pair<const char *, const char *> prefixes[] = {
        {"label", "QLabel"},          {"Btn", "QPushButton"},       {"btn", "QPushButton"},
        {"pushButton", "QPushButton"}, {"ComboBox", "QComboBox"},   {"comboBox", "QComboBox"},
        {"checkBox", "QCheckBox"},    {"lineEdit", "QLineEdit"},    {"LineEdit", "QLineEdit"},
        {"horizontalSlider", "QSlider"}, {"groupBox", "QGroupBox"}, {"radio", "QRadioButton"},
        {"Radio", "QRadioButton"},    {"progressBar", "QProgressBar"}, {"tabWidget", "QTabWidget"},
    };
    for (const auto &p : prefixes) {
        if (name.startsWith(QLatin1String(p.first)))
            return QString::fromLatin1(p.second);
    }
    // A name that no rule covers gets an empty class. That never equals a real class name, so the
    // comparisons in the tests fail for it.
    return QString();
}

// The six containers that end with a stacking list, and their lists.
const std::map<QString, QStringList> &stackingLists()
{
    // Each list runs from the bottom of the stack to the top. The lists serve twice: the file test
    // compares them with the stacking order read from the Designer file, and expectedChildOrder
    // replays them to predict the order of the built children.
    static const std::map<QString, QStringList> lists = {
        {"centralwidget",
         {"label_97", "BtnChangeModeBtn", "comboBox", "groupBox_6", "tabWidget", "comboBox_2", "label_115",
          "groupBox", "groupBox_10", "label_79", "label_80", "labelMapA_7", "label_128", "comboBoxSleep",
          "labelTestForDpi", "labelTestForDpiIcon", "tabWidgetGlobal", "pushButtonTest", "comboBox_3"}},
        {"groupBox",
         {"progressBar", "label_53", "BtnSelectFile", "label_50", "label_51", "labelMapA_4", "labelMapA_3",
          "BtnDefaultLAll_1", "label_52", "labelMapA_5", "labelMapA_6", "label_105", "BtnStartUpdate"}},
        {"groupBox_13",
         {"comboBoxEAC2x1PXY", "progressBarEAC2x1P", "label_121", "label_122", "label_123",
          "checkBoxTurntableDeadZone_2", "checkBoxTurntableResDeadZone_2", "checkBoxTurnTableRotation_2",
          "ComboBoxTurntableResDeadZone_2", "ComboBoxTurntableDeadZone_2", "ComboBoxTurnTableRotation_2",
          "label1PTurntableEAC2xMode", "checkBoxEAC2x1PXYReserve", "checkBoxTurntableReserveDeadZone_2",
          "label_133", "ComboBoxTurntableReserveDeadZone_2", "label1PDebug1"}},
        {"groupBox_14",
         {"progressBarEAC2x2P", "label_124", "label_125", "label_126", "checkBoxTurntableDeadZone_8",
          "checkBoxTurntableResDeadZone_8", "checkBoxTurnTableRotation_8", "ComboBoxTurntableDeadZone_8",
          "ComboBoxTurnTableRotation_8", "ComboBoxTurntableResDeadZone_8", "label2PTurntableEAC2xMode",
          "comboBoxEAC2x2PXY", "checkBoxEAC2x2PXYReserve", "checkBoxTurntableReserveDeadZone_8", "label_134",
          "ComboBoxTurntableReserveDeadZone_8", "label2PDebug1"}},
        {"tabEAC2dx", {"BtnDefaultKeyMouse_11", "groupBox_34", "groupBox_13", "groupBox_15", "groupBox_14"}},
        {"tabSteam", {"groupBox_4", "groupBox_2", "BtnDefaultKeyMouse_7", "groupBox_5", "groupBox_20"}},
    };
    return lists;
}

// Children of a container in the order Qt keeps them: creation order, then
// raise() moves each listed child to the top.
QStringList expectedChildOrder(const QString &container)
{
    QStringList order;
    for (const TreeEntry &e : widgetTree()) {
        if (e.parent == container)
            order << e.name;
    }
    const auto list = stackingLists().find(container);
    if (list != stackingLists().end()) {
        for (const QString &name : list->second) {
            // Removing and appending has the effect of raise(). Children a, b, c with the list c,
            // a go through a, b, c to b, c, a. Children that are not listed stay at the bottom in
            // creation order, and a listed name that is no child would be added and break the
            // comparison.
            order.removeOne(name);
            order.append(name);
        }
    }
    return order;
}

// Tells a tab page by its parent in the tree. Pages need their own treatment because QTabWidget
// moves them into an inner stacked widget, so their parentWidget() is not the tab widget. A name
// that is not in the tree is no page.
bool isPage(const QString &name)
{
    for (const TreeEntry &e : widgetTree()) {
        if (e.name == name)
            return e.parent == QLatin1String("tabWidget") || e.parent == QLatin1String("tabWidgetGlobal");
    }
    return false;
}

// Name of the named font a <font> of the Designer file writes.
QString fontSpecName(const FormTest::UiProperty &font, const QString &pointSize, bool bold)
{
    // The trailing blank makes this a different family string. At 8 points and not bold, the
    // family with the blank is KeyCapFont and the one without it is LevelFont.
    const bool blank = font.value == QLatin1String("Microsoft YaHei ");
    if (blank)
        return pointSize == QLatin1String("8") && !bold ? QStringLiteral("KeyCapFont") : QStringLiteral("?");
    if (font.value != QLatin1String("Microsoft YaHei"))
        return QStringLiteral("?");
    static const std::map<std::pair<QString, bool>, QString> specs = {
        {{"9", false}, "FormFont"},     {{"24", true}, "BannerFont"}, {{"12", false}, "IconLabelFont"},
        {{"8", true}, "SmallBoldFont"}, {{"7", false}, "VersionFont"}, {{"8", false}, "LevelFont"},
        {{"6", false}, "BadgeFont"}};
    // A size and weight outside the table become "?" and are counted under "font ?". In the census
    // that shows as a missing use of a named font or as a surplus in the font total.
    const auto it = specs.find({pointSize, bold});
    return it == specs.end() ? QStringLiteral("?") : it->second;
}

// Reads the point size and boldness of a font property straight from the file.
struct FontFacts
{
    QHash<QString, QPair<QString, bool>> byWidget;   // widget -> (point size, bold)
};

// A separate pass over the Designer file, because fontSpecName compares the value of a font
// property with a bare family name. Size and boldness are collected here by widget name, and
// uiCensus joins the two.
const FontFacts &fontFacts()
{
    static const FontFacts facts = [] {
        FontFacts f;
        QFile file(FormTest::uiFilePath());
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read the form");
        QXmlStreamReader xml(&file);
        // The widget elements that are open at this point, innermost last. A font is filed under
        // the last one when its element ends, and closing a child brings its parent back to the
        // top.
        QStringList widgets;
        QString pointSize;
        bool bold = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("widget"))
                widgets << xml.attributes().value(QLatin1String("name")).toString();
            else if (xml.isEndElement() && xml.name() == QLatin1String("widget"))
                widgets.removeLast();
            else if (xml.isStartElement() && xml.name() == QLatin1String("pointsize"))
                pointSize = xml.readElementText();
            else if (xml.isStartElement() && xml.name() == QLatin1String("bold"))
                bold = xml.readElementText() == QLatin1String("true");
            else if (xml.isEndElement() && xml.name() == QLatin1String("font"))
                f.byWidget.insert(widgets.last(), {pointSize, bold});
        }
        return f;
    }();
    return facts;
}

// Counts of the explicit settings in the Designer file, by key.
QMap<QString, int> uiCensus()
{
    // A key comes into being with the value 0 when it is first counted, so only settings that
    // occur in the file have one.
    QMap<QString, int> census;
    const FormTest::UiFile &file = FormTest::uiFile();
    const QString emptySheet;
    for (const FormTest::UiWidget &w : file.widgets) {
        // Without the window the total is 662, one less than the entries in the file, and the
        // window's own style sheet stays out of the styleSheet figure.
        if (w.className == QLatin1String("QMainWindow"))
            continue;
        ++census["widgets"];
        ++census["class " + w.className];
        if (!w.items.isEmpty()) {
            // Combos and their items are counted apart, so a combo that loses its whole list shows
            // in this figure as well as in the item total.
            ++census["combos with items"];
            census["items"] += w.items.size();
        }
        for (const FormTest::UiProperty &p : w.properties) {
            if (p.name == QLatin1String("font")) {
                // A widget with no recorded font gives an empty point size here, which
                // fontSpecName answers with "?".
                const auto facts = fontFacts().byWidget.value(w.name);
                ++census["font " + fontSpecName(p, facts.first, facts.second)];
                ++census["font"];
            } else if (p.name == QLatin1String("focusPolicy")) {
                ++census["focus " + p.value];
            } else if (p.name == QLatin1String("alignment")) {
                // The key is the flag text as the file writes it, so the same flags in another
                // order would count as another alignment.
                ++census["alignment " + p.value];
                ++census["alignment"];
            } else if (p.name == QLatin1String("styleSheet")) {
                // Empty sheets are counted in both figures. The difference, 202 - 73 = 129, is the
                // number of widgets that styleSheetsInUse must find with a sheet.
                ++census["styleSheet"];
                if (p.value.isEmpty())
                    ++census["EmptySheet"];
            } else if (p.name == QLatin1String("checked")) {
                ++census["checked " + p.value];
            } else if (p.name == QLatin1String("currentIndex")) {
                // Counted by class and not by value: the figure tells how many widgets set an
                // index, not which index they set.
                ++census["currentIndex " + w.className];
            } else if (p.name == QLatin1String("maxVisibleItems") || p.name == QLatin1String("maxLength")
                       || (p.name == QLatin1String("maximum") && w.className == QLatin1String("QProgressBar"))) {
                // The key includes the value, so combos with 16 and with 25 visible items are
                // counted apart. The class test keeps the maximum of other widgets, such as
                // sliders, out of the progress bar figure.
                ++census[p.name + " " + p.value];
            } else if (p.name == QLatin1String("enabled")) {
                ++census["enabled " + p.value];
            } else if (p.kind == QLatin1String("bool") || p.name == QLatin1String("layoutDirection")
                       || p.name == QLatin1String("orientation") || p.name == QLatin1String("sizeAdjustPolicy")) {
                // Takes the boolean settings that no branch above has claimed, and three enum
                // properties by name. A property that matches nothing in the chain is not counted,
                // so a new kind of setting needs a branch of its own.
                ++census[p.name + " " + p.value];
            }
        }
    }
    return census;
}

// Turns the text of a style sheet back into the name of its file, so that a failed comparison
// shows names. The whole text has to match: one changed blank gives "unknown sheet", a key that no
// expected map contains.
QString sheetName(const QString &text)
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> byText;
        const QStringList sheets = QDir(QStringLiteral(VELTRIX_TEST_DATA_DIR "/form/sheets"))
                                       .entryList({QStringLiteral("*.qss")}, QDir::Files);
        for (const QString &file : sheets) {
            // Cuts off the four characters of ".qss", so "BannerSheet.qss" becomes "BannerSheet".
            const QString name = file.chopped(4);
            // The text is the key, so the sheets have to differ in their text. Of two equal ones
            // only the name inserted last could be found.
            byText.insert(FormTest::sheetText(name), name);
        }
        return byText;
    }();
    return names.value(text, QStringLiteral("unknown sheet"));
}

// A window with every slot the main window connects by name. Each slot notes
// its own name when it runs.
class ProbeWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Slots that have run since the last clear, in the order they ran.
    QStringList hits;

private:
    // The slots pass __func__, which holds the bare function name without class or parameters.
    // QMetaMethod::name() gives the same form, so the test can compare the two directly.
    void hit(const char *slot) { hits << QString::fromLatin1(slot); }

private slots:
    // Each name is on_, the object name, an underscore and the signal, and the parameter list
    // selects the overload of the signal. They must be declared as slots to be listed in the
    // meta-object. Being private does not matter, because the calls go through the meta-object.
    void on_comboBox_currentIndexChanged(int) { hit(__func__); }
    void on_comboBox_2_currentIndexChanged(int) { hit(__func__); }
    void on_comboBox_3_currentIndexChanged(int) { hit(__func__); }
    void on_comboBoxSleep_currentIndexChanged(int) { hit(__func__); }
    void on_BtnChangeModeBtn_clicked() { hit(__func__); }
    void on_BtnSet1p2P_clicked() { hit(__func__); }
    void on_BtnSet1P_clicked() { hit(__func__); }
    void on_BtnSet2P_clicked() { hit(__func__); }
    void on_BtnSelectFile_clicked() { hit(__func__); }
    void on_BtnStartUpdate_clicked() { hit(__func__); }
    void on_BtnDefaultKeyMouse_14_clicked() { hit(__func__); }
    void on_pushButtonTest_clicked() { hit(__func__); }
    void on_horizontalSliderReleaseTime_valueChanged(int) { hit(__func__); }
    void on_horizontalSliderReleaseTime_sliderReleased() { hit(__func__); }
    void on_horizontalSliderPressTime_valueChanged(int) { hit(__func__); }
    void on_horizontalSliderPressTime_sliderReleased() { hit(__func__); }
    void on_horizontalSliderTurntableReverseTime_valueChanged(int) { hit(__func__); }
    void on_horizontalSliderTurntableReverseTime_sliderReleased() { hit(__func__); }
    void on_horizontalSliderTurntableHoldTime_valueChanged(int) { hit(__func__); }
    void on_horizontalSliderTurntableHoldTime_sliderReleased() { hit(__func__); }
    void on_horizontalSliderButtonBulbsEffect_valueChanged(int) { hit(__func__); }
    void on_horizontalSliderButtonBulbsEffect_sliderReleased() { hit(__func__); }
    void on_horizontalSliderButtonBrightness_valueChanged(int) { hit(__func__); }
    void on_horizontalSliderButtonBrightness_sliderReleased() { hit(__func__); }
    void on_horizontalSliderTurntableBrightness_valueChanged(int) { hit(__func__); }
    void on_horizontalSliderTurntableBrightness_sliderReleased() { hit(__func__); }
    void on_horizontalSliderLightBarBrightness_valueChanged(int) { hit(__func__); }
    void on_horizontalSliderLightBarBrightness_sliderReleased() { hit(__func__); }
    void on_horizontalSliderTurntablePWMReserveStopTime_valueChanged(int) { hit(__func__); }
    void on_horizontalSliderTurntablePWMReserveStopTime_sliderReleased() { hit(__func__); }
    void on_horizontalSliderTurntablePWMReserveStartTime_valueChanged(int) { hit(__func__); }
    void on_horizontalSliderTurntablePWMReserveStartTime_sliderReleased() { hit(__func__); }
    void on_horizontalSliderTurntablePWMStopNormalTime_valueChanged(int) { hit(__func__); }
    void on_horizontalSliderTurntablePWMStopNormalTime_sliderReleased() { hit(__func__); }
    void on_horizontalSliderTurntableBrightness_sliderPressed() { hit(__func__); }
    void on_horizontalSliderButtonBrightness_sliderPressed() { hit(__func__); }
    void on_horizontalSliderTurntableReverseTime_sliderPressed() { hit(__func__); }
    void on_horizontalSliderReleaseTime_sliderPressed() { hit(__func__); }
    void on_horizontalSliderPressTime_sliderPressed() { hit(__func__); }
    void on_horizontalSliderButtonBulbsEffect_sliderPressed() { hit(__func__); }
    void on_horizontalSliderTurntableHoldTime_sliderPressed() { hit(__func__); }
    void on_ComboBoxResolution_currentIndexChanged(int) { hit(__func__); }
    void on_ComboBoxTurntableDeadZone_currentIndexChanged(int) { hit(__func__); }
    void on_ComboBoxTurntableResDeadZone_currentIndexChanged(int) { hit(__func__); }
    void on_ComboBoxTurnTableRotation_currentIndexChanged(int) { hit(__func__); }
    void on_ComboBoxTurntableReserveDeadZone_currentIndexChanged(int) { hit(__func__); }
    void on_ComboBox1PTurntableLightStyle_currentIndexChanged(int) { hit(__func__); }
    void on_ComboBox2PTurntableLightStyle_currentIndexChanged(int) { hit(__func__); }
    void on_ComboBoxLightBar_currentIndexChanged(int) { hit(__func__); }
    void on_Btn1pLeftColor_clicked() { hit(__func__); }
    void on_Btn1pRightColor_clicked() { hit(__func__); }
    void on_Btn2pLeftColor_clicked() { hit(__func__); }
    void on_Btn2pRightColor_clicked() { hit(__func__); }
    void on_Btn1pLeftColor_2_clicked() { hit(__func__); }
    void on_comboBoxEAC2x1PXY_currentIndexChanged(int) { hit(__func__); }
    void on_comboBoxEAC2x2PXY_currentIndexChanged(int) { hit(__func__); }
    void on_checkBoxEAC2x1PXYReserve_stateChanged(int) { hit(__func__); }
    void on_checkBoxEAC2x2PXYReserve_stateChanged(int) { hit(__func__); }
    void on_checkBoxHIDturntableResistance_stateChanged(int) { hit(__func__); }
    void on_checkBoxHIDLightSupportButtons_stateChanged(int) { hit(__func__); }
    void on_checkBoxHIDLightSupportTurntable_stateChanged(int) { hit(__func__); }
    void on_checkBoxE1E4_stateChanged(int) { hit(__func__); }
    void on_checkBoxLR2Turntable_stateChanged(int) { hit(__func__); }
    void on_checkBoxLR2Turntable1_stateChanged(int) { hit(__func__); }
    void on_checkBoxLR2Turntable2_stateChanged(int) { hit(__func__); }
    void on_checkBoxControllerXYReserve1P_stateChanged(int) { hit(__func__); }
    void on_checkBoxControllerXYReserve2P_stateChanged(int) { hit(__func__); }
    void on_comboBoxControllerXY1P_currentIndexChanged(int) { hit(__func__); }
    void on_comboBoxControllerXY2P_currentIndexChanged(int) { hit(__func__); }
    // These two clicked slots take the checked state, so the test emits clicked(bool) for them.
    // The other clicked slots have no parameter.
    void on_radioButton1Panalogs_clicked(bool) { hit(__func__); }
    void on_radioButton2Panalogs_clicked(bool) { hit(__func__); }
    void on_radioButton1PBtn_clicked() { hit(__func__); }
    void on_radioButton2PBtn_clicked() { hit(__func__); }
    void on_RadioTruntableAsMouse1pAsMouse_clicked() { hit(__func__); }
    void on_RadioTruntableAsMouse1pAsKeyboard_clicked() { hit(__func__); }
    void on_RadioTruntableAsMouse2pAsMouse_clicked() { hit(__func__); }
    void on_RadioTruntableAsMouse2pAsKeyboard_clicked() { hit(__func__); }
    void on_checkBoxKeyboardTurntableReserve1p_stateChanged(int) { hit(__func__); }
    void on_checkBoxKeyboardTurntableReserve2p_stateChanged(int) { hit(__func__); }
    void on_comboBoxKnobAnalogOutput1Pxy_currentIndexChanged(int) { hit(__func__); }
    void on_comboBoxKnobAnalogOutput2Pxy_currentIndexChanged(int) { hit(__func__); }
    void on_radioBtnAnalogs1p_clicked() { hit(__func__); }
    void on_radioBtnButtons1p_clicked() { hit(__func__); }
    void on_radioBtnAnalogs2p_clicked() { hit(__func__); }
    void on_radioBtnButtons2p_clicked() { hit(__func__); }
    void on_checkBoxTurntableReserve1p_stateChanged(int) { hit(__func__); }
    void on_checkBoxTurntableReserve2p_stateChanged(int) { hit(__func__); }
};

} // namespace

// QtTest runs the private slots in the order they are declared, after initTestCase. Tests that
// only read the built widgets share m_form. The slot test needs a window with slots of its own and
// the paint test has to watch a form from its construction, so both build another one.
class TestFormWhole : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void fileTreeIsTheWidgetTree();
    void recordHoldsEveryWidgetInCreationOrder();
    void everyWidgetHasItsClassAndParent();
    void childrenInCreationOrStackingOrder();
    // The _data suffix ties this function to census(), which QtTest runs once for each row added
    // here.
    void census_data();
    void census();
    void checkStatesAfterSetup();
    void overlappingSiblings();
    void styleSheetsInUse();
    void slotsConnectedByName();
    void everyPageShowsWithoutWarnings();

private:
    // Built once in initTestCase and only read afterwards, so the tests do not depend on one
    // another. It belongs to the test object, which QTEST_MAIN creates after the application, so
    // the widgets are destroyed while the application still exists.
    std::unique_ptr<FormTest::FormWindow> m_form;
};

void TestFormWhole::initTestCase()
{
    // Checked before the form is built. If the fixture has lost or gained a line, initTestCase
    // fails and QtTest runs none of the other tests.
    QCOMPARE(widgetTree().size(), 662);
    m_form.reset(new FormTest::FormWindow);
}

void TestFormWhole::fileTreeIsTheWidgetTree()
{
    const FormTest::UiFile &file = FormTest::uiFile();
    QVERIFY2(file.ok, qPrintable(file.error));
    // Names have to be unique because the lookups go by name, both in the font facts and in the
    // built window.
    QVERIFY(file.duplicateNames.isEmpty());
    // This also keeps the access below in range: the last i is 661, and i + 1 = 662 is the last
    // index of 663 entries.
    QCOMPARE(file.widgets.size(), 663);   // the window and its 662 widgets
    for (int i = 0; i < widgetTree().size(); ++i) {
        const TreeEntry &expected = widgetTree().at(i);
        const FormTest::UiWidget &w = file.widgets.at(i + 1);
        QCOMPARE(w.name, expected.name);
        // The fixture leaves the parent of the central widget empty, while the file names the
        // window there.
        QCOMPARE(w.parent, expected.parent.isEmpty() ? QStringLiteral("VELTRIXoptions") : expected.parent);
        QCOMPARE(w.className, classFor(w.name));
        const auto list = stackingLists().find(w.name);
        // A container without an entry in stackingLists must have no stacking order in the file
        // either, so a seventh list would fail here.
        QCOMPARE(w.zorder, list == stackingLists().end() ? QStringList() : list->second);
    }
}

void TestFormWhole::recordHoldsEveryWidgetInCreationOrder()
{
    Ui_VELTRIXoptions &ui = m_form->ui();
    // The number of members follows from the size, given that the record holds nothing but
    // pointers. It has to be a compile-time constant for the array below. One widget more or less
    // changes it and fails the next check.
    constexpr int members = sizeof(Ui_VELTRIXoptions) / sizeof(QWidget *);
    QCOMPARE(members, 662);
    QWidget *pointers[members];
    // The members have different widget types, so the bytes are copied to read them all as QWidget
    // pointers. This relies on QWidget lying at the start of each of these classes, so that both
    // pointers have the same value. Index i is then the i-th declared member, which ties the order
    // of declaration to the order of creation.
    std::memcpy(pointers, &ui, sizeof ui);
    for (int i = 0; i < members; ++i) {
        // Catches a member that was left null before its name is read.
        QVERIFY(pointers[i]);
        QCOMPARE(pointers[i]->objectName(), widgetTree().at(i).name);
    }
}

void TestFormWhole::everyWidgetHasItsClassAndParent()
{
    QMainWindow *window = m_form->window();
    for (const TreeEntry &e : widgetTree()) {
        // The search goes through all levels, so exactly one hit shows that the name is unique in
        // the whole window. The other tests rely on that when they take the first match from
        // findChild.
        const QList<QWidget *> found = window->findChildren<QWidget *>(e.name);
        QVERIFY2(found.size() == 1, qPrintable(e.name));
        QWidget *w = found.first();
        // The meta-object belongs to the actual object, so a subclass would fail here even though
        // it could stand in for the expected class.
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), classFor(e.name));
        if (e.parent.isEmpty()) {
            QCOMPARE(w->parentWidget(), window);
        } else if (isPage(e.name)) {
            // indexOf looks among the pages in the inner stack and gives -1 for a widget that is
            // not one of them.
            auto *tabs = window->findChild<QTabWidget *>(e.parent);
            QVERIFY(tabs->indexOf(w) >= 0);
        } else {
            QCOMPARE(w->parentWidget()->objectName(), e.parent);
        }
    }
}

void TestFormWhole::childrenInCreationOrStackingOrder()
{
    QMainWindow *window = m_form->window();
    QSet<QString> containers;
    for (const TreeEntry &e : widgetTree())
        containers.insert(e.parent);
    // The empty name comes from the central widget, whose parent is the window, and stands for no
    // container in the tree.
    containers.remove(QString());
    for (const QString &name : qAsConst(containers)) {
        QWidget *container = window->findChild<QWidget *>(name);
        QStringList actual;
        // The children of a tab widget are its own inner parts, so the pages are read by index.
        // Their order must be that of the tree.
        if (auto *tabs = qobject_cast<QTabWidget *>(container)) {
            for (int i = 0; i < tabs->count(); ++i)
                actual << tabs->widget(i)->objectName();
        } else {
            for (QObject *o : container->children()) {
                // A combo's or a tab widget's own parts have no object name in the tree.
                if (o->isWidgetType() && !o->objectName().isEmpty() && !o->objectName().startsWith(QLatin1String("qt_")))
                    actual << o->objectName();
            }
        }
        QCOMPARE(actual, expectedChildOrder(name));
    }
}

void TestFormWhole::census_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("count");

    // Several figures depend on one another and have to be changed together. The classes add up to
    // the 662 widgets, the named fonts to 346 and the four alignments to 253, which leaves no room
    // for a kind that has no row. With 97 of 98 combos holding items, exactly one is empty.
    const std::pair<const char *, int> figures[] = {
        {"widgets", 662},
        {"class QLabel", 257}, {"class QComboBox", 98}, {"class QPushButton", 89}, {"class QCheckBox", 87},
        {"class QLineEdit", 40}, {"class QSlider", 29}, {"class QGroupBox", 26}, {"class QRadioButton", 12},
        {"class QWidget", 11}, {"class QProgressBar", 11}, {"class QTabWidget", 2},
        {"font", 346}, {"font FormFont", 279}, {"font KeyCapFont", 42}, {"font BannerFont", 1},
        {"font IconLabelFont", 2}, {"font SmallBoldFont", 4}, {"font VersionFont", 6}, {"font LevelFont", 10},
        {"font BadgeFont", 2},
        {"enabled true", 1}, {"enabled false", 1},
        {"focus Qt::NoFocus", 93}, {"focus Qt::ClickFocus", 40},
        {"layoutDirection Qt::LeftToRight", 56},
        {"styleSheet", 202}, {"EmptySheet", 73},
        {"scaledContents false", 20},
        {"alignment", 253},
        {"alignment Qt::AlignLeading|Qt::AlignLeft|Qt::AlignVCenter", 158},
        {"alignment Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter", 49},
        {"alignment Qt::AlignCenter", 45},
        {"alignment Qt::AlignLeading|Qt::AlignLeft|Qt::AlignTop", 1},
        {"wordWrap true", 7},
        {"checked true", 83}, {"checked false", 8},
        {"editable false", 1},
        {"maxVisibleItems 16", 56}, {"maxVisibleItems 25", 24},
        {"sizeAdjustPolicy QComboBox::AdjustToContentsOnFirstShow", 3}, {"frame true", 3},
        {"maxLength 100", 30}, {"maxLength 3", 10}, {"readOnly true", 30},
        {"orientation Qt::Horizontal", 29}, {"invertedAppearance false", 7}, {"tracking false", 1},
        {"maximum 255", 10}, {"textVisible false", 11},
        {"items", 1463}, {"combos with items", 97},
        {"currentIndex QComboBox", 50}, {"currentIndex QTabWidget", 2},
    };
    for (const auto &f : figures)
        QTest::newRow(f.first) << QString::fromLatin1(f.first) << f.second;
}

void TestFormWhole::census()
{
    QFETCH(QString, key);
    QFETCH(int, count);
    // Static, so the file is counted once and not again for each row.
    static const QMap<QString, int> counted = uiCensus();
    // A key that never occurred reads as 0. Since each row expects at least 1, a misspelt key
    // fails.
    QCOMPARE(counted.value(key), count);
}

void TestFormWhole::checkStatesAfterSetup()
{
    const QList<QAbstractButton *> buttons = m_form->window()->findChildren<QAbstractButton *>();
    int checkable = 0;
    int checked = 0;
    for (QAbstractButton *b : buttons) {
        // The search also returns push buttons and buttons that Qt creates itself. Only check
        // boxes and radio buttons are meant here.
        if (!qobject_cast<QCheckBox *>(b) && !qobject_cast<QRadioButton *>(b))
            continue;
        ++checkable;
        checked += b->isChecked();
    }
    // The 87 check boxes and 12 radio buttons of the census.
    QCOMPARE(checkable, 99);
    // Equal to the "checked true" figure of the census. Checking a radio button clears its
    // exclusive siblings, so the equal number shows that no setting from the file undoes another
    // during setup.
    QCOMPARE(checked, 83);
}

void TestFormWhole::overlappingSiblings()
{
    // Every pair of siblings whose rectangles share a pixel; pages lie on one
    // another in their tab widget by design and are left out.
    QSet<QString> actual;
    // Filled in tree order, so siblings[i] was created before siblings[j] and each pair below
    // starts with the earlier widget.
    QHash<QString, QVector<QWidget *>> byParent;
    for (const TreeEntry &e : widgetTree()) {
        if (!e.parent.isEmpty() && !isPage(e.name))
            byParent[e.parent] << m_form->window()->findChild<QWidget *>(e.name);
    }
    for (auto it = byParent.cbegin(); it != byParent.cend(); ++it) {
        const QVector<QWidget *> &siblings = it.value();
        for (int i = 0; i < siblings.size(); ++i) {
            for (int j = i + 1; j < siblings.size(); ++j) {
                // Geometry is relative to the parent, so it can only be compared between siblings.
                // Rectangles that merely touch are no pair: one that covers the columns 0 to 9 and
                // one that starts at 10 share no pixel.
                if (siblings[i]->geometry().intersects(siblings[j]->geometry()))
                    actual << siblings[i]->objectName() + QLatin1Char('/') + siblings[j]->objectName();
            }
        }
    }

    QSet<QString> expected;
    // The banner lies across the whole top row.
    for (const char *topRow : {"BtnChangeModeBtn", "comboBox", "comboBox_2", "label_115", "label_79", "label_80",
                               "labelMapA_7", "label_128", "comboBoxSleep", "labelTestForDpi", "labelTestForDpiIcon",
                               "pushButtonTest", "comboBox_3"}) {
        const QString other = QString::fromLatin1(topRow);
        // The two exceptions are created before label_97 and therefore stand first in their pairs.
        // The others come after it.
        expected << (other == QLatin1String("BtnChangeModeBtn") || other == QLatin1String("comboBox")
                         ? other + QStringLiteral("/label_97")
                         : QStringLiteral("label_97/") + other);
    }
    // The left name in each pair is again the widget created first. Swapping the two would give a
    // string that the loop above never builds.
    expected << "BtnSet1p2P/BtnSet1P" << "BtnSet1p2P/BtnSet2P"                // role buttons
             << "progressBar/label_53"                                        // file name over the bar
             << "label_50/labelMapA_4" << "label_51/labelMapA_3"              // version captions
             << "label_52/labelMapA_6" << "labelMapA_5/label_105"
             << "radioButton1PBtn/label1PDebug3"                              // 1P mode-3 button radio
             << "label_44/label_94" << "label_113/label_103" << "label_94/label_5"   // global turntable page
             << "label_93/label_5" << "label_143/label_148"
             << "BtnDefaultLAll_10/labelTurntablePWMStopNormalTime"
             << "label_3/label_275" << "label/label_309";                    // global light page
    // A QSet has no fixed order, so both sides are sorted before they are compared as lists.
    QStringList actualPairs = actual.values();
    QStringList expectedPairs = expected.values();
    actualPairs.sort();
    expectedPairs.sort();
    QCOMPARE(actualPairs, expectedPairs);
    // The 13 pairs with the banner and the 16 listed one by one.
    QCOMPARE(actualPairs.size(), 29);
}

void TestFormWhole::styleSheetsInUse()
{
    QMainWindow *window = m_form->window();
    // The window is not part of the widget tree, so the loop below does not reach its sheet.
    QCOMPARE(sheetName(window->styleSheet()), QStringLiteral("WindowSheet"));

    QMap<QString, int> uses;
    int widgets = 0;
    for (const TreeEntry &e : widgetTree()) {
        // styleSheet() returns only what was set on the widget itself, not what it takes over from
        // its parent or the window.
        const QString sheet = window->findChild<QWidget *>(e.name)->styleSheet();
        if (sheet.isEmpty())
            continue;
        ++widgets;
        ++uses[sheetName(sheet)];
    }
    const QMap<QString, int> expected = {
        {"GradientButtonSheet", 1},   {"PreviewKeySheet", 1},         {"FnKeyCapSheet", 2},
        {"SalmonButtonSheet", 3},     {"BannerSheet", 1},             {"TurntableCapSheet", 12},
        {"RestoreButtonSheet", 11},   {"DebugLabelSheet", 6},         {"UnderlineEditSheet", 4},
        {"NoBorderSheet", 64},        {"UnderlineEditPaddedSheet", 2}, {"LanguageIconSheet", 1},
        {"DimBoldCaptionSheet", 4},   {"VersionTextSheet", 4},        {"DimSmallCaptionSheet", 1},
        {"WeightGroupSheet", 1},      {"DimCaptionSheet", 1},         {"SideBadgeSheet", 2},
        {"BannerVersionSheet", 1},    {"SleepIconSheet", 1},          {"ZoomIconSheet", 1},
        {"CyanColorButtonSheet", 2},  {"MagentaColorButtonSheet", 2}, {"CyanColorButtonDarkTextSheet", 1},
    };
    QCOMPARE(uses, expected);
    QCOMPARE(uses.size(), 24);
    // The sum of the uses above, and also the 202 sheets of the census less the 73 empty ones.
    QCOMPARE(widgets, 129);
}

void TestFormWhole::slotsConnectedByName()
{
    // Created before the setup, so that it is already listening when the form is built and the
    // slots are connected.
    FormTest::WarningCatcher warnings;
    ProbeWindow probe;
    Ui_VELTRIXoptions ui;
    setupForm(&ui, &probe);
    // A slot that ran during the setup would have left its name here. The connections therefore
    // have to be made after indexes, slider values and check states are set.
    QVERIFY2(probe.hits.isEmpty(), qPrintable(probe.hits.join(QLatin1Char(' '))));
    QCOMPARE(warnings.caught(), QStringList());

    // Emit each slot's signal on its widget: exactly that slot runs.
    const QMetaObject *meta = probe.metaObject();
    int slotCount = 0;
    // Starting at the offset skips the methods inherited from QMainWindow and its bases.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod slot = meta->method(i);
        const QString name = QString::fromLatin1(slot.name());
        if (!name.startsWith(QLatin1String("on_")))
            continue;
        ++slotCount;
        // The last underscore is the border, because object names contain underscores too. In
        // on_comboBox_2_currentIndexChanged it is at 13, so the ten characters from 3 on give
        // comboBox_2 and the rest is the signal.
        const int split = name.lastIndexOf(QLatin1Char('_'));
        const QString objectName = name.mid(3, split - 3);
        // The slot's parameter types complete the signature, for example currentIndexChanged(int),
        // as indexOfSignal expects it.
        const QByteArray signature = name.mid(split + 1).toLatin1() + '('
                                     + slot.parameterTypes().join(',') + ')';
        QWidget *widget = probe.findChild<QWidget *>(objectName);
        QVERIFY2(widget, qPrintable(objectName));
        // Qt also registers clicked(bool), whose argument has a default, as clicked(), so the
        // slots without a parameter find their signal as well.
        const int signalIndex = widget->metaObject()->indexOfSignal(signature.constData());
        QVERIFY2(signalIndex >= 0, signature.constData());
        const QMetaMethod signal = widget->metaObject()->method(signalIndex);

        probe.hits.clear();
        // Invoking the signal itself leaves the state of the widget alone and works where setting
        // a value would change nothing and emit nothing. A slot with another parameter type
        // matches no branch, so the flag stays false and the test fails with the slot's name.
        bool invoked = false;
        if (slot.parameterCount() == 0)
            invoked = signal.invoke(widget, Qt::DirectConnection);
        else if (slot.parameterType(0) == QMetaType::Int)
            invoked = signal.invoke(widget, Qt::DirectConnection, Q_ARG(int, 1));
        else if (slot.parameterType(0) == QMetaType::Bool)
            invoked = signal.invoke(widget, Qt::DirectConnection, Q_ARG(bool, true));
        QVERIFY2(invoked, qPrintable(name));
        // The whole list is compared, so a slot that ran twice and a slot of another widget that
        // ran along with it both fail.
        QCOMPARE(probe.hits, QStringList{name});
    }
    // Keeps the loop from passing with fewer slots, for instance when one no longer begins with
    // on_ and is skipped.
    QCOMPARE(slotCount, 87);
}

void TestFormWhole::everyPageShowsWithoutWarnings()
{
    // Every warning counts, not just the style-sheet and pixmap ones.
    FormTest::WarningCatcher warnings({QString()});
    // Created after the catcher, so warnings from the construction count as well as those from
    // painting.
    FormTest::FormWindow form;
    form.window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.window()));
    for (QTabWidget *tabs : {form.ui().tabWidget, form.ui().tabWidgetGlobal}) {
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            // Retries while events are processed, since a page need not be visible at once after
            // the switch.
            QTRY_VERIFY(tabs->widget(i)->isVisible());
            // grab() paints the window into a pixmap, but only the current page of each tab widget
            // is part of it. That is why each page is brought to the front in turn.
            const QImage image = form.window()->grab().toImage();
            QVERIFY(!image.isNull());
        }
    }
    // Compared once after the last page. A failure shows the text of a warning but not the page it
    // came from.
    QCOMPARE(warnings.caught(), QStringList());
}

// Supplies main() with the application object the widgets need. The include after it brings in the
// moc output for the two Q_OBJECT classes, which are defined in this source and not in a header.
QTEST_MAIN(TestFormWhole)
#include "tst_form_whole.moc"
