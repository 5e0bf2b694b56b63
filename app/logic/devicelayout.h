#pragma once

#include "languagerecord.h"

#include <QPoint>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <optional>

// The window's layout decisions by device model and connection state, apart
// from the widgets: which variant of the form a model gets, where the
// compact key-test view puts its keys, which side a connection restyles,
// the caption edits of the two single boards and the sheets of the banner
// and the side indicators.
namespace DeviceLayout {

// The models that are one board, always served through the 1P controls (ModelTraits).
bool isSingleBoardKind(int kind);

struct Plan
{
    bool doubleController = false;  // model 0: both halves and every 2P widget
    bool lightBar = false;          // model 1: light-bar style, caption and colour
    bool singleExtras = false;      // model 4: FN1 rows, weight levels, rotation and resistance
    QPoint turntable;               // label1PTurntable inside the key-test box
};

// The plan for the current entry's model and role.
Plan planFor(int model, int runRole);

// Positions from x0 in steps of `step` while x stays below xEnd, on row y.
QVector<QPoint> stepRow(int x0, int step, int xEnd, int y);

// A single board's compact key-test view.
QVector<QPoint> compactExtraKeys();   // labelE1 .. labelE4
QVector<QPoint> compactUpperKeys();   // labelB2, labelB4, labelB6
QVector<QPoint> compactLowerKeys();   // labelB1, labelB3, labelB5, labelB7
// A 2P board (role at most 1 and not 0) has its turntable on the right.
QPoint compactTurntable(int runRole);

// SetConnectedStyle's side: 0 the 1P controls, 1 the 2P controls.
int styledSide(quint8 role, int windowKind);

enum class Indicator { Keep, Active, Inactive };
struct Indicators
{
    Indicator side1P = Indicator::Keep;
    Indicator side2P = Indicator::Keep;
};
// Only a double controller with a board connected lights an indicator; the
// reporting board's role picks which, the other keeps its look.
Indicators indicatorsFor(bool connected, quint8 role, int windowKind, bool anyConnected);

// A connected board whose version names no KESTRELVOX model has the weight
// levels box.
bool hasWeightLevels(const QString &firmwareVersion);

// The KESTRELVOX single boards drop "1P" from the 1P captions: model 2
// always, model 1 once a board is connected.
bool dropsSideFromCaptions(int windowKind, bool anyConnected);
QString without1P(const QString &caption);
// What follows the first "2P"; the caption unchanged when it has none.
QString afterFirst2P(const QString &caption);

enum class CaptionEdit { Without1P, AfterFirst2P };
// A caption as the model in use shows it: `full` (the language's text, else
// the form's), edited for a model that drops "1P". Every layout sets it, so
// a double controller after an entry board has its "1P" back.
QString captionFor(const QString &full, CaptionEdit edit, bool dropsSide);
// The text the current language gives a widget, as applying the language
// leaves it: the last record of `language` with an entry for `key` in
// `family`; none without one.
std::optional<QString> languageText(const QVector<LanguageRecord> &records, const QString &language,
                                    TextMap LanguageRecord::*family, const QString &key);
// The turntable labels among those captions show the live counter and
// position as numbers: a number is a reading, which a layout keeps.
bool showsReading(const QString &text);

QString bannerSheet(bool connected);
QString sideIndicatorSheet(bool active);

} // namespace DeviceLayout
