/*
 * Thin wrappers that pass each call straight to kvl::CJsonReader, so host code reads platform
 * answers through Common without including the kvl reader.
 */
#include "common/JsonMember.h"

#include "kvl/CJsonReader.h"

namespace Common {

const Json::Value* JsonMember(const Json::Value& object, const char* szName)
{
    return kvl::CJsonReader::Member(object, szName);
}

const Json::Value& JsonMemberOrNull(const Json::Value& object, const char* szName)
{
    return kvl::CJsonReader::MemberOrNull(object, szName);
}

std::string JsonMemberText(const Json::Value& object, const char* szName)
{
    return kvl::CJsonReader::Text(object, szName);
}

} // namespace Common
