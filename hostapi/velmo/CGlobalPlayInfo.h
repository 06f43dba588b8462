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
    void IncreasePreviewCount(const QString& strChannelId, int nType);
    // Never goes below zero.
    void DecreasePreviewCount(const QString& strChannelId, int nType);
    bool IsRunningPreview(const QString& strChannelId, int nType) const;
    int GetPreviewCount(const QString& strChannelId, int nType) const;

    void IncreaseRemoteRecord(const QString& strChannelId, int nType);
    void DecreaseRemoteRecord(const QString& strChannelId, int nType);
    bool IsRemoteRecord(const QString& strChannelId, int nType) const;

    // The one player whose sound is on; another player taking the sound stops the previous one.
    void SaveOpenSoundPreviewInstance(void* pInstance);
    void SaveOpenSoundPlaybackInstance(void* pInstance);
    void StopSoundWithInstance(void* pInstance);
    void DetachComponent(void* pInstance);
    void* GetOpenSoundInstance() const;

private:
    mutable QMutex m_mutex;
    QHash<QString, int> m_hashPreview;        // key: type + '|' + channel id
    QHash<QString, int> m_hashRemoteRecord;
    void* m_pSoundInstance = nullptr;
};

} // namespace Velmo

template <>
Velmo::CGlobalPlayInfo& RuRAV::KvSingleton<Velmo::CGlobalPlayInfo>::Instance();
