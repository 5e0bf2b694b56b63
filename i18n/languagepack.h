#pragma once

#include "languagefile.h"
#include "languagerecord.h"

#include <QString>
#include <QVector>

#include <memory>

namespace tinyxml2 {
class XMLDocument;
}

// The language pack store. Reads the pack once when constructed, writing
// the default document only when the file is missing or empty and adding a
// missing default to the root's tag, and rewrites the default language in
// the file when the user picks another one. A file it cannot use is never
// overwritten. GUI thread only.
//
// languagepack.cpp loads the file and adds a missing default;
// languagepack_switch.cpp rewrites the default on a switch.
class LanguagePack
{
public:
    explicit LanguagePack(const QString &fileName = QStringLiteral("languagepack.xml"));
    ~LanguagePack();

    LanguagePack(const LanguagePack &) = delete;
    LanguagePack &operator=(const LanguagePack &) = delete;

    // Rewrites the default in the file where it has the plain form
    // <language default="OLD">; the new name holds in memory in any case.
    void SetDefaultLanguage(QString language);

    QString defaultLanguage;
    LanguageRecord currentRecord;
    QVector<LanguageRecord> languageRecords;

private:
    bool LoadLanguageFile();
    bool CreateLanguageFile();
    bool WriteDefaultDocument(bool withBom);
    bool SaveDocument();
    bool ReadDefaultLanguage();
    void AddMissingDefault();
    void LoadAllLanguages();
    void ReplaceDefaultLanguage(const QString &filePath, const QString &oldLanguage,
                                const QString &newLanguage);
    static QString Utf8ToQString(const char *text);

    LanguageFile languageFile;
    std::unique_ptr<tinyxml2::XMLDocument> languageDocument;
    // The parsed bytes and where the root's start tag ends, while loading.
    QByteArray loadedBytes;
    int rootTagEnd = -1;
};
