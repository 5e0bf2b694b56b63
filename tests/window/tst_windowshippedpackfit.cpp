// Every caption of the shipped language pack fits the space the form gives
// its widget: the real window connected to each model's boards, in each
// language, with the fonts the program uses; each text is set on its widget
// and measured as the widget's style lays it out. A combo item has the
// width of the combo's drop-down list.

#include "connectedwindowfixture.h"
#include "shippedpacksupport.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

using namespace WindowWidgets;
using ShippedPack::Caption;
using ShippedPack::Kind;

namespace {

QString tooSmall(const QSize &needed, const QSize &given)
{
    if (needed.width() <= given.width() && needed.height() <= given.height())
        return QString();
    return QStringLiteral("needs %1x%2, has %3x%4")
        .arg(needed.width())
        .arg(needed.height())
        .arg(given.width())
        .arg(given.height());
}

QString labelMisfit(QLabel *label, const QString &text)
{
    label->setText(text);
    if (label->wordWrap()) {
        // Wrapped: as many lines as the width makes, no word wider than it.
        const QSize needed(label->minimumSizeHint().width(), label->heightForWidth(label->width()));
        return tooSmall(needed, label->size());
    }
    return tooSmall(label->sizeHint(), label->size());
}

template <typename Button>
QString buttonMisfit(Button *button, const QString &text)
{
    button->setText(text);
    return tooSmall(button->sizeHint(), button->size());
}

QString groupBoxMisfit(QGroupBox *box, const QString &text)
{
    box->setTitle(text);
    // Only the title needs room: the box has no layout.
    return tooSmall(QSize(box->minimumSizeHint().width(), 0), box->size());
}

// The offscreen platform can neither raise the drop-down nor let it grab
// the keyboard, and says so each time one opens; that says nothing here.
class PopupWarningFilter
{
public:
    PopupWarningFilter() { previous() = qInstallMessageHandler(&handle); }
    ~PopupWarningFilter() { qInstallMessageHandler(previous()); }
    PopupWarningFilter(const PopupWarningFilter &) = delete;
    PopupWarningFilter &operator=(const PopupWarningFilter &) = delete;

private:
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (message.startsWith(QLatin1String("This plugin does not support")))
            return;
        if (previous())
            previous()(type, context, message);
    }
};

// The drop-down as the user opens it: as wide as the combo, less its frame
// and, with more items than it shows, its scroll bar.
QString comboItemMisfit(QComboBox *combo, int index, const QString &text)
{
    combo->setItemText(index, text);
    const PopupWarningFilter quiet;
    combo->showPopup();
    QAbstractItemView *list = combo->view();
    const int needed = list->sizeHintForIndex(list->model()->index(index, combo->modelColumn())).width();
    const int given = list->viewport()->width();
    combo->hidePopup();
    return tooSmall(QSize(needed, 0), QSize(given, 0));
}

// The size a tab asks for its text.
struct TabSizeHint : QTabBar
{
    using QTabBar::tabSizeHint;
};

// The tab at its full size, and every tab of the bar in view: tabs that do
// not all fit are squeezed or scrolled out of sight.
QString tabMisfit(QTabWidget *tabs, int index, const QString &text)
{
    tabs->setTabText(index, text);
    const QTabBar *bar = tabs->tabBar();
    for (int k = 0; k < bar->count(); ++k) {
        if (!bar->rect().contains(bar->tabRect(k)))
            return QStringLiteral("tab %1 out of view").arg(k);
    }
    return tooSmall((bar->*&TabSizeHint::tabSizeHint)(index), bar->tabRect(index).size());
}

// Why the caption does not fit, or an empty text when it does.
QString misfit(const QWidget *window, const Caption &caption)
{
    switch (caption.kind) {
    case Kind::Label:
        return labelMisfit(byName<QLabel>(window, caption.objectName), caption.text);
    case Kind::GroupBox:
        return groupBoxMisfit(byName<QGroupBox>(window, caption.objectName), caption.text);
    case Kind::ComboItem:
        return comboItemMisfit(byName<QComboBox>(window, caption.objectName), caption.index, caption.text);
    case Kind::CheckBox: {
        // The double controller's caption of the E1/E4 box goes on that box.
        const QString name = caption.key == ShippedPack::e1e4DoubleKey() ? QStringLiteral("checkBoxE1E4")
                                                                          : caption.objectName;
        return buttonMisfit(byName<QCheckBox>(window, name), caption.text);
    }
    case Kind::RadioButton:
        return buttonMisfit(byName<QRadioButton>(window, caption.objectName), caption.text);
    case Kind::Button:
        return buttonMisfit(byName<QPushButton>(window, caption.objectName), caption.text);
    case Kind::Tab:
        return tabMisfit(byName<QTabWidget>(window, caption.objectName), caption.index, caption.text);
    }
    return QStringLiteral("unknown kind");
}

} // namespace

class TestShippedPackFit : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    void init();
    void everyCaptionFits_data();
    void everyCaptionFits();
};

void TestShippedPackFit::init()
{
    ConnectedWindowTest::init();
    QVERIFY(ShippedPack::install());
}

void TestShippedPackFit::everyCaptionFits_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("language");
    const struct
    {
        const char *name;
        DeviceKind kind;
    } models[] = {
        {"double", DEV_DOUBLE},
        {"KESTRELVOX+", DEV_KESTRELVOX_PLUS},
        {"KESTRELVOX entry", DEV_KESTRELVOX_ENTRY},
        {"single", DEV_SINGLE},
    };
    for (const auto &model : models) {
        QTest::addRow("%s, English", model.name) << int(model.kind) << QStringLiteral("English");
        QTest::addRow("%s, Chinese", model.name) << int(model.kind) << LanguagePackTest::chinese();
    }
}

void TestShippedPackFit::everyCaptionFits()
{
    QFETCH(int, kind);
    QFETCH(QString, language);
    const LanguageRecord record = ShippedPack::record(language);
    QCOMPARE(record.languageName, language);

    if (kind == DEV_DOUBLE)
        addBoards(DEV_DOUBLE);
    else
        addBoard(DeviceKind(kind));
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QComboBox *selector = byName<QComboBox>(w, "comboBox_2");
    selector->setCurrentIndex(selector->findText(language));
    QCOMPARE(selector->currentText(), language);

    QStringList misfits;
    const QVector<Caption> captions = ShippedPack::captions(record);
    for (const Caption &caption : captions) {
        const QString why = misfit(w, caption);
        if (!why.isEmpty())
            misfits << QStringLiteral("%1 \"%2\": %3").arg(caption.key, caption.text, why);
    }
    QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QLatin1Char('\n'))));
    QVERIFY(!captions.isEmpty());
}

QTEST_MAIN(TestShippedPackFit)
#include "tst_windowshippedpackfit.moc"
