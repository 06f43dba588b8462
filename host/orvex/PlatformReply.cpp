/*
 * Reads the platform's {"code", "desc", "data"} envelope out of a parsed reply.
 */
#include "orvex/PlatformReply.h"

#include "kvl/CJsonReader.h"

namespace Orvex {

int PlatformReply::GetApiCode() const
{
    return kvl::CJsonReader::IntOr(jsonBody, "code", 0);
}

std::string PlatformReply::GetApiDesc() const
{
    return kvl::CJsonReader::StringOr(jsonBody, "desc", std::string());
}

const Json::Value& PlatformReply::GetData() const
{
    return kvl::CJsonReader::MemberOrNull(jsonBody, "data");
}

bool PlatformReply::IsSuccess() const
{
    return HasAnswer() && nHttpStatus == 200 && GetApiCode() == 1000;
}

void PlatformReply::ReadBody()
{
    // Reset first, so a body that fails to parse leaves nothing from an earlier parse in jsonBody.
    jsonBody = Json::Value();
    bJson = !strBody.empty() && kvl::CJsonReader::Parse(strBody, jsonBody, "platform answer");
}

} // namespace Orvex
