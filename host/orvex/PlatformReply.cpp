#include "orvex/PlatformReply.h"

#include "common/JsonMember.h"

namespace Orvex {

int PlatformReply::GetApiCode() const
{
    const Json::Value& code = Common::JsonMemberOrNull(jsonBody, "code");
    return code.isInt() ? code.asInt() : 0;
}

std::string PlatformReply::GetApiDesc() const
{
    const Json::Value& desc = Common::JsonMemberOrNull(jsonBody, "desc");
    return desc.isString() ? desc.asString() : std::string();
}

const Json::Value& PlatformReply::GetData() const
{
    return Common::JsonMemberOrNull(jsonBody, "data");
}

bool PlatformReply::IsSuccess() const
{
    return HasAnswer() && nHttpStatus == 200 && GetApiCode() == 1000;
}

} // namespace Orvex
