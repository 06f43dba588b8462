#include "idrel/CMenuRights.h"

#include <cstdlib>

namespace Idrel {

namespace {

bool ReadId(const Json::Value& value, int64_t& llId)
{
    if (value.isIntegral()) {
        llId = value.asInt64();
        return true;
    }
    if (!value.isString() || value.asString().empty())
        return false;
    const std::string strText = value.asString();
    char* pEnd = nullptr;
    llId = std::strtoll(strText.c_str(), &pEnd, 10);
    return *pEnd == '\0';
}

bool ReadEntry(const Json::Value& entry, MenuRight_t& right)
{
    if (!entry.isObject() || !entry["code"].isString())
        return false;
    right.strCode = entry["code"].asString();
    return ReadId(entry["id"], right.llId);
}

} // namespace

bool CMenuRights::Parse(const Json::Value& data, std::string& strError)
{
    m_setSubService.clear();
    m_mapRight.clear();
    if (!data.isObject()) {
        strError = "the rights are not a JSON object";
        return false;
    }
    const Json::Value& subServices = data["subServices"];
    if (subServices.isArray()) {
        for (const Json::Value& name : subServices) {
            if (name.isString() && !name.asString().empty())
                m_setSubService.insert(name.asString());
        }
    }
    const Json::Value& menuRights = data["menuRights"];
    if (menuRights.isObject()) {
        for (const std::string& strSubService : menuRights.getMemberNames()) {
            std::vector<MenuRight_t>& vecRight = m_mapRight[strSubService];
            const Json::Value& entries = menuRights[strSubService];
            if (!entries.isArray())
                continue;
            for (const Json::Value& entry : entries) {
                MenuRight_t right;
                if (ReadEntry(entry, right))
                    vecRight.push_back(right);
            }
        }
    }
    if (!subServices.isArray() && !menuRights.isObject()) {
        strError = "the rights name neither subServices nor menuRights";
        return false;
    }
    return true;
}

bool CMenuRights::HasSubService(const std::string& strSubService) const
{
    return m_setSubService.count(strSubService) != 0 || m_mapRight.count(strSubService) != 0;
}

bool CMenuRights::GetMenuRight(const std::string& strSubService, std::vector<MenuRight_t>& vecRight) const
{
    vecRight.clear();
    if (!HasSubService(strSubService))
        return false;
    const auto it = m_mapRight.find(strSubService);
    if (it != m_mapRight.end())
        vecRight = it->second;
    return true;
}

bool CMenuRights::HasRight(const std::string& strRight) const
{
    if (strRight.empty())
        return false;
    for (const auto& item : m_mapRight) {
        const std::string strPrefix = item.first + '_';
        const bool bPrefixed = strRight.size() > strPrefix.size()
                               && strRight.compare(0, strPrefix.size(), strPrefix) == 0;
        for (const MenuRight_t& right : item.second) {
            if (right.strCode == strRight || (bPrefixed && right.strCode == strRight.substr(strPrefix.size())))
                return true;
        }
    }
    return false;
}

} // namespace Idrel
