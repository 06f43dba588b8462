/*
 * Keeps reference counts of live previews and remote recordings per channel and count type, and
 * the single open sound instance with a flag telling whether it plays a recording. Every method
 * works under m_mutex. Decreasing a missing key does nothing and a count is erased when it reaches
 * zero, so a key absent from a hash means zero. The sound slot holds one opaque pointer: saving
 * replaces any previous one, and the pointer-taking stop clears it only for its own owner.
 */
#include "velmo/CGlobalPlayInfo.h"

#include <QMutexLocker>

namespace Velmo {

namespace {
QString KeyOf(const QString& strChannelId, int nType)
{
    // Example: type 1 and channel "A7" give "1|A7"; the type is a number with no '|', so type 1
    // with "2X" and type 12 with "X" stay distinct keys.
    return QString::number(nType) + QLatin1Char('|') + strChannelId;
}

void Increase(QHash<QString, int>& hashCount, const QString& strKey)
{
    ++hashCount[strKey];
}

void Decrease(QHash<QString, int>& hashCount, const QString& strKey)
{
    // A stop reported twice (a closed cell and a lost stream, say) must not hide the next start.
    auto it = hashCount.find(strKey);
    if (it == hashCount.end())
        return;
    // No entry is kept at zero or below, so CountOf's default of 0 covers every stopped channel.
    if (--it.value() <= 0)
        hashCount.erase(it);
}

int CountOf(const QHash<QString, int>& hashCount, const QString& strKey)
{
    return hashCount.value(strKey, 0);
}
} // namespace

void CGlobalPlayInfo::IncreasePreviewCount(const QString& strChannelId, int nType)
{
    QMutexLocker locker(&m_mutex);
    Increase(m_hashPreview, KeyOf(strChannelId, nType));
}

void CGlobalPlayInfo::DecreasePreviewCount(const QString& strChannelId, int nType)
{
    QMutexLocker locker(&m_mutex);
    Decrease(m_hashPreview, KeyOf(strChannelId, nType));
}

bool CGlobalPlayInfo::IsRunningPreview(const QString& strChannelId, int nType) const
{
    return GetPreviewCount(strChannelId, nType) > 0;
}

int CGlobalPlayInfo::GetPreviewCount(const QString& strChannelId, int nType) const
{
    QMutexLocker locker(&m_mutex);
    return CountOf(m_hashPreview, KeyOf(strChannelId, nType));
}

void CGlobalPlayInfo::IncreaseRemoteRecord(const QString& strChannelId, int nType)
{
    QMutexLocker locker(&m_mutex);
    Increase(m_hashRemoteRecord, KeyOf(strChannelId, nType));
}

void CGlobalPlayInfo::DecreaseRemoteRecord(const QString& strChannelId, int nType)
{
    QMutexLocker locker(&m_mutex);
    Decrease(m_hashRemoteRecord, KeyOf(strChannelId, nType));
}

bool CGlobalPlayInfo::IsRemoteRecord(const QString& strChannelId, int nType) const
{
    return GetRemoteRecordCount(strChannelId, nType) > 0;
}

int CGlobalPlayInfo::GetRemoteRecordCount(const QString& strChannelId, int nType) const
{
    QMutexLocker locker(&m_mutex);
    return CountOf(m_hashRemoteRecord, KeyOf(strChannelId, nType));
}

void CGlobalPlayInfo::SaveOpenSoundPreviewInstance(void* pInstance)
{
    QMutexLocker locker(&m_mutex);
    m_pSoundInstance = pInstance;
    m_bSoundPlayback = false;
}

void CGlobalPlayInfo::SaveOpenSoundPlaybackInstance(void* pInstance)
{
    QMutexLocker locker(&m_mutex);
    m_pSoundInstance = pInstance;
    // A null instance leaves the flag false, so playback is never reported without an instance.
    m_bSoundPlayback = pInstance != nullptr;
}

void CGlobalPlayInfo::StopSoundWithInstance(void* pInstance)
{
    DetachComponent(pInstance);
}

void CGlobalPlayInfo::StopSoundWithInstance()
{
    DetachComponent();
}

void CGlobalPlayInfo::DetachComponent(void* pInstance)
{
    QMutexLocker locker(&m_mutex);
    // A null pointer or another owner's pointer changes nothing, so an old player stopping cannot
    // silence the one that replaced it.
    if (pInstance && pInstance == m_pSoundInstance) {
        m_pSoundInstance = nullptr;
        m_bSoundPlayback = false;
    }
}

void CGlobalPlayInfo::DetachComponent()
{
    QMutexLocker locker(&m_mutex);
    m_pSoundInstance = nullptr;
    m_bSoundPlayback = false;
}

void* CGlobalPlayInfo::GetOpenSoundInstance() const
{
    QMutexLocker locker(&m_mutex);
    return m_pSoundInstance;
}

bool CGlobalPlayInfo::IsOpenSoundPlayback() const
{
    QMutexLocker locker(&m_mutex);
    return m_bSoundPlayback;
}

} // namespace Velmo

// The function-local static is built on the first call, and the language initialises it once even
// when first calls race.
template <>
Velmo::CGlobalPlayInfo& RuRAV::KvSingleton<Velmo::CGlobalPlayInfo>::Instance()
{
    // Plain data: safe to destroy at exit, after the application object.
    static Velmo::CGlobalPlayInfo s_instance;
    return s_instance;
}
