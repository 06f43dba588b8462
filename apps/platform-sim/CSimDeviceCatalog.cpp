#include "CSimDeviceCatalog.h"

#include "CSimJson.h"

#include <QFile>

#include <algorithm>
#include <iostream>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static int InitSimResourcesOnce()
{
    Q_INIT_RESOURCE(platform_sim);
    return 0;
}

static void InitSimResources()
{
    static const int s_nDone = InitSimResourcesOnce();
    (void)s_nDone;
}

namespace PyrandelSim {

namespace {

bool HasMembers(const Json::Value& object, const std::vector<std::pair<const char*, bool>>& vecMembers)
{
    // The bool says whether the member is a string (true) or an integer (false).
    return object.isObject() && std::all_of(vecMembers.begin(), vecMembers.end(), [&](const auto& member) {
               const Json::Value& value = object[member.first];
               return member.second ? value.isString() : value.isInt();
           });
}

}  // namespace

bool CSimDeviceCatalog::Load(const std::string& strPath, std::string& strError)
{
    InitSimResources();
    const QString strFile = strPath.empty() ? QStringLiteral(":/platform-sim/devices.json")
                                            : QString::fromStdString(strPath);
    QFile file(strFile);
    if (!file.open(QIODevice::ReadOnly)) {
        strError = "cannot read " + strFile.toStdString() + ": " + file.errorString().toStdString();
        return false;
    }
    Json::Value root;
    std::string strParseError;
    if (!CSimJson::Parse(file.readAll().toStdString(), root, strParseError)) {
        strError = strFile.toStdString() + " is not valid JSON: " + strParseError;
        return false;
    }
    if (!root.isObject() || !ReadDevices(root["devices"], strError) || !ReadPlans(root["plans"], strError)) {
        strError = strFile.toStdString() + ": " + strError;
        return false;
    }
    return true;
}

bool CSimDeviceCatalog::ReadDevices(const Json::Value& devices, std::string& strError)
{
    if (!devices.isArray()) {
        strError = "no \"devices\" array";
        return false;
    }
    m_vecChannels.clear();
    for (const Json::Value& device : devices) {
        if (!HasMembers(device, {{"code", true}, {"name", true}, {"type", false}, {"kind", false}, {"online", false}})
            || !device["channels"].isArray()) {
            strError = "a device lacks code, name, type, kind, online or channels";
            return false;
        }
        for (const Json::Value& channel : device["channels"]) {
            if (!HasMembers(channel, {{"code", true}, {"name", true}, {"online", false}, {"kind", false},
                                      {"type", false}, {"flags", false}, {"subStreamRight", false}})) {
                strError = "a channel of " + device["code"].asString() + " lacks a member";
                return false;
            }
            SChannel entry;
            entry.m_strCode = channel["code"].asString();
            entry.m_strName = channel["name"].asString();
            entry.m_strDeviceName = device["name"].asString();
            entry.m_bOnline = channel["online"].asInt() != 0 && device["online"].asInt() != 0;
            entry.m_nKind = channel["kind"].asInt();
            m_vecChannels.push_back(entry);
        }
    }
    m_tree = Json::Value(Json::objectValue);
    m_tree["devices"] = devices;
    return true;
}

bool CSimDeviceCatalog::ReadPlans(const Json::Value& plans, std::string& strError)
{
    m_mapPlans.clear();
    if (plans.isNull())
        return true;
    if (!plans.isArray()) {
        strError = "\"plans\" is not an array";
        return false;
    }
    for (const Json::Value& plan : plans) {
        if (!plan.isObject() || !plan["id"].isInt() || !plan["alarmLinkedRecord"].isArray()) {
            strError = "a plan lacks id or alarmLinkedRecord";
            return false;
        }
        for (const Json::Value& record : plan["alarmLinkedRecord"]) {
            const bool bKnown = record.isObject() && record["code"].isString()
                && std::any_of(m_vecChannels.begin(), m_vecChannels.end(),
                               [&](const SChannel& c) { return c.m_strCode == record["code"].asString(); });
            if (!bKnown)
                std::cerr << "platform-sim: plan " << plan["id"].asInt() << " names a channel not in the tree"
                          << std::endl;
        }
        Json::Value body(Json::objectValue);
        body["alarmLinkedRecord"] = plan["alarmLinkedRecord"];
        m_mapPlans[plan["id"].asInt()] = body;
    }
    return true;
}

bool CSimDeviceCatalog::Plan(int nPlanId, Json::Value& plan) const
{
    const auto it = m_mapPlans.find(nPlanId);
    if (it == m_mapPlans.end())
        return false;
    plan = it->second;
    return true;
}

std::vector<int> CSimDeviceCatalog::PlanIds() const
{
    std::vector<int> vecIds;
    for (const auto& entry : m_mapPlans)
        vecIds.push_back(entry.first);
    return vecIds;
}

std::vector<CSimDeviceCatalog::SChannel> CSimDeviceCatalog::AlarmSources() const
{
    std::vector<SChannel> vecSources;
    std::copy_if(m_vecChannels.begin(), m_vecChannels.end(), std::back_inserter(vecSources),
                 [](const SChannel& c) { return c.m_bOnline && c.m_nKind == kThermalKind; });
    return vecSources;
}

}  // namespace PyrandelSim
