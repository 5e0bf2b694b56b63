// The setting boxes of the mode pages (DS4 map, Fn keys, other settings,
// keyboard keys) and the three global pages, on the built form.
#include "formtestsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QtTest>

namespace {

// Qt gives AlignLeading and AlignLeft the same bit, and likewise AlignTrailing and AlignRight, so
// kLeft equals AlignLeft | AlignVCenter and kRight equals AlignRight | AlignVCenter. A label set
// with either spelling compares equal.
const Qt::Alignment kLeft = Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter;
const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter;

// Row tops of the key grids (DS4 map and keyboard keys): keys 1 to 7 35 apart,
// E1 to E4 after a gap, the FN row after another.
int keyRowY(int row)
{
    // Rows 0 to 6 give 40 to 250, rows 7 to 10 give 305 to 410, and row 11 gives 465. Both group
    // gaps are therefore 55 pixels, against 35 within a group. A row above 11 would also give 465,
    // so the tables must not go past it.
    if (row < 7)
        return 40 + 35 * row;
    if (row < 11)
        return 305 + 35 * (row - 7);
    return 465;
}

// Looks a widget up by type and exact object name, at any depth below root. It aborts the whole
// run through qFatal when the name is missing or used twice, because QVERIFY returns from its
// function without a value and so cannot be used here. Callers can use the result without a null
// check. Passing a box instead of the window as root also proves that the widget lies inside that
// box.
template<typename T>
T *child(QWidget *root, const QString &name)
{
    // findChildren also matches subclasses of T, so child<QWidget> finds a widget of whatever
    // class; tests that care about the class check it separately.
    const QList<T *> found = root->findChildren<T *>(name);
    if (found.size() != 1)
        qFatal("widget %s found %d times", qPrintable(name), found.size());
    return found.first();
}

// Whether the form set a font on the widget itself. Inherited fonts are not
// resolved before the window is polished: the window's sheet sets them then.
bool ownFont(const QWidget *w)
{
    // Qt sets this attribute when setFont() is called on the widget with a font that specifies
    // something, so it tells an explicit font from an inherited one even where both would look the
    // same.
    return w->testAttribute(Qt::WA_SetFont);
}

bool isFormFont(const QFont &f)
{
    // family() returns the requested name and not the font the system substitutes, so the check
    // also holds on a machine that lacks this font.
    return f.family() == QLatin1String("Microsoft YaHei") && f.pointSize() == 9 && !f.bold() && !f.italic();
}

// The handle's centre of a slider, from its style.
QPoint handleCentre(QSlider *slider)
{
    // The style places the handle from these option fields, so they are copied from the slider one
    // by one. A wrong range, position or direction here would put the point beside the handle, and
    // a press there would not start a drag.
    QStyleOptionSlider opt;
    opt.initFrom(slider);
    opt.subControls = QStyle::SC_None;
    opt.activeSubControls = QStyle::SC_None;
    opt.orientation = slider->orientation();
    opt.maximum = slider->maximum();
    opt.minimum = slider->minimum();
    opt.tickPosition = slider->tickPosition();
    opt.tickInterval = slider->tickInterval();
    // For a horizontal slider the scale runs backwards when exactly one of inverted appearance and
    // right-to-left layout applies. Left-to-right and not inverted gives false != false, so false;
    // the same slider in a right-to-left layout gives true.
    opt.upsideDown = slider->invertedAppearance() != (slider->layoutDirection() == Qt::RightToLeft);
    opt.direction = slider->layoutDirection();
    opt.sliderPosition = slider->sliderPosition();
    opt.sliderValue = slider->value();
    opt.singleStep = slider->singleStep();
    opt.pageStep = slider->pageStep();
    return slider->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, slider).center();
}

// Delivers one left-button mouse event straight to the widget and returns after it has been
// handled, so the caller can check the slider at once. The buttons argument is the state after the
// event: the left button for a press or a move while dragging, none for the release.
void sendMouse(QWidget *w, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
{
    // A move is not caused by a button, so Qt expects NoButton as its cause while the held button
    // stays in buttons.
    QMouseEvent event(type, pos, w->mapToGlobal(pos),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

} // namespace

// Each test slot is paired with a _data slot that fills its table. Qt Test runs the _data slot
// first, then init(), the test and cleanup() once per row. The _data slots therefore must not use
// w(): before the very first init() there is no form.
class TestFormSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void boxesSitInTheirColumns_data();
    void boxesSitInTheirColumns();
    void ds4Grid_data();
    void ds4Grid();
    void keyboardRows_data();
    void keyboardRows();
    void keyLineEditsAreReadOnlyAndCut_data();
    void keyLineEditsAreReadOnlyAndCut();
    void fnBoxesAlike_data();
    void fnBoxesAlike();
    void otherBoxesAlike_data();
    void otherBoxesAlike();
    void otherBoxExtras_data();
    void otherBoxExtras();
    void sliders_data();
    void sliders();
    void pageStepByKeyboard_data();
    void pageStepByKeyboard();
    void trackingWhileDragging_data();
    void trackingWhileDragging();
    void globalCombos_data();
    void globalCombos();
    void globalLabels_data();
    void globalLabels();
    void colourAndRestoreButtons_data();
    void colourAndRestoreButtons();
    void lightPageStartsVisible();

private:
    // Owns the form under test. It is replaced when a new test function starts, which destroys the
    // former form and its widgets, so no widget pointer may be kept from one test function to the
    // next.
    std::unique_ptr<FormTest::FormWindow> m_form;
    // Name of the test function that m_form was built for; init() compares it with the running one
    // to decide whether a new form is due.
    QByteArray m_formFunction;
    QWidget *w() const { return m_form->window(); }
};

// One fresh form per test function: the rows of a function each touch
// widgets of their own.
void TestFormSettings::init()
{
    // Qt Test calls init() before each data row, so without this check each row would build the
    // form again. The price is that changes made by one row stay for the later rows of the same
    // function: a new row must not rely on the initial state of a widget that another row has
    // changed.
    if (m_formFunction != QTest::currentTestFunction()) {
        m_form.reset(new FormTest::FormWindow);
        m_formFunction = QTest::currentTestFunction();
    }
}

void TestFormSettings::cleanup()
{
    // The form outlives the row, so a window shown by a test is hidden again here and the next row
    // starts from a hidden one.
    m_form->window()->hide();
}

void TestFormSettings::boxesSitInTheirColumns_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QRect>("geometry");
    // Name of the expected sheet, resolved through FormTest::sheetText(). The column does double
    // duty: the test also takes an empty name to mean that the box has no font of its own.
    QTest::addColumn<QString>("sheet");

    // The 501 pixel width holds both key grids: the second DS4 column ends at 250 + 50 + 171 =
    // 471, and the second keyboard column at 240 + 210 + 36 = 486.
    const QRect left(10, 10, 501, 531);
    const QRect right(1245, 10, 386, 531);
    QTest::newRow("groupBox_4") << "groupBox_4" << "tabSteam" << left << "EmptySheet";
    QTest::newRow("groupBox_8") << "groupBox_8" << "tabKeyboard_2" << left << "UnderlineEditSheet";
    QTest::newRow("groupBox_15") << "groupBox_15" << "tabEAC2dx" << left << "UnderlineEditSheet";
    QTest::newRow("groupBox_16") << "groupBox_16" << "tabLR2" << left << "UnderlineEditSheet";
    QTest::newRow("groupBox_17") << "groupBox_17" << "tabBeatoraia" << left << "UnderlineEditSheet";
    QTest::newRow("groupBox_21") << "groupBox_21" << "tabPS2BLE" << right << "";
    QTest::newRow("groupBox_34") << "groupBox_34" << "tabEAC2dx" << right << "";
    QTest::newRow("groupBox_36") << "groupBox_36" << "tabLR2" << right << "";
    QTest::newRow("groupBox_33") << "groupBox_33" << "tabBeatoraia" << right << "";
    QTest::newRow("groupBox_19") << "groupBox_19" << "tabKeyboard_2" << right << "";
    QTest::newRow("groupBox_20") << "groupBox_20" << "tabSteam" << right << "";
}

void TestFormSettings::boxesSitInTheirColumns()
{
    QFETCH(QString, box);
    QFETCH(QString, page);
    QFETCH(QRect, geometry);
    QFETCH(QString, sheet);

    auto *groupBox = child<QGroupBox>(w(), box);
    // Geometry is relative to the parent, so the position below means something only once the
    // parent page is known to be the right one.
    QCOMPARE(groupBox->parentWidget()->objectName(), page);
    QCOMPARE(groupBox->geometry(), geometry);
    // The left-column boxes carry the form font themselves; the others inherit it.
    QCOMPARE(ownFont(groupBox), !sheet.isEmpty());
    if (ownFont(groupBox))
        QVERIFY(isFormFont(groupBox->font()));
    // styleSheet() returns just the text set on this widget. A sheet inherited from the window
    // does not show up here.
    QCOMPARE(groupBox->styleSheet(), sheet.isEmpty() ? QString() : FormTest::sheetText(sheet));
}

void TestFormSettings::ds4Grid_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("combo");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");

    struct Key { const char *key, *caption, *combo; int column, row; };
    // The combo's name does not tell its column. B1 to B7 and B8 to B14 do follow the two sides,
    // but E3 and E4 use the 2P combos 8 and 9 and still sit in column 0 below E1 and E2. FN1 and
    // FN2 share row 11, one in each column.
    const Key keys[] = {
        {"B1", "label_260", "comboBoxBtnMap_1", 0, 0},    {"B2", "label_271", "comboBoxBtnMap_2", 0, 1},
        {"B3", "label_164", "comboBoxBtnMap_3", 0, 2},    {"B4", "label_272", "comboBoxBtnMap_4", 0, 3},
        {"B5", "label_258", "comboBoxBtnMap_5", 0, 4},    {"B6", "label_268", "comboBoxBtnMap_6", 0, 5},
        {"B7", "label_262", "comboBoxBtnMap_7", 0, 6},    {"B8", "label_273", "comboBoxBtnMap2P_1", 1, 0},
        {"B9", "label_266", "comboBoxBtnMap2P_2", 1, 1},  {"B10", "label_257", "comboBoxBtnMap2P_3", 1, 2},
        {"B11", "label_269", "comboBoxBtnMap2P_4", 1, 3}, {"B12", "label_265", "comboBoxBtnMap2P_5", 1, 4},
        {"B13", "label_270", "comboBoxBtnMap2P_6", 1, 5}, {"B14", "label_259", "comboBoxBtnMap2P_7", 1, 6},
        {"E1", "label_274", "comboBoxBtnMap_8", 0, 7},    {"E2", "label_267", "comboBoxBtnMap_9", 0, 8},
        {"E3", "label_263", "comboBoxBtnMap2P_8", 0, 9},  {"E4", "label_261", "comboBoxBtnMap2P_9", 0, 10},
        {"FN1", "label_264", "comboBoxBtnMap_10", 0, 11}, {"FN2", "label_277", "comboBoxBtnMap2P_10", 1, 11},
    };
    for (const Key &k : keys)
        QTest::newRow(k.key) << k.caption << k.combo << k.column << k.row;
}

void TestFormSettings::ds4Grid()
{
    QFETCH(QString, caption);
    QFETCH(QString, combo);
    QFETCH(int, column);
    QFETCH(int, row);

    auto *box = child<QGroupBox>(w(), QStringLiteral("groupBox_4"));
    auto *label = child<QLabel>(box, caption);
    auto *map = child<QComboBox>(box, combo);
    // child() searches at any depth, so this makes sure that the label is a direct child of the
    // box and that its coordinates are the box's own.
    QCOMPARE(label->parentWidget(), box);
    QCOMPARE(map->parentWidget(), box);

    // B10 has column 1 and row 2, so its label is expected at (250, 110) and its combo at (300,
    // 110). E3 has column 0 and row 9, which gives y = 305 + 35 * 2 = 375.
    const int x = column == 0 ? 10 : 250;
    const int y = keyRowY(row);
    QCOMPARE(label->geometry(), QRect(x, y, 41, 23));
    QCOMPARE(map->geometry(), QRect(x + 50, y, 171, 23));

    QCOMPARE(label->alignment(), kRight);
    QCOMPARE(label->styleSheet(), FormTest::sheetText(QStringLiteral("NoBorderSheet")));
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    QVERIFY(ownFont(label));

    QCOMPARE(map->count(), 31);
    QCOMPARE(map->maxVisibleItems(), 25);
    QCOMPARE(map->currentIndex(), 0);
    QVERIFY(map->styleSheet().isEmpty());
    // The expected policy is read from a newly built combo box, so the test does not fix Qt's own
    // default; it just requires that the form left it alone.
    QCOMPARE(map->focusPolicy(), QComboBox().focusPolicy());
    // Four combos take the form font from the box instead of their own.
    const bool inherits = combo == QLatin1String("comboBoxBtnMap_1") || combo == QLatin1String("comboBoxBtnMap_6")
                          || combo == QLatin1String("comboBoxBtnMap2P_3") || combo == QLatin1String("comboBoxBtnMap2P_8");
    QCOMPARE(ownFont(map), !inherits);
    if (!inherits)
        QVERIFY(isFormFont(map->font()));
}

void TestFormSettings::keyboardRows_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("bind");
    QTest::addColumn<QString>("clear");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");

    // The suffix is the source of three object names, those of the edit, the bind button and the
    // clear button. The caption labels follow no such pattern and are listed by name.
    struct Key { const char *caption, *suffix; int column, row; };
    const Key keys[] = {
        {"label_296", "1p_1", 0, 0}, {"label_293", "1p_2", 0, 1}, {"label_165", "1p_3", 0, 2},
        {"label_300", "1p_4", 0, 3}, {"label_290", "1p_5", 0, 4}, {"label_297", "1p_6", 0, 5},
        {"label_299", "1p_7", 0, 6}, {"label_301", "2p_1", 1, 0}, {"label_294", "2p_2", 1, 1},
        {"label_295", "2p_3", 1, 2}, {"label_292", "2p_4", 1, 3}, {"label_298", "2p_5", 1, 4},
        {"label_303", "2p_6", 1, 5}, {"label_304", "2p_7", 1, 6}, {"label_288", "E1", 0, 7},
        {"label_302", "E2", 0, 8},   {"label_305", "E3", 0, 9},   {"label_291", "E4", 0, 10},
        {"label_289", "FN1", 0, 11}, {"label_306", "FN2", 1, 11},
    };
    for (const Key &k : keys) {
        // "1p_1" gives lineEditKeyboardMap_1 with btnKeyboardBind1p_1 and btnKeyboardClear1p_1.
        // "2p_1" and "E1" keep their whole suffix in all three names, as in lineEditKeyboardMapE1
        // and btnKeyboardBindE1.
        const QString suffix = QString::fromLatin1(k.suffix);
        // 1P edits carry no side: lineEditKeyboardMap_1, but lineEditKeyboardMap2p_1.
        const QString editSuffix = suffix.startsWith(QLatin1String("1p")) ? suffix.mid(2) : suffix;
        QTest::newRow(k.suffix) << k.caption << QStringLiteral("lineEditKeyboardMap") + editSuffix
                                << QStringLiteral("btnKeyboardBind") + suffix
                                << QStringLiteral("btnKeyboardClear") + suffix << k.column << k.row;
    }
}

void TestFormSettings::keyboardRows()
{
    QFETCH(QString, caption);
    QFETCH(QString, edit);
    QFETCH(QString, bind);
    QFETCH(QString, clear);
    QFETCH(int, column);
    QFETCH(int, row);

    auto *box = child<QGroupBox>(w(), QStringLiteral("groupBox_8"));
    auto *label = child<QLabel>(box, caption);
    auto *lineEdit = child<QLineEdit>(box, edit);
    auto *bindButton = child<QPushButton>(box, bind);
    auto *clearButton = child<QPushButton>(box, clear);
    // The casts give the braced list one element type. Four different pointer types would leave
    // the loop's list type undeduced, and the code would not compile.
    for (QWidget *widget : {static_cast<QWidget *>(label), static_cast<QWidget *>(lineEdit),
                            static_cast<QWidget *>(bindButton), static_cast<QWidget *>(clearButton)})
        QCOMPARE(widget->parentWidget(), box);

    // The base is 0 or 240, to which each widget adds its own offset. In the first column the edit
    // spans 60 to 166, the bind button 170 to 206 and the clear button 210 to 246, just short of
    // the second column's label at 250.
    const int x = column == 0 ? 0 : 240;
    const int y = keyRowY(row);
    QCOMPARE(label->geometry(), QRect(x + 10, y, 41, 23));
    QCOMPARE(lineEdit->geometry(), QRect(x + 60, y, 106, 23));
    QCOMPARE(bindButton->geometry(), QRect(x + 170, y, 36, 23));
    QCOMPARE(clearButton->geometry(), QRect(x + 210, y, 36, 23));

    QCOMPARE(label->alignment(), kRight);
    QCOMPARE(label->styleSheet(), FormTest::sheetText(QStringLiteral("NoBorderSheet")));
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    QVERIFY(ownFont(label));
    // Within a row the label and both buttons set a font themselves, while the edit takes its font
    // from above. A setFont() call on the edit would break this even if it named the same font.
    QVERIFY(!ownFont(lineEdit));
    QVERIFY(lineEdit->styleSheet().isEmpty());
    for (QPushButton *button : {bindButton, clearButton}) {
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QVERIFY(ownFont(button));
        QVERIFY(button->styleSheet().isEmpty());
    }
}

void TestFormSettings::keyLineEditsAreReadOnlyAndCut_data()
{
    QTest::addColumn<QString>("edit");
    // A selection from the Fn edits of the three mode boxes and from the keyboard edits, with one
    // each from the 1P, 2P, E and FN naming patterns of the latter.
    const char *edits[] = {"LineEditEAC2dxHidModeFn1", "LineEditEAC2dxHidModeFn2", "LineEditLR2ModeFn1",
                           "LineEditLR2ModeFn2", "lineEditConytrollerModeFn1", "lineEditConytrollerModeFn2",
                           "lineEditKeyboardMap_1", "lineEditKeyboardMap2p_7", "lineEditKeyboardMapE3",
                           "lineEditKeyboardMapFN2"};
    for (const char *e : edits)
        QTest::newRow(e) << e;
}

void TestFormSettings::keyLineEditsAreReadOnlyAndCut()
{
    QFETCH(QString, edit);
    auto *lineEdit = child<QLineEdit>(w(), edit);
    QVERIFY(lineEdit->isReadOnly());
    QCOMPARE(lineEdit->focusPolicy(), Qt::ClickFocus);
    QCOMPARE(lineEdit->maxLength(), 100);

    // The text is remembered instead of assumed, so the check holds whatever the edit starts with.
    const QString before = lineEdit->text();
    // The key events go directly to the edit, so neither focus nor a visible window is needed.
    // Typing and erasing are both tried because a read-only edit must refuse each of them.
    QTest::keyClicks(lineEdit, QStringLiteral("abc"));
    QTest::keyClick(lineEdit, Qt::Key_Backspace);
    QCOMPARE(lineEdit->text(), before);

    // setText() works on a read-only edit but still obeys maxLength, so 150 characters are cut to
    // the first 100. This comes last because it replaces the text that the typing check relies on.
    lineEdit->setText(QString(150, QLatin1Char('k')));
    QCOMPARE(lineEdit->text(), QString(100, QLatin1Char('k')));
}

void TestFormSettings::fnBoxesAlike_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("members");

    // Creation order: FN1 caption, FN2 caption, FN1 bind, FN1 edit, FN1 clear,
    // FN2 edit, FN2 clear, FN2 bind.
    QTest::newRow("mode 1") << "groupBox_15"
                            << QStringList{"label_308", "label_326", "BtnEAC2dxHidModeFn1Bind",
                                           "LineEditEAC2dxHidModeFn1", "BtnEAC2dxHidModeFn1Clear",
                                           "LineEditEAC2dxHidModeFn2", "BtnEAC2dxHidModeFn2Clear",
                                           "BtnEAC2dxHidModeFn2Bind"};
    QTest::newRow("mode 2") << "groupBox_16"
                            << QStringList{"label_310", "label_327", "BtnLR2ModeFn1Bind", "LineEditLR2ModeFn1",
                                           "BtnLR2ModeFn1Clear", "LineEditLR2ModeFn2", "BtnLR2ModeFn2Clear",
                                           "BtnLR2ModeFn2Bind"};
    QTest::newRow("mode 3") << "groupBox_17"
                            << QStringList{"label_311", "label_328", "BtnConytrollerModeFn1Bind",
                                           "lineEditConytrollerModeFn1", "BtnConytrollerModeFn1Clear",
                                           "lineEditConytrollerModeFn2", "BtnConytrollerModeFn2Clear",
                                           "BtnConytrollerModeFn2Bind"};
}

void TestFormSettings::fnBoxesAlike()
{
    QFETCH(QString, box);
    QFETCH(QStringList, members);

    auto *groupBox = child<QGroupBox>(w(), box);
    // children() lists the children in the order they were added, unless one is later raised or
    // lowered. Comparing the whole list thus pins the creation order and also fails on an extra or
    // missing widget. Children that are not widgets are skipped.
    QStringList children;
    for (QObject *o : groupBox->children()) {
        if (o->isWidgetType())
            children << o->objectName();
    }
    QCOMPARE(children, members);

    // One row at y 40: the FN1 half at x 10 and the FN2 half 240 further right.
    struct Role { int x, width; const char *className; };
    // Indexed in step with the member list, so the order of both must change together. The FN2
    // places are the FN1 ones plus 240: edit 60 to 300, clear 210 to 450, bind 170 to 410. The
    // clear button comes before the bind button on the FN2 side, which is why 450 stands before
    // 410.
    const Role roles[] = {{10, 41, "QLabel"},       {250, 41, "QLabel"},       {170, 36, "QPushButton"},
                          {60, 106, "QLineEdit"},   {210, 36, "QPushButton"},  {300, 106, "QLineEdit"},
                          {450, 36, "QPushButton"}, {410, 36, "QPushButton"}};
    // The comparison of children and members has already passed, so i runs over exactly the
    // widgets of the box; each row lists eight names, one for each role.
    for (int i = 0; i < members.size(); ++i) {
        auto *widget = child<QWidget>(groupBox, members.at(i));
        // Compares the exact class name as text, so a subclass would fail here although
        // child<QWidget> and the casts below would accept it.
        QCOMPARE(widget->metaObject()->className(), roles[i].className);
        QCOMPARE(widget->geometry(), QRect(roles[i].x, 40, roles[i].width, 23));
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            QCOMPARE(label->alignment(), kRight);
            QCOMPARE(label->focusPolicy(), Qt::NoFocus);
            QCOMPARE(label->styleSheet(), FormTest::sheetText(QStringLiteral("NoBorderSheet")));
            QVERIFY(ownFont(label));
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            QCOMPARE(edit->focusPolicy(), Qt::ClickFocus);
            QCOMPARE(edit->maxLength(), 100);
            QVERIFY(edit->isReadOnly());
            QVERIFY(!ownFont(edit));
            QVERIFY(edit->styleSheet().isEmpty());
        } else {
            QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
            QVERIFY(ownFont(widget));
            QVERIFY(widget->styleSheet().isEmpty());
        }
    }
}

namespace {

// The sixteen common widgets of an other-setting box, by role, for suffix k
// and restore button m; the caption names differ per box.
QStringList otherBoxRoles(int k, const QStringList &captions)
{
    // The positions in this list are used by otherBoxesAlike(): index 1 is the reverse-time slider
    // and index 12 the resolution caption. Inserting or moving a name shifts them. The spellings
    // vary from row to row and must stay exactly as the object names have them, since child()
    // aborts on a name it cannot find. The restore button is numbered one higher than the rest:
    // suffix 1 goes with BtnDefaultLAll_2 and suffix 6 with BtnDefaultLAll_7.
    const QString n = QString::number(k);
    return {captions.at(0),
            "horizontalSliderTurntableReverseTime_" + n,
            "labelTurntableReverseTime_" + n,
            "checkBoxTurntableReverseTime_" + n,
            captions.at(1),
            "horizontalSliderTurntableHoldTime_" + n,
            "labelSliderTurntableHoldTime_" + n,
            "checkBoxTurntableHoldTime_" + n,
            captions.at(2),
            "horizontalSliderTurntableResisHoldTime_" + n,
            "labelSliderTurntableResisHoldTime_" + n,
            "checkBoxTurntableResisiHoldTime_" + n,
            captions.at(3),
            "ComboBoxResolution_" + n,
            "checkBoxResolution_" + n,
            "BtnDefaultLAll_" + QString::number(k + 1)};
}

// What a slip in one widget would change: class, place, font, focus, sheet
// and the kind-specific settings.
QString describe(QWidget *widget)
{
    // Everything is joined into one string so that a single QCOMPARE covers a widget and a failure
    // prints both full descriptions. Object names are left out because they differ between boxes
    // by design, and texts are not compared either.
    QStringList parts;
    parts << QString::fromLatin1(widget->metaObject()->className());
    const QRect g = widget->geometry();
    parts << QStringLiteral("%1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
    // The ltr part says whether a layout direction was set on the widget itself, not which
    // direction is in effect.
    parts << QStringLiteral("ownFont=%1 focus=%2 ltr=%3").arg(ownFont(widget)).arg(widget->focusPolicy())
                 .arg(widget->testAttribute(Qt::WA_SetLayoutDirection));
    parts << QStringLiteral("sheet=") + widget->styleSheet();
    // The parts from here on depend on the class. Two widgets of different classes already differ
    // in the first part, so parts missing on one side cannot hide a mismatch.
    if (auto *label = qobject_cast<QLabel *>(widget))
        parts << QStringLiteral("align=%1 scaled=%2").arg(int(label->alignment())).arg(label->hasScaledContents());
    if (auto *slider = qobject_cast<QSlider *>(widget))
        parts << QStringLiteral("%1..%2 step %3/%4 value %5 tracking %6 inverted %7")
                     .arg(slider->minimum()).arg(slider->maximum()).arg(slider->singleStep())
                     .arg(slider->pageStep()).arg(slider->value()).arg(slider->hasTracking())
                     .arg(slider->invertedAppearance());
    if (auto *check = qobject_cast<QCheckBox *>(widget))
        parts << QStringLiteral("checked=%1").arg(check->isChecked());
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        parts << QStringLiteral("items=%1 index=%2 visible=%3").arg(combo->count()).arg(combo->currentIndex())
                     .arg(combo->maxVisibleItems());
    return parts.join(QLatin1String("; "));
}

} // namespace

void TestFormSettings::otherBoxesAlike_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("suffix");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<int>("reverseMaximum");
    QTest::addColumn<int>("resolutionCaptionWidth");

    // The suffix is the mode number plus one. Mode 1 has suffix 2, hence the restore button
    // BtnDefaultLAll_3, and it is the one row with a reverse-time maximum of 32. The caption width
    // is either 251 or 301.
    QTest::newRow("mode 0") << "groupBox_21" << 1 << QStringList{"label_60", "label_138", "label_14", "label_146"} << 33 << 251;
    QTest::newRow("mode 1") << "groupBox_34" << 2 << QStringList{"label_88", "label_183", "label_13", "label_184"} << 32 << 301;
    QTest::newRow("mode 2") << "groupBox_36" << 3 << QStringList{"label_90", "label_193", "label_15", "label_191"} << 33 << 301;
    QTest::newRow("mode 3") << "groupBox_33" << 4 << QStringList{"label_92", "label_197", "label_16", "label_198"} << 33 << 251;
    QTest::newRow("mode 4") << "groupBox_19" << 5 << QStringList{"label_58", "label_120", "label_17", "label_144"} << 33 << 301;
    QTest::newRow("mode 5") << "groupBox_20" << 6 << QStringList{"label_59", "label_135", "label_18", "label_145"} << 33 << 251;
}

void TestFormSettings::otherBoxesAlike()
{
    QFETCH(QString, box);
    QFETCH(int, suffix);
    QFETCH(QStringList, captions);
    QFETCH(int, reverseMaximum);
    QFETCH(int, resolutionCaptionWidth);

    // Mode 0's box is the model; every other box equals it but for the
    // reverse-time maximum and the resolution caption's width.
    auto *model = child<QGroupBox>(w(), QStringLiteral("groupBox_21"));
    auto *groupBox = child<QGroupBox>(w(), box);
    // The model's names are built from the same captions as the "mode 0" row. In that row the box
    // is compared with itself, so there it is the fixed numbers further down that do the checking.
    const QStringList modelRoles = otherBoxRoles(1, {"label_60", "label_138", "label_14", "label_146"});
    const QStringList roles = otherBoxRoles(suffix, captions);
    // Only the listed names are compared, so a box may hold additional check boxes without failing
    // here; otherBoxExtras() covers those.
    for (int i = 0; i < roles.size(); ++i) {
        auto *modelWidget = child<QWidget>(model, modelRoles.at(i));
        auto *widget = child<QWidget>(groupBox, roles.at(i));
        QCOMPARE(widget->parentWidget(), groupBox);
        // The permitted difference is checked first and then levelled to the model's value.
        // Without setMaximum(33), mode 1 would describe itself as 1..32 against 1..33 and fail.
        // The slider's value of 8 lies within both ranges and does not change.
        if (i == 1) {
            auto *slider = static_cast<QSlider *>(widget);
            QCOMPARE(slider->maximum(), reverseMaximum);
            slider->setMaximum(33);
        }
        // The same levelling for the caption width: 301 is checked, then set to the model's 251.
        // Height and position are left as they are, so describe() still compares them.
        if (i == 12) {
            QCOMPARE(widget->width(), resolutionCaptionWidth);
            widget->resize(251, widget->height());
        }
        QCOMPARE(describe(widget), describe(modelWidget));
    }

    // The model box itself, row by row.
    auto *reverse = child<QSlider>(model, QStringLiteral("horizontalSliderTurntableReverseTime_1"));
    QCOMPARE(reverse->geometry(), QRect(15, 65, 171, 23));
    const QList<QLabel *> captionsOfModel = {child<QLabel>(model, QStringLiteral("label_60")),
                                             child<QLabel>(model, QStringLiteral("label_138")),
                                             child<QLabel>(model, QStringLiteral("label_14")),
                                             child<QLabel>(model, QStringLiteral("label_146"))};
    // Each caption stands 25 above the controls it belongs to: 40, 100 and 160 go with the slider
    // rows at 65, 125 and 185, and 350 goes with the resolution combo at 375.
    const int captionY[] = {40, 100, 160, 350};
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(captionsOfModel.at(row)->geometry(), QRect(15, captionY[row], 251, 23));
        QCOMPARE(captionsOfModel.at(row)->alignment(), kLeft);
    }
    // Only the resistance caption and the resolution caption set the font.
    QVERIFY(!ownFont(captionsOfModel.at(0)));
    QVERIFY(!ownFont(captionsOfModel.at(1)));
    QVERIFY(ownFont(captionsOfModel.at(2)));
    // The two captions that set a font still differ from each other: the resistance one sets a
    // layout direction as well, the resolution one does not.
    QVERIFY(captionsOfModel.at(2)->testAttribute(Qt::WA_SetLayoutDirection));
    QVERIFY(ownFont(captionsOfModel.at(3)));
    QVERIFY(!captionsOfModel.at(3)->testAttribute(Qt::WA_SetLayoutDirection));

    // Each slider row: slider at 15, value label at 195, check box at 240.
    const char *sliderRows[][3] = {{"horizontalSliderTurntableReverseTime_1", "labelTurntableReverseTime_1", "checkBoxTurntableReverseTime_1"},
                                   {"horizontalSliderTurntableHoldTime_1", "labelSliderTurntableHoldTime_1", "checkBoxTurntableHoldTime_1"},
                                   {"horizontalSliderTurntableResisHoldTime_1", "labelSliderTurntableResisHoldTime_1", "checkBoxTurntableResisiHoldTime_1"}};
    const int rowY[] = {65, 125, 185};
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(child<QSlider>(model, sliderRows[row][0])->geometry(), QRect(15, rowY[row], 171, 23));
        auto *value = child<QLabel>(model, sliderRows[row][1]);
        QCOMPARE(value->geometry(), QRect(195, rowY[row], 41, 23));
        QVERIFY(ownFont(value));
        QVERIFY(value->testAttribute(Qt::WA_SetLayoutDirection));
        QCOMPARE(value->alignment(), kLeft);
        auto *check = child<QCheckBox>(model, sliderRows[row][2]);
        QCOMPARE(check->geometry(), QRect(240, rowY[row], 131, 23));
        QVERIFY(check->isChecked());
        QVERIFY(!ownFont(check));
        QVERIFY(check->styleSheet().isEmpty());
    }
    auto *resolution = child<QComboBox>(model, QStringLiteral("ComboBoxResolution_1"));
    QCOMPARE(resolution->geometry(), QRect(15, 375, 171, 23));
    QCOMPARE(resolution->count(), 4);
    QCOMPARE(resolution->currentIndex(), 1);
    // Here the combo keeps Qt's default for the visible items, read from a new combo box, unlike
    // the combos on the global pages, which are expected to show 16.
    QCOMPARE(resolution->maxVisibleItems(), QComboBox().maxVisibleItems());
    QCOMPARE(child<QCheckBox>(model, QStringLiteral("checkBoxResolution_1"))->geometry(), QRect(195, 375, 131, 23));
    // Suffix 1 plus one gives button 2. The button spans 10 to 376 in a box 386 wide, which leaves
    // 10 pixels on either side.
    auto *restore = child<QPushButton>(model, QStringLiteral("BtnDefaultLAll_2"));
    QCOMPARE(restore->geometry(), QRect(10, 490, 366, 23));
    QCOMPARE(restore->styleSheet(), FormTest::sheetText(QStringLiteral("RestoreButtonSheet")));
    QVERIFY(ownFont(restore));
}

void TestFormSettings::otherBoxExtras_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("checkBox");
    QTest::addColumn<int>("y");

    // The check boxes fill the space between the last slider row at 185 and the resolution caption
    // at 350, at steps of 30 from 225. The fourth stands at 316 where the step would give 315, so
    // its y must not be computed from the others.
    QTest::newRow("HID resistance") << "groupBox_34" << "checkBoxHIDturntableResistance" << 225;
    QTest::newRow("HID light buttons") << "groupBox_34" << "checkBoxHIDLightSupportButtons" << 255;
    QTest::newRow("HID light turntable") << "groupBox_34" << "checkBoxHIDLightSupportTurntable" << 285;
    QTest::newRow("E1/E4 swap, one pixel low") << "groupBox_34" << "checkBoxE1E4" << 316;
    QTest::newRow("LR2 stop plate") << "groupBox_36" << "checkBoxLR2Turntable" << 225;
    QTest::newRow("LR2 1P lift") << "groupBox_36" << "checkBoxLR2Turntable1" << 255;
    QTest::newRow("LR2 2P lift") << "groupBox_36" << "checkBoxLR2Turntable2" << 285;
}

void TestFormSettings::otherBoxExtras()
{
    QFETCH(QString, box);
    QFETCH(QString, checkBox);
    QFETCH(int, y);

    // The search starts at the window and not at the box, so a check box that moved to another box
    // is reported as a wrong parent instead of aborting the run.
    auto *check = child<QCheckBox>(w(), checkBox);
    QCOMPARE(check->parentWidget()->objectName(), box);
    QCOMPARE(check->geometry(), QRect(20, y, 355, 23));
    QVERIFY(check->isChecked());
    QVERIFY(!ownFont(check));
    QVERIFY(check->styleSheet().isEmpty());
}

void TestFormSettings::sliders_data()
{
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("singleStep");
    QTest::addColumn<int>("pageStep");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("tracking");
    QTest::addColumn<bool>("focusable");

    // Covers the suffixed sliders of the six boxes. Suffix 2 has the lower reverse-time maximum of
    // 32. The reverse and hold sliders keep Qt's focus policy, whereas the resistance sliders are
    // set to take no focus.
    for (int k = 1; k <= 6; ++k) {
        const QString n = QString::number(k);
        QTest::addRow("reverse time %d", k) << "horizontalSliderTurntableReverseTime_" + n << 1 << (k == 2 ? 32 : 33)
                                            << 1 << 10 << 8 << true << true;
        QTest::addRow("hold time %d", k) << "horizontalSliderTurntableHoldTime_" + n << 1 << 200 << 1 << 10 << 100
                                         << true << true;
        QTest::addRow("resistance hold time %d", k) << "horizontalSliderTurntableResisHoldTime_" + n << 1 << 100
                                                    << 10 << 10 << 10 << true << false;
    }
    QTest::newRow("press") << "horizontalSliderPressTime" << 1 << 32 << 1 << 10 << 8 << true << false;
    QTest::newRow("bulbs effect") << "horizontalSliderButtonBulbsEffect" << 1 << 1000 << 50 << 50 << 450 << true << false;
    QTest::newRow("release") << "horizontalSliderReleaseTime" << 1 << 32 << 1 << 10 << 8 << true << false;
    QTest::newRow("global hold") << "horizontalSliderTurntableHoldTime" << 50 << 300 << 1 << 10 << 50 << true << false;
    QTest::newRow("global reverse") << "horizontalSliderTurntableReverseTime" << 1 << 16 << 1 << 1 << 8 << true << false;
    // The lookup goes by the object name in the second part of the row; the row label only appears
    // in the test output.
    QTest::newRow("global resistance hold") << "horizontalSliderLightBarBrightness" << 1 << 100 << 10 << 10 << 10 << true << false;
    QTest::newRow("PWM reverse stop") << "horizontalSliderTurntablePWMReserveStopTime" << 0 << 100 << 1 << 10 << 50 << true << false;
    QTest::newRow("PWM reverse start") << "horizontalSliderTurntablePWMReserveStartTime" << 0 << 500 << 1 << 10 << 50 << true << false;
    // The one slider in this table with tracking off; trackingWhileDragging() shows what that
    // means during a drag.
    QTest::newRow("PWM stop normal") << "horizontalSliderTurntablePWMStopNormalTime" << 0 << 500 << 1 << 10 << 50 << false << false;
    QTest::newRow("button brightness") << "horizontalSliderButtonBrightness" << 1 << 100 << 10 << 10 << 100 << true << false;
    QTest::newRow("turntable brightness") << "horizontalSliderTurntableBrightness" << 1 << 100 << 10 << 10 << 100 << true << false;
}

void TestFormSettings::sliders()
{
    QFETCH(QString, slider);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, singleStep);
    QFETCH(int, pageStep);
    QFETCH(int, value);
    QFETCH(bool, tracking);
    QFETCH(bool, focusable);

    // The form is new for this function, so the values read are the ones the form starts with. The
    // functions that move sliders run on forms of their own and cannot disturb them.
    auto *s = child<QSlider>(w(), slider);
    QCOMPARE(s->minimum(), minimum);
    QCOMPARE(s->maximum(), maximum);
    QCOMPARE(s->singleStep(), singleStep);
    QCOMPARE(s->pageStep(), pageStep);
    QCOMPARE(s->value(), value);
    // Position and value can differ when tracking is off, so both are checked.
    QCOMPARE(s->sliderPosition(), value);
    QCOMPARE(s->hasTracking(), tracking);
    QCOMPARE(s->orientation(), Qt::Horizontal);
    QVERIFY(!s->invertedAppearance());
    // A focusable slider is compared with the policy of a new QSlider, the others with an explicit
    // NoFocus.
    QCOMPARE(s->focusPolicy(), focusable ? QSlider().focusPolicy() : Qt::NoFocus);
    QVERIFY(!ownFont(s));
    QCOMPARE(s->width(), 171);
    QCOMPARE(s->height(), 23);
}

void TestFormSettings::pageStepByKeyboard_data()
{
    // Takes over the whole table, so a slider added there is tested here too. The test fetches
    // just the columns it needs, and the expected value, tracking and focus go unused.
    sliders_data();
}

void TestFormSettings::pageStepByKeyboard()
{
    QFETCH(QString, slider);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, singleStep);
    QFETCH(int, pageStep);

    auto *s = child<QSlider>(w(), slider);
    // Starting at the minimum makes each result computable from range and steps. The bulbs effect
    // slider, 1 to 1000 with steps of 50, goes 1, 51, 1, 51, 1000; the global reverse slider, 1 to
    // 16 with steps of 1, goes 1, 2, 1, 2, 16.
    s->setValue(minimum);
    // The events are sent to the slider itself, so those with NoFocus react as well. A key step
    // changes the value at once even with tracking off, which is why that slider needs no special
    // case.
    QTest::keyClick(s, Qt::Key_PageUp);
    // qMin() mirrors the slider's own limit at the maximum. The steps in the present table stay
    // below it; it matters for a row whose step is larger than its range.
    QCOMPARE(s->value(), qMin(maximum, minimum + pageStep));
    QTest::keyClick(s, Qt::Key_PageDown);
    QCOMPARE(s->value(), minimum);
    QTest::keyClick(s, Qt::Key_Right);
    QCOMPARE(s->value(), qMin(maximum, minimum + singleStep));
    QTest::keyClick(s, Qt::Key_End);
    QCOMPARE(s->value(), maximum);
}

void TestFormSettings::trackingWhileDragging_data()
{
    QTest::addColumn<QString>("slider");
    // Index in tabWidgetGlobal of the page that holds the slider. A wrong index leaves the slider
    // invisible, and the test then fails while waiting for it.
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("tracking");

    QTest::newRow("PWM stop normal, tracking off") << "horizontalSliderTurntablePWMStopNormalTime" << 1 << false;
    QTest::newRow("PWM reverse start") << "horizontalSliderTurntablePWMReserveStartTime" << 1 << true;
    QTest::newRow("global hold time") << "horizontalSliderTurntableHoldTime" << 1 << true;
    QTest::newRow("press time") << "horizontalSliderPressTime" << 0 << true;
}

void TestFormSettings::trackingWhileDragging()
{
    QFETCH(QString, slider);
    QFETCH(int, page);
    QFETCH(bool, tracking);

    // The page is chosen before the window is shown, since isVisible() is true only when every
    // ancestor is visible too. The handle's place is computed after that, when the window is up
    // with its style applied.
    m_form->ui().tabWidgetGlobal->setCurrentIndex(page);
    w()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w()));
    auto *s = child<QSlider>(w(), slider);
    QTRY_VERIFY(s->isVisible());

    const int start = s->value();
    QSignalSpy valueChanged(s, &QSlider::valueChanged);
    // The press has to hit the handle. Elsewhere on the slider it would step or jump, depending on
    // the style, instead of starting a drag.
    const QPoint from = handleCentre(s);
    sendMouse(s, QEvent::MouseButtonPress, from, Qt::LeftButton);
    QVERIFY(s->isSliderDown());
    // Even the coarsest range here, 1 to 32 on a slider 171 pixels wide, moves about seven steps
    // for 40 pixels, so the position is sure to pass the start value.
    sendMouse(s, QEvent::MouseMove, from + QPoint(40, 0), Qt::LeftButton);
    const int moved = s->sliderPosition();
    QVERIFY(moved > start);
    // During the drag the position follows the mouse in both cases. With tracking the value
    // follows too and the signal has been sent; without it the value stays at start and the spy is
    // still empty.
    QCOMPARE(s->value(), tracking ? moved : start);
    QCOMPARE(valueChanged.isEmpty(), !tracking);

    sendMouse(s, QEvent::MouseButtonRelease, from + QPoint(40, 0), Qt::NoButton);
    QVERIFY(!s->isSliderDown());
    QCOMPARE(s->value(), moved);
    // One signal in both cases, but at different moments: with tracking it came from the single
    // move and the release adds none, without tracking the release applies the position and sends
    // it. A second move would break the count for tracked sliders.
    QCOMPARE(valueChanged.count(), 1);
}

void TestFormSettings::globalCombos_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("index");

    // Names are matched whole, so ComboBoxResolution does not clash with ComboBoxResolution_1 to
    // _6 in the mode boxes. Like mode 0's box, it starts at index 1, while the other combos here
    // start at 0.
    QTest::newRow("resolution") << "ComboBoxResolution" << "tab" << 4 << 1;
    QTest::newRow("rotation weight") << "ComboBoxTurnTableRotation" << "tab" << 10 << 0;
    QTest::newRow("resistance dead zone") << "ComboBoxTurntableResDeadZone" << "tab" << 11 << 0;
    QTest::newRow("start dead zone") << "ComboBoxTurntableDeadZone" << "tab" << 14 << 0;
    QTest::newRow("reverse dead zone") << "ComboBoxTurntableReserveDeadZone" << "tab" << 14 << 0;
    QTest::newRow("2P light style") << "ComboBox2PTurntableLightStyle" << "tab_2" << 5 << 0;
    QTest::newRow("1P light style") << "ComboBox1PTurntableLightStyle" << "tab_2" << 5 << 0;
    QTest::newRow("light bar") << "ComboBoxLightBar" << "tab_2" << 4 << 0;
}

void TestFormSettings::globalCombos()
{
    QFETCH(QString, combo);
    QFETCH(QString, page);
    QFETCH(int, items);
    QFETCH(int, index);

    auto *c = child<QComboBox>(w(), combo);
    QCOMPARE(c->parentWidget()->objectName(), page);
    QCOMPARE(c->count(), items);
    QCOMPARE(c->currentIndex(), index);
    // This limit is above the longest list in the table, which has 14 entries.
    QCOMPARE(c->maxVisibleItems(), 16);
    QCOMPARE(c->size(), QSize(171, 23));
    QVERIFY(!ownFont(c));
    QVERIFY(c->styleSheet().isEmpty());
    QVERIFY(c->isEnabled());
}

void TestFormSettings::globalLabels_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("font");
    // Tells whether the label sets a layout direction itself. The direction in effect is expected
    // to be left to right in either case.
    QTest::addColumn<bool>("leftToRight");
    QTest::addColumn<QString>("sheet");

    // Captions and value texts of the three global pages; the value texts and
    // the captions beside a slider set the layout direction.
    const char *ltr[] = {"label_2", "label_6", "label_4", "labelButtonBulbsEffect", "labelReleaseTime", "labelPressTime",
                         "labelTurntableHoldTime", "labelTurntableReverseTime", "labelLightBarBrightness", "label_5",
                         "labelTurntablePWMReserveStopTime", "labelTurntablePWMReserveStartTime",
                         "labelTurntablePWMStopNormalTime", "label_3", "labelButtonBrightness", "label",
                         "labelTurntableBrightness", "labelButtonBrightness_2", "labelButtonBrightness_3"};
    // The labels fall into groups by what they set: font and direction here, then font alone, then
    // neither, and last the numbered labels with a font and a sheet. A label that gains or loses a
    // setting has to move to another group.
    for (const char *n : ltr)
        QTest::newRow(n) << n << true << true << "";
    const char *plain[] = {"label_94", "label_93", "label_89", "label_143", "label_103", "label_275", "label_309",
                           "label_276"};
    for (const char *n : plain)
        QTest::newRow(n) << n << true << false << "";
    const char *noFont[] = {"label_44", "label_113", "label_142", "label_148", "label_149"};
    for (const char *n : noFont)
        QTest::newRow(n) << n << false << false << "";
    for (int i = 0; i < 8; ++i)
        QTest::addRow("labelDebugpara%d", i) << QStringLiteral("labelDebugpara%1").arg(i) << true << false
                                             << "NoBorderSheet";
}

void TestFormSettings::globalLabels()
{
    QFETCH(QString, label);
    QFETCH(bool, font);
    QFETCH(bool, leftToRight);
    QFETCH(QString, sheet);

    auto *l = child<QLabel>(w(), label);
    QCOMPARE(ownFont(l), font);
    if (font)
        QVERIFY(isFormFont(l->font()));
    // The attribute shows whether the direction was set on the label, the next line which
    // direction applies. Both are needed, since an inherited direction looks the same on screen.
    QCOMPARE(l->testAttribute(Qt::WA_SetLayoutDirection), leftToRight);
    QCOMPARE(l->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(l->alignment(), kLeft);
    QCOMPARE(l->styleSheet(), sheet.isEmpty() ? QString() : FormTest::sheetText(sheet));
    QVERIFY(!l->wordWrap());
}

void TestFormSettings::colourAndRestoreButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QSize>("size");

    const QSize swatch(22, 22);
    QTest::newRow("Btn1pLeftColor") << "Btn1pLeftColor" << "CyanColorButtonSheet" << swatch;
    QTest::newRow("Btn1pLeftColor_2") << "Btn1pLeftColor_2" << "CyanColorButtonSheet" << swatch;
    QTest::newRow("Btn1pRightColor") << "Btn1pRightColor" << "MagentaColorButtonSheet" << swatch;
    QTest::newRow("Btn2pRightColor") << "Btn2pRightColor" << "MagentaColorButtonSheet" << swatch;
    // The 2P left button has a sheet of its own kind, so it must not be merged with the two cyan
    // rows above.
    QTest::newRow("Btn2pLeftColor") << "Btn2pLeftColor" << "CyanColorButtonDarkTextSheet" << swatch;
    // Buttons 2 to 7 belong to the six mode boxes, whose suffixes 1 to 6 are one lower. Buttons 9
    // to 11 are narrower, hence the second loop, and the table has no row for number 8.
    for (int m = 2; m <= 7; ++m)
        QTest::addRow("BtnDefaultLAll_%d", m) << QStringLiteral("BtnDefaultLAll_%1").arg(m) << "RestoreButtonSheet"
                                             << QSize(366, 23);
    for (int m = 9; m <= 11; ++m)
        QTest::addRow("BtnDefaultLAll_%d", m) << QStringLiteral("BtnDefaultLAll_%1").arg(m) << "RestoreButtonSheet"
                                             << QSize(321, 23);
}

void TestFormSettings::colourAndRestoreButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, sheet);
    QFETCH(QSize, size);

    auto *b = child<QPushButton>(w(), button);
    QCOMPARE(b->styleSheet(), FormTest::sheetText(sheet));
    QCOMPARE(b->size(), size);
    QVERIFY(ownFont(b));
    // The buttons keep Qt's default focus policy, unlike the bind and clear buttons, which are
    // expected to take no focus.
    QCOMPARE(b->focusPolicy(), QPushButton().focusPolicy());
}

void TestFormSettings::lightPageStartsVisible()
{
    // The check needs a form whose tab has not been switched. init() provides it, as this function
    // differs from the one before; the form used by trackingWhileDragging() would be on another
    // page.
    w()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w()));
    QWidget *page = m_form->ui().tab_2;
    QCOMPARE(m_form->ui().tabWidgetGlobal->currentWidget(), page);
    // Only direct children are listed, so the inner parts of composite widgets do not add to the
    // count. The number must be changed along with the page whenever a widget is added to it or
    // removed.
    const QList<QWidget *> children = page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(children.size(), 22);
    // A child that was hidden explicitly stays invisible although its page is shown, so this
    // catches a stray hide(). The message names the widget, which the loop alone would not reveal.
    for (QWidget *c : children)
        QVERIFY2(c->isVisible(), qPrintable(c->objectName()));

    // The power-switch placeholders carry nothing of their own.
    for (QLabel *placeholder : {m_form->ui().labelPowerLightBar, m_form->ui().labelPowerLightBtn}) {
        QVERIFY(!ownFont(placeholder));
        QVERIFY(placeholder->styleSheet().isEmpty());
        // Compared with a new label, so the expected alignment is Qt's default and not the kLeft
        // used for the other labels.
        QCOMPARE(placeholder->alignment(), QLabel().alignment());
        QCOMPARE(placeholder->size(), QSize(65, 16));
    }
}

// Supplies main() with an application object, which widgets need before they can be created. The
// moc output is included after it because the Q_OBJECT class is defined in a source file and not
// in a header.
QTEST_MAIN(TestFormSettings)
#include "tst_form_settings.moc"
