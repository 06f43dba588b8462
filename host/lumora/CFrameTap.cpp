#include "lumora/CFrameTap.h"

#include <chrono>

namespace Lumora {

void CFrameTap::Offer(const char* pData, size_t nSize, unsigned long long nFrameTimeMs)
{
    auto pFrame = std::make_shared<Frame>();
    pFrame->bytes = QByteArray(pData, static_cast<int>(nSize));
    pFrame->nFrameTimeMs = nFrameTimeMs;
    pFrame->nArrivalMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
    std::shared_ptr<ISink> pSink;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        pFrame->nSequence = ++m_nSequence;
        m_pNewest = pFrame;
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

void CFrameTap::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pNewest.reset();
    m_nSequence = 0;
}

CFrameTap::FramePtr CFrameTap::Newest() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pNewest;
}

void CFrameTap::SetSink(std::shared_ptr<ISink> pSink)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pSink = std::move(pSink);
}

void CFrameTap::RemoveSink(const ISink* pSink)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pSink.get() == pSink)
        m_pSink.reset();
}

bool CFrameTap::IsJpeg(const QByteArray& bytes)
{
    return bytes.size() >= 4 && static_cast<unsigned char>(bytes[0]) == 0xFF
           && static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

} // namespace Lumora
