/*
 * Builds on the fake directory with everything a group manager needs besides it: a list of
 * observers that is notified from a worker thread, a count of GetAllDevices calls, and saved views
 * that the test writes or that AddViewNode adds. All state sits under the base class's recursive
 * mutex. Notify holds that mutex while it calls each observer, so UnRegisterObserver blocks until
 * a delivery in progress has finished. CFakeRegistry hands the directory to code that looks it up
 * through the registry.
 */
#pragma once
#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "orvex/BaseParam.h"
#include "orvex/CInterfaceSetManager.h"
#include "orvex/IObserver.h"
#include "CFakeGroupDirectory.h"

// A directory the test writes, with observers notified on a thread of its own, like the client's manager.
// Unregistering waits for a notification in flight (the observer list's contract).
class CFakeGroupManager : public CFakeGroupDirectory
{
public:
    using CFakeGroupDirectory::AddChannel;
    using CFakeGroupDirectory::AddDevice;

    // The using declarations above keep the base overloads callable. Without them, declaring
    // AddDevice and AddChannel here would hide them. The code doubles as the device id.
    void AddDevice(const std::string& strCode, const std::string& strName, int nType, int nOnline)
    {
        Quorin::DeviceInfo device;
        device.strDeviceId = device.strCode = strCode;
        device.strName = strName;
        device.nType = nType;
        device.nOnline = nOnline;
        // Adds the device with no channels. Channels are added one at a time afterwards.
        AddDevice(device, {});
    }

    void AddChannel(const std::string& strDevCode, const std::string& strCode, const std::string& strName, int nType,
                    int nKind, int nOnline)
    {
        Quorin::ChannelInfo channel;
        // The code doubles as the channel id, so look-ups by id and by code agree.
        channel.strChannelId = channel.strCode = strCode;
        channel.strName = strName;
        channel.strDevCode = strDevCode;
        channel.nType = nType;
        channel.nKind = nKind;
        channel.nOnline = nOnline;
        AddChannel(channel);
    }

    // Reports a directory change from a thread of the manager's own and waits for the thread to end.
    void NotifyFromForeignThread(Orvex::Business eBusiness = Orvex::Business_GroupDirectory, int nTimes = 1)
    {
        // Notifications come from a thread other than the test's, as they would in real use. The
        // join makes the call synchronous, so all nTimes deliveries have finished when it returns.
        std::thread worker([this, eBusiness, nTimes]() {
            for (int i = 0; i < nTimes; ++i)
                Notify(std::make_shared<Orvex::BaseParam>(eBusiness, 0, 0));
        });
        worker.join();
    }

    size_t ObserverCount() const
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_vecObserver.size();
    }

    bool RegisterObserver(Orvex::IObserver* pObserver) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // A null observer, or one already registered, is rejected, so each observer is notified at
        // most once per change.
        if (!pObserver || std::find(m_vecObserver.begin(), m_vecObserver.end(), pObserver) != m_vecObserver.end())
            return false;
        m_vecObserver.push_back(pObserver);
        return true;
    }

    bool UnRegisterObserver(Orvex::IObserver* pObserver) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        auto it = std::find(m_vecObserver.begin(), m_vecObserver.end(), pObserver);
        if (it == m_vecObserver.end())
            return false;
        m_vecObserver.erase(it);
        return true;
    }

    std::vector<Quorin::DeviceInfoAll> GetAllDevices() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        ++m_nGetAllDevicesCalls;
        // The base method locks the same recursive mutex again on this thread.
        return CFakeGroupDirectory::GetAllDevices();
    }

    int GetAllDevicesCalls() const
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_nGetAllDevicesCalls;
    }

    // Saved views: the tree the test writes, the views by code, and the views added through AddViewNode.
    void SetViewTree(const std::vector<Quorin::ViewTreeNode>& vecRoot)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_vecViewTree = vecRoot;
    }
    void AddView(const Quorin::View_Node& view)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_vecView.push_back(view);
    }
    // The result AddViewNode gives from now on (0 stores the view).
    void SetAddViewResult(int nResult)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_nAddViewResult = nResult;
    }
    // One AddViewNode call as it arrived, kept even when it failed.
    struct SAddedView
    {
        std::string strModule;
        std::string strFolderId;
        Quorin::View_Node view;
    };
    std::vector<SAddedView> AddedViews() const
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_vecAdded;
    }

    int GetViewTree(std::vector<Quorin::ViewTreeNode>& vecRoot) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        vecRoot = m_vecViewTree;
        return 0;
    }

    bool GetViewInfoByCode(const std::string& strCode, Quorin::View_Node& view) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        for (const Quorin::View_Node& item : m_vecView) {
            // Views are matched by strId against the code asked for.
            if (item.strId == strCode) {
                view = item;
                return true;
            }
        }
        return false;
    }

    // Every call is recorded, including failing ones. On success the id counts all calls so far:
    // if the first call fails and the second succeeds, the view gets "view-2". The caller's view
    // is filled in only on success.
    int AddViewNode(const std::string& strModule, const std::string& strFolderId, Quorin::View_Node& view) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_vecAdded.push_back(SAddedView{strModule, strFolderId, view});
        if (m_nAddViewResult != 0)
            return m_nAddViewResult;
        view.strId = "view-" + std::to_string(m_vecAdded.size());
        view.strFolderId = strFolderId;
        m_vecView.push_back(view);
        return 0;
    }

private:
    void Notify(const std::shared_ptr<Orvex::BaseParam>& pParam)
    {
        // The lock is held throughout delivery. An observer that calls back into this manager on
        // the same thread gets in, because the mutex is recursive.
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        for (Orvex::IObserver* pObserver : m_vecObserver)
            pObserver->NotifyObserver(pParam);
    }

    std::vector<Orvex::IObserver*> m_vecObserver;
    int m_nGetAllDevicesCalls = 0;
    std::vector<Quorin::ViewTreeNode> m_vecViewTree;
    std::vector<Quorin::View_Node> m_vecView;
    std::vector<SAddedView> m_vecAdded;
    int m_nAddViewResult = 0;
};

// A registry that answers the fake directory and nothing else.
class CFakeRegistry : public Orvex::CInterfaceSetManager
{
public:
    // The registry borrows the manager, which must outlive it.
    explicit CFakeRegistry(Quorin::CGroupManagerExternal* pGroupManager)
        : m_pGroupManager(pGroupManager)
    {
    }
    Quorin::CGroupManagerExternal* GetGroupManagerExternal() override { return m_pGroupManager; }

private:
    Quorin::CGroupManagerExternal* m_pGroupManager;
};
