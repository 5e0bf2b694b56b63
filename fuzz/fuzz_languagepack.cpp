// Loads arbitrary bytes as the language pack and switches the language.
// Checks that a file the store cannot use is never changed by loading, and
// that switching away and back restores the file byte for byte.

#include "languagepack.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <tinyxml2.h>

#include <cstdint>
#include <cstdlib>

namespace {

void discardMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool isBlank(const QByteArray &bytes)
{
    const int start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (int i = start; i < bytes.size(); ++i) {
        if (!QByteArray(" \t\n\r\v\f", 6).contains(bytes.at(i)) && bytes.at(i) != '\0')
            return false;
    }
    return true;
}

bool isUsable(const QByteArray &bytes)
{
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    return document.Parse(bytes.constData(), size_t(bytes.size())) == tinyxml2::XML_SUCCESS
        && document.FirstChildElement("language");
}

QByteArray rootTag(const QString &name)
{
    QByteArray escaped = name.toUtf8();
    escaped.replace("&", "&amp;").replace("<", "&lt;").replace("\"", "&quot;").replace(">", "&gt;");
    return QByteArray("<language default=\"") + escaped + QByteArray("\">");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir *dir = [] {
        qInstallMessageHandler(discardMessage);
        return new QTemporaryDir;
    }();
    if (!dir->isValid() || size > 1024 * 1024)
        return 0;
    const QString path = dir->filePath(QStringLiteral("languagepack.xml"));
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    if (!writeAll(path, input))
        return 0;

    LanguagePack pack(path);
    const QByteArray loaded = readAll(path);
    if (!isBlank(input) && !isUsable(input) && loaded != input)
        std::abort();

    const QString oldName = pack.defaultLanguage;
    const QString newName = pack.languageRecords.isEmpty()
        ? QStringLiteral("R&D <\"%1\">")
        : pack.languageRecords.constLast().languageName;
    pack.SetDefaultLanguage(newName);
    if (pack.defaultLanguage != newName)
        std::abort();
    pack.SetDefaultLanguage(oldName);
    if (!oldName.contains(QLatin1Char('>')) && !loaded.contains(rootTag(newName)) && readAll(path) != loaded)
        std::abort();
    return 0;
}
