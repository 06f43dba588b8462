/*
 * A thread-safe, in-memory device and channel directory that tests fill and the code under test
 * queries through the group-manager interface. A device keeps its channel codes in a list, and the
 * channels are kept in a separate list. Adding, removing and looking up all take one recursive
 * mutex, because the public methods call each other while holding it.
 */
#pragma once
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "quorin/CGroupManagerExternal.h"

// The device and channel look-ups of a directory a test writes, shared by the fake group managers (which
// add observers and saved views in their own ways). A channel added again under its code replaces the
// earlier one. Thread-safe: the look-ups may come from the manager's notification threads.
class CFakeGroupDirectory : public Quorin::CGroupManagerExternal
{
public:
    // A device and its channels at once; each channel is filed under the device.
    void AddDevice(const Quorin::DeviceInfo& device, const std::vector<Quorin::ChannelInfo>& vecChannel)
    {
        // The lock is recursive because AddChannel and RemoveChannel below lock it again on this
        // same thread. A device added twice under one code is stored twice, and look-ups return
        // the first copy.
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        Quorin::DeviceInfoAll all;
        all.info = device;
        m_vecDevice.push_back(all);
        // Each channel is taken by value so that its strDevCode can be overwritten with this
        // device's code.
        for (Quorin::ChannelInfo channel : vecChannel) {
            channel.strDevCode = device.strCode;
            AddChannel(channel);
        }
    }

    // A channel of a device added before (channel.strDevCode).
    void AddChannel(const Quorin::ChannelInfo& channel)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Dropping any earlier channel with this code first keeps codes unique, both in the
        // channel list and in every device's code list.
        RemoveChannel(channel.strCode);
        m_vecChannel.push_back(channel);
        // If no device has strDevCode, the channel is still stored and found by code, but no
        // device lists it.
        for (Quorin::DeviceInfoAll& device : m_vecDevice) {
            if (device.info.strCode == channel.strDevCode)
                device.vecChannelCode.push_back(channel.strCode);
        }
    }

    void RemoveChannel(const std::string& strCode)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Removes every channel with this code. An unknown code leaves everything unchanged.
        m_vecChannel.erase(std::remove_if(m_vecChannel.begin(), m_vecChannel.end(),
                                          [&](const Quorin::ChannelInfo& c) { return c.strCode == strCode; }),
                           m_vecChannel.end());
        for (Quorin::DeviceInfoAll& device : m_vecDevice) {
            auto& vec = device.vecChannelCode;
            vec.erase(std::remove(vec.begin(), vec.end(), strCode), vec.end());
        }
    }

    // Linear search that returns the first match and leaves info untouched on a miss.
    bool GetChannelInfoByCode(const std::string& strCode, Quorin::ChannelInfo& info) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        for (const Quorin::ChannelInfo& channel : m_vecChannel) {
            if (channel.strCode == strCode) {
                info = channel;
                return true;
            }
        }
        return false;
    }

    int GetChannelInfoByChannelID(const std::string& strChannelId, Quorin::ChannelInfo& info) override
    {
        // Channel ids are looked up as codes, and the bool result maps to 0 or -1.
        return GetChannelInfoByCode(strChannelId, info) ? 0 : -1;
    }

    // Appends to vecInfo without clearing it. For ids {"a", "x"} where only "a" exists, "a" is
    // appended and -1 is returned. Any miss gives -1, but the hits are still delivered.
    int GetChannelInfoByChannelID(const std::vector<std::string>& vecChannelId,
                                  std::vector<Quorin::ChannelInfo>& vecInfo) override
    {
        int nResult = 0;
        for (const std::string& strId : vecChannelId) {
            Quorin::ChannelInfo info;
            if (GetChannelInfoByCode(strId, info))
                vecInfo.push_back(info);
            else
                nResult = -1;
        }
        return nResult;
    }

    bool GetDevInfoByCode(const std::string& strCode, Quorin::DeviceInfo& info) override
    {
        Quorin::DeviceInfoAll all;
        if (!GetDevInfoAllByCode(strCode, all))
            return false;
        info = all.info;
        return true;
    }

    bool GetDevInfoAllByCode(const std::string& strCode, Quorin::DeviceInfoAll& info) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        for (const Quorin::DeviceInfoAll& device : m_vecDevice) {
            if (device.info.strCode == strCode) {
                info = device;
                return true;
            }
        }
        return false;
    }

    bool GetDevInfoByChnID(const std::string& strChannelId, Quorin::DeviceInfo& info) override
    {
        Quorin::ChannelInfo channel;
        // Two separate look-ups, each taking the lock on its own: the channel by code, then its
        // device by strDevCode. The call fails if either one misses.
        return GetChannelInfoByCode(strChannelId, channel) && GetDevInfoByCode(channel.strDevCode, info);
    }

    int GetDeviceInfoByDeviceID(const std::string& strDeviceId, Quorin::DeviceInfo& info) override
    {
        return GetDevInfoByCode(strDeviceId, info) ? 0 : -1;
    }

    std::vector<Quorin::DeviceInfoAll> GetAllDevices() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Returns a copy, so the caller can walk it without holding the lock.
        return m_vecDevice;
    }

protected:
    // Protected so that the derived fake managers guard their own state with this same lock.
    mutable std::recursive_mutex m_mutex;

private:
    std::vector<Quorin::DeviceInfoAll> m_vecDevice;
    std::vector<Quorin::ChannelInfo> m_vecChannel;
};
