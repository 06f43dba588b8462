#pragma once
#include <memory>
#include <string>

namespace httplib {
class ClientImpl;
}

namespace Orvex {

class CStreamBudget;

// HTTP clients for the host's media exchanges (live video, sound, talk): the library's client, plain or
// TLS, whose connection is read through a CBudgetStream, so that the answer's head, its chunk framing and
// its trailers stay within the budget's bounds whatever the peer sends. Everything else (TLS set-up, time
// outs, stop()) is the library's. The budget must outlive the client; one budget serves one exchange.
//
// Thread: as the library's client (one exchange at a time; stop() from any thread).
class CBudgetClient
{
public:
    static std::unique_ptr<httplib::ClientImpl> Create(const std::string& strHost, int nPort, bool bHttps,
                                                       CStreamBudget& budget);
};

} // namespace Orvex
