// Loading the language pack: which files get the default document, which
// stay untouched, and what a pack's content reads as.

#include "languagefile.h"
#include "languagepack.h"
#include "languagepacktestsupport.h"

#include <QtTest>

#include <unistd.h>

using namespace LanguagePackTest;

// Each test writes a file, constructs a LanguagePack on it and then checks three things: what was
// loaded, what was logged and what the file holds now. All loading, and any writing, happens in
// the constructor, so no further call is needed.
class TestLanguagePack : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void missingFileGetsDefaultDocument();
    void defaultPathIsWorkingDirectory();
    void blankFileGetsDefaultDocument_data();
    void blankFileGetsDefaultDocument();
    void unusableContentLeftUntouched_data();
    void unusableContentLeftUntouched();
    void unusablePathLeftUntouched_data();
    void unusablePathLeftUntouched();
    void missingDefaultIsAdded();
    void defaultAttribute_data();
    void defaultAttribute();
    void trailingNulPaddingIsIgnored();
    void richContent();

private:
    // The file does not exist until a test or a LanguagePack creates it.
    QString packPath() const { return dir->filePath(QStringLiteral("languagepack.xml")); }
    std::unique_ptr<QTemporaryDir> dir;
};

// Gives each test an empty directory. Assigning the new one destroys the previous QTemporaryDir,
// which deletes its files with it.
void TestLanguagePack::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

// The default document is written but brings no records in this run; only the default language is
// set, to "English". A missing file is a normal first start, so it must not cause a warning.
void TestLanguagePack::missingFileGetsDefaultDocument()
{
    // Has to exist before the pack, because the messages of interest are logged inside the pack's
    // constructor.
    MessageLog log;
    LanguagePack pack(packPath());
    QCOMPARE(readBytes(packPath()), defaultDocument());
    QVERIFY(pack.languageRecords.isEmpty());
    QCOMPARE(pack.defaultLanguage, QStringLiteral("English"));
    QVERIFY(pack.currentRecord.languageName.isEmpty());
    QVERIFY(log.warnings.isEmpty());
    QVERIFY(log.debugLines.contains(QString(56, QLatin1Char('*'))));
    // Lines of 31 asterisks and a space introduce a record's name, as richContent() shows. None
    // may appear here, since no record was read.
    for (const QString &line : log.debugLines)
        QVERIFY2(!line.startsWith(QString(31, QLatin1Char('*')) + QLatin1Char(' ')), qPrintable(line));
    // The directory holds the pack and nothing else, so writing it left no temporary or backup
    // file behind.
    QCOMPARE(entriesOf(dir->path()), QStringList{QStringLiteral("languagepack.xml")});
}

// Without an argument the pack uses languagepack.xml in the current directory. That directory is a
// setting of the whole process, so it is put back before the file is checked; later tests would
// otherwise run inside a directory that has been deleted.
void TestLanguagePack::defaultPathIsWorkingDirectory()
{
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir->path()));
    {
        MessageLog log;
        LanguagePack pack;
    }
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(readBytes(packPath()), defaultDocument());
}

// Blank means nothing but white space, NUL bytes or a byte order mark. A mark already in the file
// stays in front of the new document, so the two rows with one expect bom() before the default
// text.
void TestLanguagePack::blankFileGetsDefaultDocument_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("empty") << QByteArray("") << defaultDocument();
    QTest::newRow("white space") << QByteArray(" \r\n\t\n  ") << defaultDocument();
    QTest::newRow("BOM only") << bom() << bom() + defaultDocument();
    QTest::newRow("BOM and white space") << bom() + "\n \n" << bom() + defaultDocument();
    QTest::newRow("NUL bytes") << QByteArray(3, '\0') << defaultDocument();
}

// Replacing a blank file loses nothing, so it is treated like a missing one: no warning, no
// records, and "English" as default.
void TestLanguagePack::blankFileGetsDefaultDocument()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, expected);
    QVERIFY(writeBytes(packPath(), content));
    MessageLog log;
    LanguagePack pack(packPath());
    QCOMPARE(readBytes(packPath()), expected);
    QVERIFY(pack.languageRecords.isEmpty());
    QCOMPARE(pack.defaultLanguage, QStringLiteral("English"));
    QVERIFY(log.warnings.isEmpty());
    QCOMPARE(entriesOf(dir->path()), QStringList{QStringLiteral("languagepack.xml")});
}

// Content that is present but cannot be used may be a user's damaged translation, so it must never
// be replaced by the default document. Each row also names a part of the warning, which shows that
// the file was refused for the intended reason.
void TestLanguagePack::unusableContentLeftUntouched_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");

    // Well formed and usable as it stands, so in the rows built from it only the added bytes can
    // be the cause of the refusal.
    const QByteArray pack = "<language default=\"Deutsch\"><type name=\"Deutsch\"/></language>";
    QTest::newRow("unclosed tag")
        << QByteArray("<language default=\"Deutsch\">\n<type name=\"Deutsch\">\n") << "XML_ERROR_";
    QTest::newRow("duplicate attribute")
        << QByteArray("<language default=\"Deutsch\"><type name=\"Deutsch\">"
                      "<Tips SetParam_hint=\"a\" SetParam_hint=\"b\"/></type></language>")
        << "XML_ERROR_";
    // Little-endian UTF-16: the mark FF FE, then each ASCII character followed by a zero byte, so
    // "<" becomes 3C 00. Those zero bytes are what the warning reports.
    QByteArray utf16("\xFF\xFE");
    for (const char c : pack)
        utf16 += QByteArray(1, c) + QByteArray(1, '\0');
    QTest::newRow("UTF-16 with BOM") << utf16 << "NUL byte";
    // 120 nested elements inside the root make a depth of 121, clearly past the parser's limit of
    // 100.
    QTest::newRow("nesting over 100")
        << QByteArray("<language default=\"Deutsch\">") + QByteArray("<a>").repeated(120)
               + QByteArray("</a>").repeated(120) + "</language>"
        << "XML_ELEMENT_DEPTH_EXCEEDED";
    QTest::newRow("NUL byte before content") << QByteArray(1, '\0') + pack << "NUL byte at offset 0";
    // The text before the NUL is 17 + 22 + 11 characters and a line feed, 51 bytes, so the NUL is
    // at offset 51 counted from 0. Text follows it, so it is not padding. The root also lacks a
    // default, yet none may be added. The NUL is appended separately because a C string literal
    // would end at it.
    QTest::newRow("NUL byte inside content")
        << QByteArray("<language id=\"1\"><type name=\"Deutsch\"/></language>\n").append('\0').append("<!-- kept -->")
        << "NUL byte at offset 51";
    // Element names in XML are case-sensitive, so "Language" is as wrong a root as "pack". The
    // expected text has a backslash before each quote, the way QDebug prints quotes inside a
    // string.
    QTest::newRow("wrong-case root")
        << QByteArray("<Language default=\"Deutsch\"><type name=\"Deutsch\"/></Language>")
        << "\\\"language\\\"";
    QTest::newRow("other root") << QByteArray("<?xml version=\"1.0\"?>\n<pack/>\n") << "\\\"language\\\"";
}

// The default stays "English" although several rows say "Deutsch": nothing is taken over from a
// refused file. Exactly one warning is allowed, so the same problem must not be reported twice.
void TestLanguagePack::unusableContentLeftUntouched()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QVERIFY(writeBytes(packPath(), content));
    MessageLog log;
    LanguagePack pack(packPath());
    QCOMPARE(readBytes(packPath()), content);
    QVERIFY(pack.languageRecords.isEmpty());
    QCOMPARE(pack.defaultLanguage, QStringLiteral("English"));
    QCOMPARE(log.warnings.size(), 1);
    QVERIFY2(log.warnings.first().contains(reason), qPrintable(log.warnings.first()));
    QCOMPARE(entriesOf(dir->path()), QStringList{QStringLiteral("languagepack.xml")});
}

// The kind is only a word that the test turns into a file system state, because that state has to
// be made inside the fresh directory of each row.
void TestLanguagePack::unusablePathLeftUntouched_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("directory at the path") << "directory";
    QTest::newRow("path under a regular file") << "under file";
    QTest::newRow("sparse file over the cap") << "sparse";
    QTest::newRow("dangling link") << "dangling link";
    QTest::newRow("no read permission") << "unreadable";
}

// Here the path itself is the obstacle, not the content. The pack must fall back to no records and
// "English", warn once, and neither create, replace nor remove anything.
void TestLanguagePack::unusablePathLeftUntouched()
{
    QFETCH(QString, kind);
    QString path = packPath();
    const QString plain = dir->filePath(QStringLiteral("plain"));
    if (kind == QLatin1String("directory")) {
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("languagepack.xml")));
    } else if (kind == QLatin1String("under file")) {
        QVERIFY(writeBytes(plain, "plain"));
        path = plain + QStringLiteral("/languagepack.xml");
    } else if (kind == QLatin1String("sparse")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte over the limit. resize() extends the file without writing data, so the test
        // need not produce a large file itself.
        QVERIFY(file.resize(LanguageFile::kMaxSize + 1));
    } else if (kind == QLatin1String("unreadable")) {
        // Root can read the file whatever its permission bits say, so this case could not occur
        // and the row is skipped.
        if (::geteuid() == 0)
            QSKIP("permission bits do not bind root");
        QVERIFY(writeBytes(path, "<language default=\"Deutsch\"/>"));
        // The owner may write but not read. A loader that took "cannot read" for "empty" could
        // therefore overwrite the file, and that is what this row would catch.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    } else {
        // The link's target does not exist. Opening the link for writing would create nowhere.xml,
        // so the last check looks for that file as well as for the link.
        QVERIFY(QFile::link(QStringLiteral("nowhere.xml"), path));
    }
    // Taken after the set-up and before the load, so any entry added or removed by the loader
    // shows as a difference.
    const QStringList before = entriesOf(dir->path());

    MessageLog log;
    LanguagePack pack(path);
    QVERIFY(pack.languageRecords.isEmpty());
    QCOMPARE(pack.defaultLanguage, QStringLiteral("English"));
    QCOMPARE(log.warnings.size(), 1);
    QCOMPARE(entriesOf(dir->path()), before);

    // Checks that what stood at the path is still there. For the unreadable file only the size is
    // compared, since its content cannot be read back.
    if (kind == QLatin1String("directory"))
        QVERIFY(QFileInfo(path).isDir());
    else if (kind == QLatin1String("under file"))
        QCOMPARE(readBytes(plain), QByteArray("plain"));
    else if (kind == QLatin1String("sparse"))
        QCOMPARE(QFileInfo(path).size(), LanguageFile::kMaxSize + 1);
    else if (kind == QLatin1String("unreadable"))
        QCOMPARE(QFileInfo(path).size(), qint64(strlen("<language default=\"Deutsch\"/>")));
    else
        QVERIFY(QFileInfo(path).isSymLink() && !QFileInfo::exists(dir->filePath("nowhere.xml")));
}

// A usable pack whose root has no default attribute is the case where a file with content is
// rewritten: the attribute is added with "English", and everything else must survive. The sample
// therefore has a comment, other root attributes, escaped characters, a line break inside a value
// and non-ASCII text.
void TestLanguagePack::missingDefaultIsAdded()
{
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!-- kept -->\n"
        "<language id=\"7\" version=\"2\">\n"
        "  <type name=\"English\">\n"
        "    <Tips SetParam_hint=\"Saved &amp; done\" Upgrade_hint3=\" failed\"/>\n"
        "    <Label label_1=\"One\" label_2=\"a\r\nb\"/>\n"
        "  </type>\n"
        "  <type name=\"\xE4\xB8\xAD\xE6\x96\x87\">\n"
        "    <Button BtnStartUpdate=\"&lt;\xE5\x8D\x87&gt;\"/>\n"
        "  </type>\n"
        "</language>\n";
    QVERIFY(writeBytes(packPath(), content));
    MessageLog log;
    LanguagePack pack(packPath());
    QCOMPARE(pack.languageRecords.size(), 2);
    QCOMPARE(pack.defaultLanguage, QStringLiteral("English"));
    // Values are held decoded, so "&amp;" reads as "&" here and has to be escaped again when the
    // file is written.
    QCOMPARE(pack.languageRecords.at(0).tipTexts.value("SetParam_hint"), QStringLiteral("Saved & done"));
    QCOMPARE(pack.languageRecords.at(1).buttonTexts.value("BtnStartUpdate"),
             QStringLiteral("<") + QChar(0x5347) + QStringLiteral(">"));
    QVERIFY(log.warnings.isEmpty());

    const QByteArray written = readBytes(packPath());
    // The new attribute goes after the existing ones, which keep their order and values.
    QVERIFY(written.contains("<language id=\"7\" version=\"2\" default=\"English\">"));
    QVERIFY(written.contains("<!-- kept -->"));
    QCOMPARE(entriesOf(dir->path()), QStringList{QStringLiteral("languagepack.xml")});

    // Every entry survives the printer.
    LanguagePack again(packPath());
    // The default is present now, so the second load must leave the file byte for byte as it is.
    // If it did not, the file would be rewritten at each start.
    QCOMPARE(readBytes(packPath()), written);
    QCOMPARE(again.languageRecords.size(), pack.languageRecords.size());
    for (int i = 0; i < pack.languageRecords.size(); ++i)
        QVERIFY(sameRecord(again.languageRecords.at(i), pack.languageRecords.at(i)));
}

// Whatever the attribute says is taken as it is, after XML decoding. An empty value counts as
// present and stays empty, and a name without a matching type is kept as well.
void TestLanguagePack::defaultAttribute_data()
{
    QTest::addColumn<QByteArray>("root");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QByteArray("<language default=\"\">") << QString();
    QTest::newRow("names no type") << QByteArray("<language default=\"Deutsch\">") << "Deutsch";
    QTest::newRow("character references")
        << QByteArray("<language default=\"&#x4E2D;&#x6587;\">") << QString(QChar(0x4E2D)) + QChar(0x6587);
    QTest::newRow("entity") << QByteArray("<language default=\"A&amp;B\">") << "A&B";
    QTest::newRow("after another attribute")
        << QByteArray("<language id=\"1\" default=\"English\">") << "English";
}

// Since the attribute exists in each row, nothing needs adding and the file must not change, not
// even to turn character references into plain text.
void TestLanguagePack::defaultAttribute()
{
    QFETCH(QByteArray, root);
    QFETCH(QString, expected);
    const QByteArray content = root + "<type name=\"English\"/></language>";
    QVERIFY(writeBytes(packPath(), content));
    MessageLog log;
    LanguagePack pack(packPath());
    QCOMPARE(pack.defaultLanguage, expected);
    QCOMPARE(pack.languageRecords.size(), 1);
    QCOMPARE(readBytes(packPath()), content);
}

// NUL bytes after the last content are ignored in reading but stay in the file. This differs from
// a NUL with text behind it, which makes the whole file unusable.
void TestLanguagePack::trailingNulPaddingIsIgnored()
{
    const QByteArray content =
        QByteArray("<language default=\"Deutsch\"><type name=\"Deutsch\"/></language>\n") + QByteArray(8, '\0');
    QVERIFY(writeBytes(packPath(), content));
    MessageLog log;
    LanguagePack pack(packPath());
    QCOMPARE(pack.languageRecords.size(), 1);
    QCOMPARE(pack.defaultLanguage, QStringLiteral("Deutsch"));
    QCOMPARE(readBytes(packPath()), content);
    QVERIFY(log.warnings.isEmpty());
}

// Reads one file with many special cases. It works on a copy, so a loader that wrote by mistake
// could not damage the test data; comparing the bytes before and after would show such a write.
void TestLanguagePack::richContent()
{
    QVERIFY(QFile::copy(QStringLiteral(VELTRIX_TEST_DATA_DIR "/i18n/rich.xml"), packPath()));
    const QByteArray content = readBytes(packPath());
    MessageLog log;
    LanguagePack pack(packPath());
    QCOMPARE(readBytes(packPath()), content);
    QVERIFY(log.warnings.isEmpty());
    QCOMPARE(pack.defaultLanguage, QStringLiteral("English"));

    // File order, neither sorted nor merged.
        QCOMPARE(pack.languageRecords.size(), 4);
    QCOMPARE(pack.languageRecords.at(0).languageName, QStringLiteral("English"));
    QCOMPARE(pack.languageRecords.at(1).languageName, chinese());
    // A type without a usable name still gets a record, so the positions of the records match
    // those of the types in the file.
    QVERIFY(pack.languageRecords.at(2).languageName.isEmpty());
    QCOMPARE(pack.languageRecords.at(3).languageName, QStringLiteral("English"));
    // Two records are called "English", so the line that names a record must appear twice.
    QCOMPARE(log.debugLines.count(QString(31, QLatin1Char('*')) + QStringLiteral(" \"English\"")), 2);

    const LanguageRecord &english = pack.languageRecords.at(0);
    // A backslash followed by n in the file stays two characters, as in SetKeyMap_hint, while
    // SetDefault_hint1 holds a real line feed. An attribute with an empty value still makes an
    // entry, which is not the same as a missing key.
    const TextMap tips{
        {"SetParam_hint", "Saved & <done> \"ok\" 'x'"},
        {"Upgrade_hint3", " failed"},
        {"SetKeyMap_hint", "Line one\\nLine two"},
        {"SetDefault_hint1", "first\nsecond"},
        {"SetParam_hint1", ""},
    };
    QCOMPARE(english.tipTexts, tips);
    // Keys are case-sensitive: label_1 and Label_1 are two entries and neither replaces the other.
    QCOMPARE(english.labelTexts,
             (TextMap{{"label_1", "first label"}, {"Label_1", "capital"}, {"label_2", "second"}}));
    QCOMPARE(english.groupBoxTexts, (TextMap{{"groupBox_1", "Group"}}));
    QCOMPARE(english.comboBoxTexts,
             (TextMap{{"ComboBoxTurntableDeadZone_1_0", "zero"}, {"ComboBoxTurntableDeadZone_1_15", "fifteen"}}));
    QCOMPARE(english.checkBoxTexts, (TextMap{{"checkBoxE1E4", "E1-E4"}, {"checkBoxE1E4VJD", "E1-E4 VJD"}}));
    QCOMPARE(english.radioButtonTexts, (TextMap{{"radioButton_1", "Radio"}}));
    QCOMPARE(english.buttonTexts, (TextMap{{"Btn_1", "Press"}}));
    QCOMPARE(english.tabWidgetTexts, (TextMap{{"tabWidget_0", "Tab zero"}, {"tabWidget_1", "Tab one"}}));

    const LanguageRecord &second = pack.languageRecords.at(1);
    QVERIFY(second.tipTexts.isEmpty());
    QCOMPARE(second.buttonTexts.value("BtnStartUpdate"), QString(QChar(0x5347)) + QChar(0x7EA7));
    // A byte that is not valid UTF-8 turns into the replacement character. It neither makes the
    // file unusable nor loses the rest of the text.
    QCOMPARE(second.labelTexts.value("label_1"),
             QStringLiteral("bad ") + QChar(QChar::ReplacementCharacter) + QStringLiteral(" byte"));

    QCOMPARE(pack.languageRecords.at(2).tipTexts, (TextMap{{"SetParam_hint", "nameless"}}));
    // The second "English" record keeps its own tips, separate from the first one's. Deciding
    // between records with the same name is left to the code that applies them.
    QCOMPARE(pack.languageRecords.at(3).tipTexts, (TextMap{{"SetParam_hint", "second English"}}));
}

// Needs only a QCoreApplication, as no widget is built, so this test also runs without a display.
QTEST_GUILESS_MAIN(TestLanguagePack)
#include "tst_languagepack.moc"
