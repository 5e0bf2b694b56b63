#pragma once

#include <QList>
#include <QSet>
#include <QString>

// A supported board whose hid_open_path failed during an enumeration.
struct OpenFailure
{
    QString path;
    int error = 0;  // errno right after the call
    QString reason; // its text, or hidapi's own when errno was left 0
};

// Says why a supported board the scan found could not be opened, so that a
// user without the access rule is not left at an empty device list: one
// warning for a node when it is first refused (again after it opened or
// left), nothing for a board that went away between the listing and the
// open, and the access tip once per run.
class RefusedBoards
{
public:
    enum class Kind { Gone, AccessDenied, Other };
    static Kind kindOf(int error);

    // The failures of one pass. True when the access tip is due now: the
    // first board refused for want of access since this object was made.
    bool notePass(const QList<OpenFailure> &failures);

    // Where this build installs the boards' access rule, and where the
    // README's manual route puts it.
    static QString installedRulePath();
    static QString manualRulePath();

private:
    static QString warningFor(const OpenFailure &failure, Kind kind);

    QSet<QString> m_refused;
    bool m_tipGiven = false;
};
