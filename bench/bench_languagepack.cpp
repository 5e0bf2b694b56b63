// Loading the language pack, which the window does before it exists: the
// shipped pack, a pack whose one element holds as many entries as a tag
// may, and the refusals of a 1 MB pack of one element and of a pack as
// large as the size cap whose every tag is at the limit. Prints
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

// Keys as long as the form's object names, all different.
QByteArray crowdedElement(const char *name, int count, int first = 0)
{
    QByteArray element = QByteArray("<") + name;
    for (int i = first; i < first + count; ++i)
        element += " ComboBoxTurntableDeadZone_" + QByteArray::number(i) + "=\"some text\"";
    return element + "/>\n";
}

QByteArray pack(const QByteArray &tipsElements)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<language default=\"English\">\n"
           "<type name=\"English\">\n"
        + tipsElements + "</type>\n</language>\n";
}

// Median load time over `runs`; the file is read, never written.
double loadMs(const QString &path, int runs, int *records)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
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

void measure(const char *name, const QString &path, int runs)
{
    int records = 0;
    const double ms = loadMs(path, runs, &records);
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
    QByteArray bytes = pack(crowdedElement("Tips", limit));
    if (!writeFile(path, bytes))
        return 1;
    measure("languagepack_largest_element", path, 5);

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
