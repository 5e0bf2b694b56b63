/*
 * Checks a Qt form on two levels: as the parsed Designer file that uiFile() returns, and as a live
 * window held by FormWindow. The name lists at the top are the expectation shared by both levels,
 * so a change to the form's widgets or their order usually means a change to the lists as well.
 * QtTest runs the private slots of TestForm, and a slot ending in _data supplies the rows for its
 * namesake. Tests that need a window build their own, so no widget state passes from one test to
 * the next.
 */
#include "formtestsupport.h"

#include <QComboBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace FormTest;

namespace {

// Direct children of centralwidget in the order they are created, which is also the order expected
// in the Designer file. Several loops below sort these names into kinds by the prefixes tabWidget
// and groupBox, so a new entry with such a prefix is treated as a tab widget or a group.
const QStringList kCentralCreation = {
    QStringLiteral("BtnChangeModeBtn"), QStringLiteral("comboBox"), QStringLiteral("groupBox_6"),
    QStringLiteral("label_97"), QStringLiteral("tabWidget"), QStringLiteral("comboBox_2"),
    QStringLiteral("label_115"), QStringLiteral("groupBox"), QStringLiteral("groupBox_10"),
    QStringLiteral("label_79"), QStringLiteral("label_80"), QStringLiteral("labelMapA_7"),
    QStringLiteral("label_128"), QStringLiteral("comboBoxSleep"), QStringLiteral("labelTestForDpi"),
    QStringLiteral("labelTestForDpiIcon"), QStringLiteral("tabWidgetGlobal"),
    QStringLiteral("pushButtonTest"), QStringLiteral("comboBox_3")};

// The banner goes to the bottom; the others keep their creation order.
QStringList centralStacking()
{
    // Works on a copy, so the creation list stays intact. In Qt the first child in the list is the
    // lowest of its siblings, hence prepending label_97 puts it under the rest.
    QStringList list = kCentralCreation;
    list.removeOne(QStringLiteral("label_97"));
    list.prepend(QStringLiteral("label_97"));
    return list;
}

// Children of groupBox_6, for which creation order and stacking order are the same. BtnSet1p2P has
// to stand before BtnSet1P and BtnSet2P: they overlap it, and the later sibling lies on top and
// receives the click.
const QStringList kPreviewChildren = {
    QStringLiteral("labelB1"), QStringLiteral("labelB3"), QStringLiteral("labelB5"),
    QStringLiteral("labelB2"), QStringLiteral("labelB4"), QStringLiteral("labelE1"),
    QStringLiteral("labelE3"), QStringLiteral("labelE2"), QStringLiteral("labelE4"),
    QStringLiteral("label1PTurntable"), QStringLiteral("labelFN1"), QStringLiteral("labelB6"),
    QStringLiteral("labelB7"), QStringLiteral("labelB10"), QStringLiteral("labelB9"),
    QStringLiteral("labelB13"), QStringLiteral("labelB11"), QStringLiteral("labelB8"),
    QStringLiteral("labelB14"), QStringLiteral("labelB12"), QStringLiteral("label2PTurntable"),
    QStringLiteral("labelFN2"), QStringLiteral("BtnSet1p2P"), QStringLiteral("lineEdit_4"),
    QStringLiteral("lineEdit_3"), QStringLiteral("BtnSet1P"), QStringLiteral("BtnSet2P")};

// Holds the same names as kFirmwareStacking in another order. A widget added to one list must be
// added to the other, because the file's stacking list has to name exactly the children of the
// group.
const QStringList kFirmwareCreation = {
    QStringLiteral("BtnStartUpdate"), QStringLiteral("progressBar"), QStringLiteral("BtnSelectFile"),
    QStringLiteral("label_50"), QStringLiteral("label_51"), QStringLiteral("labelMapA_4"),
    QStringLiteral("labelMapA_3"), QStringLiteral("BtnDefaultLAll_1"), QStringLiteral("label_52"),
    QStringLiteral("labelMapA_5"), QStringLiteral("labelMapA_6"), QStringLiteral("label_105"),
    QStringLiteral("label_53")};

// Runs from bottom to top. The bar comes first and label_53 after it, so the label shows over the
// bar. label_105 stands after labelMapA_5, whereas the other three captions stand before their
// values; firmwareAndWeightGeometry() tests that difference by hit.
const QStringList kFirmwareStacking = {
    QStringLiteral("progressBar"), QStringLiteral("label_53"), QStringLiteral("BtnSelectFile"),
    QStringLiteral("label_50"), QStringLiteral("label_51"), QStringLiteral("labelMapA_4"),
    QStringLiteral("labelMapA_3"), QStringLiteral("BtnDefaultLAll_1"), QStringLiteral("label_52"),
    QStringLiteral("labelMapA_5"), QStringLiteral("labelMapA_6"), QStringLiteral("label_105"),
    QStringLiteral("BtnStartUpdate")};

// Builds the order of the weight group, where row one is split: its caption label_278 is created
// first, its edit only near the end. The list has 1 + 2 * 9 + 4 = 23 names.
QStringList weightCreation()
{
    QStringList list = {QStringLiteral("label_278")};
    // In rows 2 to 10 the edit comes before the caption, and the caption number is 277 plus the
    // row. Row 2 gives lineEditTurnableWeightLevel_2 and label_279, row 10 ends with label_287.
    for (int r = 2; r <= 10; ++r)
        list << QStringLiteral("lineEditTurnableWeightLevel_%1").arg(r) << QStringLiteral("label_%1").arg(277 + r);
    list << QStringLiteral("BtnDefaultLAll_8") << QStringLiteral("BtnDefaultKeyMouse_14")
         << QStringLiteral("lineEditTurnableWeightLevel_1") << QStringLiteral("label_147");
    return list;
}

// Direct children of each page; the group boxes come with their own Parts.
const QVector<QPair<QString, QStringList>> kPageChildren = {
    {QStringLiteral("tabPS2BLE"), {QStringLiteral("groupBox_7"), QStringLiteral("groupBox_9"), QStringLiteral("groupBox_21")}},
    {QStringLiteral("tabEAC2dx"), {QStringLiteral("BtnDefaultKeyMouse_11"), QStringLiteral("groupBox_34"), QStringLiteral("groupBox_13"), QStringLiteral("groupBox_14"), QStringLiteral("groupBox_15")}},
    {QStringLiteral("tabLR2"), {QStringLiteral("BtnDefaultKeyMouse_10"), QStringLiteral("groupBox_36"), QStringLiteral("groupBox_31"), QStringLiteral("groupBox_32"), QStringLiteral("groupBox_16")}},
    {QStringLiteral("tabBeatoraia"), {QStringLiteral("BtnDefaultKeyMouse_9"), QStringLiteral("groupBox_33"), QStringLiteral("groupBox_37"), QStringLiteral("groupBox_38"), QStringLiteral("groupBox_17")}},
    {QStringLiteral("tabKeyboard_2"), {QStringLiteral("groupBox_19"), QStringLiteral("BtnDefaultKeyMouse_8"), QStringLiteral("groupBox_8"), QStringLiteral("groupBox_11"), QStringLiteral("groupBox_12")}},
    {QStringLiteral("tabSteam"), {QStringLiteral("groupBox_2"), QStringLiteral("groupBox_4"), QStringLiteral("BtnDefaultKeyMouse_7"), QStringLiteral("groupBox_5"), QStringLiteral("groupBox_20")}},
    {QStringLiteral("tabNS"), {QStringLiteral("label_205")}},
};

// These five also appear in kPageChildren, each as a direct child of its page.
// pageButtonsAreNeverVisible() needs that, since it takes the button's parent as the page to
// switch to.
const QStringList kPageButtons = {
    QStringLiteral("BtnDefaultKeyMouse_7"), QStringLiteral("BtnDefaultKeyMouse_8"),
    QStringLiteral("BtnDefaultKeyMouse_9"), QStringLiteral("BtnDefaultKeyMouse_10"),
    QStringLiteral("BtnDefaultKeyMouse_11")};

// The containers that may carry a stacking list in the file. A list on any other container fails
// stackingListsOnlyOnContainers(), while a container named here without a list passes that test.
const QStringList kContainersWithStacking = {
    QStringLiteral("centralwidget"), QStringLiteral("groupBox"), QStringLiteral("groupBox_13"),
    QStringLiteral("groupBox_14"), QStringLiteral("tabEAC2dx"), QStringLiteral("tabSteam")};

// The widgets this part of the form builds.
QStringList ownWidgets()
{
    // Gathers the names that census() counts and childrenLieInStackingOrder() looks up in the live
    // window. A name listed twice or missing here would shift the expected counts in census().
    const UiFile &file = uiFile();
    QStringList names = {QStringLiteral("centralwidget")};
    for (const QString &name : kCentralCreation) {
        // Of a tab widget only the widget itself and its pages are taken, as the contents of the
        // pages are not counted here. The other central children bring their whole subtree.
        if (name.startsWith(QLatin1String("tabWidget")))
            names << name << file.widget(name)->children;
        else
            names << subtree(file, name);
    }
    // The few page contents that do count have to be added by hand, because the branch for tab
    // widgets stopped at the pages.
    names << kPageButtons << QStringLiteral("label_205");
    return names;
}

// True if the items of list occur in the other list in the same order, with gaps allowed. An empty
// list passes. It is called with the file's children as list, so expected names may be absent from
// the file but unexpected or reordered ones fail.
bool isSubsequence(const QStringList &list, const QStringList &of)
{
    int at = 0;
    for (const QString &item : list) {
        // Searches from the position after the last match. For {a, c} in {a, b, c}, a is found at
        // 0 and c at 2, so the result is true; for {c, a} the search for a starts at 3 and gives
        // -1.
        at = of.indexOf(item, at);
        if (at < 0)
            return false;
        // Stepping past the match keeps one entry from serving twice, so a name repeated in the
        // list must be repeated in the other list too.
        ++at;
    }
    return true;
}

// Names the property that holds the visible text of a class. An empty result means that the class
// carries none, and textCarriersHaveTheirText() then demands that the widget sets none of the text
// properties.
QString textPropertyFor(const QString &className)
{
    if (className == QLatin1String("QGroupBox"))
        return QStringLiteral("title");
    static const QStringList withText = {QStringLiteral("QLabel"), QStringLiteral("QPushButton"),
                                         QStringLiteral("QCheckBox"), QStringLiteral("QRadioButton"),
                                         QStringLiteral("QLineEdit")};
    return withText.contains(className) ? QStringLiteral("text") : QString();
}

// Showing is asynchronous on most window systems, so this waits until the window is really
// exposed. It returns false on a timeout, and callers must check that with QVERIFY before they
// measure or hit anything.
bool showAndExpose(QMainWindow *window)
{
    window->show();
    return QTest::qWaitForWindowExposed(window);
}

// The widget that a click at a point of the parent reaches.
QString hitAt(QWidget *parent, QPoint point)
{
    // childAt() gives the deepest widget at the point, which may lie inside a child of the parent.
    // Climbing until the parent is reached yields the direct child that covers the point, so
    // overlapping siblings can be compared by name. The result is empty if no child is there.
    QWidget *hit = parent->childAt(point);
    while (hit && hit->parentWidget() != parent)
        hit = hit->parentWidget();
    return hit ? hit->objectName() : QString();
}

} // namespace

// A window with the slots of the top row, the Preview group and the firmware
// and weight groups; connectSlotsByName connects them at the end of setupUi.
class SlotProbe : public QMainWindow
{
    Q_OBJECT
public:
    // Names of the senders in the order their slots ran. The order matters, because the test
    // compares the whole list at once and so also notices a slot that ran twice.
    QStringList calls;

private slots:
    // Each slot name has to be on_, the object name, an underscore and the signal, since
    // connectSlotsByName finds the sender by splitting it that way. After a rename on either side
    // the slot is no longer connected and Qt prints a warning, which
    // slotsConnectByNameAfterSetup() watches for.
    void on_comboBox_currentIndexChanged(int) { calls << QStringLiteral("comboBox"); }
    void on_comboBox_2_currentIndexChanged(int) { calls << QStringLiteral("comboBox_2"); }
    void on_comboBox_3_currentIndexChanged(int) { calls << QStringLiteral("comboBox_3"); }
    void on_comboBoxSleep_currentIndexChanged(int) { calls << QStringLiteral("comboBoxSleep"); }
    void on_BtnChangeModeBtn_clicked() { calls << QStringLiteral("BtnChangeModeBtn"); }
    void on_BtnSet1p2P_clicked() { calls << QStringLiteral("BtnSet1p2P"); }
    void on_BtnSet1P_clicked() { calls << QStringLiteral("BtnSet1P"); }
    void on_BtnSet2P_clicked() { calls << QStringLiteral("BtnSet2P"); }
    void on_BtnSelectFile_clicked() { calls << QStringLiteral("BtnSelectFile"); }
    void on_BtnStartUpdate_clicked() { calls << QStringLiteral("BtnStartUpdate"); }
    void on_BtnDefaultKeyMouse_14_clicked() { calls << QStringLiteral("BtnDefaultKeyMouse_14"); }
    void on_pushButtonTest_clicked() { calls << QStringLiteral("pushButtonTest"); }
};

// A slot added here runs as a test of its own in order of declaration. On a failed check QVERIFY
// and QCOMPARE return from the current function only, so the remaining tests still run.
class TestForm : public QObject
{
    Q_OBJECT
private slots:
    // The Designer file, over all of its widgets.
    void fileHasOnlyWidgets();
    void classesFollowNames();
    void propertiesFollowKindOrder();
    void fontsAreNamedFonts();
    void onlySheetsAreUntranslated();
    void textCarriersHaveTheirText();
    void itemsHaveText();
    void pagesHaveTitles();
    void stackingListsOnlyOnContainers();
    void recordHoldsOnePointerPerWidget();
    // This part's widgets.
    void fileOrderFollowsCreationOrder();
    void census();
    // QtTest calls this before windowProperties() and then runs that test once per row. The link
    // is the name alone, so both must be renamed together.
    void windowProperties_data();
    void windowProperties();
    void childrenLieInStackingOrder();
    void initialState();
    void focusAndEditing();
    void sheetsOnWidgets_data();
    void sheetsOnWidgets();
    void sheetFontsMatchNamedFonts();
    void topRowGeometry();
    void previewGeometry();
    void firmwareAndWeightGeometry();
    void pageButtonsAreNeverVisible();
    void resourcesLoad_data();
    void resourcesLoad();
    void pagesShowWithoutWarnings();
    void slotsConnectByNameAfterSetup();
};

// Comes first because the later file tests take a readable file for granted. The order inside
// matters as well: file.ok is checked before the first widget is touched, so a parse error is
// reported with its text.
void TestForm::fileHasOnlyWidgets()
{
    const UiFile &file = uiFile();
    QVERIFY2(file.ok, qPrintable(file.error));
    QCOMPARE(file.className, QStringLiteral("VELTRIXoptions"));
    QCOMPARE(file.widgets.first().className, QStringLiteral("QMainWindow"));
    QCOMPARE(file.widgets.first().name, QStringLiteral("VELTRIXoptions"));
    QCOMPARE(file.widgets.first().children, QStringList{QStringLiteral("centralwidget")});
    // Unique names are what lookups by name depend on, here through file.widget() and in the
    // window through findChildren().
    QVERIFY2(file.duplicateNames.isEmpty(), qPrintable(file.duplicateNames.join(QLatin1Char(' '))));
    QVERIFY2(file.otherElements.isEmpty(), qPrintable(file.otherElements.join(QLatin1String(", "))));
    QCOMPARE(file.xmlComments, 0);
}

void TestForm::classesFollowNames()
{
    const UiFile &file = uiFile();
    // Starts at 1 because entry 0 is the window, whose class and name were compared in
    // fileHasOnlyWidgets(). For the rest classForName() derives the class from the name, so a new
    // widget needs a name that it maps correctly.
    for (int i = 1; i < file.widgets.size(); ++i) {
        const UiWidget &w = file.widgets.at(i);
        QVERIFY2(w.className == classForName(w.name),
                 qPrintable(QStringLiteral("%1 is a %2").arg(w.name, w.className)));
    }
}

// Looks up each property's position in the list from propertyOrder() and requires the positions to
// rise within a widget. A property that the list does not contain fails as well.
void TestForm::propertiesFollowKindOrder()
{
    const QStringList &order = propertyOrder();
    for (const UiWidget &w : uiFile().widgets) {
        int last = -1;
        for (const UiProperty &p : w.properties) {
            // currentIndex is left out of the ordering and may stand anywhere among the
            // properties, but only on the two classes that have it here. Skipping it also leaves
            // the last position unchanged for the property after it.
            if (p.name == QLatin1String("currentIndex")) {
                QVERIFY2(w.className == QLatin1String("QComboBox") || w.className == QLatin1String("QTabWidget"),
                         qPrintable(w.name));
                continue;
            }
            const int at = order.indexOf(p.name);
            QVERIFY2(at >= 0, qPrintable(QStringLiteral("%1 sets %2").arg(w.name, p.name)));
            // The comparison is strict, so a property set twice fails too: positions 2, 5, 5 stop
            // at the second 5. Starting from -1 lets position 0 pass.
            QVERIFY2(at > last, qPrintable(QStringLiteral("%1: %2 out of order").arg(w.name, p.name)));
            last = at;
        }
    }
}

// Every font in the file has to match one of the named fonts. sheetFontsMatchNamedFonts() builds
// on this, as it turns the name into a size and weight.
void TestForm::fontsAreNamedFonts()
{
    for (const UiWidget &w : uiFile().widgets) {
        if (const UiProperty *font = w.property(QStringLiteral("font"))) {
            QVERIFY2(!fontSpecName(*font).isEmpty(),
                     qPrintable(QStringLiteral("%1: font %2").arg(w.name, font->fontValues.join(QLatin1Char(',')))));
        }
    }
}

void TestForm::onlySheetsAreUntranslated()
{
    // Returns a result rather than checking with QVERIFY inside, since that macro would leave only
    // the lambda and not the test. Properties that are not strings pass, a style sheet must be
    // marked notr and have a known name, and any other string must be translatable.
    const auto check = [](const UiProperty &p) {
        if (p.kind != QLatin1String("string"))
            return true;
        if (p.name == QLatin1String("styleSheet"))
            return p.notr && !sheetNameOf(p.value).isEmpty();
        return !p.notr;
    };
    for (const UiWidget &w : uiFile().widgets) {
        for (const UiProperty &p : w.properties)
            QVERIFY2(check(p), qPrintable(QStringLiteral("%1: %2").arg(w.name, p.name)));
        // Combo box entries keep their text in properties of their own, outside w.properties, so
        // they need a second pass.
        for (const auto &item : w.items) {
            for (const UiProperty &p : item)
                QVERIFY2(check(p), qPrintable(w.name));
        }
    }
    const UiWidget &window = uiFile().widgets.first();
    QCOMPARE(sheetNameOf(window.property(QStringLiteral("styleSheet"))->value), QStringLiteral("WindowSheet"));
    // The window's sheet reaches all its descendants by itself, so no other widget may repeat it.
    // Widgets without a sheet pass.
    for (int i = 1; i < uiFile().widgets.size(); ++i) {
        const UiProperty *sheet = uiFile().widgets.at(i).property(QStringLiteral("styleSheet"));
        QVERIFY(!sheet || sheetNameOf(sheet->value) != QLatin1String("WindowSheet"));
    }
}

void TestForm::textCarriersHaveTheirText()
{
    for (const UiWidget &w : uiFile().widgets) {
        // The window is told apart by its index, as its text is the title of the window. A
        // QGroupBox wants title, so text on it fails; for a QComboBox the wanted name is empty,
        // matches none of the three and forbids them all.
        const QString wanted = w.index == 0 ? QStringLiteral("windowTitle") : textPropertyFor(w.className);
        for (const QString &name : {QStringLiteral("text"), QStringLiteral("title"), QStringLiteral("windowTitle")}) {
            const UiProperty *p = w.property(name);
            if (name == wanted) {
                QVERIFY2(p && p->kind == QLatin1String("string"), qPrintable(QStringLiteral("%1 lacks %2").arg(w.name, name)));
            } else {
                QVERIFY2(!p, qPrintable(QStringLiteral("%1 sets %2").arg(w.name, name)));
            }
        }
    }
}

// Only combo boxes may have entries, and an entry may hold nothing but its text, so an icon or
// other extra property on an entry fails here.
void TestForm::itemsHaveText()
{
    for (const UiWidget &w : uiFile().widgets) {
        QVERIFY2(w.items.isEmpty() || w.className == QLatin1String("QComboBox"), qPrintable(w.name));
        for (const auto &item : w.items) {
            QVERIFY2(item.size() == 1 && item.first().name == QLatin1String("text")
                         && item.first().kind == QLatin1String("string"),
                     qPrintable(w.name));
        }
    }
}

void TestForm::pagesHaveTitles()
{
    const UiFile &file = uiFile();
    int pages = 0;
    for (const UiWidget &w : file.widgets) {
        const UiWidget *parent = file.widget(w.parent);
        // A page is recognised by its parent being a tab widget, not by its own name. The null
        // check covers a widget whose parent is not found among the widgets.
        const bool isPage = parent && parent->className == QLatin1String("QTabWidget");
        // Works in both directions: a page without a title fails, and so does a title on a widget
        // that is no page.
        QCOMPARE(w.hasTitleAttribute, isPage);
        if (isPage) {
            ++pages;
            QCOMPARE(w.className, QStringLiteral("QWidget"));
            QCOMPARE(w.titleKind, QStringLiteral("string"));
            QVERIFY2(w.properties.isEmpty(), qPrintable(w.name));
        }
    }
    // Seven pages in tabWidget and three in tabWidgetGlobal. The total also catches the case where
    // no page is recognised and the checks above never run.
    QCOMPARE(pages, 10);
}

void TestForm::stackingListsOnlyOnContainers()
{
    for (const UiWidget &w : uiFile().widgets) {
        if (w.zorder.isEmpty())
            continue;
        QVERIFY2(kContainersWithStacking.contains(w.name), qPrintable(w.name));
        // Sorted copies are compared, so only the set of names counts here: a stacking list must
        // name each child once and nothing else. The order itself is tested for groupBox and
        // centralwidget in fileOrderFollowsCreationOrder().
        QStringList listed = w.zorder;
        QStringList children = w.children;
        listed.sort();
        children.sort();
        QVERIFY2(listed == children, qPrintable(QStringLiteral("%1 lists %2").arg(w.name, w.zorder.join(QLatin1Char(' ')))));
    }
}

// Compares the size of the generated structure with the number of widgets in the file. With three
// widgets in the file and 8-byte pointers, (3 - 1) * 8 = 16 bytes are expected. A data member
// other than a widget pointer, or a virtual function, would break the equation.
void TestForm::recordHoldsOnePointerPerWidget()
{
    // The window itself has no member; every other widget has one.
    QCOMPARE(sizeof(Ui_VELTRIXoptions), size_t(uiFile().widgets.size() - 1) * sizeof(QWidget *));
}

void TestForm::fileOrderFollowsCreationOrder()
{
    const UiFile &file = uiFile();
    QCOMPARE(file.widget(QStringLiteral("centralwidget"))->children, kCentralCreation);
    QCOMPARE(file.widget(QStringLiteral("groupBox_6"))->children, kPreviewChildren);
    QCOMPARE(file.widget(QStringLiteral("groupBox"))->children, kFirmwareCreation);
    QCOMPARE(file.widget(QStringLiteral("groupBox_10"))->children, weightCreation());
    // The parentheses around the list are needed: the preprocessor does not respect braces and
    // would take the commas inside for separators of macro arguments.
    QCOMPARE(file.widget(QStringLiteral("tabWidget"))->children,
             (QStringList{QStringLiteral("tabPS2BLE"), QStringLiteral("tabEAC2dx"), QStringLiteral("tabLR2"),
                          QStringLiteral("tabBeatoraia"), QStringLiteral("tabKeyboard_2"), QStringLiteral("tabSteam"),
                          QStringLiteral("tabNS")}));
    QCOMPARE(file.widget(QStringLiteral("tabWidgetGlobal"))->children,
             (QStringList{QStringLiteral("tabPS2BLE_2"), QStringLiteral("tab"), QStringLiteral("tab_2")}));
    // Group boxes may be absent from a page, so the children are only tested as a subsequence.
    // That alone would also accept a missing button, which is why the names without the groupBox
    // prefix are then required one by one.
    for (const auto &page : kPageChildren) {
        const QStringList children = file.widget(page.first)->children;
        QVERIFY2(isSubsequence(children, page.second), qPrintable(page.first + QLatin1String(": ") + children.join(QLatin1Char(' '))));
        for (const QString &name : page.second) {
            if (!name.startsWith(QLatin1String("groupBox")))
                QVERIFY2(children.contains(name), qPrintable(name));
        }
    }
    QCOMPARE(file.widget(QStringLiteral("tabNS"))->children, QStringList{QStringLiteral("label_205")});
    QCOMPARE(file.widget(QStringLiteral("groupBox"))->zorder, kFirmwareStacking);
    QCOMPARE(file.widget(QStringLiteral("centralwidget"))->zorder, centralStacking());
}

// Counts classes, combo entries and property values over this part's widgets plus the window, and
// compares whole maps. A value that appears without being in the tables fails just like one that
// is missing, so a changed property means adjusting its count here.
void TestForm::census()
{
    const Census c = FormTest::census(uiFile(), ownWidgets() << QStringLiteral("VELTRIXoptions"));
    // The counts add up to 100, the window included. The 11 plain QWidget entries are the central
    // widget and the ten pages.
    const QMap<QString, int> classes = {{QStringLiteral("QMainWindow"), 1},
        {QStringLiteral("QLabel"), 53}, {QStringLiteral("QPushButton"), 15}, {QStringLiteral("QComboBox"), 4},
        {QStringLiteral("QLineEdit"), 10}, {QStringLiteral("QGroupBox"), 3}, {QStringLiteral("QProgressBar"), 1},
        {QStringLiteral("QTabWidget"), 2}, {QStringLiteral("QWidget"), 11}};
    QCOMPARE(c.classes, classes);
    // 7 + 3 + 4 entries in comboBox, comboBox_2 and comboBoxSleep; comboBox_3 has none.
    QCOMPARE(c.items, 14);

    const QMap<QString, int> fonts = {
        {QStringLiteral("font=FormFont"), 25}, {QStringLiteral("font=KeyCapFont"), 24},
        {QStringLiteral("font=BannerFont"), 1}, {QStringLiteral("font=IconLabelFont"), 2},
        {QStringLiteral("font=SmallBoldFont"), 4}, {QStringLiteral("font=VersionFont"), 6},
        {QStringLiteral("font=LevelFont"), 10}, {QStringLiteral("font=BadgeFont"), 2}};
    // The 25 uses of EmptySheet are the 22 labels of the Preview group without the two FN labels,
    // both tab widgets and the progress bar, as listed in sheetsOnWidgets_data().
    const QMap<QString, int> sheets = {
        {QStringLiteral("styleSheet=GradientButtonSheet"), 1}, {QStringLiteral("styleSheet=PreviewKeySheet"), 1},
        {QStringLiteral("styleSheet=EmptySheet"), 25}, {QStringLiteral("styleSheet=FnKeyCapSheet"), 2},
        {QStringLiteral("styleSheet=SalmonButtonSheet"), 3}, {QStringLiteral("styleSheet=BannerSheet"), 1},
        {QStringLiteral("styleSheet=RestoreButtonSheet"), 2}, {QStringLiteral("styleSheet=NoBorderSheet"), 10},
        {QStringLiteral("styleSheet=LanguageIconSheet"), 1}, {QStringLiteral("styleSheet=DimBoldCaptionSheet"), 4},
        {QStringLiteral("styleSheet=VersionTextSheet"), 4}, {QStringLiteral("styleSheet=DimSmallCaptionSheet"), 1},
        {QStringLiteral("styleSheet=WeightGroupSheet"), 1}, {QStringLiteral("styleSheet=DimCaptionSheet"), 1},
        {QStringLiteral("styleSheet=SideBadgeSheet"), 2}, {QStringLiteral("styleSheet=BannerVersionSheet"), 1},
        {QStringLiteral("styleSheet=SleepIconSheet"), 1}, {QStringLiteral("styleSheet=ZoomIconSheet"), 1}};
    const QMap<QString, int> others = {
        {QStringLiteral("alignment=Qt::AlignCenter"), 27},
        {QStringLiteral("alignment=Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter"), 3},
        {QStringLiteral("alignment=Qt::AlignLeading|Qt::AlignLeft|Qt::AlignVCenter"), 20},
        {QStringLiteral("alignment=Qt::AlignLeading|Qt::AlignLeft|Qt::AlignTop"), 1},
        {QStringLiteral("focusPolicy=Qt::NoFocus"), 4}, {QStringLiteral("focusPolicy=Qt::ClickFocus"), 10},
        {QStringLiteral("layoutDirection=Qt::LeftToRight"), 3}, {QStringLiteral("wordWrap=true"), 1},
        {QStringLiteral("maxLength=3"), 10}, {QStringLiteral("sizeAdjustPolicy=QComboBox::AdjustToContentsOnFirstShow"), 3},
        {QStringLiteral("frame=true"), 3}, {QStringLiteral("value=0"), 1}, {QStringLiteral("textVisible=false"), 1},
        {QStringLiteral("currentIndex=6"), 1}, {QStringLiteral("currentIndex=2"), 1},
        {QStringLiteral("enabled=true"), 1}, {QStringLiteral("autoFillBackground=false"), 1},
        {QStringLiteral("animated=true"), 1}, {QStringLiteral("styleSheet=WindowSheet"), 1},
        {QStringLiteral("tabPosition=QTabWidget::North"), 2}, {QStringLiteral("tabShape=QTabWidget::Rounded"), 2},
        {QStringLiteral("usesScrollButtons=true"), 2}, {QStringLiteral("documentMode=false"), 2},
        {QStringLiteral("tabsClosable=false"), 2}, {QStringLiteral("movable=false"), 2},
        {QStringLiteral("tabBarAutoHide=false"), 2}};
    // The three tables are merged into one map because c.values is one map. Their keys do not
    // collide, so no insert overwrites a count. FormFont is expected once more than its table
    // says, 26 times.
    QMap<QString, int> expected = others;
    for (auto it = fonts.begin(); it != fonts.end(); ++it)
        expected.insert(it.key(), it.value() + (it.key() == QLatin1String("font=FormFont") ? 1 : 0));
    for (auto it = sheets.begin(); it != sheets.end(); ++it)
        expected.insert(it.key(), it.value());
    QCOMPARE(c.values, expected);
    // Geometry on everything but the central widget and the pages.
    QCOMPARE(c.properties.value(QStringLiteral("geometry")), 99 - 11 + 1);
}

// Covers the object name with and without a value set beforehand. A name that the caller has given
// must survive the setup; the form's own name is used only when there is none.
void TestForm::windowProperties_data()
{
    QTest::addColumn<QString>("presetName");
    QTest::addColumn<QString>("expectedName");
    QTest::newRow("unnamed") << QString() << QStringLiteral("VELTRIXoptions");
    QTest::newRow("named") << QStringLiteral("mainWindow") << QStringLiteral("mainWindow");
}

void TestForm::windowProperties()
{
    QFETCH(QString, presetName);
    QFETCH(QString, expectedName);
    auto window = std::make_unique<QMainWindow>();
    window->setObjectName(presetName);
    // Disabled and not animated are the opposite of what the form sets. Without this the later
    // checks would pass on Qt's defaults and would not show that the setup writes these
    // properties.
    window->setEnabled(false);
    window->setAnimated(false);
    FormWindow form(std::move(window));
    // After the move the local pointer is empty, so the window is reached through the form from
    // here on.
    QMainWindow *w = form.window();
    QCOMPARE(w->objectName(), expectedName);
    QVERIFY(w->isEnabled());
    QCOMPARE(w->size(), QSize(1900, 1000));
    // QFont::family() returns the requested family, so this holds on a machine where the font is
    // not installed.
    QCOMPARE(w->font().family(), QStringLiteral("Microsoft YaHei"));
    QCOMPARE(w->font().pointSize(), 9);
    QVERIFY(!w->font().bold());
    QVERIFY(!w->autoFillBackground());
    QVERIFY(w->isAnimated());
    QCOMPARE(w->styleSheet(), sheetText(QStringLiteral("WindowSheet")));
    QVERIFY(!w->windowIcon().isNull());
    // An icon made from a file name is not null even if the file cannot be loaded. Only asking for
    // a pixmap shows that the image is there.
    QVERIFY(!w->windowIcon().pixmap(32).isNull());
    QCOMPARE(w->centralWidget(), form.ui().centralwidget);
    QCOMPARE(form.ui().centralwidget->objectName(), QStringLiteral("centralwidget"));
}

// The live counterpart of fileOrderFollowsCreationOrder(): the same lists are compared with the
// actual children, whose order Qt uses for stacking.
void TestForm::childrenLieInStackingOrder()
{
    FormWindow form;
    QCOMPARE(childNames(form.ui().centralwidget), centralStacking());
    QCOMPARE(childNames(form.ui().groupBox_6), kPreviewChildren);
    QCOMPARE(childNames(form.ui().groupBox), kFirmwareStacking);
    QCOMPARE(childNames(form.ui().groupBox_10), weightCreation());
    QCOMPARE(childNames(form.ui().tabNS), QStringList{QStringLiteral("label_205")});
    QCOMPARE(form.ui().tabWidget->indexOf(form.ui().tabNS), 6);
    QCOMPARE(form.ui().tabWidgetGlobal->indexOf(form.ui().tab_2), 2);
    // Every widget of this part exists once, with its class and parent.
    const UiFile &file = uiFile();
    for (const QString &name : ownWidgets()) {
        // The search covers the whole window and not just the expected parent, so a second widget
        // of the same name anywhere in it is found.
        const QList<QWidget *> found = form.window()->findChildren<QWidget *>(name);
        QVERIFY2(found.size() == 1, qPrintable(name));
        const UiWidget *w = file.widget(name);
        QCOMPARE(QString::fromLatin1(found.first()->metaObject()->className()), w->className);
        const QWidget *parent = found.first()->parentWidget();
        // The central widget has the class of a page but hangs directly below the window, so it
        // must not take the extra step up. For tabNS the step leads from the inner stack to
        // tabWidget.
        if (w->className == QLatin1String("QWidget") && name != QLatin1String("centralwidget"))
            parent = parent->parentWidget();   // a page lies in its tab widget's stack
        QCOMPARE(parent->objectName(), w->parent);
    }
}

void TestForm::initialState()
{
    FormWindow form;
    Ui_VELTRIXoptions &ui = form.ui();
    QCOMPARE(ui.tabWidget->currentIndex(), 6);
    QCOMPARE(ui.tabWidgetGlobal->currentIndex(), 2);
    QCOMPARE(ui.comboBox->count(), 7);
    QCOMPARE(ui.comboBox_2->count(), 3);
    QCOMPARE(ui.comboBoxSleep->count(), 4);
    QCOMPARE(ui.comboBox_3->count(), 0);
    // An empty combo box has no current entry and reports -1. slotsConnectByNameAfterSetup()
    // relies on this, since the first added entry then changes the index.
    QCOMPARE(ui.comboBox_3->currentIndex(), -1);
    for (QComboBox *combo : {ui.comboBox, ui.comboBox_2, ui.comboBoxSleep}) {
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(combo->sizeAdjustPolicy(), QComboBox::AdjustToContentsOnFirstShow);
        QVERIFY(combo->hasFrame());
        QVERIFY(!combo->isEditable());
    }
    QCOMPARE(ui.progressBar->minimum(), 0);
    QCOMPARE(ui.progressBar->maximum(), 100);
    // Depends on the form setting the value, as a new QProgressBar reports -1 until it gets one.
    QCOMPARE(ui.progressBar->value(), 0);
    QVERIFY(!ui.progressBar->isTextVisible());
    for (QTabWidget *tabs : {ui.tabWidget, ui.tabWidgetGlobal}) {
        QCOMPARE(tabs->tabPosition(), QTabWidget::North);
        QVERIFY(tabs->usesScrollButtons());
        QVERIFY(!tabs->isMovable() && !tabs->tabsClosable() && !tabs->documentMode() && !tabs->tabBarAutoHide());
        QCOMPARE(tabs->layoutDirection(), Qt::LeftToRight);
    }
    QVERIFY(ui.label_147->wordWrap());
    QCOMPARE(ui.label_147->alignment(), Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    QCOMPARE(ui.label_205->alignment(), Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    QCOMPARE(ui.label_97->alignment(), Qt::AlignCenter);
    // children() counts objects of any kind, so one child means that the page has no layout
    // either.
    QCOMPARE(ui.tabNS->children().size(), 1);
}

void TestForm::focusAndEditing()
{
    FormWindow form;
    Ui_VELTRIXoptions &ui = form.ui();
    // The element type is spelled out because the pointers have different classes, from which the
    // compiler could not deduce a common type. The same form is used in the geometry tests.
    for (QWidget *w : std::initializer_list<QWidget *>{ui.BtnChangeModeBtn, ui.comboBox, ui.BtnStartUpdate, ui.BtnSelectFile})
        QVERIFY2(w->focusPolicy() == Qt::NoFocus, qPrintable(w->objectName()));
    // The policy is a set of bits, so the test masks the tab bit and accepts stronger policies
    // that include it.
    QVERIFY(ui.comboBox_2->focusPolicy() & Qt::TabFocus);
    QVERIFY(ui.comboBoxSleep->focusPolicy() & Qt::TabFocus);
    for (int r = 1; r <= 10; ++r) {
        auto *edit = form.find<QLineEdit>(QStringLiteral("lineEditTurnableWeightLevel_%1").arg(r));
        QVERIFY(edit);
        QCOMPARE(edit->focusPolicy(), Qt::ClickFocus);
        QCOMPARE(edit->maxLength(), 3);
        QVERIFY(!edit->isReadOnly());
        // setText() obeys the maximum length, so five digits are cut to the first three.
        edit->setText(QStringLiteral("12345"));
        QCOMPARE(edit->text(), QStringLiteral("123"));
    }
    // The supply-voltage read-outs are labels despite their names.
    for (QLabel *readout : {ui.lineEdit_3, ui.lineEdit_4}) {
        QVERIFY(!qobject_cast<QLineEdit *>(static_cast<QWidget *>(readout)));
        QCOMPARE(readout->focusPolicy(), Qt::NoFocus);
        QCOMPARE(readout->alignment(), Qt::AlignCenter);
    }
}

// Builds one row per sheet, titled with the name of the sheet. The number of widgets in a row
// should agree with the count for that sheet in census().
void TestForm::sheetsOnWidgets_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("widgets");
    QStringList empty;
    for (const QString &name : kPreviewChildren) {
        if (name.startsWith(QLatin1String("label")) || name.startsWith(QLatin1String("lineEdit")))
            empty << name;
    }
    empty.removeAll(QStringLiteral("labelFN1"));
    empty.removeAll(QStringLiteral("labelFN2"));
    // Of the 27 names in the Preview list three are buttons and two are FN labels with a sheet of
    // their own, which leaves 22. The check guards the prefix filter above against renamed
    // widgets.
    QCOMPARE(empty.size(), 22);
    empty << QStringLiteral("tabWidget") << QStringLiteral("tabWidgetGlobal") << QStringLiteral("progressBar");
    QStringList levels;
    // The captions of the ten weight rows, label_278 to label_287.
    for (int n = 278; n <= 287; ++n)
        levels << QStringLiteral("label_%1").arg(n);
    const auto row = [](const char *sheet, const QStringList &widgets) {
        QTest::newRow(sheet) << QString::fromLatin1(sheet) << widgets;
    };
    row("GradientButtonSheet", {QStringLiteral("BtnChangeModeBtn")});
    row("PreviewKeySheet", {QStringLiteral("groupBox_6")});
    row("EmptySheet", empty);
    row("FnKeyCapSheet", {QStringLiteral("labelFN1"), QStringLiteral("labelFN2")});
    row("SalmonButtonSheet", {QStringLiteral("BtnSet1p2P"), QStringLiteral("BtnSet1P"), QStringLiteral("BtnSet2P")});
    row("BannerSheet", {QStringLiteral("label_97")});
    row("RestoreButtonSheet", {QStringLiteral("BtnDefaultLAll_1"), QStringLiteral("BtnDefaultLAll_8")});
    row("NoBorderSheet", levels);
    row("LanguageIconSheet", {QStringLiteral("label_115")});
    row("DimBoldCaptionSheet", {QStringLiteral("label_50"), QStringLiteral("label_51"), QStringLiteral("label_52"), QStringLiteral("label_105")});
    row("VersionTextSheet", {QStringLiteral("labelMapA_3"), QStringLiteral("labelMapA_4"), QStringLiteral("labelMapA_5"), QStringLiteral("labelMapA_6")});
    row("DimSmallCaptionSheet", {QStringLiteral("label_53")});
    row("WeightGroupSheet", {QStringLiteral("groupBox_10")});
    row("DimCaptionSheet", {QStringLiteral("label_147")});
    row("SideBadgeSheet", {QStringLiteral("label_79"), QStringLiteral("label_80")});
    row("BannerVersionSheet", {QStringLiteral("labelMapA_7")});
    row("SleepIconSheet", {QStringLiteral("label_128")});
    row("ZoomIconSheet", {QStringLiteral("labelTestForDpiIcon")});
    // Widgets that only the window's sheet styles.
    row("none", {QStringLiteral("comboBox"), QStringLiteral("comboBox_2"), QStringLiteral("comboBoxSleep"),
                 QStringLiteral("comboBox_3"), QStringLiteral("labelTestForDpi"), QStringLiteral("pushButtonTest"),
                 QStringLiteral("groupBox"), QStringLiteral("BtnStartUpdate"), QStringLiteral("BtnSelectFile"),
                 QStringLiteral("BtnDefaultKeyMouse_14"), QStringLiteral("lineEditTurnableWeightLevel_1"),
                 QStringLiteral("label_205"), QStringLiteral("BtnDefaultKeyMouse_7")});
}

void TestForm::sheetsOnWidgets()
{
    QFETCH(QString, sheet);
    QFETCH(QStringList, widgets);
    FormWindow form;
    // The row none is a marker and not the name of a sheet, so it must not reach sheetText().
    // styleSheet() returns only what was set on the widget itself, so widgets styled by the
    // window's sheet still report an empty string.
    const QString expected = sheet == QLatin1String("none") ? QString() : sheetText(sheet);
    for (const QString &name : widgets) {
        QWidget *w = form.find(name);
        QVERIFY2(w, qPrintable(name));
        QVERIFY2(w->styleSheet() == expected, qPrintable(name));
        // An empty sheet is written as one, not left out.
        const UiProperty *written = uiFile().widget(name)->property(QStringLiteral("styleSheet"));
        QCOMPARE(written != nullptr, sheet != QLatin1String("none"));
    }
}

void TestForm::sheetFontsMatchNamedFonts()
{
    // A sheet font wins over a widget's font, so every widget with one
    // of the named fonts must get the same size and weight from its sheets.
    FormWindow form;
    QVERIFY(showAndExpose(form.window()));
    // Runs over all widgets of the file, not only those of ownWidgets(). The window is left out;
    // windowProperties() compares its font.
    for (const UiWidget &w : uiFile().widgets) {
        const UiProperty *font = w.property(QStringLiteral("font"));
        if (!font || w.index == 0)
            continue;
        const FontSpec spec = fontSpec(fontSpecName(*font));
        QWidget *live = form.find(w.name);
        QVERIFY2(live, qPrintable(w.name));
        // Style sheets take effect when a widget is polished, which Qt otherwise does when it is
        // first shown. Widgets on pages that are not current have not been shown yet and would
        // still report their unstyled font.
        live->ensurePolished();
        QVERIFY2(live->font().pointSize() == spec.pointSize,
                 qPrintable(QStringLiteral("%1 shows %2pt").arg(w.name).arg(live->font().pointSize())));
        QVERIFY2(live->font().bold() == spec.bold, qPrintable(w.name));
    }
}

// The window is shown first because the central widget gets its final size from the window's
// layout. All checks compare positions between siblings, which share the coordinates of
// centralwidget.
void TestForm::topRowGeometry()
{
    FormWindow form;
    Ui_VELTRIXoptions &ui = form.ui();
    QVERIFY(showAndExpose(form.window()));
    QWidget *central = ui.centralwidget;
    QCOMPARE(central->size(), QSize(1900, 1000));
    // The banner spans the window (one pixel more) at the top.
    QCOMPARE(ui.label_97->geometry().topLeft(), QPoint(0, 0));
    QCOMPARE(ui.label_97->width(), form.window()->width() + 1);
    const QRect banner = ui.label_97->geometry();
    QStringList topRow;
    for (const QString &name : kCentralCreation) {
        QWidget *w = form.find(name);
        // Leaves the widgets that sit in the banner band: no banner, tab widgets or group boxes. A
        // new central child of another kind is expected inside the band as well.
        if (name == QLatin1String("label_97") || qobject_cast<QTabWidget *>(w) || name.startsWith(QLatin1String("groupBox")))
            continue;
        topRow << name;
        // Inside the banner band and above the banner where they overlap.
        QVERIFY2(banner.contains(w->geometry()), qPrintable(name));
        // Fails if the banner is raised above the others, since every point of the row lies inside
        // it and the hit would then be label_97.
        QCOMPARE(hitAt(central, w->geometry().center()), name);
    }
    for (int i = 0; i < topRow.size(); ++i) {
        for (int j = i + 1; j < topRow.size(); ++j) {
            QVERIFY2(!form.find(topRow[i])->geometry().intersects(form.find(topRow[j])->geometry()),
                     qPrintable(topRow[i] + QLatin1Char(' ') + topRow[j]));
        }
    }
    // Icons stand just left of what they label, on the same line.
    const QVector<QPair<QWidget *, QWidget *>> iconPairs = {
        {ui.label_115, ui.comboBox_2}, {ui.label_128, ui.comboBoxSleep}, {ui.labelTestForDpiIcon, ui.labelTestForDpi}};
    for (const auto &pair : iconPairs) {
        QVERIFY2(pair.first->geometry().right() < pair.second->x(), qPrintable(pair.first->objectName()));
        // QRect::right() is the last pixel inside, so touching widgets differ by 1. An icon at x =
        // 100 with width 23 ends at 122; a neighbour at 132 gives the allowed 10, with nine free
        // pixels between.
        QVERIFY2(pair.second->x() - pair.first->geometry().right() <= 10, qPrintable(pair.first->objectName()));
        QCOMPARE(pair.first->size(), QSize(23, 23));
        // A strip one pixel high through the middle of the labelled widget must cross the icon, so
        // the two need not be aligned exactly.
        QVERIFY(pair.first->geometry().intersects(QRect(0, pair.second->geometry().center().y(), 1900, 1)));
    }
    // The 2P badge sits right below the 1P badge.
    QCOMPARE(ui.label_80->x(), ui.label_79->x());
    QVERIFY(ui.label_80->y() > ui.label_79->geometry().bottom());
    // The version text sits in the banner's top right corner.
    QVERIFY(ui.labelMapA_7->geometry().right() > 1880);
    QVERIFY(ui.labelMapA_7->y() < 10);
    // The groups and the global tabs stand in one row below the banner,
    // the mode tabs and the weight group below them, all inside the window.
    const QList<QWidget *> upper = {ui.tabWidgetGlobal, ui.groupBox_6, ui.groupBox};
    for (int i = 0; i < upper.size(); ++i) {
        QVERIFY(upper[i]->y() > banner.bottom());
        QCOMPARE(upper[i]->geometry().top(), upper[0]->geometry().top());
        QCOMPARE(upper[i]->height(), upper[0]->height());
        if (i > 0)
            QVERIFY(upper[i]->x() > upper[i - 1]->geometry().right());
    }
    // Comparing with groupBox is enough, as the loop above has shown that the three upper widgets
    // share top and height and therefore their bottom edge.
    for (QWidget *lower : std::initializer_list<QWidget *>{ui.tabWidget, ui.groupBox_10})
        QVERIFY(lower->y() > ui.groupBox->geometry().bottom());
    QVERIFY(ui.groupBox_10->x() > ui.tabWidget->geometry().right());
    for (QWidget *w : std::initializer_list<QWidget *>{ui.tabWidget, ui.tabWidgetGlobal, ui.groupBox_6, ui.groupBox, ui.groupBox_10})
        QVERIFY2(central->rect().contains(w->geometry()), qPrintable(w->objectName()));
}

void TestForm::previewGeometry()
{
    FormWindow form;
    Ui_VELTRIXoptions &ui = form.ui();
    QVERIFY(showAndExpose(form.window()));
    QWidget *group = ui.groupBox_6;
    for (const QString &name : kPreviewChildren)
        QVERIFY2(group->rect().contains(form.find(name)->geometry()), qPrintable(name));
    // Seven keys per side: odd keys below, even keys above; 2P is 1P moved right.
    for (int n = 1; n <= 7; ++n) {
        QLabel *key1 = form.find<QLabel>(QStringLiteral("labelB%1").arg(n));
        QLabel *key2 = form.find<QLabel>(QStringLiteral("labelB%1").arg(n + 7));
        QCOMPARE(key1->size(), QSize(31, 46));
        QCOMPARE(key2->geometry(), key1->geometry().translated(180, 0));
        QCOMPARE(key1->y(), n % 2 ? 170 : 115);
    }
    // Turntables at the outer ends, read-outs above them.
    QCOMPARE(ui.label1PTurntable->size(), QSize(70, 70));
    QCOMPARE(ui.label2PTurntable->size(), QSize(70, 70));
    QVERIFY(ui.label1PTurntable->geometry().right() < ui.labelB1->x());
    QVERIFY(ui.label2PTurntable->x() > ui.labelB14->geometry().right());
    QVERIFY(ui.lineEdit_4->geometry().bottom() < ui.label1PTurntable->y());
    QVERIFY(ui.lineEdit_3->geometry().bottom() < ui.label2PTurntable->y());
    QVERIFY(ui.lineEdit_4->geometry().center().x() < ui.label1PTurntable->geometry().right());
    QVERIFY(ui.lineEdit_3->geometry().center().x() > ui.label2PTurntable->x());
    // No two indicators overlap; the extra and FN keys lie in the top band.
    QList<QLabel *> indicators = group->findChildren<QLabel *>();
    // 14 keys, 4 extra keys, 2 FN keys, 2 turntables and the 2 read-outs, which are labels too.
    // The exact count keeps the pairwise test below from passing on too few labels.
    QCOMPARE(indicators.size(), 24);
    for (int i = 0; i < indicators.size(); ++i) {
        for (int j = i + 1; j < indicators.size(); ++j)
            QVERIFY2(!indicators[i]->geometry().intersects(indicators[j]->geometry()),
                     qPrintable(indicators[i]->objectName() + QLatin1Char(' ') + indicators[j]->objectName()));
    }
    // labelB2 stands for the upper key row, whose top edge is the same for all even keys.
    for (QLabel *top : {ui.labelE1, ui.labelE2, ui.labelE3, ui.labelE4, ui.labelFN1, ui.labelFN2})
        QVERIFY2(top->geometry().bottom() < ui.labelB2->y(), qPrintable(top->objectName()));
    // The role button spans the group; the side buttons lie on its ends and take the clicks there.
    QCOMPARE(ui.BtnSet1p2P->x(), group->width() - 1 - ui.BtnSet1p2P->geometry().right());
    QVERIFY(ui.BtnSet1p2P->geometry().intersects(ui.BtnSet1P->geometry()));
    QVERIFY(ui.BtnSet1p2P->geometry().intersects(ui.BtnSet2P->geometry()));
    // The overlap proven just before makes the stacking matter: the side buttons win only because
    // they are created after the role button. The last hit makes sure that they leave its centre
    // free.
    QCOMPARE(hitAt(group, ui.BtnSet1P->geometry().center()), QStringLiteral("BtnSet1P"));
    QCOMPARE(hitAt(group, ui.BtnSet2P->geometry().center()), QStringLiteral("BtnSet2P"));
    QCOMPARE(hitAt(group, ui.BtnSet1p2P->geometry().center()), QStringLiteral("BtnSet1p2P"));
}

void TestForm::firmwareAndWeightGeometry()
{
    FormWindow form;
    Ui_VELTRIXoptions &ui = form.ui();
    QVERIFY(showAndExpose(form.window()));
    for (QGroupBox *group : {ui.groupBox, ui.groupBox_10}) {
        for (QWidget *child : group->findChildren<QWidget *>())
            QVERIFY2(group->rect().contains(child->geometry()), qPrintable(child->objectName()));
    }
    // Caption over value, main board at the left, firmware at the right, 2P below 1P.
    const QVector<QPair<QLabel *, QLabel *>> pairs = {
        {ui.label_50, ui.labelMapA_4}, {ui.label_51, ui.labelMapA_3}, {ui.label_52, ui.labelMapA_6}, {ui.label_105, ui.labelMapA_5}};
    for (const auto &pair : pairs) {
        QCOMPARE(pair.second->x(), pair.first->x());
        QCOMPARE(pair.second->width(), pair.first->width());
        // The distance of 20 is fixed for all four pairs. Where the caption is taller than that,
        // its lower edge reaches into the value, and the stacking decides what is seen there.
        QCOMPARE(pair.second->y(), pair.first->y() + 20);
    }
    QCOMPARE(ui.label_50->x(), ui.label_52->x());
    QVERIFY(ui.label_51->x() > ui.label_50->geometry().right());
    QVERIFY(ui.label_52->y() > ui.labelMapA_4->geometry().bottom());
    // Where caption and value rows overlap the value lies on top, but for the 2P firmware column.
    const auto overlapPoint = [](QWidget *caption) { return QPoint(caption->geometry().center().x(), caption->geometry().bottom()); };
    QCOMPARE(hitAt(ui.groupBox, overlapPoint(ui.label_50)), QStringLiteral("labelMapA_4"));
    QCOMPARE(hitAt(ui.groupBox, overlapPoint(ui.label_51)), QStringLiteral("labelMapA_3"));
    QCOMPARE(hitAt(ui.groupBox, overlapPoint(ui.label_52)), QStringLiteral("labelMapA_6"));
    QCOMPARE(hitAt(ui.groupBox, overlapPoint(ui.label_105)), QStringLiteral("label_105"));
    // Upgrade row: start, progress, select; the file name lies over the bar.
    QCOMPARE(ui.BtnStartUpdate->y(), ui.progressBar->y());
    QCOMPARE(ui.BtnSelectFile->y(), ui.progressBar->y());
    QVERIFY(ui.BtnStartUpdate->geometry().right() < ui.progressBar->x());
    QVERIFY(ui.progressBar->geometry().right() < ui.BtnSelectFile->x());
    QVERIFY(ui.progressBar->geometry().contains(ui.label_53->geometry()));
    // The label lies wholly inside the bar, so it is reached only if it is stacked above it, as
    // kFirmwareStacking demands.
    QCOMPARE(hitAt(ui.groupBox, ui.label_53->geometry().center()), QStringLiteral("label_53"));
    QVERIFY(ui.BtnDefaultLAll_1->y() > ui.progressBar->geometry().bottom());
    QCOMPARE(ui.BtnDefaultLAll_1->x(), ui.BtnStartUpdate->x());
    // Together with the equal left edge this makes the button as wide as the whole upgrade row.
    QCOMPARE(ui.BtnDefaultLAll_1->geometry().right(), ui.BtnSelectFile->geometry().right());
    // Ten weight rows, caption left of edit, 35 pixels apart; buttons and hint below.
    QWidget *previous = nullptr;
    for (int r = 1; r <= 10; ++r) {
        QLabel *caption = form.find<QLabel>(QStringLiteral("label_%1").arg(277 + r));
        QLineEdit *edit = form.find<QLineEdit>(QStringLiteral("lineEditTurnableWeightLevel_%1").arg(r));
        QVERIFY(caption && edit);
        QCOMPARE(edit->y(), caption->y());
        QCOMPARE(edit->height(), caption->height());
        QVERIFY(caption->geometry().right() < edit->x());
        // Row 1 is at y = 40 and row 10 at 40 + 35 * 9 = 355. Moving one row therefore means
        // moving the rest in step.
        QCOMPARE(caption->y(), 40 + 35 * (r - 1));
        // The first row has no predecessor; from the second on, each caption must start at the
        // same x as the one above.
        if (previous) {
            QCOMPARE(caption->x(), previous->x());
        }
        previous = caption;
    }
    // label_287 is the caption of row 10, the lowest one.
    QVERIFY(ui.label_147->y() > ui.label_287->geometry().bottom());
    QVERIFY(ui.BtnDefaultKeyMouse_14->y() > ui.label_147->geometry().bottom());
    QVERIFY(ui.BtnDefaultLAll_8->y() > ui.BtnDefaultKeyMouse_14->geometry().bottom());
    QCOMPARE(ui.BtnDefaultLAll_8->geometry().left(), ui.label_147->geometry().left());
    QCOMPARE(ui.BtnDefaultLAll_8->width(), ui.BtnDefaultKeyMouse_14->width());
}

void TestForm::pageButtonsAreNeverVisible()
{
    FormWindow form;
    QVERIFY(showAndExpose(form.window()));
    for (const QString &name : kPageButtons) {
        auto *button = form.find<QPushButton>(name);
        QVERIFY2(button, qPrintable(name));
        // The page has to be current first. On a hidden page the visible region is empty for any
        // button, so the check below would prove nothing.
        form.ui().tabWidget->setCurrentWidget(button->parentWidget());
        QVERIFY(button->parentWidget()->isVisible());
        // Shows the reason for the empty region: the button lies completely outside its page and
        // is clipped away, although it exists and is not hidden.
        QVERIFY2(!button->parentWidget()->rect().intersects(button->geometry()), qPrintable(name));
        QVERIFY2(button->visibleRegion().isEmpty(), qPrintable(name));
        QCOMPARE(button->font().pointSize(), 9);
    }
}

// Lists images by path with the size each must have. A default QSize is invalid, and
// resourcesLoad() reads that as no fixed size and no fixed format.
void TestForm::resourcesLoad_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");   // empty for drawings that scale
    const QString base = QStringLiteral(":/base-widget-pic/img/base-widget-pic/");
    QTest::newRow("logo") << QStringLiteral(":/App-LOGO/img/APP-LOGO/VELTRIX-LOGO.svg") << QSize();
    for (const char *svg : {"Qcheckbox-checked-checked.svg", "Qcheckbox-checked.svg", "lang-earth-8a8a8a.svg",
                            "sleep-8a8a8a.svg", "zoom-8a8a8a.svg"})
        QTest::newRow(svg) << base + QLatin1String(svg) << QSize();
    for (const char *png : {"QRadioButton-checked.png", "QRadioButton-unchecked.png", "left_arrow_cdcdcd.png",
                            "right_arrow_cdcdcd.png", "down_arrow_cdcdcd.png"})
        QTest::newRow(png) << base + QLatin1String(png) << QSize(15, 15);
    QTest::newRow("restore icon") << base + QStringLiteral("Delete-all-sensor-16px.png") << QSize(16, 16);
    QTest::newRow("alert") << base + QStringLiteral("Dialog-Alert.png") << QSize(32, 32);
    QTest::newRow("confirm") << base + QStringLiteral("Dialog-Confirm.png") << QSize(32, 32);
}

void TestForm::resourcesLoad()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QImageReader reader(path);
    QVERIFY2(reader.canRead(), qPrintable(reader.errorString()));
    // Asked before read(), because the reader can no longer tell the format once the image has
    // been read.
    if (size.isValid())
        QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    if (size.isValid())
        QCOMPARE(image.size(), size);
    // Not blank: something is drawn.
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; ++y) {
        for (int x = 0; x < image.width() && !drawn; ++x)
            drawn = qAlpha(image.pixel(x, y)) > 0;
    }
    QVERIFY(drawn);
}

void TestForm::pagesShowWithoutWarnings()
{
    // Must exist before the form, so that warnings printed during the setup are caught as well as
    // those from showing the pages.
    WarningCatcher catcher;
    FormWindow form;
    QVERIFY(showAndExpose(form.window()));
    for (QTabWidget *tabs : {form.ui().tabWidget, form.ui().tabWidgetGlobal}) {
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            // grab() renders the window with the page just made current, so its sheets and images
            // are really used and any complaint about them is printed now.
            QVERIFY(!form.window()->grab().isNull());
        }
    }
    QVERIFY2(catcher.caught().isEmpty(), qPrintable(catcher.caught().join(QLatin1Char('\n'))));
}

// Gives the form a window that has slots of its own and checks that they are connected, and only
// after the setup has filled the widgets.
void TestForm::slotsConnectByNameAfterSetup()
{
    WarningCatcher catcher({QStringLiteral("No matching signal")});
    auto probe = std::make_unique<SlotProbe>();
    // Taken before the ownership moves to the form. The pointer stays usable for reading the calls
    // because the form lives to the end of the test.
    SlotProbe *window = probe.get();
    FormWindow form(std::move(probe));
    QVERIFY2(catcher.caught().isEmpty(), qPrintable(catcher.caught().join(QLatin1Char('\n'))));
    // Filling a combo box changes its index from -1 to 0. An empty list here shows that the slots
    // were not yet connected at that time, so a window's slots do not run in the middle of
    // setupUi.
    QCOMPARE(window->calls, QStringList());

    Ui_VELTRIXoptions &ui = form.ui();
    // click() calls the slot directly and needs no visible window, so the form is not shown in
    // this test.
    for (QPushButton *button : {ui.BtnChangeModeBtn, ui.BtnSet1p2P, ui.BtnSet1P, ui.BtnSet2P, ui.BtnSelectFile,
                                ui.BtnStartUpdate, ui.BtnDefaultKeyMouse_14, ui.pushButtonTest})
        button->click();
    ui.comboBox->setCurrentIndex(1);
    ui.comboBox_2->setCurrentIndex(1);
    ui.comboBoxSleep->setCurrentIndex(1);
    // comboBox_3 starts empty, so its first entry moves the index from -1 to 0 and emits the
    // signal. The other boxes start at 0 and need the change to 1.
    ui.comboBox_3->addItem(QStringLiteral("device"));
    // The expected order is that of the actions above, so the two have to be changed together.
    QCOMPARE(window->calls,
             (QStringList{QStringLiteral("BtnChangeModeBtn"), QStringLiteral("BtnSet1p2P"), QStringLiteral("BtnSet1P"),
                          QStringLiteral("BtnSet2P"), QStringLiteral("BtnSelectFile"), QStringLiteral("BtnStartUpdate"),
                          QStringLiteral("BtnDefaultKeyMouse_14"), QStringLiteral("pushButtonTest"),
                          QStringLiteral("comboBox"), QStringLiteral("comboBox_2"), QStringLiteral("comboBoxSleep"),
                          QStringLiteral("comboBox_3")}));
}

// Supplies main() with an application object. The moc file has to be included at the end because
// the classes with Q_OBJECT are defined in this source file, and their generated code needs the
// full definitions.
QTEST_MAIN(TestForm)
#include "tst_form.moc"
