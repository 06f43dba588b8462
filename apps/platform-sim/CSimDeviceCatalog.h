#pragma once

#include <json/json.h>

#include <map>
#include <string>
#include <vector>

namespace PyrandelSim {

// The simulated cameras and alarm plans, loaded once at start from data/devices.json (built into
// the program as a Qt resource) or from a file given by path. Read-only afterwards: thread-safe.
class CSimDeviceCatalog {
public:
    struct SChannel {
        std::string m_strCode;
        std::string m_strName;
        std::string m_strDeviceName;
        bool m_bOnline = false;
        int m_nKind = 0;
    };

    static constexpr int kThermalKind = 1026;

    // strPath empty: the built-in data. Returns false with a reason when the data is unusable.
    bool Load(const std::string& strPath, std::string& strError);

    // {"devices":[...]} as the device tree answer carries it.
    const Json::Value& Tree() const { return m_tree; }

    // The plan's {"alarmLinkedRecord":[...]}; false for an unknown plan.
    bool Plan(int nPlanId, Json::Value& plan) const;
    std::vector<int> PlanIds() const;

    const std::vector<SChannel>& Channels() const { return m_vecChannels; }
    // Online thermal channels on online devices: where the demo's alarms come from.
    std::vector<SChannel> AlarmSources() const;

private:
    bool ReadDevices(const Json::Value& devices, std::string& strError);
    bool ReadPlans(const Json::Value& plans, std::string& strError);

    Json::Value m_tree;
    std::map<int, Json::Value> m_mapPlans;
    std::vector<SChannel> m_vecChannels;
};

}  // namespace PyrandelSim
