#include "livevideo/CCellStreamSwitch.h"

#include "kvl/DPrintLog.h"
#include "livevideo/CLiveServices.h"
#include "livevideo/QRealMonitorWnd.h"
#include "lumora/CPreviewExternal.h"
#include "quorin/DeviceInfo.h"
#include "rurav/KvMessageNotify.h"
#include "rurav/KvSingleton.h"
#include "velmo/CSmartVideoWnd.h"

namespace Lvw {

namespace {
const int kLogInfo = 4;
} // namespace

bool CCellStreamSwitch::RightAllows(int nSubStreamRight, int nStreamType)
{
    switch (nStreamType) {
    case Stream_Main: return true;
    case Stream_Sub1: return nSubStreamRight == 0 || nSubStreamRight == 2 || nSubStreamRight == 3;
    case Stream_Sub2: return nSubStreamRight == 0 || nSubStreamRight == 3;
    default: return false;
    }
}

int CCellStreamSwitch::SwitchableCell(int nWnd) const
{
    if (m_services.Groups() == nullptr)
        return -1;
    if (nWnd == -1)
        nWnd = m_wnd.GetSmartVideoWnd()->GetWndVideoPoint();
    if (nWnd < 0 || nWnd >= QBasePlayWnd::kMaxWnd)
        return -1;
    const WndChannel_Info_t* pInfo = m_wnd.GetLiveWndInfo(nWnd);
    if (pInfo == nullptr)
        return -1;
    if (pInfo->pPreview != nullptr && pInfo->pPreview->GetVideoState() != Lumora::VideoState_Playing)
        return -1;
    return nWnd;
}

void CCellStreamSwitch::SwitchToMainStream(int nWnd)
{
    nWnd = SwitchableCell(nWnd);
    if (nWnd < 0)
        return;
    Quorin::ChannelInfo channel;
    m_services.FindChannel(m_wnd.GetLiveWndInfo(nWnd)->strChannelId, channel);
    if (ChangeStream(nWnd, Stream_Main, false, false) == 0)
        ShowNotice(
            QRealMonitorWnd::tr("Channel %1 change main stream success!").arg(QString::fromStdString(channel.strName)));
}

void CCellStreamSwitch::SwitchToSubStream1(int nWnd)
{
    SwitchToSubStream(nWnd, Stream_Sub1);
}

void CCellStreamSwitch::SwitchToSubStream2(int nWnd)
{
    SwitchToSubStream(nWnd, Stream_Sub2);
}

void CCellStreamSwitch::SwitchToSubStream(int nWnd, int nType)
{
    nWnd = SwitchableCell(nWnd);
    if (nWnd < 0)
        return;
    const QString strChannelId = m_wnd.GetLiveWndInfo(nWnd)->strChannelId;
    Quorin::ChannelInfo channel;
    if (!m_services.FindChannel(strChannelId, channel)) {
        kvl::DPrintLog::instance()->Log("QRealMonitorWnd", __LINE__, "Lvw::QRealMonitorWnd::SwitchToSubStream", "",
                                        kLogInfo, "channel %s is not in the directory: no sub stream",
                                        strChannelId.toUtf8().constData());
        return;
    }
    const QString strName = QString::fromStdString(channel.strName);
    const bool bSub1 = nType == Stream_Sub1;
    if (!RightAllows(channel.nSubStreamRight, nType)) {
        ShowNotice(bSub1 ? QRealMonitorWnd::tr("Channel %1 has no sub stream 1 right!").arg(strName)
                         : QRealMonitorWnd::tr("Channel %1 has no sub stream 2 right!").arg(strName));
        return;
    }
    // With the value 0 the platform says nothing more about the channel's sub streams, nor does the switch.
    if (ChangeStream(nWnd, nType, false, false) == 0 && channel.nSubStreamRight != 0)
        ShowNotice(bSub1 ? QRealMonitorWnd::tr("Channel %1 change assistone stream success!").arg(strName)
                         : QRealMonitorWnd::tr("Channel %1 change assisttwo stream success!").arg(strName));
}

int CCellStreamSwitch::ChangeStream(int nWnd, int nType, bool bKeepPrevType, bool bVideoFlag)
{
    if (m_services.Groups() == nullptr)
        return -4;
    WndChannel_Info_t* pInfo = m_wnd.GetLiveWndInfo(nWnd);
    if (pInfo == nullptr || pInfo->pPreview == nullptr)
        return -3;
    if (pInfo->bOpenMark)
        return 0;
    if (pInfo->nStreamType == nType) {
        pInfo->nStreamType2 = pInfo->nStreamType;
        return 0;
    }
    Lumora::CPreviewExternal* pPreview = pInfo->pPreview;
    if (pPreview->GetVideoState() != Lumora::VideoState_Playing)
        return -3;

    const int nOldHandle = pInfo->nObjectHandle;
    ReleaseOldStream(*pInfo);
    // Until the new stream's first picture; a failed exchange is reported with its result.
    pInfo->nExchanging = 1;
    Lumora::VideoParam param = pPreview->GetVideoParam();
    param.bVideoFlag = bVideoFlag;
    pPreview->SetVideoParam(param);
    const int nExchange = pPreview->ExchangeStreamType(nType);
    // The exchange gives the preview a new object handle (also a refused one may have): what is keyed by
    // the handle follows it.
    pInfo->nObjectHandle = pPreview->GetObjectHandle();
    m_wnd.GetFisheye().OnStreamExchanged(*pInfo, nOldHandle);
    if (nExchange < 0)
        return -3;

    const int nOldType = pInfo->nStreamType;
    pInfo->nStreamType2 = bKeepPrevType ? nOldType : nType;
    pInfo->nStreamType = nType;
    // The new stream's metadata is drawn as a newly opened one's is.
    pInfo->nIvsRuleShow = 1;
    pInfo->nIvsObjShow = 1;
    pInfo->nSplitTraceMode = 0;
    m_wnd.ClearWndLines(nWnd);
    return 0;
}

void CCellStreamSwitch::ReleaseOldStream(WndChannel_Info_t& info)
{
    if (info.bFishOpen)
        m_wnd.SwitchFisheyeOff(info);
    // The new stream is counted again when the platform delivers it.
    const QString strName = info.NameForCount();
    m_wnd.m_counter.GiveBack(info);
    m_wnd.m_remoteRecord.StopIfNoLongerWatched(info, strName);
    if (info.nSplitTraceMode != 0)
        m_wnd.ExitSplitTrace(info.nWndIndex);
}

void CCellStreamSwitch::ShowNotice(const QString& strText) const
{
    RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance().AddTextNotification(strText);
}

} // namespace Lvw
