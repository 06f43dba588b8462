/*
 * Parses the rights object into a set of sub-service names and a map from each sub-service to its
 * menu-right entries, then answers lookups against them. Entries without a code or a readable
 * 64-bit id are dropped one by one. The parse fails only when data is not an object or carries
 * neither list. SameAs compares both collections entry by entry in order; the store uses it to
 * decide whether to report a change.
 */
#include "idrel/CMenuRights.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "kvl/CJsonReader.h"

namespace Idrel {

namespace {

using kvl::CJsonReader;

// An id is a number or decimal text that a signed 64-bit integer holds; anything else (a fraction, text with
// other characters, a value beyond the range) leaves the entry out rather than keeping a clamped id.
bool ReadId(const Json::Value& value, int64_t& llId)
{
    // Numbers go through ToInt64; the value is tried as text only when that fails.
    if (CJsonReader::ToInt64(value, llId))
        return true;
    std::string strText;
    if (!CJsonReader::ToString(value, strText) || strText.empty()
        || !(std::isdigit(static_cast<unsigned char>(strText[0])) || strText[0] == '-'))
        return false;
    errno = 0;
    char* pEnd = nullptr;
    const long long llValue = std::strtoll(strText.c_str(), &pEnd, 10);
    // errno catches overflow as in "99999999999999999999", pEnd at the start catches a lone "-",
    // and pEnd short of the end catches trailing text as in "12a".
    if (errno != 0 || pEnd == strText.c_str() || *pEnd != '\0')
        return false;
    llId = llValue;
    return true;
}

bool ReadEntry(const Json::Value& entry, MenuRight_t& right)
{
    std::string strCode;
    int64_t llId = 0;
    // right is written only when both fields read, so a rejected entry leaves it unchanged.
    if (!CJsonReader::MemberString(entry, "code", strCode) || !ReadId(CJsonReader::MemberOrNull(entry, "id"), llId))
        return false;
    right.strCode = strCode;
    right.llId = llId;
    return true;
}

} // namespace

bool CMenuRights::Parse(const Json::Value& data, std::string& strError)
{
    // Cleared first so a failed parse keeps nothing from an earlier call.
    m_setSubService.clear();
    m_mapRight.clear();
    if (!data.isObject()) {
        strError = "the rights are not a JSON object";
        return false;
    }
    const Json::Value& subServices = CJsonReader::MemberOrNull(data, "subServices");
    if (subServices.isArray()) {
        for (const Json::Value& name : subServices) {
            std::string strName;
            if (CJsonReader::ToString(name, strName) && !strName.empty())
                m_setSubService.insert(strName);
        }
    }
    const Json::Value& menuRights = CJsonReader::MemberOrNull(data, "menuRights");
    if (menuRights.isObject()) {
        for (auto it = menuRights.begin(); it != menuRights.end(); ++it) {
            // operator[] creates the key even when its value is not an array or every entry fails,
            // so that sub-service still counts for HasSubService, and GetMenuRight returns it with
            // no entries.
            std::vector<MenuRight_t>& vecRight = m_mapRight[it.name()];
            const Json::Value& entries = *it;
            if (!entries.isArray())
                continue;
            for (const Json::Value& entry : entries) {
                MenuRight_t right;
                if (ReadEntry(entry, right))
                    vecRight.push_back(right);
            }
        }
    }
    // Either list alone is enough; for example {"menuRights":{}} parses with nothing granted.
    if (!subServices.isArray() && !menuRights.isObject()) {
        strError = "the rights name neither subServices nor menuRights";
        return false;
    }
    return true;
}

bool CMenuRights::SameAs(const CMenuRights& other) const
{
    // Order-sensitive: the same entries in another order count as different.
    if (m_setSubService != other.m_setSubService || m_mapRight.size() != other.m_mapRight.size())
        return false;
    for (const auto& item : m_mapRight) {
        const auto it = other.m_mapRight.find(item.first);
        if (it == other.m_mapRight.end() || it->second.size() != item.second.size())
            return false;
        for (size_t i = 0; i < item.second.size(); ++i)
            if (it->second[i].llId != item.second[i].llId || it->second[i].strCode != item.second[i].strCode)
                return false;
    }
    return true;
}

bool CMenuRights::HasSubService(const std::string& strSubService) const
{
    // A name counts when it appears in either collection.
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
    // Empty is refused up front, so an entry with an empty code can never match.
    if (strRight.empty())
        return false;
    for (const auto& item : m_mapRight) {
        // Worked case: with key "video" and entry code "play", both "play" and "video_play" match;
        // "video_" alone does not, because the size check needs text after the prefix.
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
