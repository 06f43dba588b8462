/*
 * Runs one REST exchange through the Orvex codec: the caller's Message supplies the record
 * factories and the fill and read steps. Run creates both records under the caller's mutex, builds
 * the request, passes it through the user's session, parses the response and checks both HTTP and
 * API codes. Whatever it created is destroyed before it returns. The outcome is one int and at
 * most one log line.
 */
#include "ui/CRestMessageCall.h"

#include <boost/thread/mutex.hpp>

#include "idrel/CUserManagerExternal.h"
#include "ui/PyrandelLog.h"

namespace PyrandelUI {

namespace {
const int kHttpOk = 200;
// The envelope's success code; a call succeeds only with it and HTTP 200 together.
const int kApiSuccess = 1000;
// Values the pass-through expects from every caller of this client.
const int kPassThroughArg1 = 3;
const int kPassThroughArg2 = 0;
} // namespace

Orvex::const_string CRestMessageCall::NewString(const QByteArray& text)
{
    // QByteArray keeps its data NUL-terminated, so constData() can go straight to const_string_new
    // as a C string.
    return Orvex::const_string_new(text.constData());
}

int CRestMessageCall::Run(Idrel::CUserManagerExternal* pUserManager, boost::mutex& creationMutex,
                          const Message& message) const
{
    Orvex::PSDKRequest* pRequest = nullptr;
    Orvex::PSDKResponse* pResponse = nullptr;
    {
        // Descriptors are created lazily without a guard of their own.
        boost::mutex::scoped_lock lock(creationMutex);
        pRequest = message.newRequest();
        if (!pRequest) {
            PYRANDEL_LOG(m_szLogFile, m_szFunction, LogError,
                         "Memory malloc error, create RestRequestType object failed");
        } else {
            pResponse = message.newResponse();
            if (!pResponse) {
                PYRANDEL_LOG(m_szLogFile, m_szFunction, LogError,
                             "Memory malloc error, create RestResponseType object failed");
                // Without a response the request is destroyed and nulled here, so the exchange
                // below is skipped and the result stays -1.
                pRequest->pfnDestroy(pRequest);
                pRequest = nullptr;
            }
        }
    }

    int nError = -1;
    if (pRequest && pResponse) {
        message.fillRequest(pRequest);
        pRequest->pfnBuild(pRequest);
        const int nRet = Orvex::DataPassThroughJson(pUserManager->GetUserSessionId(), nullptr, pRequest, pResponse,
                                                    kPassThroughArg1, kPassThroughArg2);
        if (nRet != 0) {
            nError = nRet;
            PYRANDEL_LOG(m_szLogFile, m_szFunction, LogError, "DataPassThroughJson failed, error = %d.", nError);
        } else {
            pResponse->pfnParse(pResponse);
            if (pResponse->nHttpCode == kHttpOk && pResponse->nApiCode == kApiSuccess) {
                nError = 0;
            } else {
                // The API code is preferred: HTTP 200 with API 2001 gives 2001, HTTP 500 with API
                // 1000 gives 500, HTTP 404 with API 0 gives 404, and HTTP 200 with API 0 gives -1.
                nError = pResponse->nApiCode != kApiSuccess ? pResponse->nApiCode : pResponse->nHttpCode;
                // An answer without an envelope has API code 0: that must not read as success.
                if (nError == 0)
                    nError = pResponse->nHttpCode != kHttpOk && pResponse->nHttpCode != 0 ? pResponse->nHttpCode : -1;
                PYRANDEL_LOG(
                    m_szLogFile, m_szFunction, LogError,
                    "DataPassThroughJson failed, error = %d [http_code = %d, api_code = %d, api_message = %s].", nError,
                    pResponse->nHttpCode, pResponse->nApiCode, Orvex::const_string_data(pResponse->strApiMessage));
            }
        }
        // readResponse sees only a parsed, fully successful response, so the caller's outputs are
        // written on success alone.
        if (nError == 0)
            message.readResponse(pResponse);
    }
    if (pRequest)
        pRequest->pfnDestroy(pRequest);
    if (pResponse)
        pResponse->pfnDestroy(pResponse);
    return nError;
}

} // namespace PyrandelUI
