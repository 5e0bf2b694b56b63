// The window's captions in the chosen language: the selector's switch, the
// walk over every widget by kind and object name, and the model-dependent
// caption of the E1/E4 swap box.

#include "veltrixoptions.h"

#include "e1e4caption.h"
#include "ui_veltrixoptions.h"
#include "usbhandlethread.h"
#include "veltrixoptions_globalsliders_p.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>

namespace {

// Combo items from this index on are never translated.
constexpr int kTranslatedComboItems = 15;

// Sets every widget of kind W whose object name is a key of `texts`.
template <typename W, typename Setter>
void applyByName(const QWidget *window, const TextMap &texts, Setter set)
{
    for (W *widget : window->findChildren<W *>()) {
        const auto text = texts.constFind(widget->objectName());
        if (text != texts.constEnd())
            set(widget, *text);
    }
}

// Items and pages are keyed by object name, "_" and their index.
QString indexedKey(const QObject *object, int index)
{
    return object->objectName() + QLatin1Char('_') + QString::number(index);
}

void applyComboItems(const QWidget *window, const TextMap &texts)
{
    for (QComboBox *combo : window->findChildren<QComboBox *>()) {
        const int items = qMin(combo->count(), kTranslatedComboItems);
        for (int i = 0; i < items; ++i) {
            const auto text = texts.constFind(indexedKey(combo, i));
            if (text != texts.constEnd())
                combo->setItemText(i, *text);
        }
    }
}

void applyTabTexts(const QWidget *window, const TextMap &texts)
{
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        for (int k = 0; k < tabs->count(); ++k) {
            const auto text = texts.constFind(indexedKey(tabs, k));
            if (text != texts.constEnd())
                tabs->setTabText(k, *text);
        }
    }
}

} // namespace

void VELTRIXoptions::on_comboBox_2_currentIndexChanged(int)
{
    languagePack.SetDefaultLanguage(ui->comboBox_2->currentText());
    ApplyLanguage();
}

void VELTRIXoptions::ApplyLanguage()
{
    // Labels whose texts the window writes at run time: versions, the
    // model banner and the value labels of the sliders.
    QSet<const QLabel *> runTimeTexts = {
        ui->labelMapA_3, ui->labelMapA_4, ui->labelMapA_5, ui->labelMapA_6, ui->labelMapA_7, ui->label_97,
    };
    for (const GlobalSlider &row : kGlobalSliders)
        runTimeTexts.insert(ui->*row.label);
    for (int index : kSliderFamilies) {
        const SliderFamily family = sliderFamily(index);
        for (int m = 0; m < kModeCount; ++m) {
            if (family.labels[m])
                runTimeTexts.insert(family.labels[m]);
        }
    }

    // Several records of the same name are applied in turn; the last stays.
    const QVector<LanguageRecord> records = languagePack.languageRecords;
    for (const LanguageRecord &record : records) {
        if (record.languageName != languagePack.defaultLanguage)
            continue;
        languagePack.currentRecord = record;
        applyByName<QPushButton>(this, record.buttonTexts, [](QPushButton *w, const QString &t) { w->setText(t); });
        applyByName<QLabel>(this, record.labelTexts, [&runTimeTexts](QLabel *w, const QString &t) {
            if (!runTimeTexts.contains(w))
                w->setText(t);
        });
        applyByName<QGroupBox>(this, record.groupBoxTexts, [](QGroupBox *w, const QString &t) { w->setTitle(t); });
        applyComboItems(this, record.comboBoxTexts);
        applyByName<QCheckBox>(this, record.checkBoxTexts, [](QCheckBox *w, const QString &t) { w->setText(t); });
        applyByName<QRadioButton>(this, record.radioButtonTexts,
                                  [](QRadioButton *w, const QString &t) { w->setText(t); });
        applyTabTexts(this, record.tabWidgetTexts);
    }
    AdjustSingleBoardCaptions();
}

void VELTRIXoptions::RefreshE1E4Caption()
{
    const int kind = usbThreads[0] ? usbThreads[0]->deviceKind : deviceKind;
    const QVector<LanguageRecord> records = languagePack.languageRecords;
    for (const LanguageRecord &record : records) {
        if (record.languageName != languagePack.defaultLanguage)
            continue;
        languagePack.currentRecord = record;
        if (const std::optional<QString> caption = e1e4Caption(record, kind))
            ui->checkBoxE1E4->setText(*caption);
    }
}
