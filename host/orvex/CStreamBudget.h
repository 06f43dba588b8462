#pragma once
#include <cstddef>
#include <string>

namespace Orvex {

// The byte bounds of one HTTP answer that is read as a stream (live video, sound, talk), apart from the
// body the reader consumes. The HTTP library keeps an answer's status line, headers, chunk-size lines and
// trailers in memory as it parses them and only gives up on silence, so a peer that keeps sending them
// would grow the process without end; here every byte the library takes from the connection is counted,
// and the bounds are:
//   - the head (status line and headers, or a whole answer whose body is not read as a stream): at most
//     Limits::nMaxHeadBytes bytes and Limits::nMaxHeadLines lines;
//   - between two pieces of body handed on (a chunk-size line, the trailers): at most Limits::nMaxGapBytes;
//   - an error body: the first Limits::nMaxErrorBody bytes are kept, then reading stops (TakeErrorBody).
// Once a bound is passed the budget stays spent, and Violation() says which bound in words for the log.
//
// Thread: one reading thread; Spent() and Violation() may be read by the same thread afterwards.
class CStreamBudget
{
public:
    struct Limits
    {
        size_t nMaxHeadBytes = 16 * 1024;
        size_t nMaxHeadLines = 100;
        size_t nMaxGapBytes = 16 * 1024;
        size_t nMaxErrorBody = 4 * 1024;
    };

    CStreamBudget();
    explicit CStreamBudget(const Limits& limits);

    // pData[0..nSize) was taken from the connection by the HTTP parser. false once a bound is passed.
    bool OnRead(const char* pData, size_t nSize);
    // The answer's head is complete; from now on only the gap between body pieces is bounded.
    void OnHead();
    // A piece of body was handed on to the reader (nSize may be 0).
    void OnDelivered();
    // Appends what still fits of pData to strBody; false once the cap is reached (stop reading then).
    bool TakeErrorBody(std::string& strBody, const char* pData, size_t nSize) const;

    bool Spent() const { return !m_strViolation.empty(); }
    const std::string& Violation() const { return m_strViolation; }
    // Whether the head was complete when the budget was spent (a fault of the body then).
    bool InBody() const { return m_bInBody; }
    const Limits& GetLimits() const { return m_limits; }

private:
    void Spend(const std::string& strViolation);

    const Limits m_limits;
    bool m_bInBody = false;
    size_t m_nHeadBytes = 0;
    size_t m_nHeadLines = 0;
    size_t m_nGapBytes = 0;
    std::string m_strViolation;
};

} // namespace Orvex
