/*
 * Serves a WAV file as a real-time microphone. Load reads the whole file, walks its RIFF chunks,
 * checks the fmt chunk and copies the data chunk's samples. Read hands out nCount samples only
 * once their playing time since the first Read has passed, and wraps to the file's start at its
 * end. Stop ends any wait for good.
 */
#include "vocel/CWavFileSource.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "kvl/HostLog.h"

namespace Vocel {

namespace {

uint32_t U32(const unsigned char* p)
{
    // p[3] is widened to uint32_t first, so shifting it by 24 stays unsigned.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t U16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

} // namespace

CWavFileSource::CWavFileSource(const std::string& strPath)
{
    std::string strError;
    if (!Load(strPath, m_vecSamples, strError))
        HOST_LOG_ERROR("the microphone file %s cannot be used: %s", strPath.c_str(), strError.c_str());
}

bool CWavFileSource::Load(const std::string& strPath, std::vector<int16_t>& vecSamples, std::string& strError)
{
    std::ifstream file(strPath, std::ios::binary);
    if (!file) {
        strError = "it cannot be opened";
        return false;
    }
    const std::vector<unsigned char> vecBytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (vecBytes.size() < 12 || std::memcmp(vecBytes.data(), "RIFF", 4) != 0
        || std::memcmp(vecBytes.data() + 8, "WAVE", 4) != 0) {
        strError = "not a WAV file";
        return false;
    }
    bool bFormat = false;
    size_t nPos = 12;
    // Each chunk is a 4-byte id, a 4-byte little-endian size, then a body padded to an even
    // length.
    while (nPos + 8 <= vecBytes.size()) {
        const unsigned char* pChunk = vecBytes.data() + nPos;
        const size_t nSize = U32(pChunk + 4);
        // A size claiming more than remains is clipped: a size of 1000 with 400 bytes left gives
        // 400.
        const size_t nBody = std::min(nSize, vecBytes.size() - nPos - 8);
        if (std::memcmp(pChunk, "fmt ", 4) == 0 && nBody >= 16) {
            const unsigned char* p = pChunk + 8;
            // Format tag 1 (PCM) at offset 0, channels at 2, sample rate at 4, bits per sample at
            // 14.
            if (U16(p) != 1 || U16(p + 2) != 1 || U32(p + 4) != static_cast<uint32_t>(kSampleRate)
                || U16(p + 14) != 16) {
                strError = "not 16-bit mono PCM at 8000 Hz";
                return false;
            }
            bFormat = true;
        } else if (std::memcmp(pChunk, "data", 4) == 0 && bFormat) {
            // nBody / 2 drops an odd trailing byte.
            vecSamples.resize(nBody / 2);
            std::memcpy(vecSamples.data(), pChunk + 8, vecSamples.size() * 2);
            if (vecSamples.empty())
                strError = "no sound in it";
            return !vecSamples.empty();
        }
        // An odd size is followed by one pad byte: a size of 7 moves on by 16.
        nPos += 8 + nSize + (nSize & 1);
    }
    strError = "no format or no data chunk";
    return false;
}

size_t CWavFileSource::Read(int16_t* pSamples, size_t nCount, int nTimeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_vecSamples.empty() || nCount == 0)
        return 0;
    const auto tNow = std::chrono::steady_clock::now();
    // The first Read starts the clock.
    if (m_nGiven == 0)
        m_tStart = tNow;
    // The sound is there once its last sample has been "spoken".
    const auto tReady = m_tStart + std::chrono::microseconds((m_nGiven + nCount) * 1000000ULL / kSampleRate);
    // When even the full wait allowed by the interface would not reach tReady, this returns 0 at
    // once instead of sleeping.
    if (tReady
        > tNow + std::chrono::milliseconds(nTimeoutMs) + std::chrono::microseconds(nCount * 1000000ULL / kSampleRate))
        return 0;
    // The predicate tests only m_bStopped, so the wait lasts until tReady unless Stop comes first.
    m_cond.wait_until(lock, tReady, [this] { return m_bStopped; });
    if (m_bStopped)
        return 0;
    for (size_t i = 0; i < nCount; ++i) {
        pSamples[i] = m_vecSamples[m_nPos];
        // Wraps back to the first sample, so the file loops.
        m_nPos = (m_nPos + 1) % m_vecSamples.size();
    }
    m_nGiven += nCount;
    return nCount;
}

void CWavFileSource::Stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStopped = true;
    m_cond.notify_all();
}

} // namespace Vocel
