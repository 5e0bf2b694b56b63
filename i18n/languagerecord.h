#pragma once

#include "textmap.h"

#include <QString>

// One language of the pack: its name and one map per kind of text element.
// A plain value; copies share their data.
struct LanguageRecord
{
    QString languageName;
    TextMap tipTexts;
    TextMap labelTexts;
    TextMap groupBoxTexts;
    TextMap comboBoxTexts;
    TextMap checkBoxTexts;
    TextMap radioButtonTexts;
    TextMap buttonTexts;
    TextMap tabWidgetTexts;
};
