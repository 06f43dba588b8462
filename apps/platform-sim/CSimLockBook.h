#pragma once

#include <json/json.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace PyrandelSim {

// The video locks of the platform: a channel is locked by at most one user. While it is, other
// users get no live stream of it, and locking it ends the live streams other users are watching.
// Thread-safe.
class CSimLockBook
{
public:
    // One live stream of a channel watched by a user. The stream asks it, between frames, whether
    // another user has locked the channel since.
    class CViewer
    {
    public:
        CViewer(std::string strChannel, std::string strUser);
        // True, with the locking user, once another user has locked the channel.
        bool LockedBy(std::string& strUser) const;

    private:
        friend class CSimLockBook;
        void MarkLocked(const std::string& strUser);

        const std::string m_strChannel;
        const std::string m_strUser;
        mutable std::mutex m_mutex;
        bool m_bLocked = false;
        std::string m_strLockedBy;
    };

    enum class EResult
    {
        Done,        // locked, unlocked, or already so
        HeldByOther, // the channel is locked by another user
    };

    // Locks (bLock) or unlocks strChannel for strUser. Unlocking a channel nobody locked is done.
    // A new lock ends the live streams of the channel that other users watch.
    EResult Lock(const std::string& strChannel, const std::string& strUser, bool bLock);
    // The user holding the channel's lock, empty when none.
    std::string Holder(const std::string& strChannel) const;
    // The channel is locked by someone other than strUser.
    bool IsLockedAgainst(const std::string& strChannel, const std::string& strUser) const;
    // Registers a live stream; it counts for as long as the caller keeps the viewer. Null when the
    // channel is locked by another user (checked and registered at once, so no lock slips between).
    std::shared_ptr<CViewer> Watch(const std::string& strChannel, const std::string& strUser);
    // {"locks": [{"channel", "user"}...]} in channel order.
    Json::Value List() const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_mapHolder; // channel -> user
    std::vector<std::weak_ptr<CViewer>> m_vecViewers;
};

} // namespace PyrandelSim
