/*
 * Writes played sound to a WAV file. The constructor opens the file for writing, emptying it, and
 * writes a 44-byte header with no data. Each Write appends samples, rewrites the header with the
 * new sizes and flushes. The mutex serializes writers.
 */
#include "vocel/CWavFileSink.h"

#include <cstring>

#include "kvl/HostLog.h"

namespace Vocel {

namespace {

// Little-endian: the least significant byte first.
void PutU32(unsigned char* p, uint32_t n)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(n >> (8 * i));
}

void PutU16(unsigned char* p, uint16_t n)
{
    p[0] = static_cast<unsigned char>(n);
    p[1] = static_cast<unsigned char>(n >> 8);
}

} // namespace

CWavFileSink::CWavFileSink(std::string strPath)
    : m_strPath(std::move(strPath))
{
    m_pFile = std::fopen(m_strPath.c_str(), "wb");
    if (m_pFile == nullptr) {
        HOST_LOG_ERROR("the speaker file %s cannot be written: %s", m_strPath.c_str(), std::strerror(errno));
        return;
    }
    WriteHeader();
}

CWavFileSink::~CWavFileSink()
{
    if (m_pFile != nullptr)
        std::fclose(m_pFile);
}

void CWavFileSink::WriteHeader()
{
    unsigned char header[44] = {};
    std::memcpy(header, "RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus data. After 160
    // samples (320 bytes) it is 356.
    PutU32(header + 4, static_cast<uint32_t>(36 + m_nDataBytes));
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutU32(header + 16, 16);
    PutU16(header + 20, 1); // PCM
    PutU16(header + 22, 1); // mono
    PutU32(header + 24, kSampleRate);
    // Byte rate 8000 × 2 = 16000, and block align 2, for one 16-bit channel.
    PutU32(header + 28, kSampleRate * 2);
    PutU16(header + 32, 2);
    PutU16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    PutU32(header + 40, static_cast<uint32_t>(m_nDataBytes));
    // Seeks back to overwrite the header, then to the end so the next samples append.
    std::fseek(m_pFile, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof(header), m_pFile);
    std::fseek(m_pFile, 0, SEEK_END);
}

void CWavFileSink::Write(const int16_t* pSamples, size_t nCount)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pFile == nullptr || nCount == 0)
        return;
    // WAV data is little-endian, as the samples are on the machines this runs on.
    const size_t nWritten = std::fwrite(pSamples, sizeof(int16_t), nCount, m_pFile);
    // Only what fwrite actually wrote is counted, so the header sizes match the file after a short
    // write.
    m_nDataBytes += nWritten * sizeof(int16_t);
    WriteHeader();
    std::fflush(m_pFile);
}

} // namespace Vocel
