// The form's built-in texts: every text goes through the translator, the
// item lists agree within their families, the initial choices by text name
// real items, and the error-prone texts are exact. Non-ASCII texts are
// written as code points so the comparison does not depend on how this file
// is encoded.
#include "formsetup.h"
#include "formtestsupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// Both the filter in ProbeTranslator and the call count rest on this context, so it must match the
// one the form passes to the translator byte for byte. With a different spelling no call would be
// recorded.
const char kContext[] = "VELTRIXoptions";

// The labels the form leaves empty, sorted; every other text carrier has a
// text.
const QStringList &emptyLabels()
{
    // The order is that of QString's own comparison, by code unit: digits come before capitals and
    // capitals before the underscore, and label_115 comes before label_53. The list is compared
    // with a sorted list, so a new name has to go in at its sorted place.
    static const QStringList names = {
        QStringLiteral("label1PDebug1"), QStringLiteral("label1PDebug2"), QStringLiteral("label1PDebug3"),
        QStringLiteral("label2PDebug1"), QStringLiteral("label2PDebug2"), QStringLiteral("label2PDebug3"),
        QStringLiteral("labelTestForDpi"), QStringLiteral("labelTestForDpiIcon"), QStringLiteral("label_115"),
        QStringLiteral("label_128"), QStringLiteral("label_53"), QStringLiteral("lineEdit_3"),
        QStringLiteral("lineEdit_4")};
    return names;
}

// The brackets make a translated text recognisable: "Solid" becomes "[[Solid]]". Even an empty
// source would come out as "[[]]", so a text that is still empty on the form was not set from the
// probe's answer.
QString wrapped(const QString &source)
{
    return QStringLiteral("[[") + source + QStringLiteral("]]");
}

// Wraps every text of the form's context and records how it was asked.
class ProbeTranslator : public QTranslator
{
public:
    // One request to the translator. Whether the disambiguation was null is stored as a flag, so
    // no pointer from the caller is kept after the call returns.
    struct Call
    {
        QString source;
        bool nullDisambiguation;
        int n;
    };

    // A translator without loaded messages reports itself as empty, and installTranslator then
    // returns false. This override lets the probe install without a message file.
    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        // Qt asks an installed translator for its own texts as well. A null answer means "not
        // translated here", so those texts keep their usual wording, and only their context is
        // noted for a later check.
        if (qstrcmp(context, kContext) != 0) {
            otherContexts << QString::fromLatin1(context);
            return QString();
        }
        // Repeated requests are all kept, in the order asked. The total is therefore a count of
        // calls, not of different texts.
        calls.append({QString::fromUtf8(sourceText), disambiguation == nullptr, n});
        return wrapped(QString::fromUtf8(sourceText));
    }

    // translate() is const in QTranslator, so the records it fills have to be mutable.
    mutable QVector<Call> calls;
    mutable QStringList otherContexts;
};

// Every text a widget of the built form shows, by object name and place.
struct Shown
{
    QString name;
    QString where;   // "text", "title", "window", "item N", "tab N"
    QString text;
    int maxLength;   // a line edit's maximum length, else -1
};

// The form's own widgets in creation order, without the window and without
// the helpers Qt creates inside a tab bar.
QList<QWidget *> formWidgets(QMainWindow *window)
{
    // Entry 0 of the file's list is the window itself, and findChild looks only at descendants, so
    // the loop starts at 1. A name that is not found is skipped without a message;
    // everyTextGoesThroughTheTranslator compares the size of the result with the file to catch
    // that.
    QList<QWidget *> widgets;
    const FormTest::UiFile &file = FormTest::uiFile();
    for (int i = 1; i < file.widgets.size(); ++i) {
        if (auto *w = window->findChild<QWidget *>(file.widgets.at(i).name))
            widgets << w;
    }
    return widgets;
}

// Collects what the widgets hold now, so the result is a snapshot that later changes to the form
// do not touch. Widgets of a type not handled here add nothing, while a combo or tab widget adds
// one entry for each item or tab, numbered from 0.
QVector<Shown> shownTexts(QMainWindow *window)
{
    QVector<Shown> shown;
    shown.append({window->objectName(), QStringLiteral("window"), window->windowTitle(), -1});
    for (QWidget *w : formWidgets(window)) {
        const QString name = w->objectName();
        if (auto *label = qobject_cast<QLabel *>(w)) {
            shown.append({name, QStringLiteral("text"), label->text(), -1});
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            // The maximum length is kept because setText cuts longer texts, which matters once the
            // probe has added four characters.
            shown.append({name, QStringLiteral("text"), edit->text(), edit->maxLength()});
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            shown.append({name, QStringLiteral("text"), button->text(), -1});
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            shown.append({name, QStringLiteral("title"), group->title(), -1});
        } else if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                shown.append({name, QStringLiteral("tab %1").arg(i), tabs->tabText(i), -1});
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                shown.append({name, QStringLiteral("item %1").arg(i), combo->itemText(i), -1});
        }
    }
    return shown;
}

// The place must be spelled as shownTexts writes it, for example "item 6" or "tab 6", and the
// first match wins. When nothing matches, the result is a message such as "<no item 6 on
// comboBox>", so the comparison fails with the missing place named instead of with an empty text.
QString shownText(QMainWindow *window, const QString &name, const QString &where)
{
    for (const Shown &s : shownTexts(window)) {
        if (s.name == name && s.where == where)
            return s.text;
    }
    return QStringLiteral("<no %1 on %2>").arg(where, name);
}

// Keeps the order of formWidgets. That order decides which member of a family supplies the list
// the others are compared with.
QList<QComboBox *> combos(QMainWindow *window)
{
    QList<QComboBox *> list;
    for (QWidget *w : formWidgets(window)) {
        if (auto *combo = qobject_cast<QComboBox *>(w))
            list << combo;
    }
    return list;
}

// The combo is used without a null check, so callers must pass one that exists.
QStringList itemTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// The 62 combos with an initial choice by text, with the item it names.
struct Choice
{
    // The text must equal the item exactly, blanks included, and the index is where that item
    // stands in the combo's list, counted from 0.
    QString combo;
    QString text;
    int index;
};

// The rows add up as 13 times 4, plus 7, plus 3, which gives 62. choicesNameAnItemInTheFile checks
// that total and that no combo appears twice.
QVector<Choice> initialChoices()
{
    QVector<Choice> choices;
    const QString best = QStringLiteral("2 (Highest sensitivity)");
    for (int k = 1; k <= 13; ++k) {
        // The thirteenth row stands for the global combo without a suffix.
        const QString suffix = k == 13 ? QString() : QStringLiteral("_%1").arg(k);
        // Suffixes _1 and _7 start at index 4 and the other start dead zones at index 0. These are
        // the same two combos that familiesShareTheirList_data gives a list of their own. In the
        // lists item i begins with the number i + 2, so index 4 is the item that begins with 6.
        const bool modeZero = k == 1 || k == 7;
        choices.append({QStringLiteral("ComboBoxTurntableDeadZone") + suffix,
                        modeZero ? QStringLiteral("6 (Close to arcad)") : best, modeZero ? 4 : 0});
        // The resistance lists carry a trailing blank on item 0, unlike the start and reverse
        // lists. The combo without a suffix therefore needs the extra blank, as the plain text
        // would match no item. The suffixed ones start at "4", which is index 2.
        choices.append({QStringLiteral("ComboBoxTurntableReserveDeadZone") + suffix, best, 0});
        if (k == 13)
            choices.append({QStringLiteral("ComboBoxTurntableResDeadZone"), best + QLatin1Char(' '), 0});
        else
            choices.append({QStringLiteral("ComboBoxTurntableResDeadZone") + suffix, QStringLiteral("4"), 2});
        choices.append({QStringLiteral("ComboBoxTurnTableRotation") + suffix, QStringLiteral("Level 10 (Heavy) "), 0});
    }
    // Six suffixed combos and, for n = 7, the one without a suffix.
    for (int n = 1; n <= 7; ++n) {
        const QString suffix = n == 7 ? QString() : QStringLiteral("_%1").arg(n);
        choices.append({QStringLiteral("ComboBoxResolution") + suffix, QStringLiteral("1:2"), 1});
    }
    choices.append({QStringLiteral("ComboBox1PTurntableLightStyle"), QStringLiteral("Solid"), 0});
    choices.append({QStringLiteral("ComboBox2PTurntableLightStyle"), QStringLiteral("Solid"), 0});
    choices.append({QStringLiteral("ComboBoxLightBar"), QStringLiteral("\u97f3\u9891"), 0});
    return choices;
}

} // namespace

class TestFormTexts : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other test functions, which then run in the order declared
    // here.
    void initTestCase();

    void everyTextGoesThroughTheTranslator();

    void combosHoldTheirItems();
    void familiesShareTheirList_data();
    void familiesShareTheirList();

    void choicesNameAnItemInTheFile();
    void choicesSelectTheirItem_data();
    void choicesSelectTheirItem();

    void exactTexts_data();
    void exactTexts();

private:
    // Shared by the tests that need no translator, so a test that changes it has to put it back.
    // It belongs to the test object, which QTEST_MAIN destroys before the application object, as
    // widgets require.
    std::unique_ptr<FormTest::FormWindow> m_form;
};

void TestFormTexts::initTestCase()
{
    m_form = std::make_unique<FormTest::FormWindow>();
}

void TestFormTexts::everyTextGoesThroughTheTranslator()
{
    // The probe must be installed before the form is built, because texts are fetched while the
    // form is set up. The shared form was built without it, so this test makes its own.
    ProbeTranslator probe;
    QVERIFY(QCoreApplication::installTranslator(&probe));
    auto form = std::make_unique<FormTest::FormWindow>();
    // Proves that every widget in the file was found, less the window, so the counts below cannot
    // miss one silently.
    QCOMPARE(formWidgets(form->window()).size(), FormTest::uiFile().widgets.size() - 1);
    const QVector<Shown> shown = shownTexts(form->window());
    // Copied before retranslateForm runs below, since that asks for texts again and would raise
    // the count beyond what building the form needs.
    const QVector<ProbeTranslator::Call> calls = probe.calls;

    // The wrapped choices still find their wrapped items, without the help
    // of the closing indices.
    const QVector<Choice> choices = initialChoices();
    // Moves each choice one item on, so a call that does nothing cannot pass. Index 4 of 14
    // becomes 5, and the last index wraps to 0. The list needs at least two items for this to be a
    // real move.
    for (const Choice &c : choices) {
        auto *combo = form->find<QComboBox>(c.combo);
        QVERIFY2(combo, qPrintable(c.combo));
        combo->setCurrentIndex((c.index + 1) % combo->count());
    }
    // Sets the items and the choices again while the probe is active, so both sides of the match
    // are wrapped. A choice that bypassed the translator would look for the bare text among
    // wrapped items, find nothing and leave the combo on the moved index.
    retranslateForm(&form->ui(), form->window());
    for (const Choice &c : choices)
        QVERIFY2(form->find<QComboBox>(c.combo)->currentIndex() == c.index, qPrintable(c.combo));
    // The remaining checks use the recorded calls and texts, so the probe is no longer needed as a
    // translator. Its records stay readable, as the object lives until the function ends.
    QCoreApplication::removeTranslator(&probe);

    // Window title, 244 labels, 89 buttons, 87 check boxes, 12 radio buttons,
    // 26 group titles, 10 tabs, 1,463 items, 62 choices and 40 line edits.
    QCOMPARE(calls.size(), 2034);
    // A null disambiguation and n = -1 are the defaults of a plain translate call. A comment or a
    // plural number on a text would make it a different request, one that a translation stored
    // without them may not answer.
    for (const ProbeTranslator::Call &call : calls) {
        QVERIFY2(call.nullDisambiguation, qPrintable(call.source));
        QCOMPARE(call.n, -1);
    }
    // Contexts that start with Q are those of Qt's own classes. Any other name means that a text
    // was requested under a context the form should not use.
    for (const QString &context : qAsConst(probe.otherContexts))
        QVERIFY2(context.startsWith(QLatin1Char('Q')), qPrintable(context));

    QStringList empty;
    int texts = 0;
    for (const Shown &s : shown) {
        // Only a label, line edit or button may be empty. An empty window title, group title, tab
        // or item fails at once, and the names collected here are compared with the known list
        // afterwards.
        if (s.text.isEmpty()) {
            QVERIFY2(s.where == QLatin1String("text"), qPrintable(s.name + QLatin1Char(' ') + s.where));
            empty << s.name;
            continue;
        }
        ++texts;
        // A line edit cuts the wrapped text at its maximum length.
        const bool marked = s.text.startsWith(QLatin1String("[["))
                            && (s.text.endsWith(QLatin1String("]]")) || s.text.size() == s.maxLength);
        QVERIFY2(marked, qPrintable(QStringLiteral("%1 %2: %3").arg(s.name, s.where, s.text)));
    }
    // The names were collected in creation order, while emptyLabels is sorted.
    empty.sort();
    QCOMPARE(empty, emptyLabels());
    // The 62 choices are calls that put no new text on the form, so 1,972 texts remain. With the
    // check above, this shows that the number of marked texts agrees with the number of calls.
    QCOMPARE(texts, 2034 - 62);
}

void TestFormTexts::combosHoldTheirItems()
{
    int withItems = 0;
    int items = 0;
    for (QComboBox *combo : combos(m_form->window())) {
        // The one combo without items. It is left out of the count of 97, so the form has 98
        // combos in all.
        if (combo->objectName() == QLatin1String("comboBox_3")) {
            QCOMPARE(combo->count(), 0);
            QCOMPARE(combo->currentText(), QString());
            continue;
        }
        QVERIFY2(combo->count() > 0, qPrintable(combo->objectName()));
        ++withItems;
        items += combo->count();
        for (int i = 0; i < combo->count(); ++i)
            QVERIFY2(!combo->itemText(i).isEmpty(), qPrintable(QStringLiteral("%1 %2").arg(combo->objectName()).arg(i)));
    }
    // The families listed below cover 93 of these combos and 1,445 of the items. The totals also
    // guard the few combos that belong to no family.
    QCOMPARE(withItems, 97);
    QCOMPARE(items, 1463);
}

// Each row describes a group of combos that must hold the same list. A row may name members that
// share one differing list, with the indices where it differs, and a combo from another family
// that must agree with the common list.
void TestFormTexts::familiesShareTheirList_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("members");
    QTest::addColumn<int>("itemCount");
    QTest::addColumn<QStringList>("variants");   // members of the one variant list
    QTest::addColumn<QVector<int>>("variantAt"); // where the variant differs
    QTest::addColumn<QString>("sameAs");         // a combo of another family with the same list

    // Matches no suffix or _1 to _12, which makes 13 names.
    const QString suffix = QStringLiteral("(_([1-9]|1[0-2]))?");
    // The two variants read "4" at index 2, where the others read "4 (Close to arcad)", and carry
    // that remark on 6 at index 4 instead. The remaining twelve items are the same.
    QTest::newRow("start dead zone") << QStringLiteral("ComboBoxTurntableDeadZone") + suffix << 13 << 14
                                     << QStringList{QStringLiteral("ComboBoxTurntableDeadZone_1"),
                                                    QStringLiteral("ComboBoxTurntableDeadZone_7")}
                                     << QVector<int>{2, 4} << QString();
    QTest::newRow("reverse dead zone") << QStringLiteral("ComboBoxTurntableReserveDeadZone") + suffix << 13 << 14
                                       << QStringList() << QVector<int>()
                                       << QStringLiteral("ComboBoxTurntableDeadZone_2");
    QTest::newRow("resistance dead zone") << QStringLiteral("ComboBoxTurntableResDeadZone") + suffix << 13 << 11
                                          << QStringList() << QVector<int>() << QString();
    QTest::newRow("rotation weight") << QStringLiteral("ComboBoxTurnTableRotation") + suffix << 13 << 10
                                     << QStringList() << QVector<int>() << QString();
    QTest::newRow("resolution") << QStringLiteral("ComboBoxResolution(_[1-6])?") << 7 << 4 << QStringList()
                                << QVector<int>() << QString();
    QTest::newRow("axis") << QStringLiteral("comboBox(EAC2x[12]PXY|ControllerXY[12]P|KnobAnalogOutput[12]Pxy)")
                          << 6 << 2 << QStringList() << QVector<int>() << QString();
    // Number 11 is left out here because it has a shorter list of its own, checked in the next
    // row. Twelve numbers for each of the two name forms give 24.
    QTest::newRow("button map") << QStringLiteral("comboBoxBtnMap(2P)?_([1-9]|10|12|13)") << 24 << 31
                                << QStringList() << QVector<int>() << QString();
    QTest::newRow("turntable axis map") << QStringLiteral("comboBoxBtnMap(2P)?_11") << 2 << 7 << QStringList()
                                        << QVector<int>() << QString();
    QTest::newRow("light style") << QStringLiteral("ComboBox[12]PTurntableLightStyle") << 2 << 5 << QStringList()
                                 << QVector<int>() << QString();
}

void TestFormTexts::familiesShareTheirList()
{
    QFETCH(QString, pattern);
    QFETCH(int, members);
    QFETCH(int, itemCount);
    QFETCH(QStringList, variants);
    QFETCH(QVector<int>, variantAt);
    QFETCH(QString, sameAs);

    // The whole name must match. Unanchored, the button map pattern would also accept
    // comboBoxBtnMap_11 through its beginning "_1" and mix the 7-item list with the 31-item ones.
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
    QStringList reference;
    QStringList variant;
    int found = 0;
    for (QComboBox *combo : combos(m_form->window())) {
        if (!re.match(combo->objectName()).hasMatch())
            continue;
        ++found;
        const QStringList items = itemTexts(combo);
        QCOMPARE(items.size(), itemCount);
        // The first member seen in each group fills its list, and later members are compared with
        // it. An empty list can mark "not seen yet" because the size check above has already
        // passed with an item count above zero.
        QStringList &expected = variants.contains(combo->objectName()) ? variant : reference;
        if (expected.isEmpty())
            expected = items;
        QVERIFY2(items == expected, qPrintable(combo->objectName()));
    }
    // Catches a renamed or missing member, which the loop would otherwise just skip.
    QCOMPARE(found, members);
    QVERIFY(!reference.isEmpty());
    // Comparing index by index pins down where the variant differs. An extra difference fails, and
    // so does one that has disappeared.
    if (!variants.isEmpty()) {
        QVector<int> differ;
        for (int i = 0; i < itemCount; ++i) {
            if (variant.at(i) != reference.at(i))
                differ << i;
        }
        QCOMPARE(differ, variantAt);
    }
    if (!sameAs.isEmpty())
        QCOMPARE(reference, itemTexts(m_form->find<QComboBox>(sameAs)));
}

void TestFormTexts::choicesNameAnItemInTheFile()
{
    // A choice that names no item is silently ignored by the combo, and the
    // closing indices would hide it; so check the file itself.
    const FormTest::UiFile &file = FormTest::uiFile();
    QVERIFY2(file.ok, qPrintable(file.error));
    // Keyed by combo name, so a name listed twice would shrink the map and fail the size check.
    QMap<QString, QString> expected;
    for (const Choice &c : initialChoices())
        expected.insert(c.combo, c.text);
    QCOMPARE(expected.size(), 62);

    QMap<QString, QString> written;
    for (const FormTest::UiWidget &w : file.widgets) {
        // Widgets without this property have no initial choice by text and are passed over. A null
        // result is the normal case here, not an error.
        const FormTest::UiProperty *choice = w.property(QStringLiteral("currentText"));
        if (!choice)
            continue;
        QCOMPARE(w.className, QStringLiteral("QComboBox"));
        QCOMPARE(choice->kind, QStringLiteral("string"));
        // A choice marked as not translatable would stay in the source language while the items
        // are translated, and would then match none of them.
        QVERIFY2(!choice->notr, qPrintable(w.name));
        QStringList items;
        // The first property of each item is taken as its text.
        for (const auto &item : w.items)
            items << item.first().value;
        QVERIFY2(items.contains(choice->value), qPrintable(QStringLiteral("%1: %2").arg(w.name, choice->value)));
        written.insert(w.name, choice->value);
    }
    // Comparing the whole maps works both ways: a choice missing from the file fails, and so does
    // one in the file that initialChoices does not know.
    QCOMPARE(written, expected);
}

void TestFormTexts::choicesSelectTheirItem_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    for (const Choice &c : initialChoices())
        QTest::newRow(qPrintable(c.combo)) << c.combo << c.text << c.index;
}

void TestFormTexts::choicesSelectTheirItem()
{
    QFETCH(QString, combo);
    QFETCH(QString, text);
    QFETCH(int, index);

    auto *c = m_form->find<QComboBox>(combo);
    QVERIFY(c);
    // The state left by building the form is checked first. Each row ends with its combo back on
    // the expected index, so the shared form is fit for the next row.
    QCOMPARE(c->currentIndex(), index);
    QCOMPARE(c->currentText(), text);

    // Without the closing indices the choice by text alone must land there.
    c->setCurrentIndex((index + 1) % c->count());
    retranslateForm(&m_form->ui(), m_form->window());
    QCOMPARE(c->currentIndex(), index);
}

void TestFormTexts::exactTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("text");

    const QString text = QStringLiteral("text");
    const QString restore = QStringLiteral("\u6062\u590d\u9ed8\u8ba4\u503c");
    const QString factory = QStringLiteral("\u6062\u590d\u5230\u51fa\u5382\u8bbe\u7f6e");
    // Tags and object names are plain ASCII, while the expected text is passed as a QString so
    // that it can hold any character. The comparison is exact: odd spellings, doubled blanks,
    // trailing blanks and the kind of colon all count.
    const auto row = [](const char *tag, const char *name, const QString &where, const QString &expected) {
        QTest::newRow(tag) << QString::fromLatin1(name) << where << expected;
    };

    row("window title", "VELTRIXoptions", QStringLiteral("window"), QStringLiteral("VELTRIX Dodezur V1.4"));
    row("banner version", "labelMapA_7", text, QStringLiteral("V 1.4"));
    // Items and tabs are counted from 0, so number 6 is the seventh, both in this list and among
    // the tabs in the next row.
    row("NS mode item", "comboBox", QStringLiteral("item 6"), QStringLiteral("NS mode"));
    row("NS mode tab", "tabWidget", QStringLiteral("tab 6"), QStringLiteral("NS mode"));
    row("language 1", "comboBox_2", QStringLiteral("item 1"), QStringLiteral("\u4e2d\u6587"));
    row("language 2", "comboBox_2", QStringLiteral("item 2"), QStringLiteral("\u65e5\u672c\u8bed"));
    row("mode 5 restore, two blanks", "BtnDefaultLAll_7", text, QStringLiteral("DS4 mode  ") + restore);
    row("mode 3 restore, small b", "BtnDefaultLAll_5", text, QStringLiteral("beatoraja layout ") + restore);
    row("mode 2 restore, capital L", "BtnDefaultLAll_4", text, QStringLiteral("LR2 Layout ") + restore);
    row("turntable page restore", "BtnDefaultLAll_10", text, QStringLiteral("Turntable setting ") + factory);
    row("restore all", "BtnDefaultLAll_1", text, QStringLiteral("\u6240\u6709\u53c2\u6570") + factory);
    // The label numbers run against the levels: level n is on label 288 - n, so level 10 is on
    // label_278 and level 1 on label_287.
    row("weight level 10, ASCII colon", "label_278", text, QStringLiteral("LEVEL10 (Heavy):"));
    row("weight level 9, fullwidth colon", "label_279", text, QStringLiteral("LEVEL9\uff1a"));
    row("weight level 2, fullwidth colon", "label_286", text, QStringLiteral("LEVEL2\uff1a"));
    row("weight level 1, blank", "label_287", text, QStringLiteral("LEVEL 1 (Light):"));
    // The edits run backwards too: level n is in the edit with suffix 11 - n. Levels 6 and 5 are
    // in _5 and _6 and both hold 50, so a swap of those two would not show here.
    row("weight level 10 edit", "lineEditTurnableWeightLevel_1", text, QStringLiteral("100"));
    row("weight level 6 edit", "lineEditTurnableWeightLevel_5", text, QStringLiteral("50"));
    row("weight level 5 edit", "lineEditTurnableWeightLevel_6", text, QStringLiteral("50"));
    row("weight level 1 edit", "lineEditTurnableWeightLevel_10", text, QStringLiteral("10"));
    row("quotes", "label_147", text,
        QStringLiteral("Press the \"Enter\" button to save and take effect immediately"));
    row("weight group typo", "groupBox_10", QStringLiteral("title"),
        QStringLiteral("Truntable rotation weight setting:"));
    row("small s", "LineEditTruntableKeyboardBind1PCW", text, QStringLiteral("L-shift"));
    row("no value", "LineEditTruntableKeyboardBind1PCCW", text, QStringLiteral("No value..."));
    row("2P counterclockwise key", "LineEditTruntableKeyboardBind2PCCW", text, QStringLiteral("'"));
    row("2P key 7", "lineEditKeyboardMap2p_7", text, QStringLiteral(","));
    row("keyboard page, lower label reads clockwise", "label_29", text, QStringLiteral("Clockwise (CW):"));
    row("keyboard page, higher label reads counterclockwise", "label_32", text,
        QStringLiteral("Counterclockwise (CCW):"));
    row("DS4 page, 1P counterclockwise", "label_30", text, QStringLiteral("Counterclockwise (CCW):"));
    row("DS4 page, 2P clockwise", "label_28", text, QStringLiteral("Clockwise (CW):"));
    row("keyboard key 1", "label_296", text, QStringLiteral("B1:"));
    row("keyboard key 3", "label_165", text, QStringLiteral("B3:"));
    row("DS4 key 1", "label_260", text, QStringLiteral("B1:"));
    row("DS4 key 3", "label_164", text, QStringLiteral("B3:"));
    row("DS4 E3", "label_263", text, QStringLiteral("E3:"));
    row("button light power above labelPowerLightBar", "labelButtonBrightness_3", text,
        QStringLiteral("\u6309\u952e\u706f\u7535\u6e90"));
    row("turntable light power above labelPowerLightBtn", "labelButtonBrightness_2", text,
        QStringLiteral("\u8f6c\u76d8\u706f\u7535\u6e90"));
    row("resistance hold time under a light bar name", "labelLightBarBrightness", text, QStringLiteral("10ms"));
    row("PWM start, no unit", "labelTurntablePWMReserveStartTime", text, QStringLiteral("50"));
    row("PWM normal stop, no unit", "labelTurntablePWMStopNormalTime", text, QStringLiteral("50"));
    row("PWM reverse stop, with unit", "labelTurntablePWMReserveStopTime", text, QStringLiteral("50ms"));
    row("PWM coefficient", "labelDebugpara7", text, QStringLiteral("PWM\u7cfb\u6570%"));
    row("PWM start caption", "label_148", text, QStringLiteral("PWM\u542f\u52a8\u65f6\u95f4:"));
    row("swap E1 and E4", "checkBoxE1E4", text, QStringLiteral("E1\u548cE4\u5bf9\u6362"));
    row("LR2 lift", "checkBoxLR2Turntable1", text, QStringLiteral("\u8f6c\u76d8\u8c03\u82821P LIFT"));
    row("light bar item 0", "ComboBoxLightBar", QStringLiteral("item 0"), QStringLiteral("\u97f3\u9891"));
    // This row and the three after it pin both sides of the difference between the start dead zone
    // lists: the remark "(Close to arcad)" sits at index 4 in _1 and _7 and at index 2 in the
    // others.
    row("mode 0 dead zone, index 2", "ComboBoxTurntableDeadZone_1", QStringLiteral("item 2"), QStringLiteral("4"));
    row("mode 0 dead zone, index 4", "ComboBoxTurntableDeadZone_7", QStringLiteral("item 4"),
        QStringLiteral("6 (Close to arcad)"));
    row("dead zone, index 2", "ComboBoxTurntableDeadZone", QStringLiteral("item 2"),
        QStringLiteral("4 (Close to arcad)"));
    row("dead zone, trailing blank at 10", "ComboBoxTurntableReserveDeadZone_4", QStringLiteral("item 10"),
        QStringLiteral("12 "));
    // This row and the next fix the single blank that separates the two families at item 0, the
    // same blank initialChoices adds for the resistance combo without a suffix.
    row("start dead zone item 0, no blank", "ComboBoxTurntableDeadZone_2", QStringLiteral("item 0"),
        QStringLiteral("2 (Highest sensitivity)"));
    row("resistance item 0, trailing blank", "ComboBoxTurntableResDeadZone_3", QStringLiteral("item 0"),
        QStringLiteral("2 (Highest sensitivity) "));
    row("resistance last item, two blanks", "ComboBoxTurntableResDeadZone", QStringLiteral("item 10"),
        QStringLiteral("12  (Lowest sensitivity)"));
    row("rotation item 0, trailing blank", "ComboBoxTurnTableRotation_12", QStringLiteral("item 0"),
        QStringLiteral("Level 10 (Heavy) "));
    row("mode 0 box title", "groupBox_21", QStringLiteral("title"), QStringLiteral("Others for 1P and 2P"));
    row("hidden restore", "BtnDefaultKeyMouse_9", text, QStringLiteral("Restore current layout default"));
    row("DS4 item 12", "comboBoxBtnMap_1", QStringLiteral("item 12"), QStringLiteral("Dodezur"));
    row("DS4 item 15", "comboBoxBtnMap2P_13", QStringLiteral("item 15"), QStringLiteral("POV UP"));
    row("DS4 axis item 6", "comboBoxBtnMap_11", QStringLiteral("item 6"), QStringLiteral("R2 Y rotate-axis"));
    row("Comming", "label_205", text, QStringLiteral("Comming!"));
    row("firmware open", "BtnSelectFile", text, QStringLiteral("Open.."));
}

void TestFormTexts::exactTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, where);
    QFETCH(QString, text);
    // The lookup goes by object name and place, so a text that has moved to another widget fails
    // even if it still appears somewhere on the form.
    QCOMPARE(shownText(m_form->window(), name, where), text);
}

// Creates the QApplication that widgets need before it runs the tests. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestFormTexts)
#include "tst_form_texts.moc"
