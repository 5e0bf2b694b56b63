#pragma once

// The language pack the program ships (resources/languagepack.xml) as the
// tests of its keys, its switch and its fit read it: the pack put in the
// working directory, its records read by the store, and each caption entry
// with the widget kind it is meant for.

#include "languagepack.h"
#include "languagepacktestsupport.h"

#include <QFile>
#include <QSet>
#include <QString>
#include <QTemporaryDir>
#include <QVector>

namespace ShippedPack {

inline QString sourcePath()
{
    return QStringLiteral(VELTRIX_SOURCE_DIR "/resources/languagepack.xml");
}

// The shipped pack as the window finds it where it runs.
inline bool install()
{
    const QString target = QStringLiteral("languagepack.xml");
    QFile::remove(target);
    return QFile::copy(sourcePath(), target)
        && QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The English record first, then the Chinese one, read by the store from a
// copy of its own, so that neither the source nor the window's copy is touched.
inline QVector<LanguageRecord> records()
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("languagepack.xml"));
    if (!dir.isValid() || !QFile::copy(sourcePath(), copy))
        return {};
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const LanguagePack pack(copy);
    return pack.languageRecords;
}

inline LanguageRecord record(const QString &name)
{
    for (const LanguageRecord &record : records()) {
        if (record.languageName == name)
            return record;
    }
    return LanguageRecord();
}

enum class Kind { Label, GroupBox, ComboItem, CheckBox, RadioButton, Button, Tab };

// One caption entry of a record: its element, key and text; for combo items
// and tabs also the object name and index the key names.
struct Caption
{
    Kind kind;
    QString key;
    QString text;
    QString objectName;
    int index = -1;
};

// "name_12" -> ("name", 12); an index is decimal without leading zeros.
inline bool splitIndexedKey(const QString &key, QString *name, int *index)
{
    const int at = key.lastIndexOf(QLatin1Char('_'));
    const QString digits = key.mid(at + 1);
    bool ok = false;
    const int value = digits.toInt(&ok);
    if (at <= 0 || !ok || value < 0 || QString::number(value) != digits)
        return false;
    *name = key.left(at);
    *index = value;
    return true;
}

inline QVector<Caption> captions(const LanguageRecord &record)
{
    const struct
    {
        Kind kind;
        const TextMap &texts;
    } maps[] = {
        {Kind::Label, record.labelTexts},       {Kind::GroupBox, record.groupBoxTexts},
        {Kind::ComboItem, record.comboBoxTexts}, {Kind::CheckBox, record.checkBoxTexts},
        {Kind::RadioButton, record.radioButtonTexts}, {Kind::Button, record.buttonTexts},
        {Kind::Tab, record.tabWidgetTexts},
    };
    QVector<Caption> all;
    for (const auto &map : maps) {
        for (auto it = map.texts.constBegin(); it != map.texts.constEnd(); ++it) {
            Caption caption{map.kind, it.key(), it.value(), it.key(), -1};
            if (map.kind == Kind::ComboItem || map.kind == Kind::Tab)
                splitIndexedKey(it.key(), &caption.objectName, &caption.index);
            all.append(caption);
        }
    }
    return all;
}

// The check box whose caption for a double controller has a key of its own.
inline QString e1e4DoubleKey()
{
    return QStringLiteral("checkBoxE1E4VJD");
}

// Labels whose texts the window writes at run time; the walk skips them.
inline QSet<QString> runTimeLabels()
{
    QSet<QString> names = {
        QStringLiteral("labelMapA_3"), QStringLiteral("labelMapA_4"), QStringLiteral("labelMapA_5"),
        QStringLiteral("labelMapA_6"), QStringLiteral("labelMapA_7"), QStringLiteral("label_97"),
        QStringLiteral("labelReleaseTime"), QStringLiteral("labelPressTime"),
        QStringLiteral("labelButtonBulbsEffect"), QStringLiteral("labelTurntableReverseTime"),
        QStringLiteral("labelTurntableHoldTime"), QStringLiteral("labelButtonBrightness"),
        QStringLiteral("labelTurntableBrightness"), QStringLiteral("labelLightBarBrightness"),
        QStringLiteral("labelTurntablePWMReserveStopTime"), QStringLiteral("labelTurntablePWMReserveStartTime"),
        QStringLiteral("labelTurntablePWMStopNormalTime"),
    };
    for (int n = 1; n <= 6; ++n) {
        names << QStringLiteral("labelTurntableReverseTime_%1").arg(n)
              << QStringLiteral("labelSliderTurntableHoldTime_%1").arg(n)
              << QStringLiteral("labelSliderTurntableResisHoldTime_%1").arg(n);
    }
    return names;
}

// Chinese script and the fullwidth forms: what an English caption never holds.
inline bool hasCjk(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F)
            || (u >= 0xFF00 && u <= 0xFFEF))
            return true;
    }
    return false;
}

} // namespace ShippedPack
