#pragma once

#include <map>
#include <string>

namespace PyrandelSimTest {

// One RTSP connection spoken by hand, to see answers a player hides: status codes, headers, the SDP.
// Blocking, with a 30 s time-out per answer; for tests only.
class CRtspExchange
{
public:
    struct SAnswer
    {
        int m_nStatus = 0;                               // 0: no answer (connection refused, closed or timed out)
        std::map<std::string, std::string> m_mapHeaders; // names in lower case
        std::string m_strBody;
    };

    CRtspExchange(const std::string& strHost, int nPort);
    ~CRtspExchange();
    CRtspExchange(const CRtspExchange&) = delete;
    CRtspExchange& operator=(const CRtspExchange&) = delete;

    // Sends "METHOD URL RTSP/1.0" with CSeq and strHeaders (each line ending in \r\n) and reads the answer.
    SAnswer Send(const std::string& strMethod, const std::string& strUrl, const std::string& strHeaders = "");

private:
    bool ReadLine(std::string& strLine);
    bool ReadBytes(size_t nCount, std::string& strOut);

    int m_nSocket = -1;
    int m_nCSeq = 0;
    std::string m_strBuffer;
};

} // namespace PyrandelSimTest
