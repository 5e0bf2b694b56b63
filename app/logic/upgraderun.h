#pragma once

#include "protocolsizes.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>

// One board a firmware transfer was started on, as it was at Start.
struct UpgradedBoard
{
    using Uid = std::array<uint8_t, kDeviceUidSize>;

    quint8 side = 0;
    QString path;          // the path its worker served
    Uid uid{};             // bytes 0..11 of its entry's identity for that side
    int runRole = 0;
    QString imageVersion;  // the "Version" of the image sent

    // The board that connects with `path` and `uid` is this one: either
    // matches. An all-zero identity was never read and matches nothing.
    bool sameBoard(const QString &otherPath, const Uid &otherUid) const;
    // The first 12 bytes of an entry's identity block.
    template <size_t N>
    static Uid uidOf(const std::array<uint8_t, N> &identity)
    {
        static_assert(N >= kDeviceUidSize, "the block is shorter than a board's identity");
        Uid uid{};
        for (size_t i = 0; i < uid.size(); ++i)
            uid[i] = identity[i];
        return uid;
    }
    // "1P" for role 0, "2P" for role 1; for any other role the side names it.
    QString roleText() const;
    // A board that reports `reportedVersion` runs the image sent: the same
    // text, case and all. A board still on its old firmware, or in a loader,
    // reports another.
    bool runsImage(const QString &reportedVersion) const;
};

// The bookkeeping of one upgrade run, from Start until every started side
// has reported, and what waits for its end: a scan pass asked for meanwhile,
// a close of the window, the first connection of each upgraded board.
// The masks are the upgrade's own (bit 1 << side), apart from the write
// cycle's.
class UpgradeRun
{
public:
    // A new run on `boards` (at most one per side); the earlier run is gone.
    void begin(const QList<UpgradedBoard> &boards);
    // A side's result. False, and nothing changes, for a side that was not
    // started or has reported already.
    bool report(quint8 side, bool succeeded);

    // Started and some started side has not reported yet.
    bool running() const;
    // Started and its end not taken yet: the window stays locked until then.
    bool inProgress() const { return m_started != 0 && !m_ended; }
    // True once: every started side has reported and no result tip is open.
    bool takeEnd();
    bool everySucceeded() const { return m_started != 0 && m_succeeded == m_started; }
    bool anySucceeded() const { return m_succeeded != 0; }
    const UpgradedBoard *board(quint8 side) const;

    // The board whose transfer succeeded that connects with `path` and
    // `uid`, the first time it does; null when none, or seen before.
    const UpgradedBoard *firstReturn(const QString &path, const UpgradedBoard::Uid &uid);

    // --- what waits for the end of the run ---------------------------------------
    // A pass asked for while the transfer runs: one is kept, with the
    // after-upgrade flag of any request.
    void deferPass(bool afterUpgrade);
    // Takes the deferred pass (false: none); its flag in *afterUpgrade.
    bool takeDeferredPass(bool *afterUpgrade);
    bool closeDeferred = false;
    // Result tips of this run still open; the run ends only after the last.
    int tipsOpen = 0;

private:
    bool allReported() const { return m_started != 0 && (m_succeeded | m_failed) == m_started; }

    // The sides started, and those that reported success or failure.
    quint8 m_started = 0;
    quint8 m_succeeded = 0;
    quint8 m_failed = 0;
    QList<UpgradedBoard> m_boards;
    QList<bool> m_returned;
    bool m_ended = false;
    bool m_passDeferred = false;
    bool m_deferredAfterUpgrade = false;
};
