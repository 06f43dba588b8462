#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace Lumora {

// Incremental reader of a multipart/x-mixed-replace body, the container of MJPEG over HTTP. Bytes go
// in as they arrive, in pieces of any size; every completed part comes out at once.
//
// Parts are read by their Content-Length when they have one and up to the next delimiter line when
// they do not. Line ends may be CRLF or LF. Bytes between a part and the next delimiter are skipped.
// Memory stays bounded: a part larger than the cap, a header block over 16 KiB, or more than the cap
// of bytes without a delimiter is an error, and the parser stops there.
class CMultipartParser
{
public:
    struct Part
    {
        const char* pData = nullptr; // valid only during the callback
        size_t nSize = 0;
        std::string strContentType; // lower case, empty when the part names none
        long long nFrameTimeMs = 0; // X-Frame-Time, 0 when absent or not a number
    };
    // Return false to stop: Feed returns Status_Stopped and the parser takes no more bytes.
    using PartHandler = std::function<bool(const Part& part)>;

    enum Status
    {
        Status_Ok,      // waiting for more bytes
        Status_End,     // the closing delimiter arrived
        Status_Stopped, // the handler stopped the parser
        Status_Error,   // the bytes are no multipart body, see ErrorText()
    };

    // strBoundary may be empty: the first line starting with "--" then names it.
    CMultipartParser(std::string strBoundary, size_t nMaxPartBytes);

    Status Feed(const char* pData, size_t nSize, const PartHandler& fnPart);
    Status GetStatus() const { return m_eStatus; }
    const std::string& ErrorText() const { return m_strError; }
    size_t PartCount() const { return m_nParts; }

    // The boundary parameter of a Content-Type value (quotes removed), empty when there is none.
    static std::string BoundaryOf(const std::string& strContentType);
    // true for "multipart/x-mixed-replace" (any case, parameters ignored).
    static bool IsMixedReplace(const std::string& strContentType);

private:
    enum State
    {
        State_Delimiter,
        State_Headers,
        State_Body
    };

    bool Step(const PartHandler& fnPart);
    bool ReadDelimiter();
    // After a delimiter line: the headers of a new part follow.
    void StartPart();
    bool ReadHeaders();
    bool ReadBody(const PartHandler& fnPart);
    bool EmitPart(size_t nBegin, size_t nSize, const PartHandler& fnPart);
    bool FindLine(size_t nFrom, size_t& nLineEnd, size_t& nNext) const;
    void Fail(const std::string& strError);
    size_t Buffered() const { return m_strBuffer.size() - m_nPos; }

    std::string m_strDelimiter; // "--" + boundary
    const size_t m_nMaxPartBytes;
    std::string m_strBuffer;
    size_t m_nPos = 0;
    State m_eState = State_Delimiter;
    Status m_eStatus = Status_Ok;
    std::string m_strError;
    size_t m_nSkipped = 0; // bytes passed over while looking for a delimiter
    size_t m_nParts = 0;
    size_t m_nHeaderBytes = 0; // header bytes of the part being read
    size_t m_nScanned = 0;     // body bytes already searched for the delimiter (no length)

    // The part being read.
    long long m_nContentLength = -1;
    std::string m_strPartType;
    long long m_nPartTime = 0;
};

} // namespace Lumora
