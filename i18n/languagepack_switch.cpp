#include "languagepack.h"

#include <QDebug>

namespace {

// The name as it can stand in a double-quoted attribute: "&", "<" and '"'
// never stand raw there.
QByteArray escapedName(const QString &name, bool escapeGreater)
{
    QByteArray escaped;
    const QByteArray utf8 = name.toUtf8();
    escaped.reserve(utf8.size());
    for (const char c : utf8) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '"': escaped += "&quot;"; break;
        case '>':
            if (escapeGreater)
                escaped += "&gt;";
            else
                escaped += c;
            break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

// Concatenated, never arg(): a name holding "%1" must stay as it is.
QByteArray rootTag(const QByteArray &escapedName)
{
    return QByteArray("<language default=\"") + escapedName + QByteArray("\">");
}

} // namespace

void LanguagePack::SetDefaultLanguage(QString language)
{
    ReplaceDefaultLanguage(languageFile.path(), defaultLanguage, language);
    defaultLanguage = language;
}

// Changes only the bytes of each <language default="OLD">; every other byte
// of the file stays as it was, and the file is replaced atomically, only
// when something changed.
void LanguagePack::ReplaceDefaultLanguage(const QString &filePath, const QString &oldLanguage,
                                          const QString &newLanguage)
{
    qDebug() << "oldLang::" << oldLanguage;
    qDebug() << "newLang::" << newLanguage;
    // Nothing to change: the file need not even be read.
    if (oldLanguage == newLanguage)
        return;
    const LanguageFile file(filePath);
    const LanguageFile::Content content = file.read();
    if (content.status != LanguageFile::Status::Ok) {
        qWarning() << "Failed to open file for reading:" << filePath;
        return;
    }

    QByteArray text = content.bytes;
    const QByteArray replacement = rootTag(escapedName(newLanguage, true));
    // The replacement writes ">" as "&gt;", so it can match neither search
    // text again unless the names are equal.
    text.replace(rootTag(escapedName(oldLanguage, false)), replacement);
    if (oldLanguage.contains(QLatin1Char('>')))
        text.replace(rootTag(escapedName(oldLanguage, true)), replacement);
    if (text == content.bytes)
        return;

    QString reason;
    if (!file.write(text, &reason))
        qWarning() << "Failed to open file for writing:" << filePath << reason;
}
