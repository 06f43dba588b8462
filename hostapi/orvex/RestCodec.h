#pragma once
// The client's table-driven JSON codec for REST messages, and the pass-through that sends them over the
// logged-in session. Records are plain bytes laid out by their descriptors; strings inside records are
// codec strings (8-byte handles).
#include <cstddef>
#include <cstdint>

namespace Orvex {

struct ConstStringRep;
// Codec string: an immutable UTF-8 text; null means empty.
typedef ConstStringRep* const_string;

const_string const_string_new(const char* szText);
void const_string_clear(const_string str);
// The text, "" for null. Valid while the handle lives.
const char* const_string_data(const_string str);

// Member kinds of a descriptor.
enum MetaMemberKind
{
    MetaMember_Int32 = 0,
    MetaMember_PresenceFlag = 2, // 32-bit; named "hasFieldOf_" + the member it guards
    MetaMember_String = 3,       // const_string
};

struct MetaInfo;
// A descriptor of a record of nSize bytes. Descriptors live for the whole process.
MetaInfo* metainfo_create(size_t nSize);
// 0 on success; -1 for a member outside the record or an unknown kind.
int metainfo_add_member(MetaInfo* pInfo, size_t nOffset, int nKind, const char* szJsonName, int nReserved);
size_t metainfo_size(const MetaInfo* pInfo);

struct PSDKRequest;
struct PSDKResponse;
typedef int (*RequestBuildHook)(PSDKRequest*);
typedef void (*RequestDestroyHook)(PSDKRequest*);
typedef int (*ResponseParseHook)(PSDKResponse*);
typedef int (*ResponseCopyHook)(PSDKResponse* pDest, const PSDKResponse* pSource);
typedef void (*ResponseDestroyHook)(PSDKResponse*);

// Common head of every request record; the message's body, path and query records follow at offset 128.
struct PSDKRequest
{
    const_string strTypeName;      // 0
    const_string strMethodName;    // 8
    const_string strVerb;          // 16
    const_string strUri;           // 24: path, completed with the query string by kvs_request_build_uri
    const_string strReserved32;    // 32
    const_string strReserved40;    // 40
    const_string strContentType;   // 48
    const_string strBody;          // 56: request body text, set by the build hook
    const_string strReserved64;    // 64
    const_string strReserved72;    // 72
    uint8_t reserved80[24];        // 80
    RequestBuildHook pfnBuild;     // 104
    void* pReserved112;            // 112
    RequestDestroyHook pfnDestroy; // 120
};
static_assert(sizeof(PSDKRequest) == 128, "request head layout");
static_assert(offsetof(PSDKRequest, strBody) == 56, "request body text slot");
static_assert(offsetof(PSDKRequest, pfnBuild) == 104, "request build hook slot");
static_assert(offsetof(PSDKRequest, pfnDestroy) == 120, "request destroy hook slot");

// Common head of every response record; the message's body record follows at offset 104.
struct PSDKResponse
{
    const_string strReserved0;      // 0
    const_string strReserved8;      // 8
    int32_t nHttpCode;              // 16
    const_string strRawBody;        // 24: the whole answer text as received
    int32_t nApiCode;               // 32: 1000 means success
    const_string strApiDesc;        // 40
    const_string strApiMessage;     // 48
    uint8_t reserved56[8];          // 56
    const_string strData;           // 64: the "data" member of the answer as JSON text, null when absent
    ResponseParseHook pfnParse;     // 72
    ResponseCopyHook pfnCopy;       // 80
    ResponseDestroyHook pfnDestroy; // 88
    const_string strReserved96;     // 96
};
static_assert(sizeof(PSDKResponse) == 104, "response head layout");
static_assert(offsetof(PSDKResponse, nHttpCode) == 16, "response http code slot");
static_assert(offsetof(PSDKResponse, nApiCode) == 32, "response api code slot");
static_assert(offsetof(PSDKResponse, strApiMessage) == 48, "response api message slot");
static_assert(offsetof(PSDKResponse, pfnParse) == 72, "response parse hook slot");

// The JSON text of a body record: members by their JSON names, a member guarded by a presence flag that is
// 0 left out, the placeholder record giving "{}". Null when the record cannot be described.
const_string vsl_request_build(const void* pBody, const MetaInfo* pBodyInfo);
// Completes the request's URI: "{name}" parts of the path are replaced by the path record's members, the
// query record's members are appended as a percent-encoded query string. 0 on success.
int kvs_request_build_uri(PSDKRequest* pRequest, const void* pPath, const MetaInfo* pPathInfo, const void* pQuery,
                          const MetaInfo* pQueryInfo);
// Fills the body record from the response's "data" text; missing members stay zero or empty, members of
// the wrong type are left as they are. 0 on success (also without data), -1 when the text is not JSON.
int kvs_response_parse(PSDKResponse* pResponse, void* pBody, const MetaInfo* pBodyInfo);
// Deep copy of a record (strings duplicated) / release of its strings (the record's bytes stay).
void object_copy(void* pDest, const void* pSource, const MetaInfo* pInfo);
void object_clear(void* pObject, const MetaInfo* pInfo);

class CHeadParamList;

// Sends a built request over the session nSessionId and fills the response's head (HTTP status, API code,
// message, data text). Blocks the calling thread (no event loop) until the platform answers or the time-out
// passes. 0 when the exchange took place (the head then says whether the operation succeeded); non-zero
// when it could not (no such session, not logged in, unreachable platform, TLS refused, time-out).
// nTimeoutSeconds > 0 bounds connecting and each wait for the answer (callers on the GUI thread keep a
// platform that stops answering from freezing the window for long); 0 keeps the session's time-outs.
// nReserved is not used.
int DataPassThroughJson(int nSessionId, const CHeadParamList* pHeaders, PSDKRequest* pRequest, PSDKResponse* pResponse,
                        int nTimeoutSeconds, int nReserved);

} // namespace Orvex
