// Loads arbitrary bytes as the language pack and switches the language.
// Checks that a file the store cannot use is never changed by loading, that
// adding a missing default inserts the attribute into the root's start tag
// and changes no other byte, and that switching away and back restores the
// file byte for byte.

#include "languagepack.h"
#include "tagscan.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <tinyxml2.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

void discardMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

// The target's own file access goes straight to the system: a QFile per
// read or write costs more than the syscalls themselves, and this runs
// several times per input.
QByteArray readAll(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    static QByteArray buffer;
    int size = 0;
    for (;;) {
        if (buffer.size() - size < 4096)
            buffer.resize(qMax(64 * 1024, buffer.size() * 2));
        const ssize_t n = ::read(fd, buffer.data() + size, size_t(buffer.size() - size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        size += int(n);
    }
    ::close(fd);
    return QByteArray(buffer.constData(), size);
}

bool writeAll(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    qint64 written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    return ::close(fd) == 0 && written == bytes.size();
}

bool isBlank(const QByteArray &bytes)
{
    const int start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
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

enum class Root { Unusable, WithDefault, WithoutDefault };

Root rootOf(const QByteArray &bytes)
{
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(bytes.constData(), size_t(bytes.size())) != tinyxml2::XML_SUCCESS)
        return Root::Unusable;
    const tinyxml2::XMLElement *language = document.FirstChildElement("language");
    if (!language)
        return Root::Unusable;
    return language->Attribute("default") ? Root::WithDefault : Root::WithoutDefault;
}

// `after` is `before` with the default inserted just before a ">" or "/>".
bool onlyDefaultInserted(const QByteArray &before, const QByteArray &after)
{
    static const QByteArray inserted = " default=\"English\"";
    const int length = inserted.size();
    if (after.size() != before.size() + length)
        return false;
    int same = 0;
    while (same < before.size() && before.at(same) == after.at(same))
        ++same;
    // Where equal bytes repeat the inserted text, a start up to one
    // insertion before the first difference explains it as well.
    for (int start = qMax(0, same - length); start <= same; ++start) {
        const QByteArray rest = before.mid(start);
        if (after.mid(start, length) == inserted && after.mid(start + length) == rest
            && (rest.startsWith('>') || rest.startsWith("/>")))
            return true;
    }
    return false;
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
        // Every run writes the file and the store syncs what it writes: on
        // a disk that waiting was half of each run. Memory-backed unless
        // TMPDIR says where.
        if (qEnvironmentVariableIsEmpty("TMPDIR") && QFileInfo(QStringLiteral("/dev/shm")).isWritable())
            return new QTemporaryDir(QStringLiteral("/dev/shm/fuzz_languagepack-XXXXXX"));
        return new QTemporaryDir;
    }();
    if (!dir->isValid() || size > 1024 * 1024)
        return 0;
    static const QString path = dir->filePath(QStringLiteral("languagepack.xml"));
    static const QByteArray nativePath = QFile::encodeName(path);
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    if (!writeAll(nativePath, input))
        return 0;

    LanguagePack pack(path);
    const QByteArray loaded = readAll(nativePath);
    const bool blank = isBlank(input);
    const Root root = blank ? Root::Unusable : rootOf(input);
    if (!blank && root == Root::Unusable && loaded != input)
        std::abort();
    if (root == Root::WithDefault && loaded != input)
        std::abort();
    if (root == Root::WithoutDefault) {
        // Refused only by the scan (crowded tags, long names) or for content behind a NUL byte.
        const TagScan::Result scan = TagScan::scan(input);
        const bool refused = input.contains('\0') || scan.crowdedTagOffset >= 0 || scan.crowdedFileOffset >= 0
            || scan.longNameOffset >= 0 || scan.costlyFileOffset >= 0;
        if (loaded == input ? !refused : !onlyDefaultInserted(input, loaded))
            std::abort();
    }

    const QString oldName = pack.defaultLanguage;
    const QString newName = pack.languageRecords.isEmpty()
        ? QStringLiteral("R&D <\"%1\">")
        : pack.languageRecords.constLast().languageName;
    pack.SetDefaultLanguage(newName);
    if (pack.defaultLanguage != newName)
        std::abort();
    pack.SetDefaultLanguage(oldName);
    if (!oldName.contains(QLatin1Char('>')) && !loaded.contains(rootTag(newName)) && readAll(nativePath) != loaded)
        std::abort();
    return 0;
}
