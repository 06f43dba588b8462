/*
 * Fakes of the client's services that all write to one CJournal. CFakeServices owns one of each,
 * wires the dependent ones together, announces them to the process's Orvex::CServiceDirectory when
 * constructed and withdraws them when destroyed. Observer registrations pass through
 * CRecordingObservable, which journals them before handing them to a CObserverList. The preview
 * manager makes CFakePreview objects whose OpenVideo plays the manager's auto-play list: each
 * result first updates the preview's state, then reaches the manager's observers on a short-lived
 * thread that is joined before the call returns. Tests script failures through the fakes' public
 * fields and check the journal.
 */
#pragma once
// Recording stand-ins for the client's services: each call that matters is appended to a shared journal
// so tests can check the order in which the module uses them.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QObject>

#include "arkiv/CLocalDBManagerExternal.h"
#include "idrel/CLoginManagerExternal.h"
#include "idrel/CUserManagerExternal.h"
#include "lumora/CPreviewExternal.h"
#include "lumora/CPreviewManagerExternal.h"
#include "lumora/CPreviewParam.h"
#include "mekan/CDeviceFunctionExternal.h"
#include "mekan/CDeviceFunctionManagerExternal.h"
#include "orvex/CObserverList.h"
#include "orvex/CServiceDirectory.h"
#include "quorin/CGroupManagerExternal.h"
#include "revana/CPlaybackManagerExternal.h"
#include "setrix/CBaseConfigExternal.h"
#include "setrix/CLocalConfigManagerExternal.h"
#include "setrix/CVideoConfigExternal.h"
#include "vocel/CAudioTalkManagerExternal.h"

namespace Fakes {

// Every method takes m_mutex, so previews reporting from their own threads can add entries while
// the test reads them.
class CJournal
{
public:
    void Add(const std::string& strEntry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vecEntry.push_back(strEntry);
    }
    std::vector<std::string> Entries() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Returns a copy, so the caller can iterate without holding the lock while other threads
        // keep adding.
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
        std::vector<std::string> vecResult;
        // Works on a snapshot from Entries() and does not lock here itself. The mutex is not
        // recursive, so locking here and then calling Entries() would deadlock.
        for (const std::string& strEntry : Entries())
            for (const std::string& strPrefix : vecPrefix)
                if (strEntry.compare(0, strPrefix.size(), strPrefix) == 0) {
                    vecResult.push_back(strEntry);
                    break;
                }
        return vecResult;
    }
    // Position of the first entry equal to strEntry, -1 when absent.
    int IndexOf(const std::string& strEntry) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The scan stops at the first match, so for duplicate entries the earliest position is
        // returned.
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
    // The journal is held by reference and must outlive this object. A name such as "group"
    // produces entries like "group.Register:SomeWidget".
    CRecordingObservable(CJournal& journal, std::string strName)
        : m_journal(journal)
        , m_strName(std::move(strName))
    {
    }
    bool Register(Orvex::IObserver* p)
    {
        // The entry is written before the list is asked, so a registration the list turns down is
        // still journalled.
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
        // The cross-cast from the observer interface succeeds only when the object's dynamic type
        // also derives from QObject. metaObject() then names the most-derived class that declares
        // Q_OBJECT.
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

// An in-memory device and channel directory built by AddDevice; lookups are by code. The
// saved-view part is guarded by m_viewMutex.
class CFakeGroupManager : public Quorin::CGroupManagerExternal
{
public:
    explicit CFakeGroupManager(CJournal& journal)
        : m_observable(journal, "group")
    {
    }

    void AddDevice(const Quorin::DeviceInfo& device, const std::vector<Quorin::ChannelInfo>& vecChannel)
    {
        Quorin::DeviceInfoAll all;
        all.info = device;
        // Each channel is taken by value, so stamping strDevCode leaves the caller's vector
        // untouched. A code added again replaces the earlier entry in m_mapChannel but stays
        // listed under both devices.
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
        // Maps the bool lookup to the 0 / -1 convention of the int-returning calls.
        return GetChannelInfoByCode(strId, info) ? 0 : -1;
    }
    int GetChannelInfoByChannelID(const std::vector<std::string>& vecId,
                                  std::vector<Quorin::ChannelInfo>& vecInfo) override
    {
        // Found channels are appended to vecInfo, which is not cleared first, and any missing id
        // makes the result -1. For example, {"a","x"} with only "a" known appends a's info and
        // returns -1.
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
        // When a code was added twice, the first device added wins.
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
        // Goes from the channel to its strDevCode, which AddDevice stamped, and then to the
        // device. It is false if either step fails.
        return GetChannelInfoByCode(strChannelId, channel) && GetDevInfoByCode(channel.strDevCode, info);
    }
    int GetDeviceInfoByDeviceID(const std::string& strId, Quorin::DeviceInfo& info) override
    {
        return GetDevInfoByCode(strId, info) ? 0 : -1;
    }
    std::vector<Quorin::DeviceInfoAll> GetAllDevices() override { return m_vecDevice; }
    // Saved views: a tree the test writes; AddViewNode keeps what it was given (any thread may call) and
    // answers m_nAddViewResult (-1, no platform behind this directory, unless the test sets it).
    int GetViewTree(std::vector<Quorin::ViewTreeNode>& vecRoot) override
    {
        std::lock_guard<std::mutex> lock(m_viewMutex);
        vecRoot = m_vecViewTree;
        return 0;
    }
    bool GetViewInfoByCode(const std::string&, Quorin::View_Node&) override { return false; }
    int AddViewNode(const std::string& strModule, const std::string& strFolderId, Quorin::View_Node& view) override
    {
        std::lock_guard<std::mutex> lock(m_viewMutex);
        // The request is kept whatever result is answered, so a test can inspect a refused add
        // too.
        m_vecAddedView.push_back({strModule, strFolderId, view});
        return m_nAddViewResult;
    }
    struct AddedView
    {
        std::string strModule;
        std::string strFolderId;
        Quorin::View_Node view;
    };
    std::vector<AddedView> AddedViews() const
    {
        std::lock_guard<std::mutex> lock(m_viewMutex);
        return m_vecAddedView;
    }
    void SetViewTree(const std::vector<Quorin::ViewTreeNode>& vecRoot)
    {
        std::lock_guard<std::mutex> lock(m_viewMutex);
        m_vecViewTree = vecRoot;
    }
    void SetAddViewResult(int nResult)
    {
        std::lock_guard<std::mutex> lock(m_viewMutex);
        m_nAddViewResult = nResult;
    }

    CRecordingObservable m_observable;
    mutable std::mutex m_viewMutex;
    std::vector<Quorin::ViewTreeNode> m_vecViewTree;
    std::vector<AddedView> m_vecAddedView;
    int m_nAddViewResult = -1;
    std::vector<Quorin::DeviceInfoAll> m_vecDevice;
    std::map<std::string, Quorin::ChannelInfo> m_mapChannel;
};

// Always reports a connection; login info and menu rights come from public fields a test may
// change.
class CFakeLoginManager : public Idrel::CLoginManagerExternal
{
public:
    explicit CFakeLoginManager(CJournal& journal)
        : m_observable(journal, "login")
    {
    }
    bool RegisterObserver(Orvex::IObserver* p) override { return m_observable.Register(p); }
    bool UnRegisterObserver(Orvex::IObserver* p) override { return m_observable.UnRegister(p); }
    std::string GetPictureUrl() override { return m_strPictureUrl; }
    int GetLoginInfo(Idrel::LoginInfo& info) override
    {
        info = m_loginInfo;
        // info is overwritten even when the scripted result signals failure.
        return m_nLoginInfoResult;
    }
    bool IsConnected() override { return true; }
    // Menu rights: the operator may record locally unless a test takes it away.
    bool GetMenuRightExist(const std::string& strRight) override { return m_setMenuRight.count(strRight) != 0; }
    // A right is present only while the set contains it; a test erases the entry to take the right
    // away.
    std::set<std::string> m_setMenuRight{"vsl_002005"};

    CRecordingObservable m_observable;
    std::string m_strPictureUrl = "https://127.0.0.1:9443";
    Idrel::LoginInfo m_loginInfo;
    int m_nLoginInfoResult = 0;
};

class CFakeUserManager : public Idrel::CUserManagerExternal
{
public:
    // The login manager is borrowed, not owned, and must outlive this object.
    explicit CFakeUserManager(CFakeLoginManager* pLogin)
        : m_pLogin(pLogin)
    {
    }
    Idrel::CLoginManagerExternal* GetLoginManager() override { return m_pLogin; }
    int GetUserSessionId() override { return 1; }
    std::string GetUserID() override { return "1"; }
    std::string GetUserName() override { return "admin"; }
    std::string GetRestToken() override { return "token-1"; }
    // Operation-log entries are kept as "type|module|text".
    int UpdateExternalLog(const char* szText, int nType, const std::string& strModule) override
    {
        std::lock_guard<std::mutex> lock(m_logMutex);
        // A null text is logged as empty. For example, UpdateExternalLog("Snapshot", 2, "live") is
        // kept as "2|live|Snapshot".
        m_vecLog.push_back(std::to_string(nType) + "|" + strModule + "|" + (szText != nullptr ? szText : ""));
        return 0;
    }
    std::vector<std::string> OperationLog() const
    {
        std::lock_guard<std::mutex> lock(m_logMutex);
        return m_vecLog;
    }

    CFakeLoginManager* m_pLogin;

private:
    mutable std::mutex m_logMutex;
    std::vector<std::string> m_vecLog;
};

class CFakeBaseConfig : public Setrix::CBaseConfigExternal
{
public:
    explicit CFakeBaseConfig(CJournal& journal)
        : m_observable(journal, "baseconfig")
        , m_journal(journal)
    {
    }
    bool RegisterObserver(Orvex::IObserver* p) override { return m_observable.Register(p); }
    bool UnRegisterObserver(Orvex::IObserver* p) override { return m_observable.UnRegister(p); }
    int GetBaseSettingInfo(Setrix::BaseSettingInfo&) override
    {
        // Journalled so a test can see when the settings are read relative to the observer
        // registrations. The info is left untouched and the call answers 0.
        m_journal.Add("baseconfig.GetBaseSettingInfo");
        return 0;
    }
    CRecordingObservable m_observable;
    CJournal& m_journal;
};

class CFakeLocalConfigManager : public Setrix::CLocalConfigManagerExternal
{
public:
    explicit CFakeLocalConfigManager(CFakeBaseConfig* pBase)
        : m_pBase(pBase)
    {
    }
    Setrix::CBaseConfigExternal* GetBaseConfig() override { return m_pBase; }
    CFakeBaseConfig* m_pBase;
    // Video display settings: the overlays' setting, or none at all.
    struct CFakeVideoConfig : public Setrix::CVideoConfigExternal
    {
        int GetVideoSettingInfo(Setrix::VideoSettingInfo* pInfo) override
        {
            // A null out-pointer is refused with -1; otherwise only nIvsShow is filled.
            if (pInfo == nullptr)
                return -1;
            pInfo->nIvsShow = m_nIvsShow;
            return 0;
        }
        int m_nIvsShow = 1;
    } m_video;
    bool m_bVideoConfig = true;
    // Setting m_bVideoConfig to false makes the video settings service look absent, answering
    // null.
    Setrix::CVideoConfigExternal* GetVideoConfig() override { return m_bVideoConfig ? &m_video : nullptr; }
};

class CFakeDeviceFunctionManager : public Mekan::CDeviceFunctionManagerExternal
{
public:
    // Unlike the other managers, registrations here go straight to the list and are not
    // journalled.
    bool RegisterObserver(Orvex::IObserver* p) override { return m_observers.Register(p); }
    bool UnRegisterObserver(Orvex::IObserver* p) override { return m_observers.UnRegister(p); }
    Mekan::CPtzExternal* GetPtz() override { return m_pPtz; }
    Mekan::CDeviceFunctionExternal* GetDeviceFunctionExternal() override { return m_pFunction; }
    Orvex::CObserverList m_observers;
    Mekan::CPtzExternal* m_pPtz = nullptr;                 // a test's PTZ service, when it needs one
    Mekan::CDeviceFunctionExternal* m_pFunction = nullptr; // a test's device recording, when it needs one
};

class CFakePreviewManager;

// A preview object that journals what it is asked ("preview<handle>.<call>") and reports stream results to
// the manager's observers from a thread of its own, as the host's players do. The state it reports follows
// the results it played, the way the host's does.
class CFakePreview : public Lumora::CPreviewExternal
{
public:
    CFakePreview(CFakePreviewManager& manager, int nHandle)
        : m_manager(manager)
        , m_nHandle(nHandle)
    {
    }

    int SetVideoParam(const Lumora::VideoParam& param) override
    {
        // The parameters are stored and journalled even when an empty channel makes the call
        // answer -1. For example: "preview1001.SetVideoParam:ch1,0,Live,1,surface".
        m_param = param;
        Journal("SetVideoParam:" + param.strChannelId + "," + std::to_string(param.nStreamType) + ","
                + param.strModuleName + "," + std::to_string(param.bVideoFlag) + ","
                + std::string(param.hWnd ? "surface" : "null"));
        return param.strChannelId.empty() ? -1 : 0;
    }
    Lumora::VideoParam GetVideoParam() const override { return m_param; }
    int SetVideoRouteParam(const Lumora::VideoRouteParam& param) override
    {
        m_route = param;
        Journal("SetVideoRouteParam:" + std::to_string(param.bRoute) + "," + param.strRoute1 + "," + param.strRoute2
                + "," + param.strRoute3);
        return 0;
    }
    Lumora::VideoRouteParam GetVideoRouteParam() const override { return m_route; }
    int SetPreviewVideoParam(const std::string& strChannelId, Lumora::NativeHandle hWnd, int nPlayMode, int nStreamType,
                             const std::string&) override
    {
        // Only channel, window and stream type are kept; the play mode is just journalled, and the
        // last argument is ignored.
        m_param.strChannelId = strChannelId;
        m_param.hWnd = hWnd;
        m_param.nStreamType = nStreamType;
        Journal("SetPreviewVideoParam:" + strChannelId + "," + std::to_string(nPlayMode) + ","
                + std::to_string(nStreamType));
        return strChannelId.empty() ? -1 : 0;
    }
    inline int OpenVideo() override;
    int CloseVideo() override
    {
        Journal("CloseVideo");
        // Drops to Idle at once, with no close result told to observers.
        m_nState = Lumora::VideoState_Idle;
        return 0;
    }
    // Journalled; m_nExchangeResult is returned, and the new type kept unless that is negative.
    int ExchangeStreamType(int nStreamType) override
    {
        Journal("ExchangeStreamType:" + std::to_string(nStreamType));
        // A negative scripted result leaves the previous stream type in place.
        if (m_nExchangeResult >= 0)
            m_param.nStreamType = nStreamType;
        return m_nExchangeResult;
    }
    int SetDisplayRegion(const Lumora::DisplayRegion&, Lumora::NativeHandle, bool) override { return 0; }
    int GetVideoState() const override { return m_nState; }
    bool GetPictureSize(int& nWidth, int& nHeight) const override
    {
        nWidth = 640;
        nHeight = 480;
        // The size is always 640x480 but counts as valid only while the state is Playing.
        return m_nState == Lumora::VideoState_Playing;
    }
    int GetDemuxDecType() const override { return Lumora::DemuxDecType_Mjpeg; }
    double GetRealFrameBitRate() const override { return 0; }
    int GetObjectHandle() const override { return m_nHandle; }
    unsigned long long GetFrameTime() const override { return 0; }
    int OpenSound() override
    {
        // Unlike StopSound, opening sound is not journalled.
        m_bSound = true;
        return 0;
    }
    int StopSound() override
    {
        Journal("StopSound");
        m_bSound = false;
        return 0;
    }
    bool IsOpenSound() const override { return m_bSound; }
    int SetFishInfoCallBack() override { return 0; }
    int RegisterIFrameNotifyFun(Lumora::IFrameNotifyFun fnNotify) override
    {
        m_fnIFrame = std::move(fnNotify);
        return 0;
    }
    // Journalled as "LockVideo:1" or "LockVideo:0"; no result follows (tests play it).
    int LockVideo(bool bLock) override
    {
        // Neither the state nor any parameter changes.
        Journal(std::string("LockVideo:") + (bLock ? "1" : "0"));
        return 0;
    }
    bool IsMulitcast() const override { return false; }
    int SetIVSShowFlag(int nKind, bool bShow) override
    {
        Journal("SetIVSShowFlag:" + std::to_string(nKind) + "," + std::to_string(bShow));
        return 0;
    }
    // Snapshots are journalled with their flags in argument order, the channel and the path; no result
    // follows (tests play it).
    int CapturePicture(bool b1, bool b2, bool b3, std::string strChannelId, std::string strPath, bool b4, bool b5,
                       bool b6) override
    {
        // The six flags are joined without separators in argument order. For example, b1 = true
        // and the rest false gives "CapturePicture:100000,ch1,path".
        Journal("CapturePicture:" + std::to_string(b1) + std::to_string(b2) + std::to_string(b3) + std::to_string(b4)
                + std::to_string(b5) + std::to_string(b6) + "," + strChannelId + "," + strPath);
        return 0;
    }
    int MultiCapturePicture(std::string strChannelId, std::string strPath) override
    {
        Journal("MultiCapturePicture:" + strChannelId + "," + strPath);
        return 0;
    }
    // Play mode and colour: journalled; m_bRefuseSettings makes them fail.
    bool SetPlayStreamMode(int nMode, int nValue) override
    {
        Journal("SetPlayStreamMode:" + std::to_string(nMode) + "," + std::to_string(nValue));
        // The call is journalled even when refused; the mode is kept only when accepted.
        if (m_bRefuseSettings)
            return false;
        m_nPlayMode = nMode;
        return true;
    }
    int GetPlayStreamMode() const override { return m_nPlayMode; }
    bool SetVideoColor(int nBrightness, int nContrast, int nSaturation, int nHue) override
    {
        Journal("SetVideoColor:" + std::to_string(nBrightness) + "," + std::to_string(nContrast) + ","
                + std::to_string(nSaturation) + "," + std::to_string(nHue));
        // The colour values are never stored; only the answer depends on m_bRefuseSettings.
        return !m_bRefuseSettings;
    }
    // These are atomic, so setting them on one thread while another thread calls the preview is
    // not a data race.
    std::atomic<bool> m_bRefuseSettings{false};
    std::atomic<int> m_nPlayMode{0};
    std::atomic<bool> m_bRecording{false};
    bool IsRecord() const override { return m_bRecording; }
    // Fisheye: the lens and the frame filter are journalled; the frame description is one frame over the
    // whole cell.
    int UpdateFisheyeOptParam(int nCenterX, int nCenterY, int nRadius, int nFovCenti, int nMount) override
    {
        Journal("UpdateFisheyeOptParam:" + std::to_string(nCenterX) + "," + std::to_string(nCenterY) + ","
                + std::to_string(nRadius) + "," + std::to_string(nFovCenti) + "," + std::to_string(nMount));
        return 0;
    }
    int GetFisheyeInfo(Lumora::FisheyeFrameRequest_t& request) override
    {
        Journal("GetFisheyeInfo:" + std::to_string(request.nMountMode) + "," + std::to_string(request.nShowMode));
        // The frame fills the window, and the points are its corners clockwise from the top-left.
        // For example, an 800x600 window gives (0,0), (799,0), (799,599), (0,599). The call
        // answers 1.
        request.nFrameWidth = request.sizeWnd.width();
        request.nFrameHeight = request.sizeWnd.height();
        request.vecPoint = {QPoint(0, 0), QPoint(request.nFrameWidth - 1, 0),
                            QPoint(request.nFrameWidth - 1, request.nFrameHeight - 1),
                            QPoint(0, request.nFrameHeight - 1)};
        return 1;
    }
    int SetFrameFilter(std::shared_ptr<Lumora::IFrameFilter> pFilter) override
    {
        // Only whether a filter was given is recorded; the filter itself is not kept.
        Journal(std::string("SetFrameFilter:") + (pFilter ? "on" : "off"));
        return 0;
    }

    // Reports one result of this preview to the manager's observers on a thread of its own (joined before
    // returning). fnFill adds the fields of the result (address, user error code, ...).
    inline void Play(int nEvent, int nResult, const std::function<void(Lumora::CPreviewParam&)>& fnFill = {});
    // Calls the registered key-frame notification on a thread of its own.
    void PlayIFrame()
    {
        // Nothing is called when no notification is registered; the join makes the call finish
        // before PlayIFrame returns.
        std::thread thread([this] {
            if (m_fnIFrame)
                m_fnIFrame(m_nHandle);
        });
        thread.join();
    }

    const Lumora::VideoParam& Param() const { return m_param; }
    const Lumora::VideoRouteParam& Route() const { return m_route; }
    // A test sets this negative to make ExchangeStreamType refuse.
    int m_nExchangeResult = 0;

private:
    inline void Journal(const std::string& strCall);

    CFakePreviewManager& m_manager;
    const int m_nHandle;
    // Play writes it on the calling thread, while observers may read it from the notifying thread.
    std::atomic<int> m_nState{Lumora::VideoState_Idle};
    std::atomic<bool> m_bSound{false};
    Lumora::VideoParam m_param;
    Lumora::VideoRouteParam m_route;
    Lumora::IFrameNotifyFun m_fnIFrame;
};

// The preview service: makes CFakePreview objects with handles 1001, 1002, ... and tells its observers
// their results. Every preview plays m_vecAutoPlay (event, result) when it is opened; tests that script the
// results themselves empty it.
class CFakePreviewManager : public Lumora::CPreviewManagerExternal
{
public:
    explicit CFakePreviewManager(CJournal& journal)
        : m_observable(journal, "preview")
        , m_journal(journal)
    {
    }
    // Previews never handed back to DestroyPreview are deleted here, without journal entries.
    ~CFakePreviewManager() override
    {
        for (CFakePreview* pPreview : m_setPreview)
            delete pPreview;
    }

    bool RegisterObserver(Orvex::IObserver* p) override { return m_observable.Register(p); }
    bool UnRegisterObserver(Orvex::IObserver* p) override { return m_observable.UnRegister(p); }
    Lumora::CPreviewExternal* CreatePreview() override
    {
        // A refused create is journalled and does not use up a handle.
        if (m_bFailCreate) {
            m_journal.Add("preview.Create:refused");
            return nullptr;
        }
        // Post-increment, so the first preview gets 1001 and the next 1002.
        auto* pPreview = new CFakePreview(*this, m_nNextHandle++);
        m_journal.Add("preview.Create:" + std::to_string(pPreview->GetObjectHandle()));
        std::lock_guard<std::mutex> lock(m_mutex);
        m_setPreview.insert(pPreview);
        m_pLatest = pPreview;
        return pPreview;
    }
    void DestroyPreview(Lumora::CPreviewExternal* pPreview) override
    {
        // The set lookup decides whether the pointer is one of this manager's live previews. A
        // null, unknown or already destroyed pointer returns without a journal entry or delete.
        auto* pFake = static_cast<CFakePreview*>(pPreview);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (pPreview == nullptr || m_setPreview.erase(pFake) == 0)
                return;
            if (m_pLatest == pFake)
                m_pLatest = nullptr;
        }
        // The handle is read before the delete, so the entry names the preview being destroyed.
        m_journal.Add("preview.Destroy:" + std::to_string(pPreview->GetObjectHandle()));
        delete pFake;
    }

    // Preview tours: whatever the test makes (null without a maker).
    Lumora::CPreviewTourExternal* CreatePreviewTour() override
    {
        m_journal.Add("preview.CreateTour");
        // Journalled even when there is no maker and null is answered.
        return m_fnCreateTour ? m_fnCreateTour() : nullptr;
    }
    void DestroyPreviewTour(Lumora::CPreviewTourExternal* pTour) override
    {
        m_journal.Add("preview.DestroyTour");
        if (m_fnDestroyTour)
            m_fnDestroyTour(pTour);
    }
    std::function<Lumora::CPreviewTourExternal*()> m_fnCreateTour;
    std::function<void(Lumora::CPreviewTourExternal*)> m_fnDestroyTour;

    // The preview made last, null when it was destroyed.
    CFakePreview* Latest() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pLatest;
    }
    CFakePreview* Find(int nHandle) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A linear search over the live previews; destroyed handles are not found.
        for (CFakePreview* pPreview : m_setPreview)
            if (pPreview->GetObjectHandle() == nHandle)
                return pPreview;
        return nullptr;
    }
    // Previews made and not handed back.
    size_t LiveCount() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_setPreview.size();
    }
    bool HasObserver(Orvex::IObserver* p) const { return m_observable.Has(p); }
    // Tells the observers a result on the calling thread.
    void Notify(const std::shared_ptr<Orvex::BaseParam>& p) { m_observable.Notify(p); }
    CJournal& Journal() { return m_journal; }

    // Each result is 0, so GetStreamResult takes an opened preview to Playing. An empty list
    // leaves it Requesting.
    std::vector<std::pair<int, int>> m_vecAutoPlay = {{Lumora::CPreviewParam::Event_StreamRequesting, 0},
                                                      {Lumora::CPreviewParam::Event_GetStreamResult, 0},
                                                      {Lumora::CPreviewParam::Event_FirstStreamOccur, 0}};
    int m_nOpenResult = 0;      // what OpenVideo() answers; a negative value starts nothing
    bool m_bFailCreate = false; // CreatePreview() answers null

private:
    CRecordingObservable m_observable;
    CJournal& m_journal;
    mutable std::mutex m_mutex;
    std::set<CFakePreview*> m_setPreview;
    CFakePreview* m_pLatest = nullptr;
    int m_nNextHandle = 1001;
};

void CFakePreview::Journal(const std::string& strCall)
{
    // Prefixes the handle, e.g. "preview1001.CloseVideo".
    m_manager.Journal().Add("preview" + std::to_string(m_nHandle) + "." + strCall);
}

int CFakePreview::OpenVideo()
{
    Journal("OpenVideo");
    // A negative scripted result returns before any state change or result is told.
    if (m_manager.m_nOpenResult < 0)
        return m_manager.m_nOpenResult;
    // Set before the auto-play, so an empty m_vecAutoPlay still leaves the preview Requesting.
    m_nState = Lumora::VideoState_Requesting;
    // Each Play joins its thread, so every auto-played result has reached the observers before
    // OpenVideo returns.
    for (const auto& event : m_manager.m_vecAutoPlay)
        Play(event.first, event.second);
    return 0;
}

void CFakePreview::Play(int nEvent, int nResult, const std::function<void(Lumora::CPreviewParam&)>& fnFill)
{
    auto pParam = std::make_shared<Lumora::CPreviewParam>(nEvent, nResult, m_nHandle);
    if (fnFill)
        fnFill(*pParam);
    // The state changes before the result is told, as the host's players do.
    switch (nEvent) {
    case Lumora::CPreviewParam::Event_StreamRequesting: m_nState = Lumora::VideoState_Requesting; break;
    case Lumora::CPreviewParam::Event_GetStreamResult:
        // Any nonzero result stops the preview. For example, Play(Event_GetStreamResult, -1)
        // leaves it Stopped.
        m_nState = nResult == 0 ? Lumora::VideoState_Playing : Lumora::VideoState_Stopped;
        break;
    case Lumora::CPreviewParam::Event_StreamRunState:
    case Lumora::CPreviewParam::Event_RequestTimeout:
    case Lumora::CPreviewParam::Event_NoDeviceRight: m_nState = Lumora::VideoState_Stopped; break;
    case Lumora::CPreviewParam::Event_CloseStreamResult: m_nState = Lumora::VideoState_Idle; break;
    default: break;
    }
    // The shared_ptr is captured by value, keeping the parameter alive inside the thread.
    // Observers are called on a thread other than the caller's, and the join keeps Play
    // synchronous.
    std::thread thread([this, pParam] { m_manager.Notify(pParam); });
    thread.join();
}

// The whole set, announced to the process's service directory for the life of the object.
class CFakeServices
{
public:
    // Members are built in declaration order, so m_journal exists before the fakes that hold it,
    // and m_login before m_user, which points at it.
    CFakeServices()
        : m_group(m_journal)
        , m_login(m_journal)
        , m_user(&m_login)
        , m_baseConfig(m_journal)
        , m_localConfig(&m_baseConfig)
        , m_preview(m_journal)
    {
        Orvex::CServiceDirectory::Services services;
        services.pGroupManager = &m_group;
        services.pUserManager = &m_user;
        services.pLocalConfigManager = &m_localConfig;
        services.pDeviceFunctionManager = &m_deviceFunction;
        services.pPreviewManager = &m_preview;
        // The login manager and base config are not announced themselves; callers reach them
        // through the user manager and the local config manager.
        Orvex::CServiceDirectory::Instance().Announce(services);
    }
    // Withdrawn before the members are destroyed, so the directory does not keep pointers to them.
    ~CFakeServices() { Orvex::CServiceDirectory::Instance().Withdraw(); }

    void WithoutDeviceFunctionManager()
    {
        // Re-announces the current set with only the device function manager removed; the other
        // services stay as announced.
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
    CFakePreviewManager m_preview;
};

} // namespace Fakes
