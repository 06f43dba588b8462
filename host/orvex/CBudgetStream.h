#pragma once
#include <sys/time.h>

#include <cstddef>
#include <string>

#include <httplib.h>

namespace Orvex {

class CStreamBudget;

// The connection of one HTTP exchange as the HTTP library reads and writes it, with every byte the library
// takes counted against a CStreamBudget: once the budget is spent, reads fail and the library ends the
// exchange as a read error. Reads and writes wait at most the read and write time-outs for the socket.
// Plain connections read through a small buffer and write with MSG_NOSIGNAL; TLS connections go through
// the session the library set up (a SIGPIPE of OpenSSL's own writes is kept off by CBrokenPipeGuard).
//
// Thread: the exchange's thread only; made and dropped within one exchange.
class CBudgetStream : public httplib::Stream
{
public:
    CBudgetStream(int nSocket, SSL* pSsl, timeval readTimeout, timeval writeTimeout, CStreamBudget& budget);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* pData, size_t nSize) override;
    ssize_t write(const char* pData, size_t nSize) override;
    void get_remote_ip_and_port(std::string& strIp, int& nPort) const override;
    void get_local_ip_and_port(std::string& strIp, int& nPort) const override;
    socket_t socket() const override { return m_nSocket; }

private:
    // Waits for the events within the time-out; true when they came.
    bool Wait(short nEvents, const timeval& timeout) const;
    ssize_t ReadPlain(char* pData, size_t nSize);
    ssize_t ReadTls(char* pData, size_t nSize);

    static constexpr size_t kBufferBytes = 4096;

    const int m_nSocket;
    SSL* const m_pSsl;
    const timeval m_readTimeout;
    const timeval m_writeTimeout;
    CStreamBudget& m_budget;
    char m_buffer[kBufferBytes];
    size_t m_nBufferBegin = 0;
    size_t m_nBufferEnd = 0;
};

} // namespace Orvex
