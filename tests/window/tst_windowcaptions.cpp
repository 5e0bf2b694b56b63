// The 1P captions the KESTRELVOX entry board shortens, through real
// simulated boards: every connection sets the captions of the model in use,
// from the chosen language or else the form's own texts, so that a double
// controller after an entry board shows "1P" again and the next entry board
// drops it again; a turntable label that shows a reading keeps it.

#include "connectedwindowfixture.h"

#include "devicelayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>

#include <iterator>

using namespace WindowWidgets;

namespace {

const char kPackFile[] = "languagepack.xml";

// The captions a model may shorten; groupBox_21 keeps what follows its
// first "2P", every other one loses each "1P". The turntable labels among
// them also show the live counter and position: from a board's first
// report on, they show numbers.
const char *const kCaptions[] = {
    "label_50", "label_51", "label_275", "checkBoxLR2Turntable1", "groupBox_7", "groupBox_13", "groupBox_32",
    "groupBox_37", "groupBox_11", "groupBox_2", "groupBox_21", "label1PTurntable", "label1PTurntablePS2Mode",
    "label1PTurntableEAC2xMode", "label1PTurntableLR2Mode", "label1PTurntableControllerMode",
};
constexpr int kFirstTurntableLabel = 11;

// Entries for some of them; the others keep the form's texts.
QByteArray captionsPack()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<language default=\"English\">\n<type name=\"English\">"
           "<Label label_50=\"Board 1P\" label1PTurntable=\"1P disc\"/><CheckBox checkBoxLR2Turntable1=\"Lift 1P\"/>"
           "<GroupBox groupBox_7=\"Disc 1P\" groupBox_21=\"Others 2P rest\"/></type>\n</language>\n";
}

QString captionOf(const QWidget *widget)
{
    if (const auto *box = qobject_cast<const QGroupBox *>(widget))
        return box->title();
    if (const auto *check = qobject_cast<const QCheckBox *>(widget))
        return check->text();
    return qobject_cast<const QLabel *>(widget)->text();
}

} // namespace

class TestWindowCaptions : public ConnectedWindowTest
{
    Q_OBJECT

private slots:
    void cleanup();
    void entryDoubleEntry_data();
    void entryDoubleEntry();

private:
    // Every caption as a model shows it (a turntable label may show a
    // reading instead): the name of the first that differs and what it
    // shows; empty when all agree.
    QString captionsDiffer(bool dropped) const;
    bool plugModel(int model, QList<BoardPtr> *boards);

    QHash<QString, QString> m_full;
};

void TestWindowCaptions::cleanup()
{
    QFile::remove(QLatin1String(kPackFile));
    m_full.clear();
    ConnectedWindowTest::cleanup();
}

QString TestWindowCaptions::captionsDiffer(bool dropped) const
{
    for (int i = 0; i < int(std::size(kCaptions)); ++i) {
        const char *name = kCaptions[i];
        const QString full = m_full.value(QLatin1String(name));
        const bool rightHandBox = qstrcmp(name, "groupBox_21") == 0;
        const QString expected = !dropped ? full
            : rightHandBox                ? DeviceLayout::afterFirst2P(full)
                                          : DeviceLayout::without1P(full);
        const QString shown = captionOf(byName<QWidget>(window(), name));
        if (i >= kFirstTurntableLabel && DeviceLayout::showsReading(shown))
            continue;
        if (shown != expected)
            return QStringLiteral("%1 shows \"%2\", expected \"%3\"").arg(QLatin1String(name), shown, expected);
    }
    return QString();
}

// The boards on the bus leave it, then a board of `model` is plugged in and
// connected by the pass that follows.
bool TestWindowCaptions::plugModel(int model, QList<BoardPtr> *boards)
{
    for (const BoardPtr &board : qAsConst(*boards)) {
        if (!passAfter([&board] { SimulatedBus::instance().unplug(board); }))
            return false;
    }
    if (window()->sidesConnected() != 0)
        return false;
    const int listed = passes->listed;
    *boards = addBoards(DeviceKind(model));
    if (!QTest::qWaitFor([this, listed] { return passes->listed > listed; }, kWaitMs) || !waitConnected())
        return false;
    return window()->sidesConnected() == (model == DEV_DOUBLE ? 3 : 1);
}

void TestWindowCaptions::entryDoubleEntry_data()
{
    QTest::addColumn<bool>("withPack");
    QTest::newRow("the form's texts") << false;
    QTest::newRow("a language's texts") << true;
}

void TestWindowCaptions::entryDoubleEntry()
{
    QFETCH(bool, withPack);
    if (withPack) {
        QFile file{QString::fromLatin1(kPackFile)};
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(captionsPack()) > 0);
    }
    for (const char *name : kCaptions)
        m_full.insert(QLatin1String(name), captionOf(byName<QWidget>(bareForm(), name)));
    if (withPack) {
        m_full[QStringLiteral("label_50")] = QStringLiteral("Board 1P");
        m_full[QStringLiteral("label1PTurntable")] = QStringLiteral("1P disc");
        m_full[QStringLiteral("checkBoxLR2Turntable1")] = QStringLiteral("Lift 1P");
        m_full[QStringLiteral("groupBox_7")] = QStringLiteral("Disc 1P");
        m_full[QStringLiteral("groupBox_21")] = QStringLiteral("Others 2P rest");
    }

    QList<BoardPtr> boards{addBoard(DEV_KESTRELVOX_ENTRY)};
    TestWindow *w = openWindow();
    QVERIFY(waitConnected());
    QCOMPARE(captionsDiffer(true), QString());
    QCOMPARE(byName<QLabel>(w, "label_50")->text(),
             withPack ? QStringLiteral("Board ") : QStringLiteral(" Main PCBA version:"));
    QCOMPARE(byName<QGroupBox>(w, "groupBox_21")->title(), withPack ? QStringLiteral(" rest") : QString());

    // A double controller: every caption has its "1P" back.
    QVERIFY(plugModel(DEV_DOUBLE, &boards));
    QCOMPARE(captionsDiffer(false), QString());
    QCOMPARE(byName<QLabel>(w, "label_50")->text(),
             withPack ? QStringLiteral("Board 1P") : QStringLiteral("1P Main PCBA version:"));
    QCOMPARE(byName<QGroupBox>(w, "groupBox_21")->title(),
             withPack ? QStringLiteral("Others 2P rest") : QStringLiteral("Others for 1P and 2P"));

    // A turntable label that shows the 1P board's position keeps it when
    // the next connection sets the captions.
    boards.at(0)->setTurntable(0, 77);
    QLabel *position = byName<QLabel>(w, "label1PTurntablePS2Mode");
    QTRY_COMPARE(position->text(), QStringLiteral("77"));
    const LookAfter connection(w, w->workerOf(0), EXEC_CONNECTED);
    QVERIFY(passAfter([w] { w->UsbPlugIn(QString()); }));
    QVERIFY(waitConnected());
    QVERIFY(connection.taken());
    QCOMPARE(connection.look().caption("label1PTurntablePS2Mode"), QStringLiteral("77"));
    QCOMPARE(connection.look().caption("label_50"), byName<QLabel>(w, "label_50")->text());
    QCOMPARE(captionsDiffer(false), QString());

    // The next entry board drops "1P" again, once, from the full texts.
    QVERIFY(plugModel(DEV_KESTRELVOX_ENTRY, &boards));
    QCOMPARE(captionsDiffer(true), QString());
    QCOMPARE(byName<QLabel>(w, "label_50")->text(),
             withPack ? QStringLiteral("Board ") : QStringLiteral(" Main PCBA version:"));
    QCOMPARE(byName<QGroupBox>(w, "groupBox_21")->title(), withPack ? QStringLiteral(" rest") : QString());
}

QTEST_MAIN(TestWindowCaptions)
#include "tst_windowcaptions.moc"
