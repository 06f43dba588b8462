#pragma once
// The event center's REST messages as records of the client's codec. Layouts are fixed: the codec and the
// pass-through read them by offset.
#include <cstddef>
#include <cstdint>

#include "orvex/RestCodec.h"

namespace PyrandelUI {

using Orvex::const_string;

// A record that carries nothing.
struct RestPlaceholder_t
{
    int32_t hasFieldOf_nouse;
    int32_t _nouse;
};
static_assert(sizeof(RestPlaceholder_t) == 8, "placeholder record");

// GetAlarmMessagesAddress: where to subscribe and where pictures are.
struct GetAlarmMessagesAddressResponseBody_t
{
    const_string subscribePassword; // 0
    const_string subscribeAddress;  // 8
    const_string imageAddress;      // 16
    int32_t subscribeAddrType;      // 24
    const_string subscribeUser;     // 32
};
struct GetAlarmMessagesAddressRequest_t
{
    Orvex::PSDKRequest head;
    RestPlaceholder_t body;
    RestPlaceholder_t path;
    RestPlaceholder_t query;
};
struct GetAlarmMessagesAddressResponse_t
{
    Orvex::PSDKResponse head;
    GetAlarmMessagesAddressResponseBody_t body;
};

// GetAlarmDescribe: the handling state and text of one alarm.
struct GetAlarmDescribeQuery_t
{
    const_string alarmCode; // 0
};
struct GetAlarmDescribeResponseBody_t
{
    int32_t handleStatus;       // 0
    const_string handleMessage; // 8
    const_string alarmDescribe; // 16
    const_string alarmCode;     // 24
};
struct GetAlarmDescribeRequest_t
{
    Orvex::PSDKRequest head;
    RestPlaceholder_t body;
    RestPlaceholder_t path;
    GetAlarmDescribeQuery_t query;
};
struct GetAlarmDescribeResponse_t
{
    Orvex::PSDKResponse head;
    GetAlarmDescribeResponseBody_t body;
};

// HandleAlarm: records how an alarm was handled.
struct HandleAlarmBody_t
{
    const_string handleUser;    // 0
    const_string handleMessage; // 8
    int32_t handleStat;         // 16
};
struct HandleAlarmRequest_t
{
    Orvex::PSDKRequest head;
    HandleAlarmBody_t body;
    RestPlaceholder_t path;
    RestPlaceholder_t query;
};
struct HandleAlarmResponse_t
{
    Orvex::PSDKResponse head;
    RestPlaceholder_t body;
};

// Creation functions: zero-filled records with their names, verb, content type and hooks set; the
// descriptors of the type are created on first use and kept for the process (callers serialise creation).
// Null when memory runs out.
Orvex::PSDKRequest* NewGetAlarmMessagesAddressRequest();
Orvex::PSDKResponse* NewGetAlarmMessagesAddressResponse();
Orvex::PSDKRequest* NewGetAlarmDescribeRequest();
Orvex::PSDKResponse* NewGetAlarmDescribeResponse();
Orvex::PSDKRequest* NewHandleAlarmRequest();
Orvex::PSDKResponse* NewHandleAlarmResponse();

} // namespace PyrandelUI
