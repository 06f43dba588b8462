#include "CSimPeerSocket.h"

#include <httplib.h>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace PyrandelSim {

namespace {

// Numeric host and port of a socket address, as cpp-httplib fills remote_addr and remote_port.
bool HostAndPort(const sockaddr_storage& address, socklen_t nLength, std::string& strHost, int& nPort)
{
    char aHost[NI_MAXHOST];
    char aPort[NI_MAXSERV];
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), nLength, aHost, sizeof(aHost), aPort, sizeof(aPort),
                      NI_NUMERICHOST | NI_NUMERICSERV)
        != 0)
        return false;
    strHost = aHost;
    nPort = std::atoi(aPort);
    return true;
}

} // namespace

int CSimPeerSocket::Find(const httplib::Request& req)
{
    if (req.ssl)
        return SSL_get_fd(req.ssl);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        char* pEnd = nullptr;
        const std::string strName = entry.path().filename().string();
        const long nFd = std::strtol(strName.c_str(), &pEnd, 10);
        if (*pEnd == '\0' && Matches(static_cast<int>(nFd), req))
            return static_cast<int>(nFd);
    }
    return -1;
}

bool CSimPeerSocket::Matches(int nSocket, const httplib::Request& req)
{
    // Our end has the request's local port, the other end its remote address: in a process that
    // is its own client (the tests) this tells the server's end from the client's.
    sockaddr_storage address{};
    socklen_t nLength = sizeof(address);
    std::string strHost;
    int nPort = 0;
    if (::getsockname(nSocket, reinterpret_cast<sockaddr*>(&address), &nLength) != 0
        || !HostAndPort(address, nLength, strHost, nPort) || nPort != req.local_port)
        return false;
    nLength = sizeof(address);
    if (::getpeername(nSocket, reinterpret_cast<sockaddr*>(&address), &nLength) != 0
        || !HostAndPort(address, nLength, strHost, nPort))
        return false;
    return nPort == req.remote_port && strHost == req.remote_addr;
}

bool CSimPeerSocket::PeerGone(int nSocket)
{
    pollfd entry{};
    entry.fd = nSocket;
    entry.events = POLLRDHUP;
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

} // namespace PyrandelSim
