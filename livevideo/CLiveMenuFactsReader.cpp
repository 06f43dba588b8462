/*
 * Gathers everything the live menu needs to know about one cell into a LiveMenuFacts_t. The
 * sources are the window's state, a copy of the cell record, its preview and instant playback, the
 * channel directory, the login's services and rights, the modules present and the caller's
 * switches. Read fills a local value and copies it out only at the end, so facts stays untouched
 * when the record cannot be read. The helpers leave defaults in place wherever their source is
 * missing.
 */
#include "livevideo/CLiveMenuFactsReader.h"

#include <vector>

#include "idrel/CLoginManagerExternal.h"
#include "livevideo/QRealMonitorWnd.h"
#include "lumora/CPreviewExternal.h"
#include "orvex/CGlobalDataCenter.h"
#include "quorin/CGroupManagerExternal.h"
#include "revana/CPlaybackExternal.h"
#include "rurav/KvSingleton.h"
#include "velmo/CGlobalPlayInfo.h"
#include "velmo/PluginJump_Param.h"

namespace Lvw {

namespace {

// Playback is allowed by this menu right; the code is accepted bare ("002002") or prefixed with
// the service ("vsl_002002").
const char* const kPlaybackRightService = "vsl";
const char* const kPlaybackRightCode = "002002";

// The record's facts that only an open preview has; without one they keep the defaults.
void ReadPreview(const WndChannel_Info_t& info, LiveMenuFacts_t& facts)
{
    Lumora::CPreviewExternal* pPreview = info.pPreview;
    facts.bHasPreview = pPreview != nullptr;
    if (pPreview == nullptr)
        return;
    facts.nVideoState = pPreview->GetVideoState();
    facts.bMulticast = pPreview->IsMulitcast();
    // The stream type is set only here, so the remote-record check in Read uses the default when
    // the cell has no preview.
    facts.nStreamType = info.nStreamType;
    facts.nPlayMode = pPreview->GetPlayStreamMode();
    facts.bAudio = info.bAudio;
    facts.bTalking = info.bTalking;
    facts.bTalkKindCloses = info.nTalkType == 1 || info.nTalkType == 4;
    facts.bRecording = pPreview->IsRecord();
}

// The instant playback of the cell, when it has one; recording then means the playback's.
void ReadPlayback(const WndChannel_Info_t& info, LiveMenuFacts_t& facts)
{
    const Revana::CPlaybackExternal* pPlayback = info.pPlayback;
    facts.bHasPlayback = pPlayback != nullptr;
    if (pPlayback == nullptr)
        return;
    facts.nPlaybackState = pPlayback->GetPlaybackState();
    facts.bReversePlayback = pPlayback->IsReversePlayback();
    // Runs after ReadPreview, so while the facts count as playing back, the playback's recording
    // flag replaces the preview's.
    if (facts.IsPlayingBack())
        facts.bRecording = pPlayback->IsRecord();
}

// What the directory says the channel can do: its sub-stream right and its sound.
void ReadChannel(Quorin::CGroupManagerExternal* pGroups, const QString& strChannelId, LiveMenuFacts_t& facts)
{
    if (pGroups == nullptr || strChannelId.isEmpty())
        return;
    const std::string strId = strChannelId.toStdString();
    Quorin::ChannelInfo channel;
    // The channel is looked up by code (true on success), then by id (0 on success); when both
    // fail, the defaults stay.
    if (!pGroups->GetChannelInfoByCode(strId, channel) && pGroups->GetChannelInfoByChannelID(strId, channel) != 0)
        return;
    facts.nSubStreamRight = channel.nSubStreamRight;
    facts.bChannelAudio = channel.nAudio == 1;
}

} // namespace

int CLiveMenuFactsReader::Read(QRealMonitorWnd& wnd, int nWnd, Quorin::CGroupManagerExternal* pGroups,
                               Idrel::CLoginManagerExternal* pLogin, const Switches_t& switches, LiveMenuFacts_t& facts)
{
    WndChannel_Info_t info;
    if (wnd.GetWndInfo(&info, nWnd) != 0)
        return -1;
    LiveMenuFacts_t read;

    read.bTouring = wnd.IsTouring();
    read.bOperEnabled = wnd.IsOperEnabled();
    read.bFullScreen = wnd.IsFullScreen();
    read.bLocateDisabled = wnd.IsLocateDisabled();
    read.bAnyCellBusy = AnyCellBusy(wnd);
    read.nClientType = Common::CSingleton<Orvex::CGlobalDataCenter>::GetInstance().GetClientType();

    ReadPreview(info, read);
    // Set before ReadPlayback, which asks facts.IsPlayingBack() when it chooses whose recording
    // flag counts.
    read.bPlaybackIdSet = info.IsPlayingBack();
    ReadPlayback(info, read);
    read.bByChannelId = info.bByChannelId;
    read.nStreamState = info.nStreamState;
    read.strChannelId = info.strChannelId;
    read.bChnFlag = info.bChnFlag;
    read.nChnFlags = info.nChnFlags;
    read.nParam = info.nParam;
    read.bLocalRecordAllowed = info.bRecordBtn;
    // Uses the stream type ReadPreview stored just above.
    read.bRemoteRecording = !info.strChannelId.isEmpty()
                            && RuRAV::KvSingleton<Velmo::CGlobalPlayInfo>::Instance().IsRemoteRecord(info.strChannelId,
                                                                                                     read.nStreamType);
    read.bAlarmWnd = info.bAlarmWnd;
    read.bFishOpen = info.bFishOpen;
    read.nFishMountMode = info.nFishMountMode;
    read.nFishShowMode = info.nFishShowMode;
    read.nScreenMode = info.nSplitTraceMode;
    read.nGuardPrePoint = info.nGuardPrePoint;
    read.strGuardPrePointName = info.strGuardPrePointName;
    read.mapPrePoint = info.mapPrePoint;

    read.bHasGroupManager = pGroups != nullptr;
    read.bHasLoginManager = pLogin != nullptr;
    read.bSubStream2Device = IsSubStream2Device(pGroups, info.strChannelId);
    ReadChannel(pGroups, info.strChannelId, read);
    // QuerySubServiceExist returns 0 when the sub-service exists; without a login manager both
    // services count as absent.
    read.bLinkCaseService = pLogin != nullptr && pLogin->QuerySubServiceExist("tz") == 0;
    read.bViolateService = pLogin != nullptr && pLogin->QuerySubServiceExist("sca") == 0;
    read.bPlaybackRight = HasPlaybackRight(pLogin);
    read.bPlaybackJump = Velmo::PluginJump_Param::GetModuleJump("PelvaneToRekorda");
    read.bPlaybackModule = Velmo::PluginJump_Param::HasModule("playback");
    read.bCaseModule = Velmo::PluginJump_Param::HasModule("caseLink");
    read.bViolationModule = Velmo::PluginJump_Param::HasModule("violation");
    read.bAlarmWndModule = Velmo::PluginJump_Param::HasModule("alarmWindow");

    read.bAlarmWndEntry = switches.bAlarmWndEntry;
    read.bEmbedded = switches.bEmbedded;
    read.bSuperviseEntry = switches.bSuperviseEntry;
    read.bIllegalEntry = switches.bIllegalEntry;
    read.bPlaybackSwitchEntry = switches.bPlaybackSwitchEntry;
    facts = read;
    return 0;
}

// True only when both the channel and its device are found and the device kind is neither 9 nor
// 10.
bool CLiveMenuFactsReader::IsSubStream2Device(Quorin::CGroupManagerExternal* pGroups, const QString& strChannelId)
{
    if (pGroups == nullptr || strChannelId.isEmpty())
        return false;
    const std::string strId = strChannelId.toStdString();
    Quorin::ChannelInfo channel;
    if (!pGroups->GetChannelInfoByCode(strId, channel) && pGroups->GetChannelInfoByChannelID(strId, channel) != 0)
        return false;
    Quorin::DeviceInfo device;
    if (!pGroups->GetDevInfoByChnID(strId, device) && pGroups->GetDeviceInfoByDeviceID(channel.strDevCode, device) != 0)
        return false;
    return device.nKind != 9 && device.nKind != 10;
}

// Without a login manager playback is not restricted; when the rights cannot be read it is
// refused.
bool CLiveMenuFactsReader::HasPlaybackRight(Idrel::CLoginManagerExternal* pLogin)
{
    if (pLogin == nullptr)
        return true;
    std::vector<Idrel::MenuRight_t> vecRight;
    if (pLogin->GetMenuRight(kPlaybackRightService, vecRight) != 0)
        return false;
    const std::string strFull = std::string(kPlaybackRightService) + "_" + kPlaybackRightCode;
    for (const Idrel::MenuRight_t& right : vecRight)
        if (right.strCode == kPlaybackRightCode || right.strCode == strFull)
            return true;
    return false;
}

// A cell is busy when it plays back, or when its preview has a non-zero video state or the cell a
// non-zero stream state. Cells without a record are skipped.
bool CLiveMenuFactsReader::AnyCellBusy(const QRealMonitorWnd& wnd)
{
    for (int nWnd = 0; nWnd < QRealMonitorWnd::kMaxWnd; ++nWnd) {
        const WndChannel_Info_t* pInfo = wnd.GetLiveWndInfo(nWnd);
        if (pInfo == nullptr)
            continue;
        if (pInfo->IsPlayingBack())
            return true;
        if (pInfo->pPreview != nullptr && (pInfo->pPreview->GetVideoState() != 0 || pInfo->nStreamState != 0))
            return true;
    }
    return false;
}

} // namespace Lvw
