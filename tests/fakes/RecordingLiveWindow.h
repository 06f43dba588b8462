/*
 * Wraps the real live window so that each overridden entry point appends one text line to
 * m_listCall and then forwards to the base, keeping the real behaviour. OpenVideo also delivers
 * the queued slot calls posted to this window before returning, and SetCmsConnected records which
 * thread called it. Tests read the journal whole, or filtered by call-name prefixes through
 * CallsStartingWith.
 */
#pragma once
// Live window that journals what the page asks of it. Its streams come from the fake preview service,
// whose results the window takes in before OpenVideo returns, so the page sees their effects at once.
#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include "livevideo/QRealMonitorWnd.h"
#include "velmo/tagSplitInfo.h"

namespace Fakes {

// Each override writes its journal line before calling the base, so any overridden call the base
// makes back into this window is journalled after the call that caused it.
class CRecordingLiveWindow : public Lvw::QRealMonitorWnd
{
    Q_OBJECT
public:
    using Lvw::QRealMonitorWnd::QRealMonitorWnd;

    // How the journal writes an OpenVideo call: every argument, strings quoted.
    static QString OpenVideoCall(const QString& strChannelId, int iStreamType, int nParam, int nWnd, bool bFlagA,
                                 bool bAudio, const QString& strDisplayCode, bool bRoute, const QString& strRoute1,
                                 const QString& strRoute2, const QString& strRoute3, bool bVideoFlag)
    {
        // Each string argument sits between quotes, so an empty one shows as '' instead of two
        // adjacent commas. The three route strings go through a single multi-argument arg() that
        // fills %9, %10 and %11 together.
        return QString("OpenVideo(%1,%2,%3,%4,%5,%6,'%7',%8,'%9','%10','%11',%12)")
            .arg(strChannelId)
            .arg(iStreamType)
            .arg(nParam)
            .arg(nWnd)
            .arg(bFlagA)
            .arg(bAudio)
            .arg(strDisplayCode)
            .arg(bRoute)
            .arg(strRoute1, strRoute2, strRoute3)
            .arg(bVideoFlag);
    }

    void SetUseType(int nUseType) override
    {
        m_listCall << QString("SetUseType(%1)").arg(nUseType);
        Lvw::QRealMonitorWnd::SetUseType(nUseType);
    }
    int Init(int nWndCount) override
    {
        m_listCall << QString("Init(%1)").arg(nWndCount);
        return Lvw::QRealMonitorWnd::Init(nWndCount);
    }
    int InitLogic(Orvex::CInterfaceSetManager* pManager) override
    {
        m_listCall << "InitLogic";
        return Lvw::QRealMonitorWnd::InitLogic(pManager);
    }
    int Uninit() override
    {
        m_listCall << "Uninit";
        return Lvw::QRealMonitorWnd::Uninit();
    }
    int SetSplitInfo(const Velmo::tagSplitInfo* pInfo) override
    {
        m_listCall << "SetSplitInfo";
        return Lvw::QRealMonitorWnd::SetSplitInfo(pInfo);
    }
    void SetModuleName(const QString& strName) override
    {
        m_listCall << QString("SetModuleName(%1)").arg(strName);
        Lvw::QRealMonitorWnd::SetModuleName(strName);
    }
    int OpenVideo(QString strChannelId, int iStreamType, int nParam, int nWnd, bool bFlagA, bool bAudio,
                  QString strDisplayCode, bool bRoute, QString strRoute1, QString strRoute2, QString strRoute3,
                  bool bVideoFlag) override
    {
        m_listCall << OpenVideoCall(strChannelId, iStreamType, nParam, nWnd, bFlagA, bAudio, strDisplayCode, bRoute,
                                    strRoute1, strRoute2, strRoute3, bVideoFlag);
        // The base runs the real open path, which drives the preview service (the fake one in
        // tests).
        const int nRet = Lvw::QRealMonitorWnd::OpenVideo(strChannelId, iStreamType, nParam, nWnd, bFlagA, bAudio,
                                                         strDisplayCode, bRoute, strRoute1, strRoute2, strRoute3,
                                                         bVideoFlag);
        // The fake players have told their results (queued to this window) before OpenVideo returned.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        // The base's result is returned unchanged, so journalling never alters what the page sees.
        return nRet;
    }
    int CloseAllVideo(int nReason) override
    {
        m_listCall << QString("CloseAllVideo(%1)").arg(nReason);
        return Lvw::QRealMonitorWnd::CloseAllVideo(nReason);
    }
    void ShowWndText(int nWnd, const QString& strText) override
    {
        m_listCall << QString("ShowWndText(%1,%2)").arg(nWnd).arg(strText);
        Lvw::QRealMonitorWnd::ShowWndText(nWnd, strText);
    }
    int SetWndBackground(int nWnd, bool bDefault) override
    {
        m_listCall << QString("SetWndBackground(%1,%2)").arg(nWnd).arg(bDefault);
        return Lvw::QRealMonitorWnd::SetWndBackground(nWnd, bDefault);
    }
    void SetCmsConnected(bool bConnected) override
    {
        m_listCall << QString("SetCmsConnected(%1)").arg(bConnected);
        // Holds the thread of the most recent call only; an earlier call's thread is overwritten.
        m_pCmsThread = QThread::currentThread();
        Lvw::QRealMonitorWnd::SetCmsConnected(bConnected);
    }

    // Calls whose text starts with one of the prefixes, in order.
    QStringList CallsStartingWith(const QStringList& listPrefix) const
    {
        // Matching keeps the journal's order, not the order of the prefixes. For example,
        // {"Close","Open"} over [Init(4), OpenVideo(...), CloseAllVideo(0)] gives the OpenVideo
        // line and then the CloseAllVideo line.
        QStringList listResult;
        for (const QString& strCall : m_listCall)
            for (const QString& strPrefix : listPrefix)
                if (strCall.startsWith(strPrefix)) {
                    listResult << strCall;
                    // The break stops a call that matches several prefixes from being listed
                    // twice.
                    break;
                }
        return listResult;
    }

    // Public, so a test may read or clear it between steps.
    QStringList m_listCall;
    // Null until SetCmsConnected is first called.
    QThread* m_pCmsThread = nullptr;
};

} // namespace Fakes
