// A board the scan finds but may not open, through the real window, its
// workers and scan thread: the node and the reason on the log, where the
// access rule is, one tip per start in the pack's language, and the other
// board of a double controller still connected.

#include "connectedwindowfixture.h"
#include "screenshotsupport.h"
#include "shippedpacksupport.h"

#include "confirmdialog.h"
#include "refusedboards.h"
#include "simulatedbus.h"

#include <QComboBox>

#include <cerrno>
#include <cstring>

namespace {

QString chinese()
{
    return QString(QChar(0x4E2D)) + QChar(0x6587);
}

QStringList openWarnings()
{
    QStringList found;
    for (const QString &line : MessageLog::lines()) {
        if (line.startsWith(QLatin1String("Cannot open controller board ")))
            found << line;
    }
    return found;
}

// Shows each tip as the real dialog over the window and keeps its picture.
class PicturedTips : public TipPresenter
{
public:
    PicturedTips() { install(this); }

    void showTip(QWidget *parent, const Tip &tip) override
    {
        confirmDialog dialog(parent, tip.message, tip.button, false, tip.popup);
        dialog.show();
        QCoreApplication::processEvents();
        pictures.append(Screenshots::over(parent, &dialog));
        shown.append(tip);
        dialog.close();
    }

    QList<Tip> shown;
    QList<QPixmap> pictures;
};

} // namespace

class TestBoardAccess : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    void cleanup();
    void refusedBoardIsNamed_data();
    void refusedBoardIsNamed();
    void tipInBothLanguages();

private:
    // A double controller whose 2P interface cannot be opened with `error`.
    QList<BoardPtr> refusedPair(int error);
};

void TestBoardAccess::cleanup()
{
    TipPresenter::install(&tips);
    ConnectedWindowTest::cleanup();
}

QList<BoardPtr> TestBoardAccess::refusedPair(int error)
{
    const QList<BoardPtr> pair = addBoards(DEV_DOUBLE);
    SimulatedBus::instance().setOpenError(pathOf(pair.at(1)), error);
    return pair;
}

void TestBoardAccess::refusedBoardIsNamed_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("passes");
    QTest::addColumn<int>("warnings");
    QTest::addColumn<int>("shownTips");
    QTest::newRow("EACCES") << EACCES << 1 << 1 << 1;
    QTest::newRow("EPERM") << EPERM << 1 << 1 << 1;
    QTest::newRow("ENOENT: the board went away") << ENOENT << 1 << 0 << 0;
    QTest::newRow("EACCES, refused again on the next pass") << EACCES << 2 << 1 << 1;
    // Named, but no rule would help it.
    QTest::newRow("EIO") << EIO << 1 << 1 << 0;
}

void TestBoardAccess::refusedBoardIsNamed()
{
    QFETCH(int, error);
    QFETCH(int, passes);
    QFETCH(int, warnings);
    QFETCH(int, shownTips);
    const QList<BoardPtr> pair = refusedPair(error);
    const QString refused = pathOf(pair.at(1));

    TestWindow *w = openWindow();
    QVERIFY(waitPassesListed(1));
    for (int pass = 1; pass < passes; ++pass) {
        // Another board arrives: the pass lists it and refuses the same node again.
        QVERIFY(passAfter([this] { addBoard(DEV_SINGLE); }));
    }
    // The board that opens is served, alone.
    QVERIFY(waitConnected());
    QCOMPARE(w->workerOf(0)->devicePath, pathOf(pair.at(0)));
    QCOMPARE(w->sidesStarted(), quint8(1));

    const QStringList named = openWarnings();
    QCOMPARE(named.size(), warnings);
    if (warnings) {
        const QString line = named.first();
        QVERIFY2(line.startsWith(QStringLiteral("Cannot open controller board %1: %2.")
                                     .arg(refused, QString::fromLocal8Bit(std::strerror(error)))),
                 qPrintable(line));
        QCOMPARE(line.contains(RefusedBoards::installedRulePath()), shownTips > 0);
    }
    QCOMPARE(tips.count(TipKey::BoardAccess_hint), shownTips);
    QCOMPARE(tips.shown.size(), shownTips);
    if (shownTips) {
        const Tip &tip = tips.shown.first();
        QVERIFY2(tip.message.contains(QLatin1String("\\n") + RefusedBoards::installedRulePath() + QLatin1String("\\n")),
                 qPrintable(tip.message));
        QCOMPARE(tip.button, QStringLiteral("OK"));
    }
    // The pass found a board: it says nothing about an empty list.
    QCOMPARE(MessageLog::countStartingWith(QStringLiteral("No controller board listed")), 0);
}

// The tip in the shipped pack's English and Chinese, each at its own start.
// With VELTRIX_SCREENSHOT_DIR set, each is also saved over the window.
void TestBoardAccess::tipInBothLanguages()
{
    QVERIFY(ShippedPack::install());
    const QString pictures = Screenshots::askedPictureDir("VELTRIX_SCREENSHOT_DIR");
    const QStringList languages{QStringLiteral("English"), chinese()};
    for (const QString &language : languages) {
        const QString expected = ShippedPack::record(language).tipTexts.value(QLatin1String(TipKey::BoardAccess_hint));
        QVERIFY(expected.contains(QLatin1String("%1")));
        SimulatedBus::instance().clear();
        refusedPair(EACCES);
        PicturedTips pictured;
        TestWindow *w = openWindow();
        QVERIFY(waitPassesListed(1));
        QVERIFY(waitConnected());
        QCOMPARE(byName<QComboBox>(w, "comboBox_2")->currentText(), language);
        QCOMPARE(pictured.shown.size(), 1);
        QCOMPARE(pictured.shown.first().key, QLatin1String(TipKey::BoardAccess_hint));
        QCOMPARE(pictured.shown.first().message,
                 QString(expected).replace(QLatin1String("%1"), RefusedBoards::installedRulePath()));
        if (!pictures.isEmpty()) {
            const QString name = language == chinese() ? QStringLiteral("board-access-tip-chinese.png")
                                                       : QStringLiteral("board-access-tip-english.png");
            QVERIFY(pictured.pictures.first().save(QDir(pictures).filePath(name)));
        }
        // The next start comes up in Chinese.
        QComboBox *selector = byName<QComboBox>(w, "comboBox_2");
        selector->setCurrentIndex(selector->findText(chinese()));
        closeWindow();
    }
}

QTEST_MAIN(TestBoardAccess)
#include "tst_windowboardaccess.moc"
