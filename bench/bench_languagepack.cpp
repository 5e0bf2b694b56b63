// Loading the language pack, which the window does before it exists: the
// shipped pack; a pack whose one element holds as many entries as the scan
// accepts, with short names and with the longest names sharing a prefix,
// each also without a default (then the default is added and the file
// rewritten, the slowest load); and the refusals of a 1 MB pack of one
// element, of a pack as large as the size cap whose every tag is at the
// limit, and of 10,000 attributes sharing a 374-byte prefix. Prints
// "name value ms" (medians); records and sizes go to stderr.

#include "benchsupport.h"
#include "languagefile.h"
#include "languagepack.h"
#include "tagscan.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void discardMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

const QByteArray kFormName = "ComboBoxTurntableDeadZone_";

// Keys that share `prefix` (by default as long as the form's object
// names), all different.
QByteArray crowdedElement(const char *name, int count, const QByteArray &prefix = kFormName)
{
    QByteArray element = QByteArray("<") + name;
    for (int i = 0; i < count; ++i)
        element += " " + prefix + QByteArray::number(i) + "=\"some text\"";
    return element + "/>\n";
}

QByteArray pack(const QByteArray &tipsElements, bool withDefault = true)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<language" + QByteArray(withDefault ? " default=\"English\"" : "")
        + ">\n<type name=\"English\">\n" + tipsElements + "</type>\n</language>\n";
}

bool accepted(const QByteArray &bytes)
{
    const TagScan::Result scan = TagScan::scan(bytes);
    return scan.crowdedTagOffset < 0 && scan.crowdedFileOffset < 0 && scan.longNameOffset < 0
        && scan.costlyFileOffset < 0;
}

// The most attributes sharing `prefix` one element may hold.
int largestAccepted(const QByteArray &prefix)
{
    int low = 1;
    int high = TagScan::kMaxAttributesPerTag + 1;
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        (accepted(pack(crowdedElement("Tips", middle, prefix))) ? low : high) = middle;
    }
    return low;
}

bool writeFile(const QString &path, const QByteArray &bytes);

// Median load time over `runs`; a file without a default gets its bytes
// back before each run, so every run adds the default.
double loadMs(const QString &path, int runs, int *records, const QByteArray &bytes)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (!bytes.isNull() && !writeFile(path, bytes))
            return -1;
        const Bench::Clock::time_point start = Bench::Clock::now();
        LanguagePack languages(path);
        times.push_back(Bench::msBetween(start, Bench::Clock::now()));
        *records = languages.languageRecords.size();
    }
    return Bench::median(times);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

void printRow(const char *name, double ms, int records, qint64 bytes)
{
    std::printf("%s %.2f ms\n", name, ms);
    std::fprintf(stderr, "  %s: %d record(s), %lld bytes\n", name, records, static_cast<long long>(bytes));
    std::fflush(stdout);
}

} // namespace

void measure(const char *name, const QString &path, int runs, const QByteArray &rewritten = QByteArray())
{
    int records = 0;
    const double ms = loadMs(path, runs, &records, rewritten);
    printRow(name, ms, records, QFile(path).size());
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(discardMessage);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString path = dir.filePath(QStringLiteral("languagepack.xml"));

    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(VELTRIX_LANGUAGE_PACK), path))
        return 1;
    measure("languagepack_shipped", path, 21);

    const int limit = TagScan::kMaxAttributesPerTag;
    const int formNames = largestAccepted(kFormName);
    std::fprintf(stderr, "  largest element: %d attributes of %d-byte prefix\n", formNames, kFormName.size());
    QByteArray bytes = pack(crowdedElement("Tips", formNames));
    if (!writeFile(path, bytes))
        return 1;
    measure("languagepack_largest_element", path, 5);
    measure("languagepack_largest_element_no_default", path, 5, pack(crowdedElement("Tips", formNames), false));

    // Names as long as the scan allows, all but their numbers alike.
    const QByteArray longPrefix(TagScan::kMaxAttributeNameLength - 5, 'n');
    const int longNames = largestAccepted(longPrefix);
    std::fprintf(stderr, "  longest names: %d attributes of %d-byte prefix\n", longNames, longPrefix.size());
    measure("languagepack_longest_names_no_default", path, 5, pack(crowdedElement("Tips", longNames, longPrefix), false));

    // As many as a tag may hold, names sharing a 374-byte prefix (3.8 MB):
    // the parser would take seconds to tell them apart.
    bytes = pack(crowdedElement("Tips", limit, QByteArray(374, 'p')), false);
    if (!writeFile(path, bytes))
        return 1;
    measure("languagepack_refused_shared_prefix", path, 5);

    // Every element at the limit, as many as the size cap lets in: refused
    // by the scan, it would take the parser seconds.
    QByteArray elements;
    const QByteArray one = crowdedElement("Tips", limit);
    while (elements.size() + one.size() + 200 < LanguageFile::kMaxSize)
        elements += one;
    bytes = pack(elements);
    if (!writeFile(path, bytes))
        return 1;
    measure("languagepack_refused_crowded_file", path, 5);

    QByteArray megabyte = "<language default=\"English\"><type name=\"English\"><Tips";
    for (int i = 0; megabyte.size() < 1024 * 1024; ++i)
        megabyte += " k" + QByteArray::number(i) + "=\"v\"";
    bytes = megabyte + "/></type></language>\n";
    if (!writeFile(path, bytes))
        return 1;
    measure("languagepack_refused_1mb", path, 11);
    return 0;
}
