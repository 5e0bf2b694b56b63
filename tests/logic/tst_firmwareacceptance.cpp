// Whether a firmware image fits a board, from the two version texts.

#include "firmwareacceptance.h"

#include <QtTest>

// Checks the rule that matches a firmware image to a board by their version texts alone. Each text
// is split at "_", and the first two parts must be equal, case included; later parts such as
// version and date don't count. A board whose text contains the factory key accepts any image,
// without that comparison.
class TestFirmwareAcceptance : public QObject
{
    Q_OBJECT

private slots:
    void accepts_data();
    void accepts();
};

void TestFirmwareAcceptance::accepts_data()
{
    QTest::addColumn<QString>("board");
    QTest::addColumn<QString>("image");
    QTest::addColumn<bool>("accepted");

    const QString vjs = QStringLiteral("QM410_VJS_V213_20250519");
    QTest::newRow("equal first two parts") << vjs << QStringLiteral("QM410_VJS_V300_20260101") << true;
    QTest::newRow("equal texts") << vjs << vjs << true;
    QTest::newRow("exactly two parts each") << QStringLiteral("QM410_VJS") << QStringLiteral("QM410_VJS") << true;
    QTest::newRow("part 1 differs") << vjs << QStringLiteral("QM410_VJD-QXV_V214_20250519") << false;
    QTest::newRow("part 0 differs") << vjs << QStringLiteral("QM411_VJS_V213_20250519") << false;
    QTest::newRow("part 1 is a prefix") << vjs << QStringLiteral("QM410_VJSX_V213") << false;
    // Equal texts are not enough: without a "_" there is no second part to compare, so the image
    // is refused.
    QTest::newRow("no _ on the board") << QStringLiteral("QM410VJS") << QStringLiteral("QM410VJS") << false;
    QTest::newRow("no _ in the image") << vjs << QStringLiteral("QM410VJS") << false;
    QTest::newRow("one part only on both") << QStringLiteral("QM410") << QStringLiteral("QM410") << false;
    QTest::newRow("empty parts kept, equal") << QStringLiteral("A__x") << QStringLiteral("A__y") << true;
    QTest::newRow("empty part against a filled one") << QStringLiteral("A__x") << QStringLiteral("A_B_x") << false;
    // "A_" splits into "A" and an empty part, and "A__z" into "A", an empty part and "z", so the
    // first two parts agree. Dropping empty parts would turn this into a refusal.
    QTest::newRow("trailing _ gives an empty part 1") << QStringLiteral("A_") << QStringLiteral("A__z") << true;
    QTest::newRow("both empty") << QString() << QString() << false;
    QTest::newRow("case differs in part 1") << vjs << QStringLiteral("QM410_vjs_V213") << false;
    QTest::newRow("case differs in part 0") << vjs << QStringLiteral("qm410_VJS_V213") << false;
    const QString factory = QStringLiteral("QM410_Z7FACTORY_V100_20250519");
    QTest::newRow("factory board, any image") << factory << QStringLiteral("QM410_VJD-QXV_V214") << true;
    QTest::newRow("factory board, image without _") << factory << QStringLiteral("anything") << true;
    QTest::newRow("factory board, empty image") << factory << QString() << true;
    QTest::newRow("factory key anywhere in the text")
        << QStringLiteral("xQM410_Z7FACTORYx") << QStringLiteral("other") << true;
    // The exception belongs to the board. Here the factory text is the image, so the parts are
    // compared and VJS differs from Z7FACTORY.
    QTest::newRow("factory key only in the image") << vjs << factory << false;
    QTest::newRow("factory key in another case") << QStringLiteral("QM410_z7factory_V1") << QStringLiteral("QM410_VJS")
                                                 << false;
}

void TestFirmwareAcceptance::accepts()
{
    QFETCH(QString, board);
    QFETCH(QString, image);
    QFETCH(bool, accepted);
    // The order of the arguments matters, because only the first is searched for the factory key.
    QCOMPARE(FirmwareAcceptance::accepts(board, image), accepted);
}

QTEST_GUILESS_MAIN(TestFirmwareAcceptance)
#include "tst_firmwareacceptance.moc"
