/*
 * Works out how the window should look from the model, the role, the connection state and the
 * texts, and returns plain values: plans, points, captions and style sheets. No state is kept
 * between calls, so the order of calls does not matter. Differences between models come from the
 * ModelTraits lookup, apart from the direct tests for DEV_DOUBLE.
 */
#include "devicelayout.h"

#include "devicemodels.h"

namespace DeviceLayout {

bool isSingleBoardKind(int kind)
{
    return modelHas(kind, ModelTraits::SingleBoard);
}

Plan planFor(int model, int runRole)
{
    Plan plan;
    plan.doubleController = model == DEV_DOUBLE;
    plan.lightBar = modelHas(model, ModelTraits::LightBar);
    plan.singleExtras = modelHas(model, ModelTraits::SingleExtras);
    // A double controller's turntable has one place whatever the role; only the compact view moves
    // it.
    plan.turntable = plan.doubleController ? QPoint(10, 130) : compactTurntable(runRole);
    return plan;
}

QVector<QPoint> stepRow(int x0, int step, int xEnd, int y)
{
    QVector<QPoint> row;
    // A step of 0 or less would never bring x up to xEnd, and the loop would not end.
    if (step <= 0)
        return row;
    for (int x = x0; x < xEnd; x += step)
        row.append(QPoint(x, y));
    return row;
}

QVector<QPoint> compactExtraKeys()
{
    // The end is exclusive: x runs 205, 240, 275, 310, and 345 is left out, which gives the four
    // keys.
    return stepRow(205, 35, 345, 60);
}

QVector<QPoint> compactUpperKeys()
{
    return stepRow(225, 35, 330, 110);
}

QVector<QPoint> compactLowerKeys()
{
    // Four steps past the start as the end gives exactly four keys: 210, 245, 280, 315.
    return stepRow(210, 35, 210 + 4 * 35, 165);
}

QPoint compactTurntable(int runRole)
{
    return runRole <= 1 && runRole != 0 ? QPoint(360, 125) : QPoint(130, 125);
}

int styledSide(quint8 role, int windowKind)
{
    // Any role other than 0 counts as the 2P side, but only where the window has one.
    if (role == 0 || isSingleBoardKind(windowKind))
        return 0;
    return 1;
}

Indicators indicatorsFor(bool connected, quint8 role, int windowKind, bool anyConnected)
{
    Indicators look;
    // Here both sides are set, so no indicator stays lit from an earlier state once the last board
    // is gone.
    if (windowKind != DEV_DOUBLE || !anyConnected) {
        look.side1P = Indicator::Inactive;
        look.side2P = Indicator::Inactive;
        return look;
    }
    // If the role 0 board drops out while the other stays connected, side1P becomes Inactive and
    // side2P stays Keep.
    const Indicator state = connected ? Indicator::Active : Indicator::Inactive;
    if (role == 0)
        look.side1P = state;
    else
        look.side2P = state;
    return look;
}

bool hasWeightLevels(const QString &firmwareVersion)
{
    // An empty version also returns true, so the answer means something only once a version is
    // known.
    return !firmwareVersion.contains(QLatin1String("KESTRELVOX"));
}

bool dropsSideFromCaptions(int windowKind, bool anyConnected)
{
    const ModelTraits *traits = modelTraits(windowKind);
    if (!traits)
        return false;
    return traits->sideCaptions == ModelTraits::SideCaptions::Dropped ||
           (traits->sideCaptions == ModelTraits::SideCaptions::DroppedWhenConnected && anyConnected);
}

QString without1P(const QString &caption)
{
    QString text = caption;
    // Takes out every "1P" and leaves the spaces around it: "1P Start" becomes " Start".
    text.remove(QStringLiteral("1P"), Qt::CaseSensitive);
    return text;
}

QString afterFirst2P(const QString &caption)
{
    // The 2 added is the length of "2P": "1P/2P Start" gives " Start".
    const int at = caption.indexOf(QLatin1String("2P"));
    return at < 0 ? caption : caption.mid(at + 2);
}

QString captionFor(const QString &full, CaptionEdit edit, bool dropsSide)
{
    if (!dropsSide)
        return full;
    return edit == CaptionEdit::Without1P ? without1P(full) : afterFirst2P(full);
}

std::optional<QString> languageText(const QVector<LanguageRecord> &records, const QString &language,
                                    TextMap LanguageRecord::*family, const QString &key)
{
    // Stays without a value when no record has the key, which differs from an entry whose text is
    // empty. The loop runs on after a hit so that a later record wins.
    std::optional<QString> text;
    for (const LanguageRecord &record : records) {
        if (record.languageName != language)
            continue;
        const auto found = (record.*family).constFind(key);
        if (found != (record.*family).constEnd())
            text = *found;
    }
    return text;
}

bool showsReading(const QString &text)
{
    // The whole text has to parse: "-12" is a reading, while "3.5", "12 ms" and an empty text are
    // not.
    bool number = false;
    text.toLongLong(&number);
    return number;
}

QString bannerSheet(bool connected)
{
    return QStringLiteral("color: %1; font: 24pt; border: 0px; padding: 0px 0px; font-weight: bold; "
                          "background-color: #191919;")
        .arg(connected ? QStringLiteral("rgba(255,191,0,255)") : QStringLiteral("#444444"));
}

QString sideIndicatorSheet(bool active)
{
    if (active) {
        return QStringLiteral("color: #191919; border: 0px groove #2d2d2d; background-color: rgba(255,191,0,255); "
                              "padding: 0px 0px; border-radius: 8px; font-size: 6pt;");
    }
    return QStringLiteral("color: #aaaaaa; border: 0px groove #2d2d2d; background-color: #272727; "
                          "padding: 0px 0px; border-radius: 8px; font-size: 6pt;");
}

} // namespace DeviceLayout
