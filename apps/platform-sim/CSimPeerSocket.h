#pragma once

namespace httplib {
struct Request;
}

namespace PyrandelSim {

// The server-side socket a request came in on. cpp-httplib 0.11 hands handlers no socket, yet a
// request held without an answer must notice when its client gives up, and the streams must be
// cut at stop: a TLS request names its socket through its SSL object; a plain one is found among
// the open descriptors by its two addresses.
class CSimPeerSocket
{
public:
    // The socket, or -1 when it cannot be told.
    static int Find(const httplib::Request& req);

    // True when the peer has closed or reset the connection (nothing is read from it).
    static bool PeerGone(int nSocket);

private:
    static bool Matches(int nSocket, const httplib::Request& req);
};

} // namespace PyrandelSim
