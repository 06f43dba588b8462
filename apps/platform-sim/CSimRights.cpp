/*
 * Builds the rights answer from a fixed table of sub-service, numeric id and code. It walks the
 * table in order, so sub-services appear in the order they first occur. Withheld drops a single
 * entry, and only for the account named exactly "operator".
 */
#include "CSimRights.h"

namespace PyrandelSim {

namespace {

struct SRight
{
    const char* m_szSubService;
    long long m_nId;
    const char* m_szCode;
};

// Live video (vsl): 002002 playback from the live window, 002005 local recording;
// videoex: picture search (154003001, 154003008); tz: link cases; sca: violation reports.
constexpr SRight kRights[] = {
    {"vsl", 2002, "002002"},          {"vsl", 2005, "002005"},     {"videoex", 154003001, "003001"},
    {"videoex", 154003008, "003008"}, {"tz", 155001001, "001001"}, {"sca", 156001001, "001001"},
};

bool Withheld(const std::string& strUserName, const SRight& right)
{
    // An exact, case-sensitive match on user name, sub-service and code.
    return strUserName == "operator" && std::string(right.m_szSubService) == "vsl"
           && std::string(right.m_szCode) == "002005";
}

} // namespace

Json::Value CSimRights::ForUser(const std::string& strUserName)
{
    Json::Value data(Json::objectValue);
    Json::Value& subServices = data["subServices"] = Json::Value(Json::arrayValue);
    Json::Value& menuRights = data["menuRights"] = Json::Value(Json::objectValue);
    for (const SRight& right : kRights) {
        // The sub-service gets its array before the withheld check, so it is listed even if every
        // one of its rights were withheld.
        if (!menuRights.isMember(right.m_szSubService)) {
            subServices.append(right.m_szSubService);
            menuRights[right.m_szSubService] = Json::Value(Json::arrayValue);
        }
        if (Withheld(strUserName, right))
            continue;
        Json::Value entry(Json::objectValue);
        // Ids are written as 64-bit JSON integers.
        entry["id"] = Json::Int64(right.m_nId);
        entry["code"] = right.m_szCode;
        menuRights[right.m_szSubService].append(entry);
    }
    return data;
}

} // namespace PyrandelSim
