/*
 * Builds the HTTP library's plain or TLS client with process_socket overridden, so every exchange
 * reads and writes its connection through a CBudgetStream charged to the caller's budget. The
 * client keeps only a reference to that budget.
 */
#include "orvex/CBudgetClient.h"

#include <httplib.h>

#include "orvex/CBudgetStream.h"
#include "orvex/CStreamBudget.h"

namespace Orvex {

namespace {

// The library hands every exchange's connection to process_socket; this one wraps it in the budgeted
// stream instead of the library's own (which counts nothing).
template <class TBase>
class CBudgetedClient : public TBase
{
public:
    CBudgetedClient(const std::string& strHost, int nPort, CStreamBudget& budget)
        : TBase(strHost, nPort)
        , m_budget(budget)
    {
    }

private:
    using Socket = typename TBase::Socket;

    // Called by the library for each exchange with the open socket and, for TLS, its SSL object.
    // The stream takes the client's current read and write time-outs, converted from the library's
    // seconds and microseconds fields.
    bool process_socket(const Socket& socket, std::function<bool(httplib::Stream& strm)> callback) override
    {
        const timeval readTimeout{this->read_timeout_sec_, static_cast<suseconds_t>(this->read_timeout_usec_)};
        const timeval writeTimeout{this->write_timeout_sec_, static_cast<suseconds_t>(this->write_timeout_usec_)};
        CBudgetStream stream(socket.sock, socket.ssl, readTimeout, writeTimeout, m_budget);
        return callback(stream);
    }

    CStreamBudget& m_budget;
};

} // namespace

std::unique_ptr<httplib::ClientImpl> CBudgetClient::Create(const std::string& strHost, int nPort, bool bHttps,
                                                           CStreamBudget& budget)
{
    // bHttps picks the TLS client; both kinds are returned as ClientImpl pointers.
    if (bHttps)
        return std::make_unique<CBudgetedClient<httplib::SSLClient>>(strHost, nPort, budget);
    return std::make_unique<CBudgetedClient<httplib::ClientImpl>>(strHost, nPort, budget);
}

} // namespace Orvex
