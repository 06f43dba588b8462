#pragma once

#include <map>
#include <string>
#include <vector>

namespace PyrandelSimTest {

// Splits a multipart/x-mixed-replace body, fed in arbitrary pieces as a content receiver gets
// them, into its parts. Strict where a client would be: each part needs a Content-Length that
// matches its body, and the body must be followed by a line end.
class CMjpegPartReader
{
public:
    struct SPart
    {
        std::map<std::string, std::string> m_mapHeaders; // names in lower case
        std::string m_strBody;
    };

    explicit CMjpegPartReader(std::string strBoundary);

    // The boundary named by a Content-Type such as "multipart/x-mixed-replace; boundary=b";
    // empty when it names none.
    static std::string BoundaryOf(const std::string& strContentType);

    // Takes the next bytes; false once the stream is malformed.
    bool Feed(const char* pData, size_t nSize);

    const std::vector<SPart>& Parts() const { return m_vecParts; }
    bool Closed() const { return m_bClosed; } // the closing delimiter came
    bool Malformed() const { return m_bMalformed; }
    const std::string& Problem() const { return m_strProblem; }

private:
    bool ParseOne(); // false when more bytes are needed or the stream is malformed
    bool Fail(const std::string& strProblem);

    const std::string m_strDelimiter; // "--" + boundary
    std::string m_strBuffer;
    std::vector<SPart> m_vecParts;
    bool m_bClosed = false;
    bool m_bMalformed = false;
    std::string m_strProblem;
};

} // namespace PyrandelSimTest
