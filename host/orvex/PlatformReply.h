#pragma once
#include <string>

#include <json/json.h>

#include "orvex/PlatformError.h"

namespace Orvex {

// The outcome of one request to the platform. When nError is Platform_Ok an HTTP answer arrived
// (whatever its status); the body is kept as text and, when it is JSON, parsed.
struct PlatformReply
{
    int nError = Platform_Ok;
    int nHttpStatus = 0;
    std::string strBody;
    bool bJson = false; // strBody parsed as JSON into jsonBody
    Json::Value jsonBody;
    std::string strMessage; // why nError is set, in words a user can act on

    bool HasAnswer() const { return nError == Platform_Ok; }
    // Members of the REST envelope {"code", "desc", "data"}; 0, empty and null when absent or of another type.
    int GetApiCode() const;
    std::string GetApiDesc() const;
    const Json::Value& GetData() const;
    // HTTP 200 with API code 1000.
    bool IsSuccess() const;

    // Parses strBody (an answer the transport cut at its answer cap already) into jsonBody through the bounded
    // reader: bJson true when it is one JSON value. An empty body is no JSON and no fault; other text that is
    // not JSON leaves a (rate-limited) "malformed platform answer" line in the log.
    void ReadBody();
};

} // namespace Orvex
