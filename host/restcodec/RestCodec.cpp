// The codec's entry points: thin, exception-free wrappers over the record classes. Callers are C-style
// code that neither expects nor handles exceptions, so every failure becomes a return value and a log line.
#include "orvex/RestCodec.h"

#include <cstring>
#include <exception>

#include "kvl/HostLog.h"
#include "restcodec/CRecordAccess.h"
#include "restcodec/CRecordJson.h"
#include "restcodec/CRequestUri.h"

namespace Orvex {

const_string vsl_request_build(const void* pBody, const MetaInfo* pBodyInfo)
{
    if (pBody == nullptr || pBodyInfo == nullptr)
        return nullptr;
    try {
        return const_string_new(CRecordJson::Write(CRecordJson::ToJson(pBody, *pBodyInfo)).c_str());
    } catch (const std::exception& e) {
        HOST_LOG_ERROR("request body not built: %s", e.what());
        return nullptr;
    }
}

int kvs_request_build_uri(PSDKRequest* pRequest, const void* pPath, const MetaInfo* pPathInfo, const void* pQuery,
                          const MetaInfo* pQueryInfo)
{
    if (pRequest == nullptr)
        return -1;
    try {
        const std::string strUri = CRequestUri::Complete(const_string_data(pRequest->strUri), pPath, pPathInfo, pQuery,
                                                         pQueryInfo);
        const const_string str = const_string_new(strUri.c_str());
        if (str == nullptr)
            return -1;
        const_string_clear(pRequest->strUri);
        pRequest->strUri = str;
        return 0;
    } catch (const std::exception& e) {
        HOST_LOG_ERROR("request URI not built: %s", e.what());
        return -1;
    }
}

int kvs_response_parse(PSDKResponse* pResponse, void* pBody, const MetaInfo* pBodyInfo)
{
    if (pResponse == nullptr || pBody == nullptr || pBodyInfo == nullptr)
        return -1;
    if (pResponse->strData == nullptr)
        return 0; // an answer without data leaves the body as created
    try {
        Json::Value data;
        if (!CRecordJson::Read(const_string_data(pResponse->strData), data)) {
            HOST_LOG_ERROR("response data is not JSON; the body stays empty");
            return -1;
        }
        CRecordJson::FromJson(data, pBody, *pBodyInfo);
        return 0;
    } catch (const std::exception& e) {
        HOST_LOG_ERROR("response data not read: %s", e.what());
        return -1;
    }
}

void object_copy(void* pDest, const void* pSource, const MetaInfo* pInfo)
{
    if (pDest == nullptr || pSource == nullptr || pInfo == nullptr || pDest == pSource)
        return;
    // The destination's old bytes are overwritten, not released: it is a fresh record.
    std::memcpy(pDest, pSource, pInfo->nSize);
    for (const MetaMember& member : pInfo->vecMember) {
        if (member.nKind != MetaMember_String)
            continue;
        const const_string strSource = CRecordAccess::String(pSource, member);
        CRecordAccess::SetString(pDest, member,
                                 strSource != nullptr ? const_string_new(const_string_data(strSource)) : nullptr);
    }
}

void object_clear(void* pObject, const MetaInfo* pInfo)
{
    if (pObject == nullptr || pInfo == nullptr)
        return;
    // Emptied slots make a second clear harmless.
    for (const MetaMember& member : pInfo->vecMember) {
        if (member.nKind == MetaMember_String)
            CRecordAccess::ReplaceString(pObject, member, nullptr);
    }
}

} // namespace Orvex
