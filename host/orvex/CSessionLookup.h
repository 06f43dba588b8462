#pragma once
#include <functional>
#include <memory>
#include <mutex>

namespace Orvex {

class CPlatformSession;

// Which platform session a host service sends its requests through: the logged-in user's (the session id
// of the user manager announced in the service directory) unless a provider is set, as tests and
// benchmarks do. Thread-safe: Find runs on the services' own threads.
class CSessionLookup
{
public:
    using Provider = std::function<std::shared_ptr<CPlatformSession>()>;

    // Null: the logged-in user's session again.
    void SetProvider(Provider fnProvider);
    // Null when there is no such session (nobody logged in, no user manager).
    std::shared_ptr<CPlatformSession> Find() const;
    static std::shared_ptr<CPlatformSession> LoggedInUserSession();

private:
    mutable std::mutex m_mutex;
    Provider m_fnProvider;
};

} // namespace Orvex
