#pragma once

namespace Orvex {
class IObserver;
}

namespace Revana {

class CPlaybackExternal;

// Record playback. Observers registered here receive the results of every instant playback the manager
// made (business 19, Revana::CPlaybackParam) on the host's threads.
class CPlaybackManagerExternal
{
public:
    virtual ~CPlaybackManagerExternal() = default;
    virtual bool RegisterObserver(Orvex::IObserver* pObserver) = 0;
    virtual bool UnRegisterObserver(Orvex::IObserver* pObserver) = 0;

    // A new instant playback, owned by the caller until it hands it back with DestroyPlayback; null when
    // the manager cannot make one.
    virtual CPlaybackExternal* CreatePlayback() { return nullptr; }
    // Stops the playback and deletes it. Null, or an object this manager did not make, is ignored.
    virtual void DestroyPlayback(CPlaybackExternal* pPlayback) { (void)pPlayback; }
};

} // namespace Revana
