#include "orvex/PlatformReply.h"

namespace Orvex {

namespace {
const Json::Value& Member(const Json::Value& object, const char* pName)
{
    static const Json::Value s_null;
    if (!object.isObject())
        return s_null;
    const Json::Value* pValue = object.find(pName, pName + std::char_traits<char>::length(pName));
    return pValue != nullptr ? *pValue : s_null;
}
} // namespace

int PlatformReply::GetApiCode() const
{
    const Json::Value& code = Member(jsonBody, "code");
    return code.isInt() ? code.asInt() : 0;
}

std::string PlatformReply::GetApiDesc() const
{
    const Json::Value& desc = Member(jsonBody, "desc");
    return desc.isString() ? desc.asString() : std::string();
}

const Json::Value& PlatformReply::GetData() const
{
    return Member(jsonBody, "data");
}

bool PlatformReply::IsSuccess() const
{
    return HasAnswer() && nHttpStatus == 200 && GetApiCode() == 1000;
}

} // namespace Orvex
