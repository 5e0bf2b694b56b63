/*
 * Tracks an upgrade run with one bit per side. begin marks the started sides, report files one
 * result for each, and takeEnd hands out the end once. firstReturn recognises upgraded boards as
 * they reconnect, using m_returned, which runs parallel to m_boards.
 */
#include "upgraderun.h"

#include <algorithm>

bool UpgradedBoard::sameBoard(const QString &otherPath, const Uid &otherUid) const
{
    // Two empty paths do not count as a match; the identity then decides.
    if (!path.isEmpty() && path == otherPath)
        return true;
    const bool read = std::any_of(uid.begin(), uid.end(), [](uint8_t b) { return b != 0; });
    return read && uid == otherUid;
}

QString UpgradedBoard::roleText() const
{
    int shown = runRole;
    // A role such as 255 falls back to the side, so a board on side 1 is named 2P.
    if (shown != 0 && shown != 1)
        shown = side;
    return shown == 0 ? QStringLiteral("1P") : QStringLiteral("2P");
}

bool UpgradedBoard::runsImage(const QString &reportedVersion) const
{
    return !imageVersion.isEmpty() && reportedVersion == imageVersion;
}

void UpgradeRun::begin(const QList<UpgradedBoard> &boards)
{
    m_started = 0;
    m_succeeded = 0;
    m_failed = 0;
    m_ended = false;
    m_boards.clear();
    m_returned.clear();
    for (const UpgradedBoard &b : boards) {
        // The first board of a side wins; a duplicate or a side above 1 is dropped. Boards on
        // sides 0 and 1 make m_started 3.
        if (b.side > 1 || (m_started & (1u << b.side)))
            continue;
        m_started |= quint8(1u << b.side);
        m_boards.append(b);
        m_returned.append(false);
    }
}

bool UpgradeRun::report(quint8 side, bool succeeded)
{
    if (side > 1)
        return false;
    const quint8 bit = quint8(1u << side);
    // Each side reports once, so a late second result cannot turn a success into a failure.
    if (!(m_started & bit) || ((m_succeeded | m_failed) & bit))
        return false;
    if (succeeded)
        m_succeeded |= bit;
    else
        m_failed |= bit;
    return true;
}

bool UpgradeRun::running() const
{
    return m_started != 0 && !allReported();
}

bool UpgradeRun::takeEnd()
{
    if (m_ended || !allReported() || tipsOpen > 0)
        return false;
    // Later calls return false until begin clears this.
    m_ended = true;
    return true;
}

const UpgradedBoard *UpgradeRun::board(quint8 side) const
{
    for (const UpgradedBoard &b : m_boards) {
        // The pointer leads into m_boards and is good only until the next begin.
        if (b.side == side)
            return &b;
    }
    return nullptr;
}

const UpgradedBoard *UpgradeRun::firstReturn(const QString &path, const UpgradedBoard::Uid &uid)
{
    for (int i = 0; i < m_boards.size(); ++i) {
        // A board whose transfer failed is passed over, even if its path or identity matches.
        const bool upgraded = m_succeeded & (1u << m_boards.at(i).side);
        if (upgraded && !m_returned.at(i) && m_boards.at(i).sameBoard(path, uid)) {
            m_returned[i] = true;
            return &m_boards.at(i);
        }
    }
    return nullptr;
}

void UpgradeRun::deferPass(bool afterUpgrade)
{
    m_passDeferred = true;
    // Once a request has set the flag, a later one without it cannot clear it.
    m_deferredAfterUpgrade = m_deferredAfterUpgrade || afterUpgrade;
}

bool UpgradeRun::takeDeferredPass(bool *afterUpgrade)
{
    const bool deferred = m_passDeferred;
    // The flag is handed out before it is cleared below.
    if (afterUpgrade)
        *afterUpgrade = m_deferredAfterUpgrade;
    m_passDeferred = false;
    m_deferredAfterUpgrade = false;
    return deferred;
}
