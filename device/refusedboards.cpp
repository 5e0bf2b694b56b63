/*
 * Sorts the open failures of a pass by errno and warns about the paths that the previous pass had
 * not refused. The set of refused paths and the tip flag are all that is carried between passes.
 */
#include "refusedboards.h"

#include <QDebug>
#include <QFileInfo>

#include <cerrno>

RefusedBoards::Kind RefusedBoards::kindOf(int error)
{
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return Kind::Gone;
    case EACCES:
    case EPERM:
        return Kind::AccessDenied;
    // An error left at 0 lands here too, so that board is still warned about.
    default:
        return Kind::Other;
    }
}

bool RefusedBoards::notePass(const QList<OpenFailure> &failures)
{
    QSet<QString> refused;
    bool tipDue = false;
    for (const OpenFailure &failure : failures) {
        const Kind kind = kindOf(failure.error);
        // A vanished node also drops out of the set, so a later refusal at its path warns afresh.
        if (kind == Kind::Gone)
            continue;
        refused.insert(failure.path);
        if (!m_refused.contains(failure.path))
            qWarning().noquote() << warningFor(failure, kind);
        if (kind == Kind::AccessDenied && !m_tipGiven) {
            m_tipGiven = true;
            tipDue = true;
        }
    }
    // Replaced, not merged: a path refused in passes 1, 2 and 4 is warned about in 1 and 4.
    m_refused = refused;
    return tipDue;
}

QString RefusedBoards::installedRulePath()
{
    return QStringLiteral(VELTRIX_UDEV_RULE_PATH);
}

QString RefusedBoards::manualRulePath()
{
    return QStringLiteral("/etc/udev/rules.d/") + QFileInfo(installedRulePath()).fileName();
}

QString RefusedBoards::warningFor(const OpenFailure &failure, Kind kind)
{
    const QString opening = QStringLiteral("Cannot open controller board %1: %2.").arg(failure.path, failure.reason);
    if (kind != Kind::AccessDenied)
        return opening;
    // A rule file that exists while access is denied calls for a replug or trigger, not another
    // install.
    for (const QString &rule : {installedRulePath(), manualRulePath()}) {
        if (QFileInfo::exists(rule)) {
            return opening + QStringLiteral(" The access rule %1 is installed; unplug the controller and plug it in again, "
                                            "or run: sudo udevadm trigger --subsystem-match=hidraw --action=change")
                                 .arg(rule);
        }
    }
    // The second argument fills both places of %2.
    return opening + QStringLiteral(" The access rule is not installed (%1 and %2 are missing): install the veltrixoptions "
                                    "package or copy the rule to %2 as the README says, then unplug the controller and plug "
                                    "it in again.")
                         .arg(installedRulePath(), manualRulePath());
}
