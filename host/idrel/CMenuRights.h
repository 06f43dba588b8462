#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include <json/json.h>

#include "idrel/MenuRight.h"

namespace Idrel {

// The rights of one user as the platform's account rights answer them:
// {"subServices": ["vsl", ...], "menuRights": {"<sub-service>": [{"id": int, "code": s}, ...]}}.
// Plain value, no threads of its own.
class CMenuRights
{
public:
    // false with a reason when data is not such an object; entries that are not {"id", "code"} objects
    // are skipped (an id may come as a number or as decimal text).
    bool Parse(const Json::Value& data, std::string& strError);

    // Sub-services named either in "subServices" or as a key of "menuRights".
    bool HasSubService(const std::string& strSubService) const;
    // The entries of strSubService; false when the sub-service is unknown.
    bool GetMenuRight(const std::string& strSubService, std::vector<MenuRight_t>& vecRight) const;
    // "<sub-service>_<code>" held, or strRight held as a code under any sub-service.
    bool HasRight(const std::string& strRight) const;
    // The same sub-services and entries (ids and codes, in order).
    bool SameAs(const CMenuRights& other) const;

private:
    std::set<std::string> m_setSubService;
    std::map<std::string, std::vector<MenuRight_t>> m_mapRight;
};

} // namespace Idrel
