#pragma once
#include <string>

struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;

namespace Lumora {

// Decodes the packets of one H.264 or H.265 stream with libavcodec, with frame threads on large
// pictures. When the player falls behind it may ask for key frames only (SetKeyFramesOnly), which
// drops the frames between them instead of queueing them. Not thread-safe: the player's thread only.
class CVideoDecoder
{
public:
    enum Result
    {
        Result_Frame, // pFrame holds a picture
        Result_Again, // the decoder wants more packets
        Result_Error, // the packet or the stream is damaged (a few in a row are bad data)
    };

    CVideoDecoder();
    ~CVideoDecoder();
    CVideoDecoder(const CVideoDecoder&) = delete;
    CVideoDecoder& operator=(const CVideoDecoder&) = delete;

    // The stream's parameters (codec, parameter sets); false with the reason in strError.
    bool Open(const AVCodecParameters* pParameters, std::string& strError);
    // Hands one packet to the decoder (null: the end of the stream, to drain it).
    Result Send(const AVPacket* pPacket, std::string& strError);
    // The next decoded picture, if any.
    Result Receive(AVFrame* pFrame, std::string& strError);
    void SetKeyFramesOnly(bool bKeyOnly);
    bool IsKeyFramesOnly() const { return m_bKeyOnly; }

    // Decoder threads for a picture of nWidth x nHeight (0 x 0 when unknown) on nCores.
    static int ThreadsFor(int nWidth, int nHeight, unsigned nCores);

private:
    AVCodecContext* m_pContext = nullptr;
    bool m_bKeyOnly = false;
};

} // namespace Lumora
