#pragma once
#include <QHash>
#include <QMutex>
#include <QString>

#include "rurav/KvSingleton.h"

namespace Velmo {

// Process-wide play bookkeeping shared by every module: how many previews of each channel run (per count
// type), which channels record remotely, and which player owns the sound. Thread-safe.
class CGlobalPlayInfo
{
public:
    // Remote-record count types beside the stream types: a start or a stop asked of the device whose
    // result has not come back yet.
    static constexpr int kRemoteRecordStartPending = 99;
    static constexpr int kRemoteRecordStopPending = 100;

    void IncreasePreviewCount(const QString& strChannelId, int nType);
    // Never goes below zero.
    void DecreasePreviewCount(const QString& strChannelId, int nType);
    bool IsRunningPreview(const QString& strChannelId, int nType) const;
    int GetPreviewCount(const QString& strChannelId, int nType) const;

    void IncreaseRemoteRecord(const QString& strChannelId, int nType);
    void DecreaseRemoteRecord(const QString& strChannelId, int nType);
    bool IsRemoteRecord(const QString& strChannelId, int nType) const;

    // Counts are keyed by channel id and count type (a stream type, or a state such as a pending start);
    // a channel/type that was never increased counts 0.
    int GetRemoteRecordCount(const QString& strChannelId, int nType) const;

    // The one player whose sound is on. Saving another instance takes the sound from the previous one:
    // players play their audio only while GetOpenSoundInstance() is themselves. The forms without an
    // instance act on the current one; the forms with one act only when it is the current one.
    void SaveOpenSoundPreviewInstance(void* pInstance);
    void SaveOpenSoundPlaybackInstance(void* pInstance);
    void StopSoundWithInstance(void* pInstance);
    void StopSoundWithInstance();
    // A player that goes away releases the sound output it holds.
    void DetachComponent(void* pInstance);
    void DetachComponent();
    void* GetOpenSoundInstance() const;
    // true when the current sound instance was saved as a playback (false: a preview, or none).
    bool IsOpenSoundPlayback() const;

private:
    mutable QMutex m_mutex;
    QHash<QString, int> m_hashPreview; // key: type + '|' + channel id
    QHash<QString, int> m_hashRemoteRecord;
    void* m_pSoundInstance = nullptr;
    bool m_bSoundPlayback = false;
};

} // namespace Velmo

template <>
Velmo::CGlobalPlayInfo& RuRAV::KvSingleton<Velmo::CGlobalPlayInfo>::Instance();
