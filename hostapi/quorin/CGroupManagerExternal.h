#pragma once
#include <string>
#include <vector>

#include "quorin/DeviceInfo.h"

namespace Orvex {
class IObserver;
}

namespace Quorin {

// The client's device and channel directory. Observers are called on a thread of the manager's own.
class CGroupManagerExternal
{
public:
    virtual ~CGroupManagerExternal() = default;

    virtual bool RegisterObserver(Orvex::IObserver* pObserver) = 0;
    virtual bool UnRegisterObserver(Orvex::IObserver* pObserver) = 0;

    // true when found.
    virtual bool GetChannelInfoByCode(const std::string& strCode, ChannelInfo& info) = 0;
    // 0 when found, non-zero otherwise.
    virtual int GetChannelInfoByChannelID(const std::string& strChannelId, ChannelInfo& info) = 0;
    // Fills one record per id that is found, in the order of the ids; 0 when all were found.
    virtual int GetChannelInfoByChannelID(const std::vector<std::string>& vecChannelId,
                                          std::vector<ChannelInfo>& vecInfo) = 0;
    // true when found.
    virtual bool GetDevInfoByCode(const std::string& strCode, DeviceInfo& info) = 0;
    virtual bool GetDevInfoAllByCode(const std::string& strCode, DeviceInfoAll& info) = 0;
    virtual bool GetDevInfoByChnID(const std::string& strChannelId, DeviceInfo& info) = 0;
    // 0 when found.
    virtual int GetDeviceInfoByDeviceID(const std::string& strDeviceId, DeviceInfo& info) = 0;

    // The whole directory, devices in platform order.
    virtual std::vector<DeviceInfoAll> GetAllDevices() = 0;
};

} // namespace Quorin
