// Loading the language pack: which files get the default document, which
// stay untouched, and what a pack's content reads as.

#include "languagefile.h"
#include "languagepack.h"
#include "languagepacktestsupport.h"

#include <QtTest>

#include <sys/stat.h>

using namespace LanguagePackTest;

// Runs the language pack loader on files in a temporary directory and checks the bytes left on
// disk, the records and default language in memory, and the messages logged. Loading happens in
// the LanguagePack constructor, so a test prepares the path first, then creates a MessageLog, then
// the pack. Qt Test calls init() before every test function and every data row, and feeds the rows
// of an X_data() slot to X(). Content that must be refused goes through expectRefusedUntouched(),
// while paths that cannot be used have their own setup and checks in unusablePathLeftUntouched().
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
    void missingDefaultInsertedInPlace_data();
    void missingDefaultInsertedInPlace();
    void crowdedTagRefused_data();
    void crowdedTagRefused();
    void attributesOutsideTagsNotCounted_data();
    void attributesOutsideTagsNotCounted();
    void defaultAttribute_data();
    void defaultAttribute();
    void trailingNulPaddingIsIgnored();
    void richContent();

private:
    // Absolute path of the one file the tests work on. Nothing is created here, so a test that
    // writes no file first loads from a missing one.
    QString packPath() const { return dir->filePath(QStringLiteral("languagepack.xml")); }
    // Not a slot, so Qt Test does not run it as a test. A failed check inside returns from this
    // helper only, so callers make it their last statement.
    void expectRefusedUntouched(const QByteArray &content, const QString &reason);
    // Held by pointer so that init() can swap in a new directory. Destroying the old QTemporaryDir
    // deletes it with its contents, and no row sees files left by another.
    std::unique_ptr<QTemporaryDir> dir;
};

void TestLanguagePack::init()
{
    // Assigning also removes the directory of the previous test or row.
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void TestLanguagePack::missingFileGetsDefaultDocument()
{
    MessageLog log;
    LanguagePack pack(packPath());
    QCOMPARE(readBytes(packPath()), defaultDocument());
    // The default document has just been written, yet this load yields no records from it; only
    // the default language is set.
    QVERIFY(pack.languageRecords.isEmpty());
    QCOMPARE(pack.defaultLanguage, QStringLiteral("English"));
    QVERIFY(pack.currentRecord.languageName.isEmpty());
    QVERIFY(log.warnings.isEmpty());
    // A row of 56 asterisks is logged even when there are no records.
    QVERIFY(log.debugLines.contains(QString(56, QLatin1Char('*'))));
    // A record is logged as 31 asterisks, a space and its quoted name, as richContent() counts
    // them. The row of 56 asterisks passes this check because its 32nd character is an asterisk,
    // not a space.
    for (const QString &line : log.debugLines)
        QVERIFY2(!line.startsWith(QString(31, QLatin1Char('*')) + QLatin1Char(' ')), qPrintable(line));
    // The directory holds the pack and nothing else, so no temporary or backup file was left
    // behind.
    QCOMPARE(entriesOf(dir->path()), QStringList{QStringLiteral("languagepack.xml")});
}

void TestLanguagePack::defaultPathIsWorkingDirectory()
{
    // The working directory belongs to the whole process, so it must be put back before later
    // tests run and before this directory is deleted.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir->path()));
    {
        // No check stands between the two setCurrent() calls: a failing one would return early and
        // leave the process in the temporary directory.
        MessageLog log;
        LanguagePack pack;
    }
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(readBytes(packPath()), defaultDocument());
}

// White space, NUL bytes and a byte order mark all count as blank, alone or mixed as in these
// rows. A byte order mark is kept in front of the default document, while the blanks after it are
// replaced.
void TestLanguagePack::blankFileGetsDefaultDocument_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("empty") << QByteArray("") << defaultDocument();
    QTest::newRow("white space") << QByteArray(" \r\n\t\n  ") << defaultDocument();
    QTest::newRow("BOM only") << bom() << bom() + defaultDocument();
    QTest::newRow("BOM and white space") << bom() + "\n \n" << bom() + defaultDocument();
    // A file of nothing but NUL bytes is blank, whereas a NUL before or between real content gets
    // the file refused in unusableContentLeftUntouched().
    QTest::newRow("NUL bytes") << QByteArray(3, '\0') << defaultDocument();
}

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

void TestLanguagePack::unusableContentLeftUntouched_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");

    // Valid on its own, so the rows built from it fail only for what is added around it or for its
    // encoding.
    const QByteArray pack = "<language default=\"Deutsch\"><type name=\"Deutsch\"/></language>";
    // XML_ERROR_ is just the common start of tinyxml2's error names, so this row and the next do
    // not pin down which error is reported.
    QTest::newRow("unclosed tag")
        << QByteArray("<language default=\"Deutsch\">\n<type name=\"Deutsch\">\n") << "XML_ERROR_";
    QTest::newRow("duplicate attribute")
        << QByteArray("<language default=\"Deutsch\"><type name=\"Deutsch\">"
                      "<Tips SetParam_hint=\"a\" SetParam_hint=\"b\"/></type></language>")
        << "XML_ERROR_";
    // Builds little-endian UTF-16 by hand: the mark FF FE, then each ASCII character followed by a
    // zero byte. The first NUL is therefore at offset 3, right after the opening bracket.
    QByteArray utf16("\xFF\xFE");
    for (const char c : pack)
        utf16 += QByteArray(1, c) + QByteArray(1, '\0');
    QTest::newRow("UTF-16 with BOM") << utf16 << "NUL byte";
    // The root and 120 nested elements make 121 levels. The tags are balanced, so depth is the
    // only reason to refuse them.
    QTest::newRow("nesting over 100")
        << QByteArray("<language default=\"Deutsch\">") + QByteArray("<a>").repeated(120)
               + QByteArray("</a>").repeated(120) + "</language>"
        << "XML_ELEMENT_DEPTH_EXCEEDED";
    QTest::newRow("NUL byte before content") << QByteArray(1, '\0') + pack << "NUL byte at offset 0";
    // The first line is 17 + 22 + 11 characters plus a newline, 51 bytes, which puts the NUL at
    // offset 51. The comment after it means the NUL is not trailing padding, which would be
    // ignored. The root has no default attribute, so accepting the file would also have changed
    // it.
    QTest::newRow("NUL byte inside content")
        << QByteArray("<language id=\"1\"><type name=\"Deutsch\"/></language>\n").append('\0').append("<!-- kept -->")
        << "NUL byte at offset 51";
    // Element names are case-sensitive. The expected text has a backslash before each quote
    // because QDebug escapes quotes inside a string it prints in quotes.
    QTest::newRow("wrong-case root")
        << QByteArray("<Language default=\"Deutsch\"><type name=\"Deutsch\"/></Language>")
        << "\\\"language\\\"";
    QTest::newRow("other root") << QByteArray("<?xml version=\"1.0\"?>\n<pack/>\n") << "\\\"language\\\"";
}

// The file stays as it was, with one warning naming the reason, no
// records and the built-in default.
void TestLanguagePack::expectRefusedUntouched(const QByteArray &content, const QString &reason)
{
    QVERIFY(writeBytes(packPath(), content));
    MessageLog log;
    LanguagePack pack(packPath());
    QCOMPARE(readBytes(packPath()), content);
    QVERIFY(pack.languageRecords.isEmpty());
    // Many of these files say Deutsch, so reading English here shows that nothing from a refused
    // file was taken over.
    QCOMPARE(pack.defaultLanguage, QStringLiteral("English"));
    // Exactly one warning: a refusal must not be followed by a second complaint from a later step.
    QCOMPARE(log.warnings.size(), 1);
    QVERIFY2(log.warnings.first().contains(reason), qPrintable(log.warnings.first()));
    QCOMPARE(entriesOf(dir->path()), QStringList{QStringLiteral("languagepack.xml")});
}

void TestLanguagePack::unusableContentLeftUntouched()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    expectRefusedUntouched(content, reason);
}

// The kind selects the setup and the final check in unusablePathLeftUntouched(). The reason is a
// part of the one warning expected.
void TestLanguagePack::unusablePathLeftUntouched_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("directory at the path") << "directory"
                                           << "not a regular file";
    QTest::newRow("FIFO at the path") << "fifo"
                                      << "not a regular file";
    QTest::newRow("link to a device") << "device link"
                                      << "not a regular file";
    // A regular file cannot be a parent directory, so the path can neither be read nor created.
    // The failure is reported from the attempt to write.
    QTest::newRow("path under a regular file") << "under file"
                                               << "Failed to open file for writing";
    QTest::newRow("sparse file over the cap") << "sparse"
                                              << "larger than 4194304 bytes";
    QTest::newRow("dangling link") << "dangling link"
                                   << "symbolic link to a missing file";
    QTest::newRow("no read permission") << "unreadable"
                                        << "Permission denied";
}

void TestLanguagePack::unusablePathLeftUntouched()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    // Root can read a file whatever its mode bits say, so as root this row would not be refused.
    if (kind == QLatin1String("unreadable"))
        VELTRIX_RUN_ROW_UNPRIVILEGED();
    QString path = packPath();
    const QString plain = dir->filePath(QStringLiteral("plain"));
    if (kind == QLatin1String("directory")) {
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("languagepack.xml")));
    } else if (kind == QLatin1String("fifo")) {
        // Opened for reading as a plain open would, it would wait for a writer.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("device link")) {
        // The link itself is ordinary, but it leads to a device that never reaches an end of file.
        // The check has to look at the target, not at the link.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == QLatin1String("under file")) {
        QVERIFY(writeBytes(plain, "plain"));
        path = plain + QStringLiteral("/languagepack.xml");
    } else if (kind == QLatin1String("sparse")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte over the cap. Growing the file with resize() writes no data, so on file systems
        // with sparse files it takes almost no disk space.
        QVERIFY(file.resize(LanguageFile::kMaxSize + 1));
    } else if (kind == QLatin1String("unreadable")) {
        QVERIFY(writeBytes(path, "<language default=\"Deutsch\"/>"));
        // Write permission stays, so a loader that took the failed read for a missing file could
        // still overwrite it.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    } else {
        // The relative target resolves against the link's own directory. Opening the link for
        // writing would normally create nowhere.xml there, which the last check rules out.
        QVERIFY(QFile::link(QStringLiteral("nowhere.xml"), path));
    }
    // Taken after the setup, because the expected entries differ by kind, for instance plain
    // instead of languagepack.xml for the path under a file.
    const QStringList before = entriesOf(dir->path());

    MessageLog log;
    LanguagePack pack(path);
    QVERIFY(pack.languageRecords.isEmpty());
    QCOMPARE(pack.defaultLanguage, QStringLiteral("English"));
    QCOMPARE(log.warnings.size(), 1);
    QVERIFY2(log.warnings.first().contains(reason), qPrintable(log.warnings.first()));
    QCOMPARE(entriesOf(dir->path()), before);

    // Looks at type, size or link target where reading the content is no option: a FIFO would
    // block, the device is endless and the unreadable file cannot be opened.
    if (kind == QLatin1String("directory"))
        QVERIFY(QFileInfo(path).isDir());
    else if (kind == QLatin1String("fifo"))
        QVERIFY(QFileInfo(path).exists() && !QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
    else if (kind == QLatin1String("device link"))
        QCOMPARE(QFileInfo(path).symLinkTarget(), QStringLiteral("/dev/zero"));
    else if (kind == QLatin1String("under file"))
        QCOMPARE(readBytes(plain), QByteArray("plain"));
    else if (kind == QLatin1String("sparse"))
        QCOMPARE(QFileInfo(path).size(), LanguageFile::kMaxSize + 1);
    else if (kind == QLatin1String("unreadable"))
        QCOMPARE(QFileInfo(path).size(), qint64(strlen("<language default=\"Deutsch\"/>")));
    else
        QVERIFY(QFileInfo(path).isSymLink() && !QFileInfo::exists(dir->filePath("nowhere.xml")));
}

void TestLanguagePack::missingDefaultIsAdded()
{
    // The CR LF inside label_2 and the entities are there on purpose. tinyxml2 turns CR LF into LF
    // while parsing, so writing the parsed document back would change bytes that have to stay.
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
    // The records hold decoded text, although the file keeps its entities as written.
    QCOMPARE(pack.languageRecords.at(0).tipTexts.value("SetParam_hint"), QStringLiteral("Saved & done"));
    QCOMPARE(pack.languageRecords.at(1).buttonTexts.value("BtnStartUpdate"),
             QStringLiteral("<") + QChar(0x5347) + QStringLiteral(">"));
    QVERIFY(log.warnings.isEmpty());

    const QByteArray written = readBytes(packPath());
    QVERIFY(written.contains("<language id=\"7\" version=\"2\" default=\"English\">"));
    QVERIFY(written.contains("<!-- kept -->"));
    // The copy is needed because replace() changes the array it is called on. The pattern occurs
    // once: the XML declaration has version="1.0", which does not match.
    QCOMPARE(written, QByteArray(content).replace("version=\"2\">", "version=\"2\" default=\"English\">"));
    QCOMPARE(entriesOf(dir->path()), QStringList{QStringLiteral("languagepack.xml")});

    // Read again, every entry is there and nothing is written.
    LanguagePack again(packPath());
    QCOMPARE(readBytes(packPath()), written);
    QCOMPARE(again.languageRecords.size(), pack.languageRecords.size());
    for (int i = 0; i < pack.languageRecords.size(); ++i)
        QVERIFY(sameRecord(again.languageRecords.at(i), pack.languageRecords.at(i)));
}

void TestLanguagePack::missingDefaultInsertedInPlace_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("records");

    // Closes the root, so a row supplies only what comes before it and its own opening tag.
    const QByteArray types = "<type name=\"English\"><Tips SetParam_hint=\"ok\"/></type></language>\n";
    const QByteArray insert = " default=\"English\"";
    QTest::newRow("no attributes") << "<language>" + types << "<language" + insert + ">" + types << 1;
    QTest::newRow("empty root") << QByteArray("<language id=\"1\"/>\n")
                                << "<language id=\"1\"" + insert + "/>\n" << 0;
    // The attribute goes directly in front of the closing bracket, after any blanks. Here that
    // gives a newline and two spaces before default, one already in the file and one from the
    // inserted text.
    QTest::newRow("blank before the bracket")
        << "<language id=\"1\"\n >" + types << "<language id=\"1\"\n " + insert + ">" + types << 1;
    // The entity declaration has a closing bracket of its own, ahead of the one that ends the
    // DOCTYPE.
    const QByteArray doctype = "<?xml version=\"1.0\"?>\n<!DOCTYPE language [ <!ENTITY x \"y\"> ]>\n";
    QTest::newRow("DOCTYPE with an entity")
        << doctype + "<language>" + types << doctype + "<language" + insert + ">" + types << 1;
    // Parsing and printing would turn id='&#65;' into id="A" and lose the CR LF, so this row
    // passes only if the text is edited in place.
    const QByteArray cr = "<type name=\"English\"><Label label_1=\"a&#13;b&#x9;c\r\nd\"/></type></language>";
    QTest::newRow("character references and CR LF")
        << bom() + "<language id='&#65;'>\r\n" + cr << bom() + "<language id='&#65;'" + insert + ">\r\n" + cr << 1;
    // tinyxml2 takes processing instructions before any other node only.
    const QByteArray decoys = "<?pi <language>?><!-- <language> --><![CDATA[<language>]]>\n";
    // The quoted note value contains both > and />, and neither may be taken for the end of the
    // tag.
    QTest::newRow("decoys before the root")
        << decoys + "<language note=\"a>b/>\">" + types
        << decoys + "<language note=\"a>b/>\"" + insert + ">" + types << 1;
    // tinyxml2 reads an end tag closed by "/>" as an empty element.
    QTest::newRow("root written as a closed end tag")
        << QByteArray("</language/>") << QByteArray("</language default=\"English\"/>") << 0;
    QTest::newRow("closed end tag inside the root")
        << "<language><x/></x/>" + types << "<language" + insert + "><x/></x/>" + types << 1;
    // The first language tag in the text is nested in another element. The attribute belongs to
    // the top-level one, so a plain search for the name would pick the wrong place.
    QTest::newRow("nested language in an earlier element")
        << "<other><language/></other>\n<language>" + types
        << "<other><language/></other>\n<language" + insert + ">" + types << 1;
}

// Nothing but the attribute changes, whatever the parser would print.
void TestLanguagePack::missingDefaultInsertedInPlace()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, expected);
    QFETCH(int, records);
    QVERIFY(writeBytes(packPath(), content));
    MessageLog log;
    LanguagePack pack(packPath());
    QCOMPARE(readBytes(packPath()), expected);
    QCOMPARE(pack.defaultLanguage, QStringLiteral("English"));
    QCOMPARE(pack.languageRecords.size(), records);
    QVERIFY(log.warnings.isEmpty());
    QCOMPARE(entriesOf(dir->path()), QStringList{QStringLiteral("languagepack.xml")});

    // A file replaced by a new one would normally have another inode, so an equal number shows
    // that the second load did not swap the file.
    const quint64 inode = inodeOf(packPath());
    LanguagePack again(packPath());
    QCOMPARE(inodeOf(packPath()), inode);
    QCOMPARE(again.defaultLanguage, QStringLiteral("English"));
    QCOMPARE(again.languageRecords.size(), records);
    // Both sizes have been compared with records above, which keeps the index in range. With 0
    // records the loop does not run.
    for (int i = 0; i < records; ++i)
        QVERIFY(sameRecord(again.languageRecords.at(i), pack.languageRecords.at(i)));
}

namespace {

// One element with `count` attributes k0="v", k1="v", ... whose names
// start with `prefix`.
QByteArray crowdedElement(const char *name, int count, const QByteArray &prefix = QByteArray())
{
    QByteArray element = QByteArray("<") + name;
    // An attribute takes at most 11 bytes plus the prefix for numbers of up to five digits: a
    // space, k, the digits and ="v".
    element.reserve(count * (12 + prefix.size()));
    for (int i = 0; i < count; ++i)
        element += " " + prefix + "k" + QByteArray::number(i) + "=\"v\"";
    return element + "/>";
}

} // namespace

void TestLanguagePack::crowdedTagRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    const QString tag = QStringLiteral("more than 10000 attributes at line 1");
    const QString pairs = QStringLiteral("more attribute pairs than one tag of 10000 attributes, passed at line 2");

    // About 1 MB: parsed, it would take tinyxml2 most of a minute.
    QByteArray megabyte = "<language default=\"English\"><type name=\"English\">";
    // tinyxml2 compares a new attribute name with those already in the element. 85000 attributes
    // make 85000 * 84999 / 2 pairs, about 3.6 billion.
    megabyte += crowdedElement("Tips", 85000);
    megabyte += "</type></language>\n";
    QTest::newRow("1 MB single element") << megabyte << tag;
    const QByteArray head = "<language default=\"English\"><type name=\"English\">";
    QTest::newRow("one over the limit") << head + crowdedElement("Label", 10001) + "</type></language>" << tag;
    QByteArray root = crowdedElement("language", 10001);
    root.chop(2);
    QTest::newRow("root without default") << root + "><type name=\"English\"/></language>" << tag;
    // The name starts with a slash, which makes this </type k0="v" ...>. Attributes in an end tag
    // count towards the limit too.
    QByteArray endTag = crowdedElement("/type", 10001);
    endTag.chop(2);
    QTest::newRow("end tag") << "<language><type name=\"English\">" + endTag + "></language>" << tag;
    // The largest legal element takes all the pairs a file may have.
    QTest::newRow("one pair over in all")
        << head + crowdedElement("Tips", 10000) + "\n<Label a=\"1\" b=\"2\"/></type></language>" << pairs;
    // Long names that share a prefix make each check slow.
    const QString name = QStringLiteral("an attribute name longer than 256 bytes at line 2");
    QTest::newRow("10000 names sharing 374 bytes")
        << head + "\n" + crowdedElement("Tips", 10000, QByteArray(374, 'p')) + "</type></language>" << name;
    QTest::newRow("one name of 257 bytes")
        << head + "\n<Label a=\"1\" " + QByteArray(257, 'n') + "=\"2\"/></type></language>" << name;
    // The longest name is 250 bytes plus k3999, 255 in all and within the name limit, and 4000
    // attributes make only 7998000 pairs. What refuses this file is the work of comparing names
    // with such a long common start.
    QTest::newRow("names sharing 250 bytes")
        << head + "\n" + crowdedElement("Tips", 4000, QByteArray(250, 'p')) + "</type></language>"
        << QStringLiteral("its attribute names would take too long to tell apart, passed at line 2");
    // Both elements are within the limit for one tag, but together they need twice the pairs
    // allowed for the file.
    QTest::newRow("many tags at the limit")
        << head + crowdedElement("Tips", 10000) + "\n" + crowdedElement("Label", 10000) + "</type></language>"
        << pairs;
}

// Refused by the scan before any parsing, so the load stays quick; a
// quadratic parse would run into the test's time-out.
void TestLanguagePack::crowdedTagRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    expectRefusedUntouched(content, reason);
}

// The counterpart of crowdedTagRefused_data(): files at the limits, and text that only looks like
// attributes. The tips column is the number of entries expected from the Tips element, 0 where
// there is none.
void TestLanguagePack::attributesOutsideTagsNotCounted_data()
{
    QTest::addColumn<QByteArray>("prolog");
    QTest::addColumn<QByteArray>("around");
    QTest::addColumn<int>("tips");

    // 10001 attributes, one more than a tag may have, so a row using this text would be refused if
    // the scan counted it.
    QByteArray many;
    for (int i = 0; i < 10001; ++i)
        many += " k" + QByteArray::number(i) + "=\"v\"";
    const QByteArray none;
    // An element with an empty name starts with "< k0", and mid(1) drops the bracket so that the
    // attributes can follow <Tips. This uses up the pair allowance, but Label has a single
    // attribute and adds no pair, so the file still loads.
    QTest::newRow("largest legal element")
        << none << "<Tips" + crowdedElement("", 10000).mid(1) + "<Label a=\"1\"/>" << 10000;
    // 256 bytes is still accepted; crowdedTagRefused_data() has the row with 257.
    QTest::newRow("longest legal name") << none << "<Tips " + QByteArray(256, 'n') + "=\"1\"/>" << 1;
    QTest::newRow("comment") << none << "<!--" + many + " -->" << 0;
    QTest::newRow("CDATA") << none << "<![CDATA[<a" + many + "/>]]>" << 0;
    QTest::newRow("processing instruction") << "<?pi" + many + "?>" << QByteArray() << 0;
    QTest::newRow("DOCTYPE") << "<!DOCTYPE" + many + ">" << QByteArray() << 0;
    QTest::newRow("text") << none << "text" + many << 0;
    QTest::newRow("attribute value") << none << "<Tips SetParam_hint='<a" + many + "/>'/>" << 1;
}

void TestLanguagePack::attributesOutsideTagsNotCounted()
{
    QFETCH(QByteArray, prolog);
    QFETCH(QByteArray, around);
    QFETCH(int, tips);
    const QByteArray content = prolog + "<language default=\"English\"><type name=\"English\">" + around
        + "</type></language>\n";
    QVERIFY(writeBytes(packPath(), content));
    MessageLog log;
    LanguagePack pack(packPath());
    // Prints the warnings on failure, since they name the limit that was wrongly hit.
    QVERIFY2(log.warnings.isEmpty(), qPrintable(log.warnings.join(QLatin1Char('\n'))));
    QCOMPARE(pack.languageRecords.size(), 1);
    QCOMPARE(pack.languageRecords.first().tipTexts.size(), tips);
    // The root already has a default attribute, so a successful load has nothing to insert.
    QCOMPARE(readBytes(packPath()), content);
}

void TestLanguagePack::defaultAttribute_data()
{
    QTest::addColumn<QByteArray>("root");
    QTest::addColumn<QString>("expected");
    // An empty attribute is present, not missing: the language stays empty, English is not put in
    // its place and the file is not rewritten. The null QString in the row compares equal to an
    // empty one.
    QTest::newRow("empty") << QByteArray("<language default=\"\">") << QString();
    // The only type in the file is English, so the value is taken as written without looking for a
    // matching record.
    QTest::newRow("names no type") << QByteArray("<language default=\"Deutsch\">") << "Deutsch";
    QTest::newRow("character references")
        << QByteArray("<language default=\"&#x4E2D;&#x6587;\">") << QString(QChar(0x4E2D)) + QChar(0x6587);
    QTest::newRow("entity") << QByteArray("<language default=\"A&amp;B\">") << "A&B";
    QTest::newRow("after another attribute")
        << QByteArray("<language id=\"1\" default=\"English\">") << "English";
}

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

void TestLanguagePack::trailingNulPaddingIsIgnored()
{
    // NUL bytes after the content are accepted, unlike those before or inside it. They also stay
    // in the file, as the comparison of the bytes shows.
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

void TestLanguagePack::richContent()
{
    // Works on a copy, so a load that wrote to the file by mistake could not damage the test data.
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
    // A type without a name still becomes a record and keeps its place in the list.
    QVERIFY(pack.languageRecords.at(2).languageName.isEmpty());
    QCOMPARE(pack.languageRecords.at(3).languageName, QStringLiteral("English"));
    // Two of the four records are named English, and both get their own log line.
    QCOMPARE(log.debugLines.count(QString(31, QLatin1Char('*')) + QStringLiteral(" \"English\"")), 2);

    const LanguageRecord &english = pack.languageRecords.at(0);
    // SetKeyMap_hint holds a backslash and the letter n, which are not turned into a line break,
    // while SetDefault_hint1 holds a real one. SetParam_hint1 is empty but must still be present
    // as an entry.
    const TextMap tips{
        {"SetParam_hint", "Saved & <done> \"ok\" 'x'"},
        {"Upgrade_hint3", " failed"},
        {"SetKeyMap_hint", "Line one\\nLine two"},
        {"SetDefault_hint1", "first\nsecond"},
        {"SetParam_hint1", ""},
    };
    QCOMPARE(english.tipTexts, tips);
    // label_1 and Label_1 are separate keys, so lookups are case-sensitive. The parentheses around
    // TextMap stop the preprocessor from splitting the braced list at its commas.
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
    // A byte that is not valid UTF-8 becomes U+FFFD in the text. It does not cause a refusal or a
    // warning, and the file keeps the original byte.
    QCOMPARE(second.labelTexts.value("label_1"),
             QStringLiteral("bad ") + QChar(QChar::ReplacementCharacter) + QStringLiteral(" byte"));

    QCOMPARE(pack.languageRecords.at(2).tipTexts, (TextMap{{"SetParam_hint", "nameless"}}));
    // The second English record holds only its own text, and the first one above has kept its
    // Saved text for the same key.
    QCOMPARE(pack.languageRecords.at(3).tipTexts, (TextMap{{"SetParam_hint", "second English"}}));
}

// Supplies a main() with a QCoreApplication, so the test needs no display. The moc file has to be
// included below because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_GUILESS_MAIN(TestLanguagePack)
#include "tst_languagepack.moc"
