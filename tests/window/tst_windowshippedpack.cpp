// The language pack the program ships: well inside the store's limits, every
// key one the window applies, a Chinese text for every caption of the form,
// an English text wherever the form's own is not English and the form's own
// words wherever they are; picking Chinese changes every caption and tip,
// picking English again leaves no Chinese caption behind.

#include "connectedwindowfixture.h"
#include "formtestsupport.h"
#include "shippedpacksupport.h"

#include "languagefile.h"
#include "tagscan.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace WindowWidgets;
using ShippedPack::Caption;
using ShippedPack::Kind;

namespace {

// The keys of the captions the window shows, by kind, with the form's own texts.
using FormCaptions = QMap<Kind, TextMap>;

// Files a button's text under its object name. The E1/E4 box gets a second entry under the double
// controller's key, with the same form text, so the pack is asked for both captions.
void addButtonCaptions(const QWidget *form, FormCaptions *keys)
{
    for (const QAbstractButton *button : form->findChildren<QAbstractButton *>()) {
        if (button->text().isEmpty())
            continue;
        // Check boxes and radio buttons are abstract buttons too, so they are told apart first and
        // what is left counts as a plain button.
        const Kind kind = qobject_cast<const QCheckBox *>(button)      ? Kind::CheckBox
                          : qobject_cast<const QRadioButton *>(button) ? Kind::RadioButton
                                                                       : Kind::Button;
        (*keys)[kind].insert(button->objectName(), button->text());
    }
    (*keys)[Kind::CheckBox].insert(ShippedPack::e1e4DoubleKey(), byName<QCheckBox>(form, "checkBoxE1E4")->text());
}

// Items count as far as the window keeps them and translates them; the
// language selector's items are the pack's language names.
void addItemCaptions(const QWidget *form, const QWidget *window, FormCaptions *keys)
{
    for (const QComboBox *combo : form->findChildren<QComboBox *>()) {
        if (combo->objectName() == QLatin1String("comboBox_2"))
            continue;
        // The count comes from the window, not from the form, and stops at 15. With 20 items in
        // the window the keys end in _0 to _14; with 8 they end in _0 to _7. Should the form hold
        // fewer items than that, itemText() gives an empty text past its end and the index is
        // skipped.
        const int items = qMin(byName<QComboBox>(window, combo->objectName())->count(), 15);
        for (int i = 0; i < items; ++i) {
            if (!combo->itemText(i).isEmpty())
                (*keys)[Kind::ComboItem].insert(combo->objectName() + QLatin1Char('_') + QString::number(i),
                                                combo->itemText(i));
        }
    }
    // Unlike combo items, tabs go in even with an empty text, and no limit of 15 applies.
    for (const QTabWidget *tabs : form->findChildren<QTabWidget *>()) {
        for (int k = 0; k < tabs->count(); ++k)
            (*keys)[Kind::Tab].insert(tabs->objectName() + QLatin1Char('_') + QString::number(k), tabs->tabText(k));
    }
}

// Reads the texts from a form built here for the purpose, so what the window has changed in its
// own widgets does not show in them. The window serves for the item counts alone. The form goes
// away on return; the maps hold the texts, not the widgets.
FormCaptions formCaptions(const QWidget *window)
{
    FormTest::FormWindow form;
    FormCaptions keys;
    const QSet<QString> runTime = ShippedPack::runTimeLabels();
    for (const QLabel *label : form.window()->findChildren<QLabel *>()) {
        if (!label->text().isEmpty() && !runTime.contains(label->objectName()))
            keys[Kind::Label].insert(label->objectName(), label->text());
    }
    for (const QGroupBox *box : form.window()->findChildren<QGroupBox *>())
        keys[Kind::GroupBox].insert(box->objectName(), box->title());
    addButtonCaptions(form.window(), &keys);
    addItemCaptions(form.window(), window, &keys);
    return keys;
}

// Brings the pack's flat list of captions into the same shape as formCaptions(), so that the two
// can be compared kind by kind and key by key.
FormCaptions byKind(const LanguageRecord &record)
{
    FormCaptions keys;
    for (const Caption &caption : ShippedPack::captions(record))
        keys[caption.kind].insert(caption.key, caption.text);
    return keys;
}

// Why the window applies no entry under this key, or an empty text.
QString notApplied(const QWidget *window, const Caption &caption)
{
    const QString &name = caption.objectName;
    switch (caption.kind) {
    case Kind::Label: {
        const QLabel *label = window->findChild<QLabel *>(name);
        // Such a label exists, but an entry for it is still stray. formCaptions() leaves out the
        // same labels, so the two directions of the check agree.
        if (label && ShippedPack::runTimeLabels().contains(name))
            return QStringLiteral("a label the window writes at run time");
        return label ? QString() : QStringLiteral("no label of that name");
    }
    case Kind::GroupBox:
        return window->findChild<QGroupBox *>(name) ? QString() : QStringLiteral("no group box of that name");
    case Kind::CheckBox:
        // The double controller's key has no widget of its own: its text belongs on checkBoxE1E4.
        // It is therefore accepted without a lookup.
        return caption.key == ShippedPack::e1e4DoubleKey() || window->findChild<QCheckBox *>(name)
            ? QString()
            : QStringLiteral("no check box of that name");
    case Kind::RadioButton:
        return window->findChild<QRadioButton *>(name) ? QString() : QStringLiteral("no radio button of that name");
    case Kind::Button:
        // Looks for a push button and not for any abstract button, so an entry filed under the
        // wrong kind, such as a check box's, is reported.
        return window->findChild<QPushButton *>(name) ? QString() : QStringLiteral("no push button of that name");
    case Kind::ComboItem: {
        const QComboBox *combo = window->findChild<QComboBox *>(name);
        if (!combo || name == QLatin1String("comboBox_2"))
            return QStringLiteral("no combo box whose items are translated");
        // The same limit as in addItemCaptions(): with 20 items index 14 is accepted and 15
        // refused, with 6 items index 6 is refused.
        return caption.index >= 0 && caption.index < qMin(combo->count(), 15) ? QString()
                                                                              : QStringLiteral("no such item");
    }
    case Kind::Tab: {
        const QTabWidget *tabs = window->findChild<QTabWidget *>(name);
        return tabs && caption.index >= 0 && caption.index < tabs->count() ? QString() : QStringLiteral("no such tab");
    }
    }
    // Reached only by a value that is none of the kinds above. The switch has no default label, so
    // compilers can warn when a new kind is not handled.
    return QStringLiteral("unknown kind");
}

// What the widget of a caption key shows now.
QString shown(const QWidget *window, Kind kind, const QString &key)
{
    QString name;
    int index = -1;
    switch (kind) {
    case Kind::Label:
        return byName<QLabel>(window, key)->text();
    case Kind::GroupBox:
        return byName<QGroupBox>(window, key)->title();
    case Kind::CheckBox:
    case Kind::RadioButton:
    case Kind::Button:
        // One lookup does for the three kinds, as the text belongs to their common base class.
        // Callers must leave out the double controller's key, which is not the object name of the
        // box that carries its text.
        return byName<QAbstractButton>(window, key)->text();
    case Kind::ComboItem:
        ShippedPack::splitIndexedKey(key, &name, &index);
        return byName<QComboBox>(window, name)->itemText(index);
    case Kind::Tab:
        ShippedPack::splitIndexedKey(key, &name, &index);
        return byName<QTabWidget>(window, name)->tabText(index);
    }
    return QString();
}

// Every caption, title, item and tab text of the window that holds Chinese.
QStringList chineseLeft(const QWidget *window)
{
    QStringList found;
    auto check = [&found](const QObject *widget, const QString &text) {
        if (ShippedPack::hasCjk(text))
            found << widget->objectName() + QStringLiteral(": ") + text;
    };
    // Labels written at run time are included here, though formCaptions() skips them: they must
    // not keep Chinese text either.
    for (const QLabel *label : window->findChildren<QLabel *>())
        check(label, label->text());
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>())
        check(button, button->text());
    for (const QGroupBox *box : window->findChildren<QGroupBox *>())
        check(box, box->title());
    for (const QComboBox *combo : window->findChildren<QComboBox *>()) {
        // The language selector is passed over because its items are language names, which stay as
        // they are in any language. The limit of 15 does not apply here, so later items are
        // searched too.
        for (int i = 0; combo->objectName() != QLatin1String("comboBox_2") && i < combo->count(); ++i)
            check(combo, combo->itemText(i));
    }
    for (const QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        for (int k = 0; k < tabs->count(); ++k)
            check(tabs, tabs->tabText(k));
    }
    return found;
}

} // namespace

// QtTest runs the private slots as tests, with init() before each of them. pick() and
// savedTipText() are plain methods, so they are not taken for tests.
class TestShippedPack : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    void init();
    void staysWellWithinTheStoresLimits();
    void everyKeyIsOneTheWindowApplies_data();
    void everyKeyIsOneTheWindowApplies();
    void chineseCaptionsEveryWidget();
    void englishKeepsTheFormsOwnWords();
    void switchToChineseAndBack();

private:
    void pick(const QString &language);
    // The text of the tip that says the boards saved a new sleep time.
    QString savedTipText();
};

void TestShippedPack::init()
{
    // This init() takes the place of the fixture's, so the fixture's has to be called by name. If
    // the pack cannot be installed, the check fails and QtTest skips the test itself.
    ConnectedWindowTest::init();
    QVERIFY(ShippedPack::install());
}

void TestShippedPack::pick(const QString &language)
{
    QComboBox *selector = byName<QComboBox>(window(), "comboBox_2");
    // A language the selector does not offer gives index -1, which clears the selection; the
    // comparison below then fails.
    selector->setCurrentIndex(selector->findText(language));
    QCOMPARE(selector->currentText(), language);
}

QString TestShippedPack::savedTipText()
{
    // Counted before the change, so that a tip from an earlier call is not taken for the new one.
    const int before = tips.count(TipKey::SetParam_hint);
    QComboBox *sleep = byName<QComboBox>(window(), "comboBoxSleep");
    // Steps to the next item and from the last back to the first: with 5 items, index 4 goes to 0.
    // The index has to change, since a combo box sends no change signal when it is set to the item
    // it already has.
    sleep->setCurrentIndex((sleep->currentIndex() + 1) % sleep->count());
    // The wait runs the event loop, so the boards' answer can arrive. QVERIFY cannot be used in a
    // method that returns a value, so a timeout is reported as an empty text, which the caller's
    // comparison turns into a failure.
    if (!QTest::qWaitFor([this, before] { return tips.count(TipKey::SetParam_hint) > before; }, kWaitMs))
        return QString();
    return tips.shown.last().message;
}

void TestShippedPack::staysWellWithinTheStoresLimits()
{
    const QByteArray bytes = LanguagePackTest::readBytes(ShippedPack::sourcePath());
    QVERIFY(!bytes.isEmpty());
    QVERIFY2(bytes.size() <= LanguageFile::kMaxSize / 8, qPrintable(QString::number(bytes.size())));
    // Each element under a quarter of the attributes one may have, all of
    // them under a sixteenth of the parser's work the store allows.
    const TagScan::Result scan = TagScan::scan(bytes, TagScan::kMaxAttributesPerTag / 4,
                                               TagScan::kMaxAttributePairs / 16);
    QCOMPARE(scan.crowdedTagOffset, -1);
    QCOMPARE(scan.crowdedFileOffset, -1);
    // A root tag must have been found; otherwise the two results of -1 could come from bytes that
    // hold no elements.
    QVERIFY(scan.rootTagEnd > 0);

    // Has to exist before the records are read, so that it catches the warnings of that reading.
    LanguagePackTest::MessageLog log;
    const QVector<LanguageRecord> records = ShippedPack::records();
    QVERIFY2(log.warnings.isEmpty(), qPrintable(log.warnings.join(QLatin1Char('\n'))));
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(0).languageName, QStringLiteral("English"));
    QCOMPARE(records.at(1).languageName, LanguagePackTest::chinese());
    // Compares the raw bytes, so another quoting or a further attribute before this one would
    // fail, even where the XML means the same.
    QVERIFY(bytes.contains("<language default=\"English\">"));
}

void TestShippedPack::everyKeyIsOneTheWindowApplies_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << QStringLiteral("English");
    QTest::newRow("Chinese") << LanguagePackTest::chinese();
}

void TestShippedPack::everyKeyIsOneTheWindowApplies()
{
    QFETCH(QString, language);
    const LanguageRecord record = ShippedPack::record(language);
    const TestWindow *w = openWindow();
    QStringList stray;
    for (const Caption &caption : ShippedPack::captions(record)) {
        const QString why = notApplied(w, caption);
        if (!why.isEmpty())
            stray << caption.key + QStringLiteral(": ") + why;
    }
    QVERIFY2(stray.isEmpty(), qPrintable(stray.join(QLatin1Char('\n'))));

    QStringList tipKeys;
    for (const char *key : TipKey::kAll)
        tipKeys << QLatin1String(key);
    tipKeys.sort();
    // Both lists are in ascending order, so comparing them finds a missing tip key as well as a
    // surplus one.
    QCOMPARE(record.tipTexts.keys(), tipKeys);
    for (const QString &text : record.tipTexts)
        QVERIFY(!text.isEmpty());
}

void TestShippedPack::chineseCaptionsEveryWidget()
{
    const FormCaptions form = formCaptions(openWindow());
    const FormCaptions chinese = byKind(ShippedPack::record(LanguagePackTest::chinese()));
    QStringList missing;
    for (auto kind = form.constBegin(); kind != form.constEnd(); ++kind) {
        for (auto it = kind->constBegin(); it != kind->constEnd(); ++it) {
            // Asks only that an entry exists. Whether its text reaches the widget is checked in
            // switchToChineseAndBack().
            if (!chinese.value(kind.key()).contains(it.key()))
                missing << it.key() + QStringLiteral(" (\"") + it.value() + QStringLiteral("\")");
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    // Guards against a pass with next to nothing compared. At 15 items a combo box at most, more
    // than 1000 entries take at least 67 combo boxes.
    QVERIFY(form.value(Kind::ComboItem).size() > 1000);
}

// The form's English words stay as they are; only where the form is not
// English does the pack bring words of its own. Every caption Chinese
// changes has an English entry, so that a switch back restores it.
void TestShippedPack::englishKeepsTheFormsOwnWords()
{
    const FormCaptions form = formCaptions(openWindow());
    const FormCaptions english = byKind(ShippedPack::record(QStringLiteral("English")));
    const FormCaptions chinese = byKind(ShippedPack::record(LanguagePackTest::chinese()));
    QStringList wrong;
    for (auto kind = form.constBegin(); kind != form.constEnd(); ++kind) {
        const TextMap &own = english.value(kind.key());
        for (auto it = kind->constBegin(); it != kind->constEnd(); ++it) {
            const bool hasEntry = own.contains(it.key());
            const QString entry = own.value(it.key());
            // A form text with Chinese in it needs an entry, and one without Chinese. Any other
            // form text may go without an entry, but an entry must repeat it exactly: for "Open",
            // no entry or "Open" passes and "Start" fails.
            if (ShippedPack::hasCjk(it.value()) ? !hasEntry || ShippedPack::hasCjk(entry)
                                                 : hasEntry && entry != it.value())
                wrong << it.key() + QStringLiteral(": \"") + entry + QLatin1Char('"');
            else if (!hasEntry && chinese.value(kind.key()).value(it.key(), it.value()) != it.value())
                wrong << it.key() + QStringLiteral(": no entry to restore the form's text");
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    for (const QString &text : ShippedPack::record(QStringLiteral("English")).tipTexts)
        QVERIFY2(!ShippedPack::hasCjk(text), qPrintable(text));
}

void TestShippedPack::switchToChineseAndBack()
{
    // Boards are needed here, unlike in the tests above, because savedTipText() waits for the tip
    // that follows a saved setting.
    addBoards(DEV_DOUBLE);
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    const FormCaptions form = formCaptions(w);
    const LanguageRecord english = ShippedPack::record(QStringLiteral("English"));
    const LanguageRecord chinese = ShippedPack::record(LanguagePackTest::chinese());
    const FormCaptions chineseTexts = byKind(chinese);

    pick(LanguagePackTest::chinese());
    QStringList unchanged;
    for (auto kind = form.constBegin(); kind != form.constEnd(); ++kind) {
        for (const QString &key : kind->keys()) {
            // A switch gives the E1/E4 box its plain caption, whatever the model.
            if (key == ShippedPack::e1e4DoubleKey())
                continue;
            // A missing entry gives an empty text here, not the form's, so a caption left
            // untranslated is listed as unchanged.
            const QString expected = chineseTexts.value(kind.key()).value(key);
            if (shown(w, kind.key(), key) != expected)
                unchanged << key + QStringLiteral(": ") + shown(w, kind.key(), key);
        }
    }
    QVERIFY2(unchanged.isEmpty(), qPrintable(unchanged.join(QLatin1Char('\n'))));
    // The tip has to show the pack's text exactly, with nothing added or filled in.
    QCOMPARE(savedTipText(), chinese.tipTexts.value(QLatin1String(TipKey::SetParam_hint)));

    pick(QStringLiteral("English"));
    // Searches the whole window first, including run-time labels and items past the fifteenth,
    // which the comparison by key below does not reach.
    const QStringList left = chineseLeft(w);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    const FormCaptions englishTexts = byKind(english);
    for (auto kind = form.constBegin(); kind != form.constEnd(); ++kind) {
        for (auto it = kind->constBegin(); it != kind->constEnd(); ++it) {
            // Where the pack has no English entry, the form's own text is expected back. This is
            // the other half of englishKeepsTheFormsOwnWords(), which demands an entry wherever
            // Chinese changes the text.
            if (it.key() != ShippedPack::e1e4DoubleKey())
                QCOMPARE(shown(w, kind.key(), it.key()), englishTexts.value(kind.key()).value(it.key(), it.value()));
        }
    }
    // The second call moves the sleep time on by another step, so a new tip appears, now in
    // English.
    QCOMPARE(savedTipText(), english.tipTexts.value(QLatin1String(TipKey::SetParam_hint)));
}

// Creates the QApplication that widgets need before the tests run. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestShippedPack)
#include "tst_windowshippedpack.moc"
