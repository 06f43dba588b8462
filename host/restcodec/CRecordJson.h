#pragma once
#include <string>

#include <json/json.h>

#include "restcodec/MetaInfo.h"

namespace Orvex {

// A record as a JSON object and back, member by member under their JSON names.
class CRecordJson
{
public:
    // Every member that is not left out by its presence flag.
    static Json::Value ToJson(const void* pRecord, const MetaInfo& info);
    // Takes the members object holds with the right type (setting their presence flags); missing members
    // and members of another type leave the record as it is.
    static void FromJson(const Json::Value& object, void* pRecord, const MetaInfo& info);

    // Compact UTF-8 text.
    static std::string Write(const Json::Value& value);
    // false when strText is not one JSON value (trailing text included) or nests too deep.
    static bool Read(const std::string& strText, Json::Value& value);
};

} // namespace Orvex
