#include "languagepack.h"

#include <QDebug>

#include <algorithm>

namespace {

// The name as it can stand in a double-quoted attribute: "&", "<" and '"'
// never stand raw there.
QByteArray escapedName(const QString &name, bool escapeGreater)
{
    const QByteArray utf8 = name.toUtf8();
    const auto needsEntity = [escapeGreater](char c) { return c == '&' || c == '<' || c == '"' || (escapeGreater && c == '>'); };
    // Most names have nothing to escape and need no second buffer.
    if (std::none_of(utf8.cbegin(), utf8.cend(), needsEntity))
        return utf8;
    QByteArray escaped;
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

// Concatenated, never arg(): a name holding "%1" must stay as it is. Built
// in one allocation: a switch needs up to three of these.
QByteArray rootTag(const QByteArray &escapedName)
{
    static constexpr char head[] = "<language default=\"";
    static constexpr char tail[] = "\">";
    QByteArray tag;
    tag.reserve(int(sizeof head - 1) + escapedName.size() + int(sizeof tail - 1));
    tag.append(head, int(sizeof head - 1)).append(escapedName).append(tail, int(sizeof tail - 1));
    return tag;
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
    qDebug() << "oldLang::" << oldLanguage; // fixed diagnostic
    qDebug() << "newLang::" << newLanguage; // fixed diagnostic
    // Nothing to change: the file need not even be read.
    if (oldLanguage == newLanguage)
        return;
    const LanguageFile file(filePath);
    const LanguageFile::Content content = file.read();
    if (content.status != LanguageFile::Status::Ok) {
        qWarning() << "Failed to open file for reading:" << filePath; // fixed diagnostic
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
        qWarning() << "Failed to open file for writing:" << filePath << reason; // fixed diagnostic
}
