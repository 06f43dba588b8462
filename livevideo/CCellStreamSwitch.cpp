/*
 * Switches a playing live cell between its channel's main stream and its two sub streams. Each
 * public call first narrows the target through SwitchableCell. For sub streams it then requires
 * the channel's directory record and checks its right value against RightAllows. The exchange
 * itself goes to CCellStreams::Exchange, and a notice naming the channel follows when that returns
 * 0.
 */
#include "livevideo/CCellStreamSwitch.h"

#include "livevideo/CLiveServices.h"
#include "livevideo/CCellContext.h"
#include "livevideo/CCellStreams.h"
#include "livevideo/LiveLog.h"
#include "livevideo/WndChannelInfo.h"
#include "lumora/CPreviewExternal.h"
#include "quorin/DeviceInfo.h"
#include "velmo/CSmartVideoWnd.h"

namespace Lvw {

bool CCellStreamSwitch::RightAllows(int nSubStreamRight, int nStreamType)
{
    switch (nStreamType) {
    case Stream_Main: return true;
    // For example, right value 2 allows sub stream 1 but not sub stream 2, and value 1 allows
    // neither sub stream.
    case Stream_Sub1: return nSubStreamRight == 0 || nSubStreamRight == 2 || nSubStreamRight == 3;
    case Stream_Sub2: return nSubStreamRight == 0 || nSubStreamRight == 3;
    default: return false;
    }
}

int CCellStreamSwitch::SwitchableCell(int nWnd) const
{
    // The group manager is checked here too, so no notice or log line is produced when Exchange
    // would return -4.
    if (m_context.Services().Groups() == nullptr)
        return -1;
    nWnd = m_context.ResolvePointed(nWnd);
    if (nWnd < 0)
        return -1;
    const WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    if (pInfo == nullptr)
        return -1;
    // A cell with no preview passes this check; Exchange then returns -3 for it, so no success
    // notice appears.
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
    // The lookup only supplies the name for the notice. The main stream needs no right, so the
    // switch goes ahead whether or not the channel is found.
    m_context.Services().FindChannel(m_context.Cell(nWnd)->strChannelId, channel);
    if (ChangeStream(nWnd, Stream_Main, false, false) == 0)
        ShowNotice(tr("Channel %1 change main stream success!").arg(QString::fromStdString(channel.strName)));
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
    const QString strChannelId = m_context.Cell(nWnd)->strChannelId;
    Quorin::ChannelInfo channel;
    // Sub streams depend on the directory's right value, so a channel missing from the directory
    // gets only a log line and no switch.
    if (!m_context.Services().FindChannel(strChannelId, channel)) {
        LVW_LOG("Lvw::CCellStreamSwitch::SwitchToSubStream", LiveLogInfo,
                "channel %s is not in the directory: no sub stream", strChannelId.toUtf8().constData());
        return;
    }
    const QString strName = QString::fromStdString(channel.strName);
    const bool bSub1 = nType == Stream_Sub1;
    if (!RightAllows(channel.nSubStreamRight, nType)) {
        ShowNotice(bSub1 ? tr("Channel %1 has no sub stream 1 right!").arg(strName)
                         : tr("Channel %1 has no sub stream 2 right!").arg(strName));
        return;
    }
    // With the value 0 the platform says nothing more about the channel's sub streams, nor does the switch.
    if (ChangeStream(nWnd, nType, false, false) == 0 && channel.nSubStreamRight != 0)
        ShowNotice(bSub1 ? tr("Channel %1 change assistone stream success!").arg(strName)
                         : tr("Channel %1 change assisttwo stream success!").arg(strName));
}

int CCellStreamSwitch::ChangeStream(int nWnd, int nType, bool bKeepPrevType, bool bVideoFlag)
{
    // The switch calls pass false for both flags, so the cell's previous type becomes the new type
    // and the video flag is cleared.
    return m_streams.Exchange(nWnd, nType, bKeepPrevType, bVideoFlag);
}

void CCellStreamSwitch::ShowNotice(const QString& strText) const
{
    m_context.Notice(strText);
}

} // namespace Lvw
