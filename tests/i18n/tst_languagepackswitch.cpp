// Switching the default language: only the bytes of the plain root form
// change, atomically, and a file that cannot take the switch is left alone.

#include "languagepack.h"
#include "languagepacktestsupport.h"
#include "tipkeys.h"

#include <QtTest>


using namespace LanguagePackTest;

// Runs a real LanguagePack against a real file in a fresh folder: a test writes bytes, loads the
// pack, switches, then compares the name in memory, the bytes, the folder listing and the
// collected messages. Name and file are checked apart, because the name in memory takes the new
// value even when the file does not follow. A replaced file shows in its inode, a leftover one in
// the listing. MessageLog has to exist before the pack does, so that messages from loading are
// counted too.
class TestLanguagePackSwitch : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void rewritesRootForm_data();
    void rewritesRootForm();
    void otherFormsLeftUntouched_data();
    void otherFormsLeftUntouched();
    void sameNameWritesNothing_data();
    void sameNameWritesNothing();
    void sameNameNeedsNoFile();
    void specialNameRoundTrips();
    void deletedFileIsNotCreated();
    void linkStaysLink();
    void unwritableDirectoryKeepsFile_data();
    void unwritableDirectoryKeepsFile();
    void readOnlyFileKeepsBytes_data();
    void readOnlyFileKeepsBytes();
    void shippedPack();

private:
    // Valid only once init() has made the folder. Qt Test calls the _data functions before init(),
    // so rows must not use this path.
    QString packPath() const { return dir->filePath(QStringLiteral("languagepack.xml")); }
    std::unique_ptr<QTemporaryDir> dir;
};

void TestLanguagePackSwitch::init()
{
    // Runs before each test and each data row. Assigning the new folder destroys the previous
    // QTemporaryDir, which deletes its folder, so no row sees another row's file.
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void TestLanguagePackSwitch::rewritesRootForm_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray types = "<type name=\"English\"/><type name=\"\xE4\xB8\xAD\xE6\x96\x87\"/></language>";
    // The %1 marks the spot for the name and is filled by a plain byte replacement. The bytes FF
    // FE are not valid UTF-8, so decoding the file to text and encoding it again would alter them;
    // BOM and CR LF line ends have to survive as well.
    const QByteArray crlfFile = bom()
        + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
          "<language default=\"%1\">\r\n"
          "<!-- undecodable \xFF\xFE byte -->\r\n"
          "  <type name=\"English\"/>\r\n"
          "  <type name=\"\xE4\xB8\xAD\xE6\x96\x87\"/>\r\n"
          "</language>\r\n";
    QTest::newRow("exact form with BOM, CR LF and a stray byte")
        << QByteArray(crlfFile).replace("%1", "English") << chinese()
        << QByteArray(crlfFile).replace("%1", "\xE4\xB8\xAD\xE6\x96\x87");
    // The second occurrence sits inside an XML comment and is expected to change too: the switch
    // works on matching bytes, not on the parsed root element.
    QTest::newRow("two occurrences")
        << "<language default=\"English\"><!-- <language default=\"English\"> -->" + types << chinese()
        << "<language default=\"\xE4\xB8\xAD\xE6\x96\x87\"><!-- <language default=\"\xE4\xB8\xAD\xE6\x96\x87\"> -->"
               + types;
    // The pack holds the decoded name A&B, while the file spells it with an entity, so the old
    // name has to be matched in its escaped form.
    QTest::newRow("old name with an ampersand")
        << "<language default=\"A&amp;B\">" + types << "English" << "<language default=\"English\">" + types;
    // XML allows a raw greater-than sign in an attribute value. This row and the next both load as
    // a>b, so one name has two spellings in the file and each must be found.
    QTest::newRow("old name with a raw greater-than")
        << "<language default=\"a>b\">" + types << "English" << "<language default=\"English\">" + types;
    QTest::newRow("old name with an escaped greater-than")
        << "<language default=\"a&gt;b\">" + types << "English" << "<language default=\"English\">" + types;
    // Inside double quotes the double quote, less-than, ampersand and greater-than are written as
    // entities, while the apostrophe stays as it is.
    QTest::newRow("new name with markup characters")
        << "<language default=\"English\">" + types << "Q\"<&>'"
        << "<language default=\"Q&quot;&lt;&amp;&gt;'\">" + types;
    // Names that look like QString::arg place markers must reach the file unchanged; building the
    // tag with chained arg() calls could replace part of a name.
    QTest::newRow("percent names") << "<language default=\"%2\">" + types << "%1"
                                   << "<language default=\"%1\">" + types;
    QTest::newRow("percent names reversed") << "<language default=\"%1\">" + types << "%2%1"
                                            << "<language default=\"%2%1\">" + types;
}

void TestLanguagePackSwitch::rewritesRootForm()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, newName);
    QFETCH(QByteArray, expected);
    QVERIFY(writeBytes(packPath(), content));
    MessageLog log;
    LanguagePack pack(packPath());
    // Saved before the switch overwrites it, because the debug line checked below reports the name
    // that was replaced.
    const QString oldName = pack.defaultLanguage;
    pack.SetDefaultLanguage(newName);

    QCOMPARE(pack.defaultLanguage, newName);
    QCOMPARE(readBytes(packPath()), expected);
    QVERIFY(log.warnings.isEmpty());
    QVERIFY(log.debugLines.contains(QStringLiteral("oldLang:: \"%1\"").arg(oldName)));
    // The pack must be alone in its folder afterwards, so a temporary file used for the write may
    // not stay behind.
    QCOMPARE(entriesOf(dir->path()), QStringList{QStringLiteral("languagepack.xml")});

    // A second pack reads the file afresh, which shows that the escaped name decodes back to the
    // one that was set.
    LanguagePack next(packPath());
    QCOMPARE(next.defaultLanguage, newName);
}

// Each row is well-formed XML that loads with the expected old name but spells the root tag in
// another way than the plain form, so the byte match fails.
void TestLanguagePackSwitch::otherFormsLeftUntouched_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("oldName");
    QTest::addColumn<QString>("newName");

    const QByteArray types = "<type name=\"English\"/><type name=\"\xE4\xB8\xAD\xE6\x96\x87\"/></language>";
    QTest::newRow("self-closing root") << QByteArray("<language default=\"English\"/>") << "English" << chinese();
    QTest::newRow("default after another attribute")
        << "<language id=\"1\" default=\"English\">" + types << "English" << chinese();
    QTest::newRow("name in character references")
        << "<language default=\"&#x4E2D;&#x6587;\">" + types << chinese() << "English";
    QTest::newRow("blank before the bracket")
        << "<language default=\"English\" >" + types << "English" << chinese();
    QTest::newRow("single quotes") << "<language default='English'>" + types << "English" << chinese();
}

void TestLanguagePackSwitch::otherFormsLeftUntouched()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, oldName);
    QFETCH(QString, newName);
    QVERIFY(writeBytes(packPath(), content));
    // Equal bytes alone would not rule out a rewrite with the same content. A file replaced by
    // renaming a new one over it gets another inode, so the number is compared too.
    const quint64 inode = inodeOf(packPath());
    MessageLog log;
    LanguagePack pack(packPath());
    QCOMPARE(pack.defaultLanguage, oldName);
    pack.SetDefaultLanguage(newName);

    QCOMPARE(pack.defaultLanguage, newName);
    QCOMPARE(readBytes(packPath()), content);
    QCOMPARE(inodeOf(packPath()), inode);
    QVERIFY(log.warnings.isEmpty());

    // The switch lives only in the first object: a fresh load still gives the old name, and no
    // warning has told of it.
    LanguagePack next(packPath());
    QCOMPARE(next.defaultLanguage, oldName);
}

void TestLanguagePackSwitch::sameNameWritesNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain name") << QByteArray("<language default=\"English\"><type name=\"English\"/></language>")
                                << "English";
    // The escaped spelling of this name differs from the bytes in the file. Since the names are
    // equal, the raw character must stay and not be normalised to an entity.
    QTest::newRow("raw greater-than") << QByteArray("<language default=\"a>b\"><type name=\"a>b\"/></language>")
                                      << "a>b";
}

void TestLanguagePackSwitch::sameNameWritesNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, name);
    QVERIFY(writeBytes(packPath(), content));
    const quint64 inode = inodeOf(packPath());
    MessageLog log;
    LanguagePack pack(packPath());
    pack.SetDefaultLanguage(name);
    QCOMPARE(pack.defaultLanguage, name);
    QCOMPARE(readBytes(packPath()), content);
    QCOMPARE(inodeOf(packPath()), inode);
}

// The names alone tell that nothing changes: a file gone meanwhile is no
// failure then, and is not created.
void TestLanguagePackSwitch::sameNameNeedsNoFile()
{
    QVERIFY(writeBytes(packPath(), "<language default=\"English\"><type name=\"English\"/></language>"));
    MessageLog log;
    LanguagePack pack(packPath());
    // Removed after loading, so the pack already knows its default and the switch alone meets the
    // missing file.
    QVERIFY(QFile::remove(packPath()));
    pack.SetDefaultLanguage(QStringLiteral("English"));

    QCOMPARE(pack.defaultLanguage, QStringLiteral("English"));
    QVERIFY(entriesOf(dir->path()).isEmpty());
    QVERIFY2(log.warnings.isEmpty(), qPrintable(log.warnings.join(QLatin1Char('\n'))));
    QVERIFY(log.debugLines.contains(QStringLiteral("newLang:: \"English\"")));
}

void TestLanguagePackSwitch::specialNameRoundTrips()
{
    const QByteArray content = "<language default=\"English\"><type name=\"English\"/></language>";
    QVERIFY(writeBytes(packPath(), content));
    // Combines entities and a place marker in one name. It matches no type in the file, and the
    // switch takes it all the same.
    const QString special = QStringLiteral("R&D <\"x\"> %1");
    MessageLog log;
    {
        LanguagePack pack(packPath());
        pack.SetDefaultLanguage(special);
    }
    LanguagePack pack(packPath());
    QCOMPARE(pack.defaultLanguage, special);
    pack.SetDefaultLanguage(QStringLiteral("English"));
    // Going there and back must give the very same bytes, so the special name has to be found
    // again in the escaped form the first pack wrote.
    QCOMPARE(readBytes(packPath()), content);
}

void TestLanguagePackSwitch::deletedFileIsNotCreated()
{
    QVERIFY(writeBytes(packPath(), "<language default=\"English\"><type name=\"English\"/></language>"));
    MessageLog log;
    LanguagePack pack(packPath());
    QVERIFY(QFile::remove(packPath()));
    // Here the name really changes, so the file is needed. The failed read gives exactly one
    // warning, the name in memory still changes, and no new file appears.
    pack.SetDefaultLanguage(chinese());

    QCOMPARE(pack.defaultLanguage, chinese());
    QVERIFY(entriesOf(dir->path()).isEmpty());
    QCOMPARE(log.warnings.size(), 1);
    QVERIFY(log.warnings.first().startsWith(QStringLiteral("Failed to open file for reading:")));
}

void TestLanguagePackSwitch::linkStaysLink()
{
    const QByteArray content = "<language default=\"English\"><type name=\"English\"/><type name=\"Deutsch\"/></language>";
    // The target gets a folder of its own, so the listing further down shows whether anything was
    // left beside the real file.
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("real")));
    const QString target = dir->filePath(QStringLiteral("real/pack.xml"));
    QVERIFY(writeBytes(target, content));
    // The link text is relative and resolves from the folder that holds the link, not from the
    // working directory.
    QVERIFY(QFile::link(QStringLiteral("real/pack.xml"), packPath()));

    MessageLog log;
    LanguagePack pack(packPath());
    QCOMPARE(pack.languageRecords.size(), 2);
    pack.SetDefaultLanguage(QStringLiteral("Deutsch"));

    // Renaming a new file over the link's own path would turn it into a regular file and leave the
    // target stale; the write has to go to the resolved path.
    QVERIFY(QFileInfo(packPath()).isSymLink());
    QCOMPARE(QFileInfo(packPath()).symLinkTarget(), QFileInfo(target).absoluteFilePath());
    QCOMPARE(readBytes(target), QByteArray(content).replace("default=\"English\"", "default=\"Deutsch\""));
    QCOMPARE(entriesOf(dir->filePath(QStringLiteral("real"))), QStringList{QStringLiteral("pack.xml")});
    QVERIFY(log.warnings.isEmpty());
}

void TestLanguagePackSwitch::unwritableDirectoryKeepsFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expectedDefault");
    QTest::newRow("switch")
        << QByteArray("<language default=\"English\"><type name=\"English\"/></language>") << chinese();
    // This root has no default attribute at all, so the row covers a file that lacks the value as
    // well as one that merely needs it changed.
    QTest::newRow("adding the default")
        << QByteArray("<language id=\"1\"><type name=\"English\"/></language>") << chinese();
}

void TestLanguagePackSwitch::unwritableDirectoryKeepsFile()
{
    // Root is not held back by permission bits, so the refusal tested here needs an ordinary user.
    VELTRIX_RUN_ROW_UNPRIVILEGED();
    QFETCH(QByteArray, content);
    QFETCH(QString, expectedDefault);
    const QString sub = dir->filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(sub));
    const QString path = sub + QStringLiteral("/languagepack.xml");
    QVERIFY(writeBytes(path, content));
    // Without write permission the folder takes no new entries, yet the file inside can still be
    // opened and is itself writable. The bytes must stay even so: there is no fallback to writing
    // in place.
    QVERIFY(QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    MessageLog log;
    {
        LanguagePack pack(path);
        QCOMPARE(pack.languageRecords.size(), 1);
        pack.SetDefaultLanguage(chinese());
        QCOMPARE(pack.defaultLanguage, expectedDefault);
    }
    QCOMPARE(readBytes(path), content);
    QCOMPARE(entriesOf(sub), QStringList{QStringLiteral("languagepack.xml")});
    // One warning in total for loading and switching together, in both rows.
    QCOMPARE(log.warnings.size(), 1);
    QVERIFY(log.warnings.first().startsWith(QStringLiteral("Failed to open file for writing:")));
    // Write permission is given back because the temporary folder cannot delete the file inside a
    // locked subfolder.
    QVERIFY(QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

void TestLanguagePackSwitch::readOnlyFileKeepsBytes_data()
{
    // Columns and rows go to the table of the test being set up, so calling the other data
    // function gives this test the same rows.
    unwritableDirectoryKeepsFile_data();
}

// The directory would take a new file, so only the file's own bits refuse.
void TestLanguagePackSwitch::readOnlyFileKeepsBytes()
{
    VELTRIX_RUN_ROW_UNPRIVILEGED();
    QFETCH(QByteArray, content);
    QFETCH(QString, expectedDefault);
    QVERIFY(writeBytes(packPath(), content));
    QVERIFY(QFile::setPermissions(packPath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup
                                                  | QFileDevice::ReadOther));
    // A rename over the file would succeed here, as it needs only the folder's permission. The
    // unchanged inode shows that the read-only file was not swapped for a new one.
    const quint64 inode = inodeOf(packPath());

    MessageLog log;
    {
        LanguagePack pack(packPath());
        QCOMPARE(pack.languageRecords.size(), 1);
        // Holds for the row without a default attribute too: English is in memory even though the
        // file could not take it.
        QCOMPARE(pack.defaultLanguage, QStringLiteral("English"));
        pack.SetDefaultLanguage(chinese());
        QCOMPARE(pack.defaultLanguage, expectedDefault);
    }
    QCOMPARE(readBytes(packPath()), content);
    QCOMPARE(inodeOf(packPath()), inode);
    QCOMPARE(entriesOf(dir->path()), QStringList{QStringLiteral("languagepack.xml")});
    QCOMPARE(log.warnings.size(), 1);
    QVERIFY(log.warnings.first().startsWith(QStringLiteral("Failed to open file for writing:")));
}

void TestLanguagePackSwitch::shippedPack()
{
    QVERIFY(QFile::copy(QStringLiteral(VELTRIX_SOURCE_DIR "/resources/languagepack.xml"), packPath()));
    // QFile::copy carries the permissions over, so a read-only source tree would otherwise give a
    // copy that cannot be switched.
    QVERIFY(QFile::setPermissions(packPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QByteArray shipped = readBytes(packPath());
    MessageLog log;
    {
        LanguagePack pack(packPath());
        // Loading a complete pack must not write: the bytes are compared before any switch.
        QCOMPARE(readBytes(packPath()), shipped);
        QCOMPARE(pack.defaultLanguage, QStringLiteral("English"));
        QCOMPARE(pack.languageRecords.size(), 2);
        QCOMPARE(pack.languageRecords.at(0).languageName, QStringLiteral("English"));
        QCOMPARE(pack.languageRecords.at(1).languageName, chinese());
        for (const LanguageRecord &record : qAsConst(pack.languageRecords)) {
            // The equal count and the non-empty text for each listed key work together: the first
            // rules out extra keys, the second missing or blank ones.
            QCOMPARE(record.tipTexts.size(), int(TipKey::kAll.size()));
            for (const char *key : TipKey::kAll)
                QVERIFY2(!record.tipTexts.value(QLatin1String(key)).isEmpty(), key);
            // The leading space is part of the text, so loading must not trim it.
            QVERIFY(record.tipTexts.value(TipKey::Upgrade_hint3).startsWith(QLatin1Char(' ')));
        }
        pack.SetDefaultLanguage(chinese());
    }
    {
        LanguagePack pack(packPath());
        QCOMPARE(pack.defaultLanguage, chinese());
        pack.SetDefaultLanguage(QStringLiteral("English"));
    }
    QCOMPARE(readBytes(packPath()), shipped);
    QVERIFY(log.warnings.isEmpty());
}

QTEST_GUILESS_MAIN(TestLanguagePackSwitch)
#include "tst_languagepackswitch.moc"
