/*
 * Holds one PSDKRequest and PSDKResponse for a DataPassThroughJson call. The constructor zeroes
 * both records and copies the verb, URI and optional body into request slots. The destructor
 * clears those three slots and the response's string slots through ClearResponse.
 */
#pragma once
#include <cstring>

#include "orvex/RestCodec.h"

namespace RestCodecTest {

// A bare request and response head; every string slot is released at the end.
struct RawExchange
{
    RawExchange(const char* szVerb, const char* szUri, const char* szBody = nullptr)
    {
        // Zeroing first leaves every slot not set below null, including all response slots that
        // the call has not filled yet.
        std::memset(&request, 0, sizeof(request));
        std::memset(&response, 0, sizeof(response));
        request.strVerb = Orvex::const_string_new(szVerb);
        request.strUri = Orvex::const_string_new(szUri);
        request.strBody = Orvex::const_string_new(szBody);
    }
    ~RawExchange()
    {
        for (Orvex::const_string* pSlot : {&request.strVerb, &request.strUri, &request.strBody})
            Orvex::const_string_clear(*pSlot);
        ClearResponse();
    }
    void ClearResponse()
    {
        for (Orvex::const_string* pSlot :
             {&response.strReserved0, &response.strReserved8, &response.strRawBody, &response.strApiDesc,
              &response.strApiMessage, &response.strData, &response.strReserved96})
            Orvex::const_string_clear(*pSlot);
    }
    Orvex::PSDKRequest request;
    Orvex::PSDKResponse response;
};

} // namespace RestCodecTest
