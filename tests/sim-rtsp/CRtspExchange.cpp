/*
 * Speaks RTSP by hand over one blocking TCP socket. The constructor connects and leaves the socket
 * at -1 on failure. Send writes one request and parses the status line, headers and body of the
 * answer. ReadLine and ReadBytes share m_strBuffer, so bytes received past one line or one body
 * stay queued for the next read instead of being lost. A stalled read ends after the 30 s receive
 * time-out, and Send then reports status 0.
 */
#include "CRtspExchange.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace PyrandelSimTest {

CRtspExchange::CRtspExchange(const std::string& strHost, int nPort)
{
    m_nSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    // SO_RCVTIMEO makes recv fail after 30 s without data, so ReadLine and ReadBytes give up
    // instead of blocking forever.
    timeval timeout{30, 0};
    ::setsockopt(m_nSocket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(nPort));
    ::inet_pton(AF_INET, strHost.c_str(), &address.sin_addr);
    // On failure the socket is closed and set to -1. Send checks for -1 and returns status 0 at
    // once.
    if (::connect(m_nSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(m_nSocket);
        m_nSocket = -1;
    }
}

CRtspExchange::~CRtspExchange()
{
    if (m_nSocket >= 0)
        ::close(m_nSocket);
}

bool CRtspExchange::ReadBytes(size_t nCount, std::string& strOut)
{
    // Receives until at least nCount bytes are buffered; any surplus stays buffered for the next
    // call. recv returns 0 when the peer closes and a negative value on error or time-out; either
    // case returns false and keeps what was already buffered.
    while (m_strBuffer.size() < nCount) {
        char aChunk[4096];
        const ssize_t nRead = ::recv(m_nSocket, aChunk, sizeof(aChunk), 0);
        if (nRead <= 0)
            return false;
        m_strBuffer.append(aChunk, static_cast<size_t>(nRead));
    }
    strOut = m_strBuffer.substr(0, nCount);
    m_strBuffer.erase(0, nCount);
    return true;
}

bool CRtspExchange::ReadLine(std::string& strLine)
{
    size_t nEnd = std::string::npos;
    // The returned line excludes the CRLF, and nEnd + 2 removes the CRLF from the buffer as well.
    while ((nEnd = m_strBuffer.find("\r\n")) == std::string::npos) {
        char aChunk[4096];
        const ssize_t nRead = ::recv(m_nSocket, aChunk, sizeof(aChunk), 0);
        if (nRead <= 0)
            return false;
        m_strBuffer.append(aChunk, static_cast<size_t>(nRead));
    }
    strLine = m_strBuffer.substr(0, nEnd);
    m_strBuffer.erase(0, nEnd + 2);
    return true;
}

CRtspExchange::SAnswer CRtspExchange::Send(const std::string& strMethod, const std::string& strUrl,
                                           const std::string& strHeaders)
{
    SAnswer answer;
    if (m_nSocket < 0)
        return answer;
    // The pre-increment makes the first request CSeq 1. strHeaders must end each of its lines with
    // CRLF, and the final CRLF closes the header block.
    const std::string strRequest = strMethod + " " + strUrl + " RTSP/1.0\r\nCSeq: " + std::to_string(++m_nCSeq) + "\r\n"
                                   + strHeaders + "\r\n";
    // MSG_NOSIGNAL turns a send to a closed peer into an error instead of a SIGPIPE. A partial
    // send counts as failure.
    if (::send(m_nSocket, strRequest.data(), strRequest.size(), MSG_NOSIGNAL)
        != static_cast<ssize_t>(strRequest.size()))
        return answer;
    std::string strLine;
    // Interleaved data ('$' frames) may come before an answer once a session plays; these tests ask first.
    if (!ReadLine(strLine) || strLine.rfind("RTSP/1.0 ", 0) != 0)
        return answer;
    // Offset 9 is the length of "RTSP/1.0 ", so "RTSP/1.0 401 Unauthorized" gives 401.
    const int nStatus = std::atoi(strLine.c_str() + 9);
    while (ReadLine(strLine) && !strLine.empty()) {
        const size_t nColon = strLine.find(':');
        if (nColon == std::string::npos)
            continue;
        std::string strName = strLine.substr(0, nColon);
        // Header names are lower-cased so lookups like "content-base" match whatever case the
        // server writes. Leading spaces are stripped from values, and a repeated name keeps its
        // last value.
        std::transform(strName.begin(), strName.end(), strName.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        const size_t nValue = strLine.find_first_not_of(' ', nColon + 1);
        answer.m_mapHeaders[strName] = nValue == std::string::npos ? std::string() : strLine.substr(nValue);
    }
    const auto it = answer.m_mapHeaders.find("content-length");
    // The body is read only when content-length is present. If that read fails, the status stays 0
    // even though the headers are already filled.
    if (it != answer.m_mapHeaders.end() && !ReadBytes(std::strtoul(it->second.c_str(), nullptr, 10), answer.m_strBody))
        return answer;
    answer.m_nStatus = nStatus;
    return answer;
}

} // namespace PyrandelSimTest
