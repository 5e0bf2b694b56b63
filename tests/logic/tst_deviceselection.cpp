// The device selector's texts and its choice of entry.

#include "devicekind.h"
#include "devicemodels.h"
#include "deviceselection.h"

#include <QtTest>

namespace {

// Checks how devices are named in the selector and which entry is chosen when the list is rebuilt.
// The helpers build entries and identities from short texts, so each row can state its case in
// plain strings. A choice follows one of two paths: while a device is pending, its identity alone
// decides; otherwise the path being served does. An index of -1 means that no entry is chosen.
DeviceEntry entry(int model, const QString &path, int role = 0, const QByteArray &uid = QByteArray())
{
    DeviceEntry e;
    e.model = model;
    e.path = path;
    e.runRole = role;
    e.displayName = DeviceDisplayNames.at(model);
    for (int i = 0; i < uid.size() && i < 12; ++i)
        e.deviceUid[size_t(i)] = uint8_t(uid.at(i));
    return e;
}

// Bytes past the twelfth are dropped, and uid{} zeroes those a short text does not fill, so the
// whole array can be compared.
DeviceSelection::DeviceUid uidOf(const QByteArray &bytes)
{
    DeviceSelection::DeviceUid uid{};
    for (int i = 0; i < bytes.size() && i < 12; ++i)
        uid[size_t(i)] = quint8(bytes.at(i));
    return uid;
}

} // namespace

class TestDeviceSelection : public QObject
{
    Q_OBJECT

private slots:
    void itemTexts_data();
    void itemTexts();
    void choice_data();
    void choice();
};

// The double is listed by its name alone, even with role 1, since the role prefix is left out for
// it. The others get "1P :" for role 0 and "2P :" for role 1. The names come from the display
// table by model, so a renamed model changes these rows.
void TestDeviceSelection::itemTexts_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("text");
    QTest::newRow("double, its name alone") << int(DEV_DOUBLE) << 1 << "Prime Series Double - QXV";
    QTest::newRow("single 1P") << int(DEV_SINGLE) << 0 << "1P :Prime Series Single - QXV";
    QTest::newRow("single 2P") << int(DEV_SINGLE) << 1 << "2P :Prime Series Single - QXV";
    QTest::newRow("plus") << int(DEV_KESTRELVOX_PLUS) << 0 << "1P :KESTRELVOX+ QXW Classic";
    QTest::newRow("entry 2P") << int(DEV_KESTRELVOX_ENTRY) << 1 << "2P :KESTRELVOX Entry Model";
    QTest::newRow("factory") << int(DEV_FACTORY) << 0 << "1P :DeviceQM410Factory";
}

void TestDeviceSelection::itemTexts()
{
    QFETCH(int, model);
    QFETCH(int, role);
    QFETCH(QString, text);
    QCOMPARE(DeviceSelection::itemText(entry(model, QStringLiteral("p"), role)), text);
}

void TestDeviceSelection::choice_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("uids");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("served");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("matched");

    const QStringList three = {"a", "b", "c"};
    const QStringList ids = {"ID-A", "ID-B", "ID-C"};
    QTest::newRow("served path, moved") << three << ids << false << ""
                                        << "c" << 2 << false;
    QTest::newRow("served path gone") << three << ids << false << ""
                                      << "z" << -1 << false;
    QTest::newRow("nothing served yet") << three << ids << false << ""
                                        << "" << -1 << false;
    QTest::newRow("identity while pending") << three << ids << true << "ID-B"
                                            << "a" << 1 << true;
    // The restarted board's old path now names another device: the
    // identity stays chosen.
    QTest::newRow("identity is final for the list") << three << ids << true << "ID-B"
                                                    << "c" << 1 << true;
    // There is no falling back to the path: "a" is served and listed at 0, but the pending
    // identity is missing, so the result is -1.
    QTest::newRow("pending, identity not listed") << three << ids << true << "ID-X"
                                                  << "a" << -1 << false;
    // The reverse case: ID-B is at 1, but without pending the served path "a" gives 0, and no
    // identity match is reported.
    QTest::newRow("not pending: identity ignored") << three << ids << false << "ID-B"
                                                   << "a" << 0 << false;
    QTest::newRow("empty list") << QStringList() << QStringList() << true << "ID-A"
                                << "a" << -1 << false;
}

void TestDeviceSelection::choice()
{
    QFETCH(QStringList, paths);
    QFETCH(QStringList, uids);
    QFETCH(bool, pending);
    QFETCH(QString, uid);
    QFETCH(QString, served);
    QFETCH(int, index);
    QFETCH(bool, matched);

    QList<DeviceEntry> entries;
    // The two lists run in parallel, so a new row must give as many uids as paths. Model and role
    // are the same for every entry, which leaves path and identity as the only things to choose
    // by.
    for (int i = 0; i < paths.size(); ++i)
        entries << entry(DEV_SINGLE, paths.at(i), 0, uids.at(i).toLatin1());
    const DeviceSelection::Choice choice = DeviceSelection::choose(entries, pending, uidOf(uid.toLatin1()), served);
    QCOMPARE(choice.index, index);
    QCOMPARE(choice.identityMatched, matched);
    // The path lookup is checked on its own and ignores the pending identity. In the row "identity
    // while pending" it gives 0 while the choice gives 1.
    QCOMPARE(DeviceSelection::indexOfPath(entries, served), paths.indexOf(served));
}

QTEST_GUILESS_MAIN(TestDeviceSelection)
#include "tst_deviceselection.moc"
