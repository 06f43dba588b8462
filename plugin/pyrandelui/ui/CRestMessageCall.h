#pragma once
#include <functional>

#include <QByteArray>

#include "orvex/RestCodec.h"

namespace boost {
class mutex;
}
namespace Idrel {
class CUserManagerExternal;
}

namespace PyrandelUI {

// The one way the page and its dialogs run an event-center REST message: create the records under the
// caller class's mutex, fill them, build, pass through the session, parse, read, destroy. Every failure is
// one error line in the log, under the caller's source file and function name.
class CRestMessageCall
{
public:
    struct Message
    {
        std::function<Orvex::PSDKRequest*()> newRequest;
        std::function<Orvex::PSDKResponse*()> newResponse;
        // Sets the URI and the caller's parameters.
        std::function<void(Orvex::PSDKRequest*)> fillRequest;
        // Reads the response's fields; runs only on success.
        std::function<void(Orvex::PSDKResponse*)> readResponse;
    };

    CRestMessageCall(const char* szLogFile, const char* szFunction)
        : m_szLogFile(szLogFile)
        , m_szFunction(szFunction)
    {
    }

    // 0 on success; otherwise the error: the pass-through's result, the API code, the HTTP status, or -1
    // when a record could not be created.
    int Run(Idrel::CUserManagerExternal* pUserManager, boost::mutex& creationMutex, const Message& message) const;

    // Takes ownership of a codec string for a record slot.
    static Orvex::const_string NewString(const QByteArray& text);

private:
    const char* m_szLogFile;
    const char* m_szFunction;
};

} // namespace PyrandelUI
