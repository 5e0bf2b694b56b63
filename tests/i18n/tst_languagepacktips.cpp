// Tip lookup: the record's text where it has the key, our English text
// where it does not, and the record never changes.

#include "languagerecord.h"
#include "tipkeys.h"
#include "tiptext.h"

#include <QtTest>

// Rows for missing keys come from TipKey::kAll, so a key added there is tested at once and needs a
// built-in text.
class TestLanguagePackTips : public QObject
{
    Q_OBJECT
private slots:
    void missingKeyGivesBuiltInText_data();
    void missingKeyGivesBuiltInText();
    void presentKeyGivesRecordText_data();
    void presentKeyGivesRecordText();
    void upgradeFailureFollowsSideName();
    void unknownKeyGivesEmptyText();
};

void TestLanguagePackTips::missingKeyGivesBuiltInText_data()
{
    QTest::addColumn<QString>("key");
    for (const char *key : TipKey::kAll)
        QTest::newRow(key) << QString::fromLatin1(key);
}

void TestLanguagePackTips::missingKeyGivesBuiltInText()
{
    QFETCH(QString, key);
    LanguageRecord record;
    record.languageName = QStringLiteral("Deutsch");
    // An unrelated entry keeps the map from being empty, so the lookup has to go by key.
    record.tipTexts.insert(QStringLiteral("Other_hint"), QStringLiteral("other"));
    // Kept for comparison: a lookup that inserted the missing key would change the map, and the
    // second call would then read from the record.
    const LanguageRecord before = record;

    const QString first = tipText(record, key);
    QVERIFY(!first.isEmpty());
    QCOMPARE(first, builtInTipText(key));
    QCOMPARE(tipText(record, key), first);
    QCOMPARE(record.tipTexts, before.tipTexts);
    QVERIFY(!record.tipTexts.contains(key));
}

void TestLanguagePackTips::presentKeyGivesRecordText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("text") << QStringLiteral("Gespeichert");
    // A present key wins even with an empty text; falling back whenever the text is empty would
    // fail this row.
    QTest::newRow("empty text") << QString();
}

void TestLanguagePackTips::presentKeyGivesRecordText()
{
    QFETCH(QString, text);
    LanguageRecord record;
    record.tipTexts.insert(QString::fromLatin1(TipKey::SetParam_hint), text);
    QCOMPARE(tipText(record, TipKey::SetParam_hint), text);
    QCOMPARE(record.tipTexts.size(), 1);
}

void TestLanguagePackTips::upgradeFailureFollowsSideName()
{
    // The built-in text needs the same leading space as a pack's own text.
    QVERIFY(builtInTipText(TipKey::Upgrade_hint3).startsWith(QLatin1Char(' ')));
}

void TestLanguagePackTips::unknownKeyGivesEmptyText()
{
    LanguageRecord record;
    // Keys are case-sensitive: the lower-case spelling is unknown, gives an empty text and is not
    // added to the record.
    QVERIFY(tipText(record, QStringLiteral("setparam_hint")).isEmpty());
    QVERIFY(record.tipTexts.isEmpty());
}

QTEST_GUILESS_MAIN(TestLanguagePackTips)
#include "tst_languagepacktips.moc"
