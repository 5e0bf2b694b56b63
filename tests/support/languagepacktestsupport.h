/*
 * Gives tests file helpers, a record comparison and a scoped message collector, and reruns
 * permission rows without root rights. The macro at the end calls runRowUnprivileged, which as
 * root starts this same executable under setpriv for the current row only. The child enters the
 * same macro, gets RunHere because it is no longer root, and goes on into the row's body. The
 * parent judges the child's exit and output, and the macro turns that into a return, a skip or a
 * failure. MessageLog reaches its object through one static pointer, so its scopes must follow one
 * another, not nest.
 */
#pragma once

// Helpers shared by the language pack tests.

#include "languagerecord.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace LanguagePackTest {

// What a missing or blank file is given.
inline QByteArray defaultDocument()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<language default=\"English\"/>\n";
}

// The UTF-8 byte order mark: U+FEFF encoded in three bytes.
inline QByteArray bom()
{
    return "\xEF\xBB\xBF";
}

// Built from code points, so the text does not depend on the encoding of the source file.
inline QString chinese()
{
    return QString(QChar(0x4E2D)) + QChar(0x6587);
}

// Replaces what the file held. False when it cannot be opened or takes fewer bytes than given; the
// directory must exist already.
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
    // An empty file must not look like an unreadable one, so a null result becomes an empty array
    // that is not null.
    if (bytes.isNull())
        bytes = QByteArray("");
    return bytes;
}

// Zero when the path cannot be examined. A link is followed, so the number is that of its target.
// A file rewritten in place keeps its number, while one renamed over it brings its own.
inline quint64 inodeOf(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return quint64(info.st_ino);
}

// Hidden and System bring in dot files and dangling links, so leftovers of a write show up too.
// Sorting by name gives a fixed order to compare with.
inline QStringList entriesOf(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

// Compares field by field: a text list added to LanguageRecord must be added here too, or
// differences in it go unnoticed.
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
        // Set before the handler is installed, so that the first message already finds its log.
        current() = this;
        previous = qInstallMessageHandler(&MessageLog::handle);
    }
    ~MessageLog()
    {
        // The reverse order of the constructor: the old handler is back before the pointer is
        // cleared, so a message of this thread cannot arrive in between and be dropped.
        qInstallMessageHandler(previous);
        current() = nullptr;
    }
    MessageLog(const MessageLog &) = delete;
    MessageLog &operator=(const MessageLog &) = delete;

    QStringList warnings;
    QStringList debugLines;

private:
    // Qt's message handler is a plain function without a user argument, so the log it writes to
    // has to be found through a static pointer.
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
        // Everything but debug output counts as a warning here, qInfo messages included.
        if (type == QtDebugMsg)
            log->debugLines.append(text);
        else
            log->warnings.append(text);
    }

    QtMessageHandler previous = nullptr;
};

// Permission bits do not bind root, and the tests run as root in CI. There a
// permission row runs again in a child process of this executable as the
// unprivileged user 65534, and passes when the child passes it.
constexpr uid_t kUnprivilegedId = 65534;
// Marks the child process; its presence counts, not its value.
constexpr char kUnprivilegedChildVariable[] = "VELTRIX_UNPRIVILEGED_ROW";

struct ChildRun
{
    // RunHere is the default, so an untouched ChildRun tells the macro to carry on with the row in
    // this process.
    enum class Outcome { RunHere, Passed, Failed, Skipped } outcome = Outcome::RunHere;
    QString message;
};

inline bool isUnprivilegedChild()
{
    return qEnvironmentVariableIsSet(kUnprivilegedChildVariable);
}

// The current row in a child as user 65534, with a directory of its own
// for the temporary files; RunHere when this process can run it itself.
inline ChildRun runRowUnprivileged(const char *testClass)
{
    ChildRun run;
    if (::geteuid() != 0)
        return run;
    // Without this check a child that kept root rights would start a child of its own, and so on
    // without end.
    if (isUnprivilegedChild()) {
        run.outcome = ChildRun::Outcome::Failed;
        run.message = QStringLiteral("the child still runs as root");
        return run;
    }
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) {
        run.outcome = ChildRun::Outcome::Skipped;
        run.message = QStringLiteral("runs as root and setpriv (util-linux) is not installed, "
                                     "so the row cannot run as an unprivileged user");
        return run;
    }
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/veltrix-unprivileged-XXXXXX"));
    // Root created the directory for its owner alone, so the child could not use it until it is
    // handed over. It is removed with its contents when this function returns, after the wait for
    // the child.
    if (!home.isValid()
        || ::chown(QFile::encodeName(home.path()).constData(), kUnprivilegedId, kUnprivilegedId) != 0) {
        run.outcome = ChildRun::Outcome::Failed;
        run.message = QStringLiteral("no directory for the unprivileged child");
        return run;
    }

    // Qt Test's command line form for a single row: function "save" with data tag "locked" gives
    // "save:locked".
    const QString row = QStringLiteral("%1:%2").arg(QLatin1String(QTest::currentTestFunction()),
                                                    QLatin1String(QTest::currentDataTag()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kUnprivilegedChildVariable), QStringLiteral("1"));
    // Temporary files of the child follow TMPDIR, so they land in the directory it owns.
    environment.insert(QStringLiteral("TMPDIR"), home.path());
    environment.insert(QStringLiteral("HOME"), home.path());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(home.path());
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The group and the supplementary groups are dropped along with the user, as root's groups
    // could still grant access that the row expects to be denied.
    child.start(setpriv,
                {QStringLiteral("--reuid=%1").arg(kUnprivilegedId), QStringLiteral("--regid=%1").arg(kUnprivilegedId),
                 QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(), row});
    // False after two minutes or when the start failed; either way the row counts as failed.
    const bool finished = child.waitForFinished(120000);
    const QString output = QString::fromLocal8Bit(child.readAll());
    // The row must have run there, not been skipped or left out.
    const QString passLine = QStringLiteral("PASS   : %1::%2(%3)")
                                 .arg(QLatin1String(testClass), QLatin1String(QTest::currentTestFunction()),
                                      QLatin1String(QTest::currentDataTag()));
    // Exit code 0 alone proves little, as Qt Test also returns it for a skipped row. For class
    // "T", function "save" and tag "locked" the output must contain "PASS   : T::save(locked)".
    const bool passed = finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
        && output.contains(passLine) && !output.contains(QLatin1String("SKIP   :"));
    run.outcome = passed ? ChildRun::Outcome::Passed : ChildRun::Outcome::Failed;
    run.message = QStringLiteral("unprivileged child (%1): %2").arg(row, output);
    return run;
}

} // namespace LanguagePackTest

// At the top of a permission row: as root, runs the row in the
// unprivileged child instead and returns with the child's outcome.
#define VELTRIX_RUN_ROW_UNPRIVILEGED()                                                             \
    do {                                                                                           \
        const LanguagePackTest::ChildRun childRun =                                                \
            LanguagePackTest::runRowUnprivileged(metaObject()->className());                       \
        switch (childRun.outcome) {                                                                \
        case LanguagePackTest::ChildRun::Outcome::RunHere:                                         \
            break;                                                                                 \
        case LanguagePackTest::ChildRun::Outcome::Passed:                                          \
            qInfo("passed as user 65534 in a child process");                                      \
            return;                                                                                \
        case LanguagePackTest::ChildRun::Outcome::Skipped:                                         \
            QSKIP(qPrintable(childRun.message));                                                   \
        case LanguagePackTest::ChildRun::Outcome::Failed:                                          \
            QFAIL(qPrintable(childRun.message));                                                   \
        }                                                                                          \
    } while (false)
