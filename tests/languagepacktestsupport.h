/*
 * Gives the tests direct access to a pack's bytes, inode and folder, so that results are checked
 * without the code that wrote them. The message collector installs a Qt handler for the whole
 * process while it lives and sorts what arrives into debug lines and the rest.
 */
#pragma once

// Helpers shared by the language pack tests.

#include "languagerecord.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QtGlobal>

#include <sys/stat.h>

namespace LanguagePackTest {

// What a missing or blank file is given.
inline QByteArray defaultDocument()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<language default=\"English\"/>\n";
}

inline QByteArray bom()
{
    return "\xEF\xBB\xBF";
}

inline QString chinese()
{
    return QString(QChar(0x4E2D)) + QChar(0x6587);
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A null array when the file cannot be read.
inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes = file.readAll();
    // An empty file may read as a null array, which callers would take for a failed read.
    if (bytes.isNull())
        bytes = QByteArray("");
    return bytes;
}

// Gives 0 when stat fails, so two failures compare equal; compare the bytes as well. Links are
// followed to their target.
inline quint64 inodeOf(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return quint64(info.st_ino);
}

inline QStringList entriesOf(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

inline bool sameRecord(const LanguageRecord &a, const LanguageRecord &b)
{
    return a.languageName == b.languageName && a.tipTexts == b.tipTexts
        && a.labelTexts == b.labelTexts && a.groupBoxTexts == b.groupBoxTexts
        && a.comboBoxTexts == b.comboBoxTexts && a.checkBoxTexts == b.checkBoxTexts
        && a.radioButtonTexts == b.radioButtonTexts && a.buttonTexts == b.buttonTexts
        && a.tabWidgetTexts == b.tabWidgetTexts;
}

// Collects the messages of one scope instead of printing them.
class MessageLog
{
public:
    MessageLog()
    {
        // Set before the handler goes in, so the first message finds its log. Logs must not nest:
        // the inner destructor clears the pointer, and the outer one then receives nothing.
        current() = this;
        previous = qInstallMessageHandler(&MessageLog::handle);
    }
    ~MessageLog()
    {
        qInstallMessageHandler(previous);
        current() = nullptr;
    }
    MessageLog(const MessageLog &) = delete;
    MessageLog &operator=(const MessageLog &) = delete;

    QStringList warnings;
    QStringList debugLines;

private:
    static MessageLog *&current()
    {
        static MessageLog *log = nullptr;
        return log;
    }
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        MessageLog *log = current();
        if (!log)
            return;
        // Info and critical messages also land in warnings, so they break a check for none.
        if (type == QtDebugMsg)
            log->debugLines.append(text);
        else
            log->warnings.append(text);
    }

    QtMessageHandler previous = nullptr;
};

} // namespace LanguagePackTest
