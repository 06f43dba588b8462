/*
 * Builds and frees the request and response records of three platform calls
 * (GetAlarmMessagesAddress, GetAlarmDescribe and HandleAlarm) for a codec driven by MetaInfo
 * member descriptors and hook function pointers. Each public New* function first fills its
 * message's file-level MessageInfo with any descriptor still null. It then allocates a zeroed
 * block of the size in that message's MessageLayout and installs the MessageHooks bound to that
 * info and layout. The codec later calls these hooks to serialize, parse, deep-copy and destroy
 * the records.
 */
#include "ui/RuvenaVSLAlarmMessages.h"

#include <cstdlib>
#include <cstring>

namespace PyrandelUI {

using Orvex::MetaInfo;
using Orvex::PSDKRequest;
using Orvex::PSDKResponse;

// Field tables and record sizes are part of the wire contract with the codec.
static_assert(offsetof(GetAlarmMessagesAddressResponseBody_t, subscribeAddress) == 8, "layout");
// The offsets asserted here are the same numbers passed to metainfo_add_member below, e.g.
// imageAddress at 16 in CreateAddressResponseInfo. A field moved in a struct without changing both
// would make the codec read and write the wrong bytes.
static_assert(offsetof(GetAlarmMessagesAddressResponseBody_t, imageAddress) == 16, "layout");
static_assert(offsetof(GetAlarmMessagesAddressResponseBody_t, subscribeAddrType) == 24, "layout");
static_assert(offsetof(GetAlarmMessagesAddressResponseBody_t, subscribeUser) == 32, "layout");
static_assert(sizeof(GetAlarmMessagesAddressResponseBody_t) == 40, "layout");
// Request and response sizes reach the MessageLayout tables through sizeof, so NewRequest and
// NewResponse allocate blocks of exactly these sizes.
static_assert(sizeof(GetAlarmMessagesAddressRequest_t) == 152, "layout");
static_assert(sizeof(GetAlarmMessagesAddressResponse_t) == 144, "layout");
static_assert(offsetof(GetAlarmDescribeResponseBody_t, handleMessage) == 8, "layout");
static_assert(offsetof(GetAlarmDescribeResponseBody_t, alarmDescribe) == 16, "layout");
static_assert(offsetof(GetAlarmDescribeResponseBody_t, alarmCode) == 24, "layout");
static_assert(sizeof(GetAlarmDescribeResponseBody_t) == 32, "layout");
static_assert(offsetof(GetAlarmDescribeRequest_t, query) == 144, "layout");
static_assert(sizeof(GetAlarmDescribeRequest_t) == 152, "layout");
static_assert(sizeof(GetAlarmDescribeResponse_t) == 136, "layout");
static_assert(offsetof(HandleAlarmBody_t, handleMessage) == 8, "layout");
static_assert(offsetof(HandleAlarmBody_t, handleStat) == 16, "layout");
static_assert(sizeof(HandleAlarmBody_t) == 24, "layout");
static_assert(offsetof(HandleAlarmRequest_t, path) == 152, "layout");
static_assert(offsetof(HandleAlarmRequest_t, query) == 160, "layout");
static_assert(sizeof(HandleAlarmRequest_t) == 168, "layout");
static_assert(sizeof(HandleAlarmResponse_t) == 112, "layout");

namespace {

const char kContentType[] = "application/json;charset=UTF-8";

// Descriptor of RestPlaceholder_t: a presence flag at byte 0 and an int32 at byte 4. It is given
// to each request record a message leaves undescribed and to the HandleAlarm response, so records
// made through the New* functions carry a descriptor in every slot.
MetaInfo* NewPlaceholderInfo()
{
    MetaInfo* pInfo = Orvex::metainfo_create(sizeof(RestPlaceholder_t));
    Orvex::metainfo_add_member(pInfo, 0, Orvex::MetaMember_PresenceFlag, "hasFieldOf_nouse", 0);
    Orvex::metainfo_add_member(pInfo, 4, Orvex::MetaMember_Int32, "_nouse", 0);
    return pInfo;
}

// Descriptors of one message type, created on first use and kept for the process.
struct MessageInfo
{
    MetaInfo* pBody = nullptr;
    MetaInfo* pPath = nullptr;
    MetaInfo* pQuery = nullptr;
    MetaInfo* pResponse = nullptr;
};

// Where a message's records sit inside its request and response.
struct MessageLayout
{
    // nRequestSize and nResponseSize are the calloc sizes. The three offsets locate the body, path
    // and query records inside the request block, and the two names and the verb are copied into
    // each request by NewRequest.
    size_t nRequestSize;
    size_t nBodyOffset;
    size_t nPathOffset;
    size_t nQueryOffset;
    size_t nResponseSize;
    const char* szTypeName;
    const char* szMethodName;
    const char* szVerb;
};

uint8_t* Bytes(void* p)
{
    return static_cast<uint8_t*>(p);
}

// Serializes the body record into strBody. When that yields no string it returns -1 before any URI
// is formed; otherwise it builds the URI from the path and query records and returns 0.
int BuildRequest(PSDKRequest* pRequest, const MessageInfo& info, const MessageLayout& layout)
{
    uint8_t* pBase = Bytes(pRequest);
    pRequest->strBody = Orvex::vsl_request_build(pBase + layout.nBodyOffset, info.pBody);
    if (!pRequest->strBody)
        return -1;
    Orvex::kvs_request_build_uri(pRequest, pBase + layout.nPathOffset, info.pPath, pBase + layout.nQueryOffset,
                                 info.pQuery);
    return 0;
}

void DestroyRequest(PSDKRequest* pRequest, const MessageInfo& info, const MessageLayout& layout)
{
    uint8_t* pBase = Bytes(pRequest);
    Orvex::object_clear(pBase + layout.nBodyOffset, info.pBody);
    Orvex::object_clear(pBase + layout.nPathOffset, info.pPath);
    Orvex::object_clear(pBase + layout.nQueryOffset, info.pQuery);
    const_string* pSlots = reinterpret_cast<const_string*>(pRequest);
    for (int i = 0; i < 10; ++i) // the ten string slots from offset 0 to 72
        Orvex::const_string_clear(pSlots[i]);
    // The block came from calloc in NewRequest, hence std::free after its records and strings are
    // cleared.
    std::free(pRequest);
}

// Offsets, within the response header, of the string slots that CopyResponse duplicates and
// DestroyResponse clears. The response record itself starts right after the header, at
// sizeof(PSDKResponse).
const size_t kHeaderStringOffsets[] = {0, 8, 24, 40, 48, 64, 96};

const_string& HeaderString(PSDKResponse* pResponse, size_t nOffset)
{
    return *reinterpret_cast<const_string*>(Bytes(pResponse) + nOffset);
}

// Decodes the answer into the record placed directly after the PSDKResponse header; any nonzero
// codec result becomes -1.
int ParseResponse(PSDKResponse* pResponse, const MessageInfo& info)
{
    return Orvex::kvs_response_parse(pResponse, Bytes(pResponse) + sizeof(PSDKResponse), info.pResponse) != 0 ? -1 : 0;
}

int CopyResponse(PSDKResponse* pDest, const PSDKResponse* pSource, const MessageInfo& info)
{
    // The memcpy also copies the header's string pointers, so the loop replaces each non-null one
    // with a new string made from its text. Otherwise both responses would hold the same strings
    // and DestroyResponse would clear them twice. A null slot stays null.
    std::memcpy(pDest, pSource, sizeof(PSDKResponse));
    for (size_t nOffset : kHeaderStringOffsets) {
        const_string strSource = HeaderString(const_cast<PSDKResponse*>(pSource), nOffset);
        HeaderString(pDest, nOffset) = strSource ? Orvex::const_string_new(Orvex::const_string_data(strSource))
                                                 : nullptr;
    }
    // The record is copied through object_copy with the response descriptor, since the memcpy
    // above covered only the header.
    Orvex::object_copy(Bytes(pDest) + sizeof(PSDKResponse),
                       reinterpret_cast<const uint8_t*>(pSource) + sizeof(PSDKResponse), info.pResponse);
    return 0;
}

void DestroyResponse(PSDKResponse* pResponse, const MessageInfo& info)
{
    Orvex::object_clear(Bytes(pResponse) + sizeof(PSDKResponse), info.pResponse);
    for (size_t nOffset : kHeaderStringOffsets)
        Orvex::const_string_clear(HeaderString(pResponse, nOffset));
    std::free(pResponse);
}

PSDKRequest* NewRequest(const MessageLayout& layout, Orvex::RequestBuildHook pfnBuild,
                        Orvex::RequestDestroyHook pfnDestroy)
{
    // calloc zeroes the whole block, so every record and header field that is not set here starts
    // at zero or null. Returns nullptr when the allocation fails.
    PSDKRequest* pRequest = static_cast<PSDKRequest*>(std::calloc(1, layout.nRequestSize));
    if (!pRequest)
        return nullptr;
    pRequest->strTypeName = Orvex::const_string_new(layout.szTypeName);
    pRequest->strMethodName = Orvex::const_string_new(layout.szMethodName);
    pRequest->strVerb = Orvex::const_string_new(layout.szVerb);
    pRequest->strContentType = Orvex::const_string_new(kContentType);
    pRequest->pfnBuild = pfnBuild;
    pRequest->pfnDestroy = pfnDestroy;
    return pRequest;
}

PSDKResponse* NewResponse(const MessageLayout& layout, Orvex::ResponseParseHook pfnParse,
                          Orvex::ResponseCopyHook pfnCopy, Orvex::ResponseDestroyHook pfnDestroy)
{
    PSDKResponse* pResponse = static_cast<PSDKResponse*>(std::calloc(1, layout.nResponseSize));
    if (!pResponse)
        return nullptr;
    pResponse->pfnParse = pfnParse;
    pResponse->pfnCopy = pfnCopy;
    pResponse->pfnDestroy = pfnDestroy;
    return pResponse;
}

// The hooks of one message type, bound to its descriptors and layout.
template <MessageInfo& info, const MessageLayout& layout>
struct MessageHooks
{
    // Each instantiation bound to a global MessageInfo and a MessageLayout yields plain static
    // functions. This lets the codec's context-free function pointers still reach the right
    // descriptors. They read info only when called, so the descriptors must exist before the codec
    // runs a hook.
    static int Build(PSDKRequest* p) { return BuildRequest(p, info, layout); }
    // Qualified because the member's own name would hide the free DestroyRequest inside this
    // struct.
    static void DestroyRequest(PSDKRequest* p) { ::PyrandelUI::DestroyRequest(p, info, layout); }
    static int Parse(PSDKResponse* p) { return ParseResponse(p, info); }
    static int Copy(PSDKResponse* pDest, const PSDKResponse* pSource) { return CopyResponse(pDest, pSource, info); }
    static void DestroyResponse(PSDKResponse* p) { ::PyrandelUI::DestroyResponse(p, info); }

    static PSDKRequest* Request() { return NewRequest(layout, &Build, &DestroyRequest); }
    static PSDKResponse* Response() { return NewResponse(layout, &Parse, &Copy, &DestroyResponse); }
};

// The request records a message does not use get the placeholder descriptor.
void FillPlaceholders(MessageInfo& info)
{
    // Only null slots are filled, so a record a Create function has already described keeps its
    // own descriptor, and a repeated call changes nothing.
    if (!info.pBody)
        info.pBody = NewPlaceholderInfo();
    if (!info.pPath)
        info.pPath = NewPlaceholderInfo();
    if (!info.pQuery)
        info.pQuery = NewPlaceholderInfo();
}

// ---- GetAlarmMessagesAddress ----
MessageInfo g_addressInfo;
// This message describes no request record, so its body, path and query all get the placeholder.
const MessageLayout kAddressLayout = {sizeof(GetAlarmMessagesAddressRequest_t),
                                      offsetof(GetAlarmMessagesAddressRequest_t, body),
                                      offsetof(GetAlarmMessagesAddressRequest_t, path),
                                      offsetof(GetAlarmMessagesAddressRequest_t, query),
                                      sizeof(GetAlarmMessagesAddressResponse_t),
                                      "RuvenaVSLAlarmGetAlarmMessagesAddress",
                                      "VSL.Alarm.GetAlarmMessagesAddress",
                                      "GET"};
using AddressHooks = MessageHooks<g_addressInfo, kAddressLayout>;

// Runs once: a non-null pResponse means the descriptor already exists. subscribePassword takes
// byte 0, and the other offsets are the ones the static_asserts pin.
void CreateAddressResponseInfo()
{
    if (g_addressInfo.pResponse)
        return;
    MetaInfo* pInfo = Orvex::metainfo_create(sizeof(GetAlarmMessagesAddressResponseBody_t));
    Orvex::metainfo_add_member(pInfo, 0, Orvex::MetaMember_String, "subscribePassword", 0);
    Orvex::metainfo_add_member(pInfo, 8, Orvex::MetaMember_String, "subscribeAddress", 0);
    Orvex::metainfo_add_member(pInfo, 16, Orvex::MetaMember_String, "imageAddress", 0);
    Orvex::metainfo_add_member(pInfo, 24, Orvex::MetaMember_Int32, "subscribeAddrType", 0);
    Orvex::metainfo_add_member(pInfo, 32, Orvex::MetaMember_String, "subscribeUser", 0);
    g_addressInfo.pResponse = pInfo;
}

// ---- GetAlarmDescribe ----
MessageInfo g_describeInfo;
const MessageLayout kDescribeLayout = {sizeof(GetAlarmDescribeRequest_t),
                                       offsetof(GetAlarmDescribeRequest_t, body),
                                       offsetof(GetAlarmDescribeRequest_t, path),
                                       offsetof(GetAlarmDescribeRequest_t, query),
                                       sizeof(GetAlarmDescribeResponse_t),
                                       "RuvenaVSLAlarmGetAlarmDescribe",
                                       "VSL.Alarm.GetAlarmDescribe",
                                       "GET"};
using DescribeHooks = MessageHooks<g_describeInfo, kDescribeLayout>;

void CreateDescribeRequestInfo()
{
    // Only the query is described, with alarmCode as its one string at byte 0; FillPlaceholders
    // then gives body and path the placeholder.
    if (!g_describeInfo.pQuery) {
        MetaInfo* pInfo = Orvex::metainfo_create(sizeof(GetAlarmDescribeQuery_t));
        Orvex::metainfo_add_member(pInfo, 0, Orvex::MetaMember_String, "alarmCode", 0);
        g_describeInfo.pQuery = pInfo;
    }
    FillPlaceholders(g_describeInfo);
}

void CreateDescribeResponseInfo()
{
    if (g_describeInfo.pResponse)
        return;
    MetaInfo* pInfo = Orvex::metainfo_create(sizeof(GetAlarmDescribeResponseBody_t));
    // handleStatus is an int32 at byte 0, yet handleMessage starts at 8, matching the
    // static_assert on the struct.
    Orvex::metainfo_add_member(pInfo, 0, Orvex::MetaMember_Int32, "handleStatus", 0);
    Orvex::metainfo_add_member(pInfo, 8, Orvex::MetaMember_String, "handleMessage", 0);
    Orvex::metainfo_add_member(pInfo, 16, Orvex::MetaMember_String, "alarmDescribe", 0);
    Orvex::metainfo_add_member(pInfo, 24, Orvex::MetaMember_String, "alarmCode", 0);
    g_describeInfo.pResponse = pInfo;
}

// ---- HandleAlarm ----
MessageInfo g_handleInfo;
// A PUT whose payload is the body record; its path and query become placeholders in
// CreateHandleRequestInfo.
const MessageLayout kHandleLayout = {sizeof(HandleAlarmRequest_t),
                                     offsetof(HandleAlarmRequest_t, body),
                                     offsetof(HandleAlarmRequest_t, path),
                                     offsetof(HandleAlarmRequest_t, query),
                                     sizeof(HandleAlarmResponse_t),
                                     "RuvenaVSLAlarmHandleAlarm",
                                     "VSL.Alarm.HandleAlarm",
                                     "PUT"};
using HandleHooks = MessageHooks<g_handleInfo, kHandleLayout>;

void CreateHandleRequestInfo()
{
    if (!g_handleInfo.pBody) {
        MetaInfo* pInfo = Orvex::metainfo_create(sizeof(HandleAlarmBody_t));
        Orvex::metainfo_add_member(pInfo, 0, Orvex::MetaMember_String, "handleUser", 0);
        Orvex::metainfo_add_member(pInfo, 8, Orvex::MetaMember_String, "handleMessage", 0);
        Orvex::metainfo_add_member(pInfo, 16, Orvex::MetaMember_Int32, "handleStat", 0);
        g_handleInfo.pBody = pInfo;
    }
    FillPlaceholders(g_handleInfo);
}

void CreateHandleResponseInfo()
{
    // The HandleAlarm response record is described only by the placeholder's flag and int32.
    if (!g_handleInfo.pResponse)
        g_handleInfo.pResponse = NewPlaceholderInfo();
}

} // namespace

PSDKRequest* NewGetAlarmMessagesAddressRequest()
{
    // The request uses only placeholders, so filling them is all the descriptor work it needs. The
    // response descriptor is made separately by NewGetAlarmMessagesAddressResponse.
    FillPlaceholders(g_addressInfo);
    return AddressHooks::Request();
}

PSDKResponse* NewGetAlarmMessagesAddressResponse()
{
    CreateAddressResponseInfo();
    return AddressHooks::Response();
}

PSDKRequest* NewGetAlarmDescribeRequest()
{
    CreateDescribeRequestInfo();
    return DescribeHooks::Request();
}

PSDKResponse* NewGetAlarmDescribeResponse()
{
    CreateDescribeResponseInfo();
    return DescribeHooks::Response();
}

PSDKRequest* NewHandleAlarmRequest()
{
    // The descriptors must exist before Request(), because the hooks installed there read
    // g_handleInfo whenever the codec calls them.
    CreateHandleRequestInfo();
    return HandleHooks::Request();
}

PSDKResponse* NewHandleAlarmResponse()
{
    CreateHandleResponseInfo();
    return HandleHooks::Response();
}

} // namespace PyrandelUI
