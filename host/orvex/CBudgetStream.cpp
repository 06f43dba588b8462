/*
 * Implements the HTTP library's stream over a raw socket or an OpenSSL connection, and checks
 * every read against a CStreamBudget. Reads and writes first wait with poll for the configured
 * time-out. Plain reads go through a buffer of the stream's own, and TLS reads keep one deadline
 * across records that carry no data. A spent or refusing budget turns the next read into an error.
 */
#include "orvex/CBudgetStream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <openssl/ssl.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "orvex/CStreamBudget.h"

namespace Orvex {

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds, capped at the largest int: {5, 250000} gives 5250. Sub-millisecond parts are
// dropped, so {0, 500} gives 0.
int Milliseconds(const timeval& value)
{
    const long long nMs = static_cast<long long>(value.tv_sec) * 1000 + value.tv_usec / 1000;
    return nMs > 0x7fffffff ? 0x7fffffff : static_cast<int>(nMs);
}

// For any other address family, nPort is left untouched and strIp ends up empty.
void AddressOf(const sockaddr_storage& address, std::string& strIp, int& nPort)
{
    char szIp[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& ipv4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &ipv4.sin_addr, szIp, sizeof(szIp));
        nPort = ntohs(ipv4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& ipv6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &ipv6.sin6_addr, szIp, sizeof(szIp));
        nPort = ntohs(ipv6.sin6_port);
    }
    strIp = szIp;
}

} // namespace

CBudgetStream::CBudgetStream(int nSocket, SSL* pSsl, timeval readTimeout, timeval writeTimeout, CStreamBudget& budget)
    : m_nSocket(nSocket)
    , m_pSsl(pSsl)
    , m_readTimeout(readTimeout)
    , m_writeTimeout(writeTimeout)
    , m_budget(budget)
{
    // Without auto-retry SSL_read returns after a record that carries no data (a session ticket) instead of
    // blocking in a read the time-out does not cover.
    if (m_pSsl != nullptr)
        SSL_clear_mode(m_pSsl, SSL_MODE_AUTO_RETRY);
}

// Each retry after EINTR polls only for the time left before the one deadline; a zero time-out
// still makes one check without waiting.
bool CBudgetStream::Wait(short nEvents, const timeval& timeout) const
{
    const Clock::time_point tpEnd = Clock::now() + std::chrono::milliseconds(Milliseconds(timeout));
    for (;;) {
        pollfd item{m_nSocket, nEvents, 0};
        const auto nLeftMs = std::chrono::duration_cast<std::chrono::milliseconds>(tpEnd - Clock::now()).count();
        const int nReady = ::poll(&item, 1, nLeftMs > 0 ? static_cast<int>(nLeftMs) : 0);
        if (nReady > 0)
            return true; // an error or hang-up shows in the read or write that follows
        if (nReady == 0 || errno != EINTR)
            return false;
    }
}

bool CBudgetStream::is_readable() const
{
    // Bytes already held in the plain buffer, or decrypted inside OpenSSL, would not show in a
    // poll of the socket, so they count as readable at once.
    if (m_nBufferBegin < m_nBufferEnd || (m_pSsl != nullptr && SSL_pending(m_pSsl) > 0))
        return true;
    return Wait(POLLIN, m_readTimeout);
}

bool CBudgetStream::is_writable() const
{
    return Wait(POLLOUT, m_writeTimeout);
}

ssize_t CBudgetStream::read(char* pData, size_t nSize)
{
    // Once the budget is spent, every read fails before it touches the socket. When OnRead
    // refuses, the bytes just read are lost and -1 is returned.
    if (m_budget.Spent())
        return -1;
    const ssize_t nRead = m_pSsl != nullptr ? ReadTls(pData, nSize) : ReadPlain(pData, nSize);
    if (nRead > 0 && !m_budget.OnRead(pData, static_cast<size_t>(nRead)))
        return -1;
    return nRead;
}

ssize_t CBudgetStream::ReadPlain(char* pData, size_t nSize)
{
    // recv runs only when the buffer is empty, and one call fills at most sizeof(m_buffer); later
    // reads are served from what is left.
    if (m_nBufferBegin == m_nBufferEnd) {
        if (!Wait(POLLIN, m_readTimeout))
            return -1;
        ssize_t nGot = 0;
        do {
            nGot = ::recv(m_nSocket, m_buffer, sizeof(m_buffer), 0);
        } while (nGot < 0 && errno == EINTR);
        // 0 means the peer closed the connection; a negative value is an error.
        if (nGot <= 0)
            return nGot;
        m_nBufferBegin = 0;
        m_nBufferEnd = static_cast<size_t>(nGot);
    }
    const size_t nTake = std::min(nSize, m_nBufferEnd - m_nBufferBegin);
    std::memcpy(pData, m_buffer + m_nBufferBegin, nTake);
    m_nBufferBegin += nTake;
    return static_cast<ssize_t>(nTake);
}

ssize_t CBudgetStream::ReadTls(char* pData, size_t nSize)
{
    const int nWant = nSize > 0x7fffffff ? 0x7fffffff : static_cast<int>(nSize);
    // One deadline covers the whole loop, so a run of records without data cannot stretch the wait
    // beyond the read time-out.
    const Clock::time_point tpEnd = Clock::now() + std::chrono::milliseconds(Milliseconds(m_readTimeout));
    for (;;) {
        if (SSL_pending(m_pSsl) <= 0) {
            const auto nLeft = std::chrono::duration_cast<std::chrono::microseconds>(tpEnd - Clock::now()).count();
            if (nLeft <= 0)
                return -1;
            timeval left{static_cast<time_t>(nLeft / 1000000), static_cast<suseconds_t>(nLeft % 1000000)};
            if (!Wait(POLLIN, left))
                return -1;
        }
        const int nGot = SSL_read(m_pSsl, pData, nWant);
        if (nGot > 0)
            return nGot;
        switch (SSL_get_error(m_pSsl, nGot)) {
        case SSL_ERROR_WANT_READ: continue; // a record without data, or only part of one: wait for more
        // The peer's TLS close returns 0, just as a plain end of stream does.
        case SSL_ERROR_ZERO_RETURN: return 0;
        default: return -1;
        }
    }
}

ssize_t CBudgetStream::write(const char* pData, size_t nSize)
{
    if (!Wait(POLLOUT, m_writeTimeout))
        return -1;
    if (m_pSsl != nullptr) {
        // A TLS write of part of the data returns its count; any failure returns -1 without the
        // error code.
        const int nPut = SSL_write(m_pSsl, pData, nSize > 0x7fffffff ? 0x7fffffff : static_cast<int>(nSize));
        return nPut > 0 ? nPut : -1;
    }
    ssize_t nPut = 0;
    do {
        // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE instead of raising SIGPIPE.
        nPut = ::send(m_nSocket, pData, nSize, MSG_NOSIGNAL);
    } while (nPut < 0 && errno == EINTR);
    return nPut;
}

void CBudgetStream::get_remote_ip_and_port(std::string& strIp, int& nPort) const
{
    sockaddr_storage address{};
    socklen_t nLength = sizeof(address);
    // When the call fails, the outputs are left as they were.
    if (::getpeername(m_nSocket, reinterpret_cast<sockaddr*>(&address), &nLength) == 0)
        AddressOf(address, strIp, nPort);
}

void CBudgetStream::get_local_ip_and_port(std::string& strIp, int& nPort) const
{
    sockaddr_storage address{};
    socklen_t nLength = sizeof(address);
    if (::getsockname(m_nSocket, reinterpret_cast<sockaddr*>(&address), &nLength) == 0)
        AddressOf(address, strIp, nPort);
}

} // namespace Orvex
