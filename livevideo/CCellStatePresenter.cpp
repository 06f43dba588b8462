/*
 * Builds the failure texts and the display type a live cell shows for the outcome of its stream.
 * Texts are looked up in the live window's translation context, and error texts come from the
 * host's error-code table. All four functions are static and read only their arguments, so the
 * stream code calls them without an instance.
 */
#include "livevideo/CCellStatePresenter.h"

#include <QCoreApplication>

#include "lumora/CPreviewParam.h"
#include "velmo/CErrorCode.h"

namespace Lvw {

namespace {
// The texts belong to the live window's translations.
QString Tr(const char* szText)
{
    // Looking texts up under the live window's class name keeps them matching translations made
    // for that window.
    return QCoreApplication::translate("Lvw::QRealMonitorWnd", szText);
}
} // namespace

QString CCellStatePresenter::FailureText(int nResult, int nUserError)
{
    if (nResult == 0)
        return QString();
    // A nonzero user error wins over the result. For example, result 7 with user error 0 describes
    // 7, while result 7 with user error 12 describes 12, with the extra flag set.
    if (nUserError == 0)
        return Velmo::CErrorCode::GetErrorCodeInfo(Tr("Failed to open video"), nResult);
    return Velmo::CErrorCode::GetErrorCodeInfo(Tr("Failed to open video"), nUserError, true);
}

QString CCellStatePresenter::StreamFailedText(int nResult, const QString& strIp, int nPort, int nUserError)
{
    // A failed connection ignores the user error; %1 and %2 take the RTSP address and port from
    // the event.
    if (nResult == Lumora::CPreviewParam::StreamResult_ConnectFailed)
        return Tr("Failed to connect %1:%2").arg(strIp).arg(nPort);
    if (nResult == Lumora::CPreviewParam::StreamResult_PullFailed && nUserError == 0)
        return Tr("Failed to pull stream");
    return FailureText(nResult, nUserError);
}

QString CCellStatePresenter::StreamLostText(int nResult)
{
    return nResult == 0 ? Tr("Session has been removed")
                        : Velmo::CErrorCode::GetErrorCodeInfo(QString(), nResult, true);
}

int CCellStatePresenter::DisplayTypeOf(const WndChannel_Info_t& info)
{
    // The kind flag wins: such a channel gets 0 even when the device-type bit is also set.
    if (info.bChnFlag)
        return 0;
    return (info.nChnFlags & WndChannel_Info_t::kChnFlagDeviceType1012) ? 2 : 3;
}

} // namespace Lvw
