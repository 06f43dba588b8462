#pragma once
// Recording stand-ins for the client's services: each call that matters is appended to a shared journal
// so tests can check the order in which the module uses them.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <QObject>

#include "arkiv/CLocalDBManagerExternal.h"
#include "idrel/CLoginManagerExternal.h"
#include "idrel/CUserManagerExternal.h"
#include "lumora/CPreviewManagerExternal.h"
#include "mekan/CDeviceFunctionManagerExternal.h"
#include "orvex/CObserverList.h"
#include "orvex/CServiceDirectory.h"
#include "quorin/CGroupManagerExternal.h"
#include "revana/CPlaybackManagerExternal.h"
#include "setrix/CBaseConfigExternal.h"
#include "setrix/CLocalConfigManagerExternal.h"
#include "vocel/CAudioTalkManagerExternal.h"

namespace Fakes {

// Thread-safe, append-only text log shared by all fakes; each accessor takes the mutex, so entries
// can be added from other threads while a test reads.
class CJournal
{
public:
    void Add(const std::string& strEntry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vecEntry.push_back(strEntry);
    }
    // Returns a copy taken under the lock, so callers iterate a snapshot that later Add or Clear
    // calls cannot change.
    std::vector<std::string> Entries() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_vecEntry;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vecEntry.clear();
    }
    // Entries that start with one of the prefixes, in order.
    std::vector<std::string> EntriesStartingWith(const std::vector<std::string>& vecPrefix) const
    {
        // Works on the snapshot from Entries() rather than holding the lock itself; taking m_mutex
        // here as well would block forever on the non-recursive mutex.
        std::vector<std::string> vecResult;
        for (const std::string& strEntry : Entries())
            for (const std::string& strPrefix : vecPrefix)
                if (strEntry.compare(0, strPrefix.size(), strPrefix) == 0) {
                    vecResult.push_back(strEntry);
                    // An entry matching several prefixes is still taken once.
                    break;
                }
        return vecResult;
    }
    // Position of the first entry equal to strEntry, -1 when absent.
    int IndexOf(const std::string& strEntry) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (size_t i = 0; i < m_vecEntry.size(); ++i)
            if (m_vecEntry[i] == strEntry)
                return static_cast<int>(i);
        return -1;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_vecEntry;
};

// Observer registrations journalled as "<service>.Register:<observer class>" and
// "<service>.UnRegister:<observer class>"; the class is "?" for observers that are not QObjects.
class CRecordingObservable
{
public:
    CRecordingObservable(CJournal& journal, std::string strName) : m_journal(journal), m_strName(std::move(strName)) {}
    bool Register(Orvex::IObserver* p)
    {
        // The attempt is journalled before the list is asked, so a registration the list refuses
        // still shows up in the log.
        m_journal.Add(m_strName + ".Register:" + ClassOf(p));
        return m_observers.Register(p);
    }
    bool UnRegister(Orvex::IObserver* p)
    {
        m_journal.Add(m_strName + ".UnRegister:" + ClassOf(p));
        return m_observers.UnRegister(p);
    }
    static std::string ClassOf(Orvex::IObserver* p)
    {
        // Cross-casts from the observer interface; metaObject() names the most-derived QObject
        // class, not the interface type.
        const QObject* pObject = dynamic_cast<const QObject*>(p);
        return pObject ? pObject->metaObject()->className() : "?";
    }
    bool Has(Orvex::IObserver* p) const { return m_observers.Contains(p); }
    void Notify(const std::shared_ptr<Orvex::BaseParam>& p) { m_observers.Notify(p); }

private:
    CJournal& m_journal;
    std::string m_strName;
    Orvex::CObserverList m_observers;
};

class CFakeGroupManager : public Quorin::CGroupManagerExternal
{
public:
    explicit CFakeGroupManager(CJournal& journal) : m_observable(journal, "group") {}

    void AddDevice(const Quorin::DeviceInfo& device, const std::vector<Quorin::ChannelInfo>& vecChannel)
    {
        Quorin::DeviceInfoAll all;
        all.info = device;
        for (Quorin::ChannelInfo channel : vecChannel) {
            channel.strDevCode = device.strCode;
            all.vecChannelCode.push_back(channel.strCode);
            m_mapChannel[channel.strCode] = channel;
        }
        m_vecDevice.push_back(all);
    }

    bool RegisterObserver(Orvex::IObserver* p) override { return m_observable.Register(p); }
    bool UnRegisterObserver(Orvex::IObserver* p) override { return m_observable.UnRegister(p); }
    bool GetChannelInfoByCode(const std::string& strCode, Quorin::ChannelInfo& info) override
    {
        auto it = m_mapChannel.find(strCode);
        if (it == m_mapChannel.end())
            return false;
        info = it->second;
        return true;
    }
    int GetChannelInfoByChannelID(const std::string& strId, Quorin::ChannelInfo& info) override
    {
        // Turns the boolean lookup into the 0 / -1 status this overload returns.
        return GetChannelInfoByCode(strId, info) ? 0 : -1;
    }
    int GetChannelInfoByChannelID(const std::vector<std::string>& vecId, std::vector<Quorin::ChannelInfo>& vecInfo) override
    {
        // Channels that are found are appended even when another id is missing, and the result is
        // then -1; vecInfo is not cleared first, so earlier contents stay in front.
        int nRet = 0;
        for (const std::string& strId : vecId) {
            Quorin::ChannelInfo info;
            if (GetChannelInfoByCode(strId, info))
                vecInfo.push_back(info);
            else
                nRet = -1;
        }
        return nRet;
    }
    bool GetDevInfoByCode(const std::string& strCode, Quorin::DeviceInfo& info) override
    {
        // Linear search in insertion order; with duplicate device codes the first added wins.
        for (const auto& device : m_vecDevice)
            if (device.info.strCode == strCode) {
                info = device.info;
                return true;
            }
        return false;
    }
    bool GetDevInfoAllByCode(const std::string& strCode, Quorin::DeviceInfoAll& info) override
    {
        for (const auto& device : m_vecDevice)
            if (device.info.strCode == strCode) {
                info = device;
                return true;
            }
        return false;
    }
    bool GetDevInfoByChnID(const std::string& strChannelId, Quorin::DeviceInfo& info) override
    {
        Quorin::ChannelInfo channel;
        return GetChannelInfoByCode(strChannelId, channel) && GetDevInfoByCode(channel.strDevCode, info);
    }
    int GetDeviceInfoByDeviceID(const std::string& strId, Quorin::DeviceInfo& info) override
    {
        return GetDevInfoByCode(strId, info) ? 0 : -1;
    }
    std::vector<Quorin::DeviceInfoAll> GetAllDevices() override { return m_vecDevice; }

    CRecordingObservable m_observable;
    std::vector<Quorin::DeviceInfoAll> m_vecDevice;
    std::map<std::string, Quorin::ChannelInfo> m_mapChannel;
};

class CFakeLoginManager : public Idrel::CLoginManagerExternal
{
public:
    explicit CFakeLoginManager(CJournal& journal) : m_observable(journal, "login") {}
    bool RegisterObserver(Orvex::IObserver* p) override { return m_observable.Register(p); }
    bool UnRegisterObserver(Orvex::IObserver* p) override { return m_observable.UnRegister(p); }
    std::string GetPictureUrl() override { return m_strPictureUrl; }
    // Copies whatever the test put in m_loginInfo and returns the configurable status, so a test
    // can make the login query fail by setting m_nLoginInfoResult.
    int GetLoginInfo(Idrel::LoginInfo& info) override
    {
        info = m_loginInfo;
        return m_nLoginInfoResult;
    }
    bool IsConnected() override { return true; }

    CRecordingObservable m_observable;
    // Default picture server address; a test may overwrite or clear it before the module reads it.
    std::string m_strPictureUrl = "https://127.0.0.1:9443";
    Idrel::LoginInfo m_loginInfo;
    int m_nLoginInfoResult = 0;
};

class CFakeUserManager : public Idrel::CUserManagerExternal
{
public:
    // Holds the login fake without owning it; identity, session and token values are fixed.
    explicit CFakeUserManager(CFakeLoginManager* pLogin) : m_pLogin(pLogin) {}
    Idrel::CLoginManagerExternal* GetLoginManager() override { return m_pLogin; }
    int GetUserSessionId() override { return 1; }
    std::string GetUserID() override { return "1"; }
    std::string GetUserName() override { return "admin"; }
    std::string GetRestToken() override { return "token-1"; }

    CFakeLoginManager* m_pLogin;
};

class CFakeBaseConfig : public Setrix::CBaseConfigExternal
{
public:
    explicit CFakeBaseConfig(CJournal& journal) : m_observable(journal, "baseconfig"), m_journal(journal) {}
    bool RegisterObserver(Orvex::IObserver* p) override { return m_observable.Register(p); }
    bool UnRegisterObserver(Orvex::IObserver* p) override { return m_observable.UnRegister(p); }
    // Leaves the output structure untouched and reports success, so the module sees default
    // settings; only the fact of the call is logged.
    int GetBaseSettingInfo(Setrix::BaseSettingInfo&) override
    {
        m_journal.Add("baseconfig.GetBaseSettingInfo");
        return 0;
    }
    CRecordingObservable m_observable;
    CJournal& m_journal;
};

class CFakeLocalConfigManager : public Setrix::CLocalConfigManagerExternal
{
public:
    explicit CFakeLocalConfigManager(CFakeBaseConfig* pBase) : m_pBase(pBase) {}
    Setrix::CBaseConfigExternal* GetBaseConfig() override { return m_pBase; }
    CFakeBaseConfig* m_pBase;
};

class CFakeDeviceFunctionManager : public Mekan::CDeviceFunctionManagerExternal
{
public:
    bool RegisterObserver(Orvex::IObserver* p) override { return m_observers.Register(p); }
    bool UnRegisterObserver(Orvex::IObserver* p) override { return m_observers.UnRegister(p); }
    Orvex::CObserverList m_observers;
};

// The whole set, announced to the process's service directory for the life of the object.
class CFakeServices
{
public:
    CFakeServices()
        : m_group(m_journal), m_login(m_journal), m_user(&m_login), m_baseConfig(m_journal), m_localConfig(&m_baseConfig)
    {
        // Only four services are announced; the login and base config fakes are reached through
        // the user and local config managers' getters.
        Orvex::CServiceDirectory::Services services;
        services.pGroupManager = &m_group;
        services.pUserManager = &m_user;
        services.pLocalConfigManager = &m_localConfig;
        services.pDeviceFunctionManager = &m_deviceFunction;
        Orvex::CServiceDirectory::Instance().Announce(services);
    }
    // Runs before the members are destroyed, so the directory stops handing out the fakes while
    // they are still alive.
    ~CFakeServices() { Orvex::CServiceDirectory::Instance().Withdraw(); }

    void WithoutDeviceFunctionManager()
    {
        // Re-announces the current set with only the device function manager removed, so a test
        // can check how the module copes when that service is absent.
        Orvex::CServiceDirectory::Services services = Orvex::CServiceDirectory::Instance().Get();
        services.pDeviceFunctionManager = nullptr;
        Orvex::CServiceDirectory::Instance().Announce(services);
    }

    CJournal m_journal;
    CFakeGroupManager m_group;
    CFakeLoginManager m_login;
    CFakeUserManager m_user;
    CFakeBaseConfig m_baseConfig;
    CFakeLocalConfigManager m_localConfig;
    CFakeDeviceFunctionManager m_deviceFunction;
};

} // namespace Fakes
