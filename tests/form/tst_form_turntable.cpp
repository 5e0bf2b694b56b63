// The twelve turntable boxes of the six mode pages: the core grid every box
// shares, the extras of modes 1 and 3 to 5, initial states, the slots the
// form connects by name, and what the Designer file writes for them.
#include "formsetup.h"
#include "formtestsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QtTest>

#include <iterator>

namespace {

// One turntable box and the core widgets whose names follow no rule.
struct Box
{
    // Object name of the group box. It is also the data row name in coreGrid and childrenOrder,
    // and boxForSuffix hands it to families as the expected parent, so it must be unique in the
    // table.
    const char *name;
    const char *page;
    // Index of the page in the tab widget, which coreGrid checks, and the base from which suffixOf
    // numbers the box's combos and check boxes. Moving a tab therefore affects both meanings.
    int mode;
    bool twoP;
    const char *captions[4];  // start, reverse and resistance dead zone, rotation weight
    // The 80 by 80 label at the right of the box. Its name follows the page rather than the
    // suffix, so it has to be listed.
    const char *round;
    const char *progress;     // empty on the LR2 page
    // Start value on the bar's 0 to 255 scale. It is read only when a bar name is given, so the 0
    // of the LR2 rows is never compared.
    int progressValue;
    // When this is empty, coreGrid demands that the box holds no label with Debug in its name, so
    // leaving a name out is a check of its own and not a skipped one.
    const char *debug;        // modes 1 to 3 only
    // Key for FormTest::sheetText, not the style sheet text itself. The census uses the same key
    // in its value counts.
    const char *sheet;
};

// Two rows per mode, 1P before 2P. coreGrid passes row indices into this table, while the other
// tests walk it or look boxes up by name. The mode and twoP columns must together give each suffix
// from 1 to 12 exactly once, because families uses the result of boxForSuffix without a null
// check.
const Box kBoxes[] = {
    {"groupBox_7", "tabPS2BLE", 0, false, {"label_100", "label_136", "label_101", "label_99"},
     "label1PTurntablePS2Mode", "progressBarPS21P", 24, "", "EmptySheet"},
    {"groupBox_9", "tabPS2BLE", 0, true, {"label_140", "label_137", "label_141", "label_139"},
     "label2PTurntablePS2Mode", "progressBarPS22P", 24, "", "EmptySheet"},
    {"groupBox_13", "tabEAC2dx", 1, false, {"label_122", "label_133", "label_123", "label_121"},
     "label1PTurntableEAC2xMode", "progressBarEAC2x1P", 96, "label1PDebug1", "EmptySheet"},
    {"groupBox_14", "tabEAC2dx", 1, true, {"label_125", "label_134", "label_126", "label_124"},
     "label2PTurntableEAC2xMode", "progressBarEAC2x2P", 128, "label2PDebug1", "EmptySheet"},
    {"groupBox_32", "tabLR2", 2, false, {"label_189", "label_119", "label_190", "label_188"},
     "label1PTurntableLR2Mode", "", 0, "label1PDebug2", "EmptySheet"},
    {"groupBox_31", "tabLR2", 2, true, {"label_186", "label_129", "label_187", "label_185"},
     "label2PTurntableLR2Mode", "", 0, "label2PDebug2", "EmptySheet"},
    {"groupBox_37", "tabBeatoraia", 3, false, {"label_200", "label_112", "label_201", "label_199"},
     "label1PTurntableControllerMode", "progressBarController1P", 24, "label1PDebug3", "EmptySheet"},
    {"groupBox_38", "tabBeatoraia", 3, true, {"label_203", "label_118", "label_204", "label_202"},
     "label2PTurntableControllerMode", "progressBarController2P", 24, "label2PDebug3", "EmptySheet"},
    {"groupBox_11", "tabKeyboard_2", 4, false, {"label_109", "label_104", "label_110", "label_108"},
     "label1PTurntableKeyboardMode", "progressBarKeyboard1P", 96, "", "UnderlineEditPaddedSheet"},
    {"groupBox_12", "tabKeyboard_2", 4, true, {"label_116", "label_106", "label_117", "label_114"},
     "label2PTurntableKeyboardMode", "progressBarKeyboard2P", 128, "", "UnderlineEditPaddedSheet"},
    {"groupBox_2", "tabSteam", 5, false, {"label_96", "label_107", "label_98", "label_95"},
     "label1PTurntableDS4Mode", "progressBarDS41P", 24, "", "EmptySheet"},
    {"groupBox_5", "tabSteam", 5, true, {"label_131", "label_111", "label_132", "label_130"},
     "label2PTurntableDS4Mode", "progressBarDS42P", 24, "", "EmptySheet"},
};

// The suffixes run through the 1P boxes first and then the 2P boxes: modes 0 to 5 give 1 to 6 on
// the 1P side and 7 to 12 on the 2P side. For example, groupBox_32 (mode 2, 1P) has suffix 3 and
// groupBox_31 (mode 2, 2P) has suffix 9.
int suffixOf(const Box &box)
{
    return box.mode + (box.twoP ? 7 : 1);
}

// Inverse of suffixOf by a search of the table. Suffix 10 finds groupBox_38, since 3 + 7 = 10; a
// number outside 1 to 12 gives null.
const Box *boxForSuffix(int k)
{
    for (const Box &box : kBoxes) {
        if (suffixOf(box) == k)
            return &box;
    }
    return nullptr;
}

// The four combo families of the core, in row order, with their item counts.
struct Family
{
    // Name up to and including the underscore; the tests append the suffix number to it.
    const char *combo;
    const char *check;
    // Entry count of the combo. The check box of the same family has no count, and families_data
    // passes -1 for it.
    int items;
};

// The position in this table is the row in the box: coreGrid uses one index for the family, for
// the caption in Box::captions and for the row's y position. Reordering the entries means
// reordering the captions of all twelve boxes too.
const Family kFamilies[] = {
    {"ComboBoxTurntableDeadZone_", "checkBoxTurntableDeadZone_", 14},
    {"ComboBoxTurntableReserveDeadZone_", "checkBoxTurntableReserveDeadZone_", 14},
    {"ComboBoxTurntableResDeadZone_", "checkBoxTurntableResDeadZone_", 11},
    {"ComboBoxTurnTableRotation_", "checkBoxTurnTableRotation_", 10},
};

// The font names are keys that FormTest::fontSpec turns into family, size and weight. The census
// counts fonts under the same names.
const QString kFormFont = QStringLiteral("FormFont");
const QString kKeyCapFont = QStringLiteral("KeyCapFont");
// Qt gives AlignLeading the same value as AlignLeft, so on a live label this equals left plus
// vertical centre. The longer spelling is the one the census expects from the Designer file.
const Qt::Alignment kCaptionAlignment = Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter;

// The one overlap among the boxes' children: the mode-3 1P button
// radio reaches 2 pixels into the debug label below it.
const QStringList kAllowedOverlap = {QStringLiteral("radioButton1PBtn"), QStringLiteral("label1PDebug3")};

// Reads a fixture in which each line holds a box name followed by its children, separated by
// spaces. A line "groupBox_7 a b" becomes the entry groupBox_7 with the list a, b. If a box name
// occurs twice, the later line replaces the earlier one.
QMap<QString, QStringList> readLists(const QString &fileName)
{
    QMap<QString, QStringList> lists;
    // The directory is a string literal from the build, joined to the rest of the path at compile
    // time, so it has to be defined as a quoted string.
    QFile file(QStringLiteral(VELTRIX_TEST_DATA_DIR "/form_turntable/%1").arg(fileName));
    // A missing fixture ends the whole test program. An empty map would instead turn up later as a
    // confusing order mismatch.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("missing fixture %s", qPrintable(file.fileName()));
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Skipping blank lines is also what makes takeFirst below valid: a trimmed line that is
        // not empty yields at least one word.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString box = words.takeFirst();
        lists.insert(box, words);
    }
    return lists;
}

// The one widget of this name and class below root; null when missing or not unique.
template <typename T>
T *widget(QWidget *root, const QString &name)
{
    // The search asks for QWidget and not for T, so a second widget of the same name counts as a
    // duplicate even when its class differs. The cast afterwards gives null for a single widget of
    // the wrong class. The search goes through all levels below root, which is why callers compare
    // parentWidget separately.
    const QList<QWidget *> found = root->findChildren<QWidget *>(name);
    if (found.size() != 1)
        return nullptr;
    return qobject_cast<T *>(found.first());
}

// The widget has a font of its own, and it is this named font.
bool hasOwnFont(const QWidget *w, const QString &specName)
{
    // Comparing the values alone is not enough, because a widget that inherits the same font from
    // its parent would pass too. WA_SetFont tells whether a font was set on the widget itself.
    const FormTest::FontSpec font = FormTest::fontSpec(specName);
    const QFont f = w->font();
    return w->testAttribute(Qt::WA_SetFont) && f.family() == font.family && f.pointSize() == font.pointSize
           && f.bold() == font.bold && !f.italic();
}

// A count map as lines, so that a failed comparison names the entry.
QStringList lines(const QMap<QString, int> &map)
{
    // QMap iterates in key order, so equal maps give equal lists, and QCOMPARE on two string lists
    // reports the first index at which they differ.
    QStringList list;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        list << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
    return list;
}

// Gives the class and the geometry relative to the parent, such as "QProgressBar 30,95,255,11".
// The geometry holds no spaces, and twins relies on that when it cuts an entry down to its first
// two words.
QString describe(const QWidget *w)
{
    const QRect r = w->geometry();
    return QStringLiteral("%1 %2,%3,%4,%5")
        .arg(QString::fromLatin1(w->metaObject()->className()))
        .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

// A window that declares the slots these boxes connect by name.
class ProbeWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Slot names in the order they ran. The tests compare the whole list, so a slot that runs
    // twice or a foreign slot that joins in fails them as surely as a missing call.
    QStringList calls;

private slots:
    // The parameter types belong to the match as well: Qt looks for a signal with the signature
    // currentIndexChanged(int). Each slot logs its own name, so the text must stay equal to the
    // function name.
    void on_comboBoxEAC2x1PXY_currentIndexChanged(int) { calls << QStringLiteral("on_comboBoxEAC2x1PXY_currentIndexChanged"); }
    void on_comboBoxEAC2x2PXY_currentIndexChanged(int) { calls << QStringLiteral("on_comboBoxEAC2x2PXY_currentIndexChanged"); }
    void on_checkBoxEAC2x1PXYReserve_stateChanged(int) { calls << QStringLiteral("on_checkBoxEAC2x1PXYReserve_stateChanged"); }
    void on_checkBoxEAC2x2PXYReserve_stateChanged(int) { calls << QStringLiteral("on_checkBoxEAC2x2PXYReserve_stateChanged"); }
    void on_comboBoxControllerXY1P_currentIndexChanged(int) { calls << QStringLiteral("on_comboBoxControllerXY1P_currentIndexChanged"); }
    void on_comboBoxControllerXY2P_currentIndexChanged(int) { calls << QStringLiteral("on_comboBoxControllerXY2P_currentIndexChanged"); }
    void on_checkBoxControllerXYReserve1P_stateChanged(int) { calls << QStringLiteral("on_checkBoxControllerXYReserve1P_stateChanged"); }
    void on_checkBoxControllerXYReserve2P_stateChanged(int) { calls << QStringLiteral("on_checkBoxControllerXYReserve2P_stateChanged"); }
    // The clicked signal of Qt's buttons has a bool argument with a default value, so a slot may
    // take the bool, as here, or leave it out, as the other radio slots do.
    void on_radioButton1Panalogs_clicked(bool) { calls << QStringLiteral("on_radioButton1Panalogs_clicked"); }
    void on_radioButton2Panalogs_clicked(bool) { calls << QStringLiteral("on_radioButton2Panalogs_clicked"); }
    void on_radioButton1PBtn_clicked() { calls << QStringLiteral("on_radioButton1PBtn_clicked"); }
    void on_radioButton2PBtn_clicked() { calls << QStringLiteral("on_radioButton2PBtn_clicked"); }
    void on_RadioTruntableAsMouse1pAsMouse_clicked() { calls << QStringLiteral("on_RadioTruntableAsMouse1pAsMouse_clicked"); }
    void on_RadioTruntableAsMouse1pAsKeyboard_clicked() { calls << QStringLiteral("on_RadioTruntableAsMouse1pAsKeyboard_clicked"); }
    void on_RadioTruntableAsMouse2pAsMouse_clicked() { calls << QStringLiteral("on_RadioTruntableAsMouse2pAsMouse_clicked"); }
    void on_RadioTruntableAsMouse2pAsKeyboard_clicked() { calls << QStringLiteral("on_RadioTruntableAsMouse2pAsKeyboard_clicked"); }
    void on_checkBoxKeyboardTurntableReserve1p_stateChanged(int) { calls << QStringLiteral("on_checkBoxKeyboardTurntableReserve1p_stateChanged"); }
    void on_checkBoxKeyboardTurntableReserve2p_stateChanged(int) { calls << QStringLiteral("on_checkBoxKeyboardTurntableReserve2p_stateChanged"); }
    void on_comboBoxKnobAnalogOutput1Pxy_currentIndexChanged(int) { calls << QStringLiteral("on_comboBoxKnobAnalogOutput1Pxy_currentIndexChanged"); }
    void on_comboBoxKnobAnalogOutput2Pxy_currentIndexChanged(int) { calls << QStringLiteral("on_comboBoxKnobAnalogOutput2Pxy_currentIndexChanged"); }
    void on_radioBtnAnalogs1p_clicked() { calls << QStringLiteral("on_radioBtnAnalogs1p_clicked"); }
    void on_radioBtnButtons1p_clicked() { calls << QStringLiteral("on_radioBtnButtons1p_clicked"); }
    void on_radioBtnAnalogs2p_clicked() { calls << QStringLiteral("on_radioBtnAnalogs2p_clicked"); }
    void on_radioBtnButtons2p_clicked() { calls << QStringLiteral("on_radioBtnButtons2p_clicked"); }
    void on_checkBoxTurntableReserve1p_stateChanged(int) { calls << QStringLiteral("on_checkBoxTurntableReserve1p_stateChanged"); }
    void on_checkBoxTurntableReserve2p_stateChanged(int) { calls << QStringLiteral("on_checkBoxTurntableReserve2p_stateChanged"); }
};

class TestFormTurntable : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this once before the test functions, and skips them if it fails. Each function
    // whose name ends in _data supplies the rows for the test of the same name without that
    // ending.
    void initTestCase();

    void coreGrid_data();
    void coreGrid();
    void childrenOrder_data();
    void childrenOrder();
    void placeOnPage_data();
    void placeOnPage();
    void noOverlap_data();
    void noOverlap();
    void twins_data();
    void twins();
    void families_data();
    void families();

    void axisRow_data();
    void axisRow();
    void radioPair_data();
    void radioPair();
    void keyRows_data();
    void keyRows();
    void mapRows_data();
    void mapRows();
    void readOnlyKeyEdit();

    void initialIndices_data();
    void initialIndices();
    void census();

    void noSlotDuringSetup();
    void slotsConnectedByName_data();
    void slotsConnectedByName();
    void pagesShowWithoutWarnings();

private:
    // One form for all tests that merely read it. Tests that click, type or show a window build
    // their own, so that the initial states checked here don't depend on the order in which tests
    // run. A new test that changes widgets has to do the same.
    std::unique_ptr<FormTest::FormWindow> m_form;
    // Valid only once initTestCase has built the form; before that m_form is null.
    QWidget *root() const { return m_form->window(); }
};

void TestFormTurntable::initTestCase()
{
    // The parsed Designer file is shared by several tests, so a parse error is reported here once
    // with its message instead of as many failed lookups.
    QVERIFY2(FormTest::uiFile().ok, qPrintable(FormTest::uiFile().error));
    m_form.reset(new FormTest::FormWindow);
}

void TestFormTurntable::coreGrid_data()
{
    // The row carries an index into kBoxes, because QtTest can store an int in a column directly
    // while Box is not registered as a meta type.
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(kBoxes)); ++i)
        QTest::newRow(kBoxes[i].name) << i;
}

// Every box holds the same core grid; the exceptions are named here.
void TestFormTurntable::coreGrid()
{
    QFETCH(int, row);
    const Box &expected = kBoxes[row];
    // Number that ends the names of the four combos and four check boxes of this box.
    const int k = suffixOf(expected);

    auto *box = widget<QGroupBox>(root(), expected.name);
    QVERIFY(box);
    auto *page = widget<QWidget>(root(), expected.page);
    QVERIFY(page);
    // widget searches at any depth, so the parent is compared to prove that the box lies directly
    // on its page. The same holds for the parent checks below.
    QCOMPARE(box->parentWidget(), page);
    QCOMPARE(m_form->ui().tabWidget->indexOf(page), expected.mode);
    // The 2P box stands 360 pixels to the right of the 1P box, 525 + 360 = 885, which leaves a gap
    // of 14 pixels after a width of 346.
    QCOMPARE(box->geometry(), QRect(expected.twoP ? 885 : 525, 10, 346, 531));
    QCOMPARE(box->styleSheet(), FormTest::sheetText(expected.sheet));
    // The group box must not carry a font of its own, since its children without one would inherit
    // it.
    QVERIFY(!box->testAttribute(Qt::WA_SetFont));
    QVERIFY(box->isEnabled());

    for (int r = 0; r < 4; ++r) {
        // Rows start at 290, 350, 410 and 470. Combo and check box lie 25 pixels below the
        // caption, so the last ones begin at 495 and end at 518, inside the box height of 531.
        const int y = 290 + 60 * r;
        const Family &family = kFamilies[r];
        auto *caption = widget<QLabel>(box, expected.captions[r]);
        QVERIFY2(caption, expected.captions[r]);
        QCOMPARE(caption->parentWidget(), box);
        // The reverse dead zone caption is narrower than the other three.
        QCOMPARE(caption->geometry(), QRect(30, y, r == 1 ? 241 : 301, 23));
        QVERIFY(hasOwnFont(caption, kFormFont));
        QCOMPARE(caption->alignment(), kCaptionAlignment);
        QVERIFY(caption->styleSheet().isEmpty());

        const QString comboName = QString::fromLatin1(family.combo) + QString::number(k);
        auto *combo = widget<QComboBox>(box, comboName);
        QVERIFY2(combo, qPrintable(comboName));
        QCOMPARE(combo->parentWidget(), box);
        QCOMPARE(combo->geometry(), QRect(30, y + 25, 171, 23));
        QCOMPARE(combo->count(), family.items);
        // 16 is more than the longest of these lists, which has 14 entries, so the pop-up needs no
        // scrolling.
        QCOMPARE(combo->maxVisibleItems(), 16);
        QVERIFY(!combo->isEditable());
        // Suffix 4 is the mode 3 box of the 1P side, 3 + 1. isEnabled also turns false when a
        // parent is disabled, and the box itself was checked above, so the answer here concerns
        // the combo alone.
        QCOMPARE(combo->isEnabled(), comboName != QLatin1String("ComboBoxTurntableDeadZone_4"));
        QVERIFY(!combo->testAttribute(Qt::WA_SetFont));
        QVERIFY(combo->styleSheet().isEmpty());

        const QString checkName = QString::fromLatin1(family.check) + QString::number(k);
        auto *check = widget<QCheckBox>(box, checkName);
        QVERIFY2(check, qPrintable(checkName));
        QCOMPARE(check->parentWidget(), box);
        QCOMPARE(check->geometry(), QRect(210, y + 25, 131, 23));
        // The core check boxes start checked, in contrast to the reverse boxes tested in axisRow,
        // which start unchecked.
        QVERIFY(check->isChecked());
        QVERIFY(check->isEnabled());
        QVERIFY(!check->testAttribute(Qt::WA_SetFont));
        QVERIFY(check->styleSheet().isEmpty());
    }

    auto *round = widget<QLabel>(box, expected.round);
    QVERIFY(round);
    QCOMPARE(round->parentWidget(), box);
    QCOMPARE(round->geometry(), QRect(250, 180, 80, 80));
    QVERIFY(hasOwnFont(round, kKeyCapFont));
    QCOMPARE(round->styleSheet(), FormTest::sheetText(QStringLiteral("TurntableCapSheet")));
    // QCOMPARE needs the same type on both sides; alignment returns a flag set and AlignCenter is
    // a single enum value, hence the conversion.
    QCOMPARE(round->alignment(), Qt::Alignment(Qt::AlignCenter));

    const QString progressName = QString::fromLatin1(expected.progress);
    // The bars are collected by class and not by name, so an extra bar under an unexpected name is
    // noticed too.
    const QList<QProgressBar *> bars = box->findChildren<QProgressBar *>();
    if (progressName.isEmpty()) {
        QVERIFY(bars.isEmpty());
    } else {
        QCOMPARE(bars.size(), 1);
        QProgressBar *bar = bars.first();
        QCOMPARE(bar->objectName(), progressName);
        QCOMPARE(bar->parentWidget(), box);
        // progressBarEAC2x2P sits one pixel lower than every other bar.
        const int y = progressName == QLatin1String("progressBarEAC2x2P") ? 96 : 95;
        QCOMPARE(bar->geometry(), QRect(30, y, 255, 11));
        QCOMPARE(bar->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 255);
        // The setter order matters to this value: a bar clips at its maximum, and Qt's default
        // maximum of 100 would not accept the 128 of two boxes.
        QCOMPARE(bar->value(), expected.progressValue);
        QVERIFY(!bar->isTextVisible());
        QVERIFY(!bar->testAttribute(Qt::WA_SetFont));
        QVERIFY(bar->styleSheet().isEmpty());
    }

    const QString debugName = QString::fromLatin1(expected.debug);
    // The pattern matches the word anywhere in the name, which catches a stray debug label in a
    // box that should have none as well as a second one in a box that should have one.
    const QList<QLabel *> debugLabels =
        box->findChildren<QLabel *>(QRegularExpression(QStringLiteral("Debug")));
    if (debugName.isEmpty()) {
        QVERIFY(debugLabels.isEmpty());
    } else {
        QCOMPARE(debugLabels.size(), 1);
        QLabel *debug = debugLabels.first();
        QCOMPARE(debug->objectName(), debugName);
        QCOMPARE(debug->parentWidget(), box);
        QCOMPARE(debug->geometry(), QRect(30, 172, 209, 111));
        QVERIFY(hasOwnFont(debug, kKeyCapFont));
        QCOMPARE(debug->styleSheet(), FormTest::sheetText(QStringLiteral("DebugLabelSheet")));
        QCOMPARE(debug->alignment(), Qt::Alignment(Qt::AlignCenter));
        QVERIFY(debug->wordWrap());
        QVERIFY(debug->text().isEmpty());
        // isHidden reports an explicit hide only. isVisible would be of no use here, because it is
        // also false for widgets on a page that is not in front.
        QVERIFY(!debug->isHidden());
    }

    // The form hides and disables nothing in a box but the one combo above.
    for (QWidget *child : box->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Covers the direct children of the box, so the extras of the single modes are included
        // and not just the core widgets checked above.
        QVERIFY2(!child->isHidden(), qPrintable(child->objectName()));
        QCOMPARE(child->isEnabled(), child->objectName() != QLatin1String("ComboBoxTurntableDeadZone_4"));
    }
}

// Supplies one row per box. noOverlap_data calls this function too, so a change of the column name
// affects both tests.
void TestFormTurntable::childrenOrder_data()
{
    QTest::addColumn<QString>("box");
    for (const Box &box : kBoxes)
        QTest::newRow(box.name) << QString::fromLatin1(box.name);
}

// Creation order gives the record's members and the focus chain; the two
// mode-1 boxes then restack their children.
void TestFormTurntable::childrenOrder()
{
    QFETCH(QString, box);
    // Static, so each fixture is read on the first row and kept for the other eleven.
    static const QMap<QString, QStringList> creation = readLists(QStringLiteral("creation-order.txt"));
    static const QMap<QString, QStringList> stacking = readLists(QStringLiteral("stacking.txt"));
    QVERIFY(creation.contains(box));

    const FormTest::UiWidget *ui = FormTest::uiFile().widget(box);
    QVERIFY(ui);
    // The order is checked first in the Designer file and further down on the live box, so a
    // failure shows whether the description or the built form has moved.
    QCOMPARE(ui->children, creation.value(box));
    // The stacking fixture needs entries for restacked boxes only. For any other box value returns
    // an empty list, and the comparison then demands that the file states no stacking order.
    QCOMPARE(ui->zorder, stacking.value(box));

    auto *live = widget<QGroupBox>(root(), box);
    QVERIFY(live);
    // Raising a widget moves it to the end of its parent's child list, so a restacked box shows
    // its stacking order here and any other box still shows the order of creation.
    QCOMPARE(FormTest::childNames(live), stacking.contains(box) ? stacking.value(box) : creation.value(box));
}

void TestFormTurntable::placeOnPage_data()
{
    // Each row gives a page and the relative order of the children it is expected to have; names
    // may be absent from the page, as the test filters them.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("tree");
    QTest::newRow("tabPS2BLE") << "tabPS2BLE"
                               << QStringList{"groupBox_7", "groupBox_9", "groupBox_21"};
    QTest::newRow("tabEAC2dx") << "tabEAC2dx"
                               << QStringList{"BtnDefaultKeyMouse_11", "groupBox_34", "groupBox_13",
                                              "groupBox_14", "groupBox_15"};
    QTest::newRow("tabLR2") << "tabLR2"
                            << QStringList{"BtnDefaultKeyMouse_10", "groupBox_36", "groupBox_31",
                                           "groupBox_32", "groupBox_16"};
    QTest::newRow("tabBeatoraia") << "tabBeatoraia"
                                  << QStringList{"BtnDefaultKeyMouse_9", "groupBox_33", "groupBox_37",
                                                 "groupBox_38", "groupBox_17"};
    QTest::newRow("tabKeyboard_2") << "tabKeyboard_2"
                                   << QStringList{"groupBox_19", "BtnDefaultKeyMouse_8", "groupBox_8",
                                                  "groupBox_11", "groupBox_12"};
    QTest::newRow("tabSteam") << "tabSteam"
                              << QStringList{"groupBox_2", "groupBox_4", "BtnDefaultKeyMouse_7",
                                             "groupBox_5", "groupBox_20"};
}

// The boxes sit among the page's other children in the tree's order (the
// LR2 page creates its 2P box first).
void TestFormTurntable::placeOnPage()
{
    QFETCH(QString, page);
    QFETCH(QStringList, tree);
    const FormTest::UiWidget *ui = FormTest::uiFile().widget(page);
    QVERIFY(ui);
    // The two lists hold the same names in different orders: present follows the file, expected
    // follows the row. With a tree of A, B, C and page children B, X, C both become B, C and pass;
    // children C, B give C, B against B, C and fail. Unlisted children such as X are ignored.
    QStringList present;
    for (const QString &name : ui->children) {
        if (tree.contains(name))
            present << name;
    }
    QStringList expected;
    for (const QString &name : tree) {
        if (ui->children.contains(name))
            expected << name;
    }
    QCOMPARE(present, expected);
    // A listed name that the page lacks drops out of both lists and would go unnoticed, so the
    // turntable boxes are required here by name.
    for (const Box &box : kBoxes) {
        if (page == QLatin1String(box.page))
            QVERIFY2(present.contains(QLatin1String(box.name)), box.name);
    }
}

void TestFormTurntable::noOverlap_data()
{
    childrenOrder_data();
}

// Every child lies inside its box and clear of its siblings, but for the one
// overlap the form keeps, where the later-created debug label lies on top.
void TestFormTurntable::noOverlap()
{
    QFETCH(QString, box);
    auto *live = widget<QGroupBox>(root(), box);
    QVERIFY(live);
    // Only direct children are taken, because geometry is relative to the parent; rectangles from
    // deeper levels could not be compared with these.
    const QList<QWidget *> kids = live->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *a : kids) {
        // The box's own geometry is relative to the page, so its size is placed at the origin to
        // get a rectangle in the children's coordinates.
        QVERIFY2(QRect(QPoint(0, 0), live->size()).contains(a->geometry()), qPrintable(a->objectName()));
        for (QWidget *b : kids) {
            if (a == b || !a->geometry().intersects(b->geometry()))
                continue;
            // Both names must be in the allowed pair. Another widget that reaches into the radio
            // button or the debug label still fails.
            const bool allowed = kAllowedOverlap.contains(a->objectName())
                                 && kAllowedOverlap.contains(b->objectName());
            QVERIFY2(allowed, qPrintable(a->objectName() + QLatin1String(" overlaps ") + b->objectName()));
        }
    }
    // The radio button starts at 135 and is 39 high, so its last pixel row is 173, while the debug
    // label starts at 172: rows 172 and 173 are shared. The 2P twin is 23 high, ends at 157 and
    // touches nothing.
    if (box == QLatin1String("groupBox_37")) {
        const QStringList order = FormTest::childNames(live);
        QCOMPARE(live->findChild<QWidget *>(kAllowedOverlap[0])->geometry()
                     .intersected(live->findChild<QWidget *>(kAllowedOverlap[1])->geometry()).height(), 2);
        // Among siblings the later entry in the child list is drawn on top and gets the mouse
        // first.
        QVERIFY(order.indexOf(kAllowedOverlap[1]) > order.indexOf(kAllowedOverlap[0]));
    }
}

void TestFormTurntable::twins_data()
{
    // The last two columns list shapes found on one side only, as class and geometry. An empty
    // list means that the sides match fully, including the item counts, sheets and fonts that
    // twins adds.
    QTest::addColumn<QString>("box1P");
    QTest::addColumn<QString>("box2P");
    QTest::addColumn<QStringList>("only1P");
    QTest::addColumn<QStringList>("only2P");
    QTest::newRow("mode 0") << "groupBox_7" << "groupBox_9" << QStringList() << QStringList();
    QTest::newRow("mode 1") << "groupBox_13" << "groupBox_14"
                            << QStringList{"QProgressBar 30,95,255,11"}
                            << QStringList{"QProgressBar 30,96,255,11"};
    QTest::newRow("mode 2") << "groupBox_32" << "groupBox_31" << QStringList() << QStringList();
    QTest::newRow("mode 3") << "groupBox_37" << "groupBox_38"
                            << QStringList{"QRadioButton 10,135,323,39"}
                            << QStringList{"QRadioButton 10,135,321,23"};
    QTest::newRow("mode 4") << "groupBox_11" << "groupBox_12" << QStringList() << QStringList();
    QTest::newRow("mode 5") << "groupBox_2" << "groupBox_5" << QStringList() << QStringList();
}

// The 2P box of a page mirrors the 1P box widget for widget, but for the
// listed differences.
void TestFormTurntable::twins()
{
    QFETCH(QString, box1P);
    QFETCH(QString, box2P);
    QFETCH(QStringList, only1P);
    QFETCH(QStringList, only2P);
    auto *one = widget<QGroupBox>(root(), box1P);
    auto *two = widget<QGroupBox>(root(), box2P);
    QVERIFY(one && two);
    QCOMPARE(one->parentWidget(), two->parentWidget());
    // Comparing with the translated rectangle checks the width, the height and the y position
    // together with the 360 pixel shift.
    QCOMPARE(two->geometry(), one->geometry().translated(360, 0));
    QCOMPARE(two->styleSheet(), one->styleSheet());

    // Builds one text per direct child. Names are left out because they differ between the sides,
    // and details are added by class, so that two combos at the same place with different item
    // counts don't pass as equal.
    auto shapes = [](QGroupBox *box) {
        QStringList list;
        for (QWidget *w : box->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            QString entry = describe(w);
            if (auto *combo = qobject_cast<QComboBox *>(w))
                entry += QStringLiteral(" items %1").arg(combo->count());
            // QAbstractButton is the common base of check boxes, radio buttons and push buttons,
            // so this one cast covers the three.
            if (auto *button = qobject_cast<QAbstractButton *>(w))
                entry += QStringLiteral(" sheet '%1'").arg(button->styleSheet());
            if (auto *label = qobject_cast<QLabel *>(w))
                entry += QStringLiteral(" font %1 %2").arg(label->font().family()).arg(label->font().pointSize());
            list << entry;
        }
        return list;
    };
    QStringList a = shapes(one);
    QStringList b = shapes(two);
    QStringList onlyA, onlyB;
    // Takes the difference with duplicates counted and order ignored. Each 1P shape removes one
    // equal entry from the 2P list; what finds no partner goes to onlyA, and what is left in b at
    // the end belongs to the 2P box only. Two equal shapes against one would leave one over.
    for (const QString &s : qAsConst(a)) {
        // Cuts the entry to class and geometry for the report, after the full text was compared. A
        // mere font or sheet difference thus still appears, as the same short entry in both lists.
        if (!b.removeOne(s))
            onlyA << s.section(QLatin1Char(' '), 0, 1);
    }
    onlyB = b;
    for (QString &s : onlyB)
        s = s.section(QLatin1Char(' '), 0, 1);
    QCOMPARE(onlyA, only1P);
    QCOMPARE(onlyB, only2P);
}

void TestFormTurntable::families_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("items");
    // Two rows per family, eight in all. The -1 tells the test that check boxes have no items to
    // count.
    for (const Family &f : kFamilies) {
        QTest::newRow(f.combo) << f.combo << "QComboBox" << f.items;
        QTest::newRow(f.check) << f.check << "QCheckBox" << -1;
    }
}

// The window finds these families by name and suffix 1 to 12; each suffix
// lands in the box of its mode and side, and no stray member shares a family name.
void TestFormTurntable::families()
{
    QFETCH(QString, prefix);
    QFETCH(QString, className);
    QFETCH(int, items);
    // The anchors and the digits limit the match to the prefix followed by a number and nothing
    // else.
    const QRegularExpression pattern(QStringLiteral("^%1\\d+$").arg(QRegularExpression::escape(prefix)));
    // Twelve matches here, together with one widget for each number from 1 to 12 below, leave no
    // room for a number such as 0 or 13 or for a duplicate.
    QCOMPARE(root()->findChildren<QWidget *>(pattern).size(), 12);
    for (int k = 1; k <= 12; ++k) {
        const QString name = prefix + QString::number(k);
        const QList<QWidget *> found = root()->findChildren<QWidget *>(name);
        QVERIFY2(found.size() == 1, qPrintable(name));
        QWidget *w = found.first();
        // Compares the exact class name, so unlike the casts elsewhere it does not accept a
        // subclass.
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), className);
        // Ties the name to the place: suffix 8, for example, must lie in groupBox_14, the 2P box
        // of mode 1, since 1 + 7 = 8.
        QCOMPARE(w->parentWidget()->objectName(), QString::fromLatin1(boxForSuffix(k)->name));
        if (items >= 0)
            QCOMPARE(qobject_cast<QComboBox *>(w)->count(), items);
    }
}

void TestFormTurntable::axisRow_data()
{
    // Modes 0 and 2 have no axis row. The mode 5 combos belong to a button map family as number 11
    // and offer 7 entries, where the other modes offer 2.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("combo");
    QTest::addColumn<int>("items");
    QTest::addColumn<QString>("reverse");
    QTest::newRow("mode 1 1P") << "groupBox_13" << "comboBoxEAC2x1PXY" << 2 << "checkBoxEAC2x1PXYReserve";
    QTest::newRow("mode 1 2P") << "groupBox_14" << "comboBoxEAC2x2PXY" << 2 << "checkBoxEAC2x2PXYReserve";
    QTest::newRow("mode 3 1P") << "groupBox_37" << "comboBoxControllerXY1P" << 2 << "checkBoxControllerXYReserve1P";
    QTest::newRow("mode 3 2P") << "groupBox_38" << "comboBoxControllerXY2P" << 2 << "checkBoxControllerXYReserve2P";
    QTest::newRow("mode 4 1P") << "groupBox_11" << "comboBoxKnobAnalogOutput1Pxy" << 2
                               << "checkBoxKeyboardTurntableReserve1p";
    QTest::newRow("mode 4 2P") << "groupBox_12" << "comboBoxKnobAnalogOutput2Pxy" << 2
                               << "checkBoxKeyboardTurntableReserve2p";
    QTest::newRow("mode 5 1P") << "groupBox_2" << "comboBoxBtnMap_11" << 7 << "checkBoxTurntableReserve1p";
    QTest::newRow("mode 5 2P") << "groupBox_5" << "comboBoxBtnMap2P_11" << 7 << "checkBoxTurntableReserve2p";
}

// The axis combo and its reverse box share one row above the progress bar;
// the pop-up shows every axis.
void TestFormTurntable::axisRow()
{
    QFETCH(QString, box);
    QFETCH(QString, combo);
    QFETCH(int, items);
    QFETCH(QString, reverse);
    auto *parent = widget<QGroupBox>(root(), box);
    QVERIFY(parent);
    auto *c = widget<QComboBox>(parent, combo);
    QVERIFY(c);
    QCOMPARE(c->parentWidget(), parent);
    QCOMPARE(c->geometry(), QRect(30, 60, 171, 23));
    QCOMPARE(c->count(), items);
    // A lower bound is enough, as these combos keep Qt's default of 10 visible entries, which
    // covers the longest list of 7.
    QVERIFY(c->maxVisibleItems() >= items);
    QVERIFY(!c->isEditable());
    QVERIFY(c->isEnabled());
    QVERIFY(!c->testAttribute(Qt::WA_SetFont));
    QVERIFY(c->styleSheet().isEmpty());

    auto *r = widget<QCheckBox>(parent, reverse);
    QVERIFY(r);
    QCOMPARE(r->parentWidget(), parent);
    QCOMPARE(r->geometry(), QRect(210, 60, 131, 23));
    QVERIFY(!r->isChecked());
    QVERIFY(r->isEnabled());
    QVERIFY(!r->testAttribute(Qt::WA_SetFont));
    QCOMPARE(r->styleSheet(), FormTest::sheetText(QStringLiteral("EmptySheet")));
    // QString treats null and empty as equal when compared, so the line above cannot tell a sheet
    // that was set from one never touched. A widget without any sheet returns a null string.
    QVERIFY(!r->styleSheet().isNull());
    const FormTest::UiWidget *ui = FormTest::uiFile().widget(reverse);
    QVERIFY(ui);
    // The reverse box is set unchecked after its sheet, not left at the default.
    const QStringList props = ui->propertyNames();
    QVERIFY(props.contains(QStringLiteral("checked")));
    // The setters run in the order of the file's properties, so the position in this list is the
    // order on the live widget.
    QVERIFY(props.indexOf(QStringLiteral("styleSheet")) < props.indexOf(QStringLiteral("checked")));
}

void TestFormTurntable::radioPair_data()
{
    // With upperChecked false, as in mode 5, neither button is checked at the start, for the lower
    // one is expected unchecked in every row.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<bool>("upperChecked");
    QTest::newRow("mode 3 1P") << "groupBox_37" << "radioButton1Panalogs" << "radioButton1PBtn" << true;
    QTest::newRow("mode 3 2P") << "groupBox_38" << "radioButton2Panalogs" << "radioButton2PBtn" << true;
    QTest::newRow("mode 4 1P") << "groupBox_11" << "RadioTruntableAsMouse1pAsMouse"
                               << "RadioTruntableAsMouse1pAsKeyboard" << true;
    QTest::newRow("mode 4 2P") << "groupBox_12" << "RadioTruntableAsMouse2pAsMouse"
                               << "RadioTruntableAsMouse2pAsKeyboard" << true;
    QTest::newRow("mode 5 1P") << "groupBox_2" << "radioBtnAnalogs1p" << "radioBtnButtons1p" << false;
    QTest::newRow("mode 5 2P") << "groupBox_5" << "radioBtnAnalogs2p" << "radioBtnButtons2p" << false;
}

// A box's two radio buttons form one exclusive pair through their parent; the
// other boxes' pairs never change with it.
void TestFormTurntable::radioPair()
{
    QFETCH(QString, box);
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    QFETCH(bool, upperChecked);
    // The clicks below change the check states, so the shared form must not be used.
    FormTest::FormWindow form;
    auto *parent = widget<QGroupBox>(form.window(), box);
    QVERIFY(parent);
    auto *up = widget<QRadioButton>(parent, upper);
    auto *down = widget<QRadioButton>(parent, lower);
    QVERIFY(up && down);
    QCOMPARE(up->parentWidget(), parent);
    QCOMPARE(down->parentWidget(), parent);
    QCOMPARE(up->geometry(), QRect(10, 35, 321, 23));
    // radioButton1PBtn is taller and wider than its twin.
    QCOMPARE(down->geometry(), lower == QLatin1String("radioButton1PBtn") ? QRect(10, 135, 323, 39)
                                                                          : QRect(10, 135, 321, 23));
    for (QRadioButton *r : {up, down}) {
        // Radio buttons with autoExclusive and no button group exclude one another among siblings
        // of the same parent. Moving one into another container would break the pair without any
        // other sign.
        QVERIFY(r->autoExclusive());
        QVERIFY(!r->group());
        QVERIFY(!r->testAttribute(Qt::WA_SetFont));
        QVERIFY(r->styleSheet().isEmpty());
    }
    QCOMPARE(up->isChecked(), upperChecked);
    QVERIFY(!down->isChecked());
    QCOMPARE(parent->findChildren<QRadioButton *>().size(), 2);

    QMap<QString, bool> others;
    for (QRadioButton *r : form.window()->findChildren<QRadioButton *>()) {
        if (r->parentWidget() != parent)
            others.insert(r->objectName(), r->isChecked());
    }
    // The form has twelve radio buttons, and ten remain without this pair. The map is keyed by
    // name, so two buttons of the same name would merge into one entry and fail the count;
    // othersNow can then look each one up by name.
    QCOMPARE(others.size(), 10);
    // Reads the current state of the same ten buttons again. Keeping the names as keys makes the
    // result directly comparable with the saved map.
    auto othersNow = [&] {
        QMap<QString, bool> now;
        for (auto it = others.cbegin(); it != others.cend(); ++it)
            now.insert(it.key(), form.window()->findChild<QRadioButton *>(it.key())->isChecked());
        return now;
    };

    // The lower button goes first because it starts unchecked in every row, so this click is sure
    // to change something, including in mode 5, where nothing was checked before.
    down->click();
    QVERIFY(down->isChecked());
    QVERIFY(!up->isChecked());
    QCOMPARE(othersNow(), others);
    up->click();
    QVERIFY(up->isChecked());
    QVERIFY(!down->isChecked());
    up->click();
    QVERIFY(up->isChecked());   // an exclusive radio cannot be clicked off
    QCOMPARE(othersNow(), others);
}

namespace {

// The caption above a turning direction's row: the box's own child, at
// the row's place, in the form font without a sheet.
void verifyDirectionCaption(QGroupBox *parent, const QString &name, int width, int y)
{
    // A failed check in here returns from this function only, not from the test, so callers must
    // look at QTest::currentTestFailed before they go on.
    auto *caption = widget<QLabel>(parent, name);
    QVERIFY2(caption, qPrintable(name));
    QCOMPARE(caption->parentWidget(), parent);
    QCOMPARE(caption->geometry(), QRect(30, y, width, 23));
    QCOMPARE(caption->alignment(), kCaptionAlignment);
    // Unlike the core captions, these labels have no font of their own and take it from their
    // parents.
    QVERIFY(!caption->testAttribute(Qt::WA_SetFont));
    QVERIFY(caption->styleSheet().isEmpty());
}

} // namespace

void TestFormTurntable::keyRows_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("side");
    QTest::addColumn<QString>("ccwCaption");
    QTest::addColumn<QString>("cwCaption");
    QTest::newRow("1P") << "groupBox_11" << "1" << "label_32" << "label_29";
    QTest::newRow("2P") << "groupBox_12" << "2" << "label_34" << "label_33";
}

// Two key rows, counter-clockwise above clockwise: a read-only key edit
// with its bind and clear buttons, under a caption.
void TestFormTurntable::keyRows()
{
    QFETCH(QString, box);
    QFETCH(QString, side);
    QFETCH(QString, ccwCaption);
    QFETCH(QString, cwCaption);
    auto *parent = widget<QGroupBox>(root(), box);
    QVERIFY(parent);
    // Local table of what differs between the two rows. The y value is that of the caption; the
    // controls follow 25 pixels lower, at 185 and 245.
    const struct {
        QString direction;
        QString caption;
        int captionWidth;
        int y;
    } rows[] = {{QStringLiteral("CCW"), ccwCaption, 176, 160}, {QStringLiteral("CW"), cwCaption, 171, 220}};
    for (const auto &row : rows) {
        verifyDirectionCaption(parent, row.caption, row.captionWidth, row.y);
        // Stops the test when the helper has failed, since its own early return does not reach
        // this function.
        if (QTest::currentTestFailed())
            return;

        // Yields, for example, 1PCCW, and with the first prefix
        // LineEditTruntableKeyboardBind1PCCW. The spelling is that of the form and must be kept
        // for the lookup to work.
        const QString suffix = side + QLatin1Char('P') + row.direction;
        auto *edit = widget<QLineEdit>(parent, QStringLiteral("LineEditTruntableKeyboardBind") + suffix);
        auto *bind = widget<QPushButton>(parent, QStringLiteral("btnTruntableKeyboardBind") + suffix);
        auto *clear = widget<QPushButton>(parent, QStringLiteral("btnTruntableKeyboardClear") + suffix);
        QVERIFY(edit && bind && clear);
        const int y = row.y + 25;
        // The three controls stand side by side with gaps of 4 pixels: the edit ends at 156 and
        // the bind button starts at 160, which ends at 196 before the clear button at 200.
        QCOMPARE(edit->geometry(), QRect(50, y, 106, 23));
        QCOMPARE(bind->geometry(), QRect(160, y, 36, 23));
        QCOMPARE(clear->geometry(), QRect(200, y, 36, 23));
        QCOMPARE(edit->focusPolicy(), Qt::ClickFocus);
        QCOMPARE(edit->maxLength(), 100);
        QVERIFY(edit->isReadOnly());
        QVERIFY(!edit->testAttribute(Qt::WA_SetFont));
        QVERIFY(edit->styleSheet().isEmpty());
        for (QPushButton *button : {bind, clear}) {
            QCOMPARE(button->parentWidget(), parent);
            // Without focus of its own, a button leaves the focus in the key edit when clicked;
            // readOnlyKeyEdit tries this out on the bind buttons.
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
            QVERIFY(hasOwnFont(button, kFormFont));
            QVERIFY(button->styleSheet().isEmpty());
        }
    }
    // Direct children only, so that a line edit inside some compound widget would not be counted
    // as a key row.
    QCOMPARE(parent->findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly).size(), 2);
    QCOMPARE(parent->findChildren<QPushButton *>().size(), 4);
}

void TestFormTurntable::mapRows_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("ccwCaption");
    QTest::addColumn<QString>("cwCaption");
    QTest::newRow("1P") << "groupBox_2" << "comboBoxBtnMap_" << "label_30" << "label_27";
    QTest::newRow("2P") << "groupBox_5" << "comboBoxBtnMap2P_" << "label_31" << "label_28";
}

// The DS4 boxes choose one pad control per turning direction; their combos
// complete the button map families 1 to 13 as numbers 12 and 13.
void TestFormTurntable::mapRows()
{
    QFETCH(QString, box);
    QFETCH(QString, prefix);
    QFETCH(QString, ccwCaption);
    QFETCH(QString, cwCaption);
    auto *parent = widget<QGroupBox>(root(), box);
    QVERIFY(parent);
    // The last column is the number that completes the combo name: 12 for the counter-clockwise
    // row, 13 for the clockwise one.
    const struct {
        QString caption;
        int captionWidth;
        int y;
        int number;
    } rows[] = {{ccwCaption, 176, 160, 12}, {cwCaption, 171, 220, 13}};
    for (const auto &row : rows) {
        verifyDirectionCaption(parent, row.caption, row.captionWidth, row.y);
        if (QTest::currentTestFailed())
            return;

        auto *combo = widget<QComboBox>(parent, prefix + QString::number(row.number));
        QVERIFY(combo);
        QCOMPARE(combo->parentWidget(), parent);
        QCOMPARE(combo->geometry(), QRect(30, row.y + 25, 171, 23));
        QCOMPARE(combo->count(), 31);
        QCOMPARE(combo->maxVisibleItems(), 25);
        QCOMPARE(combo->currentIndex(), 0);
        QVERIFY(!combo->testAttribute(Qt::WA_SetFont));
        QVERIFY(combo->styleSheet().isEmpty());
    }
    // The three are the axis combo with number 11, tested in axisRow, and the two above. The
    // anchored 1P prefix ends in an underscore right after Map, so it cannot match the 2P names.
    QCOMPARE(parent->findChildren<QComboBox *>(QRegularExpression(QStringLiteral("^") + prefix)).size(), 3);
}

// A read-only key edit takes focus only by a click, ignores typing and the
// bind button's click, and keeps 100 characters of a longer text.
void TestFormTurntable::readOnlyKeyEdit()
{
    FormTest::FormWindow form;
    QMainWindow *window = form.window();
    // The page has to be in front before the clicks, as widgets on a hidden page cannot take
    // focus.
    form.ui().tabWidget->setCurrentWidget(form.ui().tabKeyboard_2);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // hasFocus is true only in the active window, so the test activates the window and waits for
    // it before it relies on focus.
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));

    const struct {
        QLineEdit *edit;
        QPushButton *bind;
    } rows[] = {{form.ui().LineEditTruntableKeyboardBind1PCCW, form.ui().btnTruntableKeyboardBind1PCCW},
                {form.ui().LineEditTruntableKeyboardBind1PCW, form.ui().btnTruntableKeyboardBind1PCW},
                {form.ui().LineEditTruntableKeyboardBind2PCCW, form.ui().btnTruntableKeyboardBind2PCCW},
                {form.ui().LineEditTruntableKeyboardBind2PCW, form.ui().btnTruntableKeyboardBind2PCW}};
    for (const auto &row : rows) {
        QLineEdit *edit = row.edit;
        // setText works on a read-only edit, which blocks the user's input only. The text gives
        // the typing and the Backspace below something they could alter.
        edit->setText(QStringLiteral("Q"));
        QTest::mouseClick(edit, Qt::LeftButton);
        // Waits for the focus instead of testing once, since it may arrive through the event loop.
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClicks(edit, QStringLiteral("abc"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QStringLiteral("Q"));

        // The edit has focus at this point, so the click shows that the button does not take it
        // away.
        QTest::mouseClick(row.bind, Qt::LeftButton);
        QVERIFY(edit->hasFocus());

        // Assigning 150 characters shows that maxLength also limits text set by the program and
        // keeps the front part, the first 100.
        const QString longText(150, QLatin1Char('k'));
        edit->setText(longText);
        QCOMPARE(edit->text(), longText.left(100));
    }
}

void TestFormTurntable::initialIndices_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<int>("index");
    // Four rows for each suffix, 48 in all. Suffixes 1 and 7 are the two sides of mode 0, which is
    // why they get index 4, while the resistance dead zone starts on its third entry, index 2,
    // everywhere.
    for (int k = 1; k <= 12; ++k) {
        const QString n = QString::number(k);
        // Mode 0 starts its dead zone on the fifth entry, every other mode on the first.
        QTest::addRow("DeadZone_%d", k) << QStringLiteral("ComboBoxTurntableDeadZone_") + n
                                        << (k == 1 || k == 7 ? 4 : 0);
        QTest::addRow("ReserveDeadZone_%d", k) << QStringLiteral("ComboBoxTurntableReserveDeadZone_") + n << 0;
        QTest::addRow("ResDeadZone_%d", k) << QStringLiteral("ComboBoxTurntableResDeadZone_") + n << 2;
        QTest::addRow("Rotation_%d", k) << QStringLiteral("ComboBoxTurnTableRotation_") + n << 0;
    }
    // The 2P axis combos start on the second axis, their 1P twins on the first.
    QTest::newRow("comboBoxEAC2x1PXY") << "comboBoxEAC2x1PXY" << 0;
    QTest::newRow("comboBoxEAC2x2PXY") << "comboBoxEAC2x2PXY" << 1;
    QTest::newRow("comboBoxControllerXY1P") << "comboBoxControllerXY1P" << 0;
    QTest::newRow("comboBoxControllerXY2P") << "comboBoxControllerXY2P" << 1;
    QTest::newRow("comboBoxKnobAnalogOutput1Pxy") << "comboBoxKnobAnalogOutput1Pxy" << 0;
    QTest::newRow("comboBoxKnobAnalogOutput2Pxy") << "comboBoxKnobAnalogOutput2Pxy" << 1;
    QTest::newRow("comboBoxBtnMap_11") << "comboBoxBtnMap_11" << 0;
    QTest::newRow("comboBoxBtnMap2P_11") << "comboBoxBtnMap2P_11" << 0;
}

void TestFormTurntable::initialIndices()
{
    QFETCH(QString, combo);
    QFETCH(int, index);
    auto *c = widget<QComboBox>(root(), combo);
    QVERIFY(c);
    QCOMPARE(c->currentIndex(), index);
}

// What the Designer file sets explicitly inside the twelve boxes, counted
// by property and value; many of these write Qt's default and cannot be
// seen on a live widget.
void TestFormTurntable::census()
{
    const FormTest::UiFile &file = FormTest::uiFile();
    // Gathers the names of the boxes and of all they contain; the boxes count themselves, as the
    // 12 group boxes below show.
    QStringList names;
    for (const Box &box : kBoxes)
        names << FormTest::subtree(file, QString::fromLatin1(box.name));
    QCOMPARE(names.size(), 236);
    const FormTest::Census c = FormTest::census(file, names);

    // The counts follow from the grid. Combos: 12 boxes with 4 each, 8 axis combos and 4 for the
    // turning directions make 60. Labels: 48 captions, 12 round ones, 6 debug labels and 8
    // direction captions make 74. Bars: ten, as the two LR2 boxes have none. The classes together
    // add up to 236.
    const QMap<QString, int> classes{
        {QStringLiteral("QGroupBox"), 12},  {QStringLiteral("QLabel"), 74},
        {QStringLiteral("QComboBox"), 60},  {QStringLiteral("QCheckBox"), 56},
        {QStringLiteral("QRadioButton"), 12}, {QStringLiteral("QProgressBar"), 10},
        {QStringLiteral("QLineEdit"), 4},   {QStringLiteral("QPushButton"), 8},
    };
    QCOMPARE(lines(c.classes), lines(classes));
    // One set of families has 14 + 14 + 11 + 10 = 49 entries, so twelve boxes have 588. The axis
    // combos add 6 times 2 and 2 times 7, which is 26, and the four direction combos add 4 times
    // 31, which is 124; the sum is 738.
    QCOMPARE(c.items, 738);

    // Counts how often a property is written, whatever its value. Sheets, for example, come from
    // 12 boxes, 12 round labels, 6 debug labels and 8 reverse boxes, 38 in total. Adding a widget
    // to a box changes several of these numbers at once, geometry among them.
    const QMap<QString, int> properties{
        {QStringLiteral("geometry"), 236},     {QStringLiteral("title"), 12},
        {QStringLiteral("text"), 154},         {QStringLiteral("enabled"), 2},
        {QStringLiteral("font"), 74},          {QStringLiteral("focusPolicy"), 12},
        {QStringLiteral("layoutDirection"), 10}, {QStringLiteral("styleSheet"), 38},
        {QStringLiteral("alignment"), 74},     {QStringLiteral("wordWrap"), 6},
        {QStringLiteral("checked"), 60},       {QStringLiteral("editable"), 1},
        {QStringLiteral("currentText"), 48},
        {QStringLiteral("currentIndex"), 40},  {QStringLiteral("maxVisibleItems"), 52},
        {QStringLiteral("maxLength"), 4},      {QStringLiteral("readOnly"), 4},
        {QStringLiteral("maximum"), 10},       {QStringLiteral("value"), 10},
        {QStringLiteral("textVisible"), 10},
    };
    QCOMPARE(lines(c.properties), lines(properties));

    // Splits the counts above by value. The 52 checked entries are the 48 core check boxes and the
    // 4 upper radio buttons of modes 3 and 4, and the 8 unchecked ones are the reverse boxes.
    // Geometry, titles and texts have no entries here.
    const QMap<QString, int> values{
        {QStringLiteral("enabled=true"), 1},
        {QStringLiteral("enabled=false"), 1},
        {QStringLiteral("font=FormFont"), 56},
        {QStringLiteral("font=KeyCapFont"), 18},
        {QStringLiteral("focusPolicy=Qt::ClickFocus"), 4},
        {QStringLiteral("focusPolicy=Qt::NoFocus"), 8},
        {QStringLiteral("layoutDirection=Qt::LeftToRight"), 10},
        {QStringLiteral("styleSheet=EmptySheet"), 18},
        {QStringLiteral("styleSheet=UnderlineEditPaddedSheet"), 2},
        {QStringLiteral("styleSheet=TurntableCapSheet"), 12},
        {QStringLiteral("styleSheet=DebugLabelSheet"), 6},
        {QStringLiteral("alignment=Qt::AlignLeading|Qt::AlignLeft|Qt::AlignVCenter"), 56},
        {QStringLiteral("alignment=Qt::AlignCenter"), 18},
        {QStringLiteral("wordWrap=true"), 6},
        {QStringLiteral("checked=true"), 52},
        {QStringLiteral("checked=false"), 8},
        {QStringLiteral("editable=false"), 1},
        {QStringLiteral("currentIndex=0"), 23},
        {QStringLiteral("currentIndex=1"), 3},
        {QStringLiteral("currentIndex=2"), 12},
        {QStringLiteral("currentIndex=4"), 2},
        {QStringLiteral("maxVisibleItems=16"), 48},
        {QStringLiteral("maxVisibleItems=25"), 4},
        {QStringLiteral("maxLength=100"), 4},
        {QStringLiteral("readOnly=true"), 4},
        {QStringLiteral("maximum=255"), 10},
        {QStringLiteral("value=24"), 6},
        {QStringLiteral("value=96"), 2},
        {QStringLiteral("value=128"), 2},
        {QStringLiteral("textVisible=false"), 10},
    };
    QCOMPARE(lines(c.values), lines(values));
}

// The initial indices and check states differ from the widgets' defaults,
// yet no slot runs before the form connects them last.
void TestFormTurntable::noSlotDuringSetup()
{
    // Created before the setup so that it is in place when the slots are connected. The two texts
    // come from the warnings Qt prints when a slot named in this pattern finds no signal or only a
    // roughly fitting one.
    FormTest::WarningCatcher catcher(
        {QStringLiteral("No matching signal"), QStringLiteral("compatible signals")});
    ProbeWindow probe;
    Ui_VELTRIXoptions ui;
    setupForm(&ui, &probe);
    // Three of the 2P axis combos move from index 0 to 1 during setup, which emits
    // currentIndexChanged; were the slots connected earlier, their names would be listed here.
    QCOMPARE(probe.calls, QStringList());
    QCOMPARE(catcher.caught(), QStringList());
}

void TestFormTurntable::slotsConnectedByName_data()
{
    QTest::addColumn<QString>("name");
    // The rows come from the slots of ProbeWindow itself, so a slot added there is tested without
    // any further entry. methodOffset skips the methods inherited from QMainWindow.
    const QMetaObject &mo = ProbeWindow::staticMetaObject;
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i) {
        const QMetaMethod m = mo.method(i);
        if (m.methodType() != QMetaMethod::Slot)
            continue;
        const QString slot = QString::fromLatin1(m.name());
        // Drops the first and the last part between underscores, so
        // on_comboBoxEAC2x1PXY_currentIndexChanged gives comboBoxEAC2x1PXY. An object name with
        // underscores of its own would stay whole.
        QTest::newRow(qPrintable(slot)) << slot.section(QLatin1Char('_'), 1, -2);
    }
}

// Each slot of these boxes reacts to its own widget and to nothing else.
void TestFormTurntable::slotsConnectedByName()
{
    QFETCH(QString, name);
    // A new window for each row, so the call list starts empty and every widget is in its initial
    // state.
    ProbeWindow probe;
    Ui_VELTRIXoptions ui;
    setupForm(&ui, &probe);
    QWidget *w = widget<QWidget>(&probe, name);
    QVERIFY2(w, qPrintable(name));
    QString signal;
    if (auto *combo = qobject_cast<QComboBox *>(w)) {
        // Setting the index a combo already has emits nothing, so the other one is chosen: the 1P
        // combos go from 0 to 1, the 2P combos from 1 to 0.
        combo->setCurrentIndex(combo->currentIndex() == 0 ? 1 : 0);
        signal = QStringLiteral("currentIndexChanged");
    } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
        check->toggle();
        signal = QStringLiteral("stateChanged");
    } else if (auto *radio = qobject_cast<QRadioButton *>(w)) {
        // click emits clicked even when the button is already checked. The sibling that gets
        // unchecked emits toggled but not clicked, so just one slot runs.
        radio->click();
        signal = QStringLiteral("clicked");
    }
    // The list must hold this one call and no other. For a widget of another class signal stays
    // empty and the comparison fails, so a new kind of widget needs a branch above.
    QCOMPARE(probe.calls, QStringList{QStringLiteral("on_%1_%2").arg(name, signal)});
}

// Showing each mode page polishes its sheets and loads their pictures.
void TestFormTurntable::pagesShowWithoutWarnings()
{
    // Declared before the form so that it is active while the form is built and is destroyed after
    // it.
    FormTest::WarningCatcher catcher;
    FormTest::FormWindow form;
    form.window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.window()));
    // The two boxes of a mode share a page and follow each other in the table, so each page is
    // grabbed twice and the second switch changes nothing.
    for (const Box &box : kBoxes) {
        auto *page = widget<QWidget>(form.window(), box.page);
        QVERIFY(page);
        form.ui().tabWidget->setCurrentWidget(page);
        QTRY_VERIFY(page->isVisible());
        // grab renders the page into a pixmap at once, which makes the style sheets take effect
        // without waiting for the screen to repaint.
        QVERIFY(!page->grab().isNull());
    }
    QCOMPARE(catcher.caught(), QStringList());
}

// Creates the QApplication that the widgets need and runs the private slots of the test class. The
// moc include after it is required because both Q_OBJECT classes are defined in a source file and
// not in a header.
QTEST_MAIN(TestFormTurntable)
#include "tst_form_turntable.moc"
