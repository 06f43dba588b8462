#include "common/JsonMember.h"

namespace Common {

const Json::Value* JsonMember(const Json::Value& object, const char* szName)
{
    if (!object.isObject() || szName == nullptr)
        return nullptr;
    return object.find(szName, szName + std::char_traits<char>::length(szName));
}

const Json::Value& JsonMemberOrNull(const Json::Value& object, const char* szName)
{
    static const Json::Value s_null;
    const Json::Value* pValue = JsonMember(object, szName);
    return pValue != nullptr ? *pValue : s_null;
}

std::string JsonMemberText(const Json::Value& object, const char* szName)
{
    const Json::Value* pValue = JsonMember(object, szName);
    if (pValue == nullptr || !(pValue->isString() || pValue->isIntegral()))
        return std::string();
    return pValue->asString();
}

} // namespace Common
