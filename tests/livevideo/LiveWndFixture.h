#pragma once
// A live window over the recording services: a directory of two devices, the fake preview service whose
// players report their results from threads of their own, and the preview counts as the page keeps them.
#include <gtest/gtest.h>

#include <ostream>

#include <QApplication>
#include <QElapsedTimer>
#include <QMap>

#include "WaitFor.h"
#include "RecordingServices.h"
#include "livevideo/QRealMonitorWnd.h"
#include "orvex/CInterfaceSetManager.h"
#include "rurav/KvSingleton.h"
#include "velmo/CGlobalPlayInfo.h"
#include "velmo/CSmartVideoWnd.h"
#include "velmo/CVideoSurface.h"

// Readable texts in failure messages.
inline void PrintTo(const QString& strText, std::ostream* pOut)
{
    *pOut << '"' << strText.toStdString() << '"';
}

namespace LiveTest {

using Event = Lumora::CPreviewParam;

// A channel with sound; nExtraKind 1 makes it a camera that moves (PTZ).
inline Quorin::ChannelInfo Channel(const std::string& strCode, int nType = 1, int nKind = 1026, int nExtraKind = 0)
{
    Quorin::ChannelInfo channel;
    channel.strCode = channel.strChannelId = strCode;
    channel.strName = "Cam " + strCode;
    channel.nOnline = 1;
    channel.nKind = nKind;
    channel.nType = nType;
    channel.nExtraKind = nExtraKind;
    channel.nAudio = 1;
    return channel;
}

inline Quorin::DeviceInfo Device(const std::string& strCode, int nType)
{
    Quorin::DeviceInfo device;
    device.strCode = device.strDeviceId = strCode;
    device.strName = "Device " + strCode;
    device.nType = nType;
    device.nOnline = 1;
    return device;
}

using PyrandelTest::WaitFor;

class LiveWndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // D1: three thermal channels and one that is not an encoding channel; D2: a device of type 1012 with a
        // PTZ channel (its extra information of kind 1).
        m_services.m_group.AddDevice(Device("D1", 1), {Channel("C1"), Channel("C2"), Channel("C3"), Channel("A1", 2)});
        m_services.m_group.AddDevice(Device("D2", 1012), {Channel("C4"), Channel("K1", 1, 1, 1)});
        // Tests play the results themselves.
        m_services.m_preview.m_vecAutoPlay.clear();

        m_pWnd = NewWindow();
        m_pGrid = m_pWnd->GetSmartVideoWnd();
    }

    void TearDown() override
    {
        if (m_pWnd) {
            m_pWnd->Uninit();
            delete m_pWnd;
        }
        Deliver();
        // Every count a test took has been given back.
        for (const QString& strName : m_mapPageCount.keys())
            EXPECT_EQ(m_mapPageCount.value(strName), 0) << strName.toStdString();
        for (const char* szName : {"C1", "C2", "C3", "C4", "K1", "A1"})
            EXPECT_EQ(PlayInfo().GetPreviewCount(szName, 0), 0) << szName;
        EXPECT_EQ(m_services.m_preview.LiveCount(), 0u);
    }

    // A window initialised the page's way, 16 cells shown, its counts followed like the page follows them.
    template <class TWnd = Lvw::QRealMonitorWnd>
    TWnd* NewWindow()
    {
        auto* pWnd = new TWnd(nullptr, 1);
        pWnd->resize(640, 480);
        pWnd->SetUseType(7);
        EXPECT_EQ(pWnd->Init(16), 0);
        EXPECT_EQ(pWnd->SetSplit(16), 0);
        EXPECT_EQ(pWnd->InitLogic(&m_registry), 0);
        pWnd->SetModuleName("002001");
        QObject::connect(pWnd, &Lvw::QRealMonitorWnd::sgnUpdatePreviewCount, pWnd,
                         [this](const QString& strName, bool bAdd) {
                             m_mapPageCount[strName] += bAdd ? 1 : -1;
                             EXPECT_GE(m_mapPageCount[strName], 0)
                                 << "count of " << strName.toStdString() << " given back more often than taken";
                         });
        return pWnd;
    }

    static Velmo::CGlobalPlayInfo& PlayInfo() { return RuRAV::KvSingleton<Velmo::CGlobalPlayInfo>::Instance(); }

    int Open(const QString& strChannel, int nWnd, int nStreamType = 1)
    {
        return m_pWnd->OpenVideo(strChannel, nStreamType, 7, nWnd, true, false, QString(), false, QString(), QString(),
                                 QString(), false);
    }
    Fakes::CFakePreview* Preview(int nWnd) const
    {
        const Lvw::WndChannel_Info_t* pInfo = m_pWnd->GetLiveWndInfo(nWnd);
        return pInfo ? static_cast<Fakes::CFakePreview*>(pInfo->pPreview) : nullptr;
    }
    // The cell's player reports a result from its own thread; the window's queued handling then runs.
    void Play(int nWnd, int nEvent, int nResult, const std::function<void(Lumora::CPreviewParam&)>& fnFill = {})
    {
        Fakes::CFakePreview* pPreview = Preview(nWnd);
        ASSERT_NE(pPreview, nullptr) << "cell " << nWnd << " has no stream";
        pPreview->Play(nEvent, nResult, fnFill);
        Deliver();
    }
    // The results already told (the players' threads are joined) are handled on this, the GUI thread.
    static void Deliver()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QApplication::processEvents();
    }

    QString Text(int nWnd) const { return m_pGrid->GetWndVideoText(nWnd); }
    int State(int nWnd) const { return m_pGrid->GetPlayState(nWnd); }
    Velmo::CVideoSurface* Surface(int nWnd) const
    {
        return Velmo::CVideoSurface::FromHandle(m_pGrid->GetWindowHwnd(nWnd));
    }
    int PageCount(const QString& strName) const { return m_mapPageCount.value(strName); }

    Fakes::CFakeServices m_services;
    Orvex::CInterfaceSetManager m_registry;
    Lvw::QRealMonitorWnd* m_pWnd = nullptr;
    Velmo::CSmartVideoWnd* m_pGrid = nullptr;
    QMap<QString, int> m_mapPageCount;
};

} // namespace LiveTest
