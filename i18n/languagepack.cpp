#include "languagepack.h"

#include "tagscan.h"

#include <QDebug>

#include <tinyxml2.h>

#include <algorithm>

namespace {

const char kDefaultLanguage[] = "English";

// The first element of each kind in a "type" fills the map of that kind.
struct TextElement
{
    const char *name;
    TextMap LanguageRecord::*map;
};

constexpr TextElement kTextElements[] = {
    {"Tips", &LanguageRecord::tipTexts},
    {"Label", &LanguageRecord::labelTexts},
    {"GroupBox", &LanguageRecord::groupBoxTexts},
    {"ComboBox", &LanguageRecord::comboBoxTexts},
    {"CheckBox", &LanguageRecord::checkBoxTexts},
    {"RadioButton", &LanguageRecord::radioButtonTexts},
    {"Button", &LanguageRecord::buttonTexts},
    {"TabWidget", &LanguageRecord::tabWidgetTexts},
};

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";
constexpr int kUtf8BomSize = 3;

bool startsWithBom(const QByteArray &bytes)
{
    return bytes.startsWith(kUtf8Bom);
}

// Nothing but a byte-order mark, white space or NUL bytes.
bool isBlank(const QByteArray &bytes)
{
    const int start = startsWithBom(bytes) ? kUtf8BomSize : 0;
    for (int i = start; i < bytes.size(); ++i) {
        switch (bytes.at(i)) {
        case ' ': case '\t': case '\n': case '\r': case '\v': case '\f': case '\0':
            break;
        default:
            return false;
        }
    }
    return true;
}

// tinyxml2 stops at the first NUL byte, so content behind one would be
// neither read nor kept by a rewrite. NUL bytes that only pad the end are
// harmless. Returns the offset of the NUL that hides content, or -1.
int hiddenContentOffset(const QByteArray &bytes)
{
    const int nul = bytes.indexOf('\0');
    if (nul < 0)
        return -1;
    return isBlank(bytes.mid(nul)) ? -1 : nul;
}

void warnUnused(const QString &fileName, const QString &reason)
{
    qWarning() << "Language pack not used, file left as it is:" << fileName << reason;
}

int lineAt(const QByteArray &bytes, int offset)
{
    return int(std::count(bytes.constBegin(), bytes.constBegin() + offset, '\n')) + 1;
}

QByteArray printed(const tinyxml2::XMLDocument &document)
{
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    return QByteArray(printer.CStr(), printer.CStrSize() - 1);
}

// The bytes with ` default="English"` before the ">" or "/>" at rootTagEnd,
// or a null array with the reason when that would not add exactly this
// attribute to the root and change nothing else the parser reads.
// Why the scan refuses the file; empty when it may be parsed.
QString scanRefusal(const QByteArray &bytes, const TagScan::Result &scan)
{
    if (scan.crowdedTagOffset >= 0)
        return QStringLiteral("a tag with more than %1 attributes at line %2")
            .arg(TagScan::kMaxAttributesPerTag)
            .arg(lineAt(bytes, scan.crowdedTagOffset));
    if (scan.crowdedFileOffset >= 0)
        return QStringLiteral("its tags together hold more attribute pairs than one tag of %1 "
                              "attributes, passed at line %2")
            .arg(TagScan::kMaxAttributesPerTag)
            .arg(lineAt(bytes, scan.crowdedFileOffset));
    if (scan.longNameOffset >= 0)
        return QStringLiteral("an attribute name longer than %1 bytes at line %2")
            .arg(TagScan::kMaxAttributeNameLength)
            .arg(lineAt(bytes, scan.longNameOffset));
    if (scan.costlyFileOffset >= 0)
        return QStringLiteral("its attribute names would take too long to tell apart, passed at line %1")
            .arg(lineAt(bytes, scan.costlyFileOffset));
    return QString();
}

QByteArray withDefaultInserted(const QByteArray &bytes, int rootTagEnd, tinyxml2::XMLDocument &document,
                               QString *reason)
{
    if (rootTagEnd < 0 || rootTagEnd >= bytes.size()
        || (bytes.at(rootTagEnd) != '>' && !bytes.mid(rootTagEnd).startsWith("/>"))) {
        *reason = QStringLiteral("the root's start tag was not found");
        return QByteArray();
    }
    QByteArray inserted = bytes;
    inserted.insert(rootTagEnd, QByteArray(" default=\"") + kDefaultLanguage + '"');

    // The tree read from the new bytes must print as the old tree with the
    // attribute appended. The attribute goes into the loaded tree itself
    // (the default holds in memory in any case): a copy of a tree with
    // crowded tags would cost as much as another parse.
    tinyxml2::XMLElement *language = document.FirstChildElement("language");
    tinyxml2::XMLDocument actual(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!language
        || actual.Parse(inserted.constData(), size_t(inserted.size())) != tinyxml2::XML_SUCCESS) {
        *reason = QStringLiteral("the root's start tag could not be rewritten");
        return QByteArray();
    }
    language->SetAttribute("default", kDefaultLanguage);
    if (printed(document) != printed(actual)) {
        *reason = QStringLiteral("the root's start tag could not be rewritten");
        return QByteArray();
    }
    return inserted;
}

} // namespace

LanguagePack::LanguagePack(const QString &fileName)
    : defaultLanguage(QString::fromLatin1(kDefaultLanguage))
    , languageFile(fileName)
    , languageDocument(std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE))
{
    const bool loaded = LoadLanguageFile();
    qDebug() << "********************************************************"; // fixed diagnostic
    if (loaded && ReadDefaultLanguage())
        LoadAllLanguages();
    // The tree and the bytes are only needed while loading.
    languageDocument->Clear();
    loadedBytes.clear();
}

LanguagePack::~LanguagePack()
{
    languageRecords.clear();
}

// Parses the file into the document. A missing or blank file gets the
// default document; any other file that cannot be used stays untouched.
bool LanguagePack::LoadLanguageFile()
{
    const LanguageFile::Content content = languageFile.read();
    switch (content.status) {
    case LanguageFile::Status::Ok:
        break;
    case LanguageFile::Status::Missing:
        CreateLanguageFile();
        return false;
    case LanguageFile::Status::NotReadable:
    case LanguageFile::Status::TooLarge:
    case LanguageFile::Status::ReadError:
        warnUnused(languageFile.path(), content.reason);
        return false;
    }

    if (isBlank(content.bytes)) {
        WriteDefaultDocument(startsWithBom(content.bytes));
        return false;
    }

    const int nul = hiddenContentOffset(content.bytes);
    if (nul >= 0) {
        warnUnused(languageFile.path(), QStringLiteral("content after a NUL byte at offset %1").arg(nul));
        return false;
    }

    // Refused before parsing: crowded tags would hold up start-up for minutes.
    const TagScan::Result scan = TagScan::scan(content.bytes);
    const QString refusal = scanRefusal(content.bytes, scan);
    if (!refusal.isEmpty()) {
        warnUnused(languageFile.path(), refusal);
        return false;
    }

    const tinyxml2::XMLError error =
        languageDocument->Parse(content.bytes.constData(), size_t(content.bytes.size()));
    if (error != tinyxml2::XML_SUCCESS) {
        warnUnused(languageFile.path(),
                   QStringLiteral("%1 at line %2")
                       .arg(QString::fromLatin1(tinyxml2::XMLDocument::ErrorIDToName(error)))
                       .arg(languageDocument->ErrorLineNum()));
        return false;
    }
    loadedBytes = content.bytes;
    rootTagEnd = scan.rootTagEnd;
    return true;
}

bool LanguagePack::CreateLanguageFile()
{
    return WriteDefaultDocument(false);
}

// The declaration and an empty "language" element naming the default.
bool LanguagePack::WriteDefaultDocument(bool withBom)
{
    languageDocument->Clear();
    languageDocument->SetBOM(withBom);
    languageDocument->InsertFirstChild(languageDocument->NewDeclaration());
    tinyxml2::XMLElement *language = languageDocument->NewElement("language");
    language->SetAttribute("default", defaultLanguage.toUtf8().constData());
    languageDocument->InsertEndChild(language);
    return SaveDocument();
}

// Prints the document in the indented form and replaces the file with it.
bool LanguagePack::SaveDocument()
{
    tinyxml2::XMLPrinter printer;
    languageDocument->Print(&printer);
    const QByteArray bytes(printer.CStr(), printer.CStrSize() - 1);
    QString reason;
    if (!languageFile.write(bytes, &reason)) {
        qWarning() << "Failed to open file for writing:" << languageFile.path() << reason; // fixed diagnostic
        return false;
    }
    return true;
}

bool LanguagePack::ReadDefaultLanguage()
{
    tinyxml2::XMLElement *language = languageDocument->FirstChildElement("language");
    if (!language) {
        warnUnused(languageFile.path(), QStringLiteral("no top-level \"language\" element"));
        return false;
    }
    if (const char *value = language->Attribute("default")) {
        defaultLanguage = Utf8ToQString(value);
        return true;
    }
    AddMissingDefault();
    return true;
}

// Inserts the attribute into the file's own bytes, after the root's other
// attributes; a printed tree would change the layout, a DOCTYPE and
// character references. Whenever the file is not rewritten it keeps its
// content and the default holds in memory.
void LanguagePack::AddMissingDefault()
{
    QString reason;
    const QByteArray bytes = withDefaultInserted(loadedBytes, rootTagEnd, *languageDocument, &reason);
    if (bytes.isNull()) {
        qWarning() << "Language pack default not added, file left as it is:" << languageFile.path()
                   << reason;
        return;
    }
    if (!languageFile.write(bytes, &reason))
        qWarning() << "Failed to open file for writing:" << languageFile.path() << reason; // fixed diagnostic
}

void LanguagePack::LoadAllLanguages()
{
    const tinyxml2::XMLElement *language = languageDocument->FirstChildElement("language");
    if (!language)
        return;
    for (const tinyxml2::XMLElement *type = language->FirstChildElement("type"); type;
         type = type->NextSiblingElement("type")) {
        LanguageRecord record;
        record.languageName = Utf8ToQString(type->Attribute("name"));
        qDebug() << "*******************************" << record.languageName; // fixed diagnostic
        for (const TextElement &kind : kTextElements) {
            const tinyxml2::XMLElement *element = type->FirstChildElement(kind.name);
            if (!element)
                continue;
            TextMap &map = record.*kind.map;
            for (const tinyxml2::XMLAttribute *attribute = element->FirstAttribute(); attribute;
                 attribute = attribute->Next())
                map.insert(Utf8ToQString(attribute->Name()), Utf8ToQString(attribute->Value()));
        }
        languageRecords.append(record);
    }
}

// Invalid sequences become U+FFFD.
QString LanguagePack::Utf8ToQString(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}
