/*
 * Stamps each offer with an arrival time and a sequence number under m_mutex. The offer is stored
 * as the newest picture or in the run of packets since a key frame, then passed to the sink after
 * the lock is released. Coded streams store only an encoder for their newest picture, which Newest
 * runs on the reader's thread.
 */
#include "lumora/CFrameTap.h"

#include <chrono>

namespace Lumora {

namespace {

long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void CFrameTap::Offer(const char* pData, size_t nSize, unsigned long long nFrameTimeMs)
{
    auto pFrame = std::make_shared<Frame>();
    // The bytes are copied, so pData need not outlive the call.
    pFrame->bytes = QByteArray(pData, static_cast<int>(nSize));
    pFrame->nFrameTimeMs = nFrameTimeMs;
    pFrame->nArrivalMs = NowMs();
    std::shared_ptr<ISink> pSink;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        pFrame->nSequence = ++m_nSequence;
        m_pNewest = pFrame;
        // The sink is copied under the lock and called outside it, so it stays alive if RemoveSink
        // runs meanwhile, and it may call back into the tap.
        pSink = m_pSink;
    }
    if (pSink)
        pSink->OnFrame(pFrame);
}

void CFrameTap::EndStream()
{
    std::shared_ptr<ISink> pSink;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        pSink = m_pSink;
    }
    if (pSink)
        pSink->OnStreamEnd();
}

void CFrameTap::OfferPacket(const std::shared_ptr<Frame>& pPacket)
{
    pPacket->nArrivalMs = NowMs();
    std::shared_ptr<ISink> pSink;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        pPacket->nSequence = ++m_nSequence;
        if (pPacket->bKeyFrame) {
            m_vecGop.clear();
            m_nGopBytes = 0;
        }
        const size_t nBytes = static_cast<size_t>(pPacket->bytes.size());
        // Packets before the first key frame are not kept; a run starts only with a key frame.
        if (pPacket->bKeyFrame || !m_vecGop.empty()) {
            // Past either cap the run is emptied and, being empty, stays so until the next key
            // frame; the 1025th packet of a run clears it.
            if (m_vecGop.size() < kMaxGopPackets && m_nGopBytes + nBytes <= kMaxGopBytes) {
                m_vecGop.push_back(pPacket);
                m_nGopBytes += nBytes;
            } else {
                m_vecGop.clear();
                m_nGopBytes = 0;
            }
        }
        pSink = m_pSink;
    }
    if (pSink)
        pSink->OnFrame(pPacket);
}

void CFrameTap::OfferPicture(std::function<QByteArray()> fnJpeg, unsigned long long nFrameTimeMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fnNewestJpeg = std::move(fnJpeg);
    m_nNewestPictureMs = nFrameTimeMs;
}

void CFrameTap::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pNewest.reset();
    m_nSequence = 0;
    m_fnNewestJpeg = nullptr;
    m_nNewestPictureMs = 0;
    m_vecGop.clear();
    m_nGopBytes = 0;
}

CFrameTap::FramePtr CFrameTap::Newest() const
{
    std::function<QByteArray()> fnJpeg;
    unsigned long long nFrameTimeMs = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A picture from Offer wins over a coded stream's encoder; with neither, the result is
        // null.
        if (m_pNewest || !m_fnNewestJpeg)
            return m_pNewest;
        fnJpeg = m_fnNewestJpeg;
        nFrameTimeMs = m_nNewestPictureMs;
    }
    // Encoded outside the lock: the player's thread goes on offering meanwhile.
    auto pFrame = std::make_shared<Frame>();
    pFrame->bytes = fnJpeg();
    if (pFrame->bytes.isEmpty())
        return nullptr;
    pFrame->nFrameTimeMs = nFrameTimeMs;
    pFrame->nArrivalMs = NowMs();
    return pFrame;
}

std::vector<CFrameTap::FramePtr> CFrameTap::StartFrames() const
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A coded stream returns its run even when empty, never a JPEG. Other streams fall back to
        // Newest, which is called after the lock is released because it takes the lock itself.
        if (!m_vecGop.empty() || m_fnNewestJpeg)
            return m_vecGop;
    }
    FramePtr pNewest = Newest();
    return pNewest ? std::vector<FramePtr>{pNewest} : std::vector<FramePtr>();
}

void CFrameTap::SetSink(std::shared_ptr<ISink> pSink)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pSink = std::move(pSink);
}

void CFrameTap::RemoveSink(const ISink* pSink)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Comparing pointers lets an old sink remove itself without dropping a newer one.
    if (m_pSink.get() == pSink)
        m_pSink.reset();
}

bool CFrameTap::IsJpeg(const QByteArray& bytes)
{
    // The size check also requires a fourth byte after these three.
    return bytes.size() >= 4 && static_cast<unsigned char>(bytes[0]) == 0xFF
           && static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

} // namespace Lumora
