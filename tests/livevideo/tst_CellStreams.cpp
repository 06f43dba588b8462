// The life of the cells' streams without the live window: CCellStreams over a bare grid and a table of
// records, with the host's real player against the platform simulator. Listeners that write down what they
// are told show that every cell feature learns of each step of a stream, in the order they were added, with
// the cell's record in the state the step promises (the preview still there when a cell closes, the count
// given back before an exchange is announced, the record as it was when a lost stream reopens).
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include <QCoreApplication>
#include <QSet>
#include <QStringList>
#include <QTest>

#include "CLiveSimFixture.h"
#include "WaitFor.h"
#include "livevideo/CCellContext.h"
#include "livevideo/CCellStatePresenter.h"
#include "livevideo/CCellStreams.h"
#include "livevideo/CLiveCellTable.h"
#include "livevideo/CLiveServices.h"
#include "livevideo/CPreviewCounter.h"
#include "livevideo/ICellStreamListener.h"
#include "livevideo/LiveCells.h"
#include "lumora/CPreviewExternal.h"
#include "lumora/CPreviewParam.h"
#include "orvex/IObserver.h"
#include "rurav/KvSingleton.h"
#include "velmo/CGlobalPlayInfo.h"
#include "velmo/CSmartVideoWnd.h"

namespace {

using PyrandelTest::WaitFor;

const char* const kDevices = R"({
  "devices": [
    {
      "code": "8200001", "name": "Bench", "type": 1, "kind": 1026, "online": 1,
      "channels": [
        {"code": "8200001$1$0$0", "name": "Steady", "online": 1, "kind": 1026, "type": 1, "flags": 0, "subStreamRight": 3},
        {"code": "8200001$1$0$1", "name": "Drops", "online": 1, "kind": 1026, "type": 1, "flags": 0, "subStreamRight": 3,
         "liveBehaviour": "dropsAfter", "dropAfterSeconds": 2}
      ]
    }
  ]
})";
constexpr const char* kSteady = "8200001$1$0$0";
constexpr const char* kDrops = "8200001$1$0$1";

// Writes down each call as "<name>:<event>", into a log all listeners share, with what the record showed.
class CRecordingListener : public Lvw::ICellStreamListener
{
public:
    CRecordingListener(const char* szName, QStringList& listLog)
        : m_strName(szName)
        , m_listLog(listLog)
    {
    }
    void OnStreamAttached(Lvw::WndChannel_Info_t& info) override { Write("attached", info); }
    void OnStreamReopened(Lvw::WndChannel_Info_t& info, const Lvw::WndChannel_Info_t& stored) override
    {
        Write("reopened", info);
        m_strReopenedFrom = stored.strChannelId;
        m_nStoredState = stored.nStreamState;
    }
    void OnFirstFrame(Lvw::WndChannel_Info_t& info) override { Write("frame", info); }
    void OnFirstData(Lvw::WndChannel_Info_t& info) override { Write("data", info); }
    void OnStreamReplacing(Lvw::WndChannel_Info_t& info) override
    {
        Write("replacing", info);
        m_bCountedWhileReplacing = Counted(info);
    }
    void OnStreamReplaced(Lvw::WndChannel_Info_t& info, int nOldHandle) override
    {
        Write("replaced", info);
        m_nOldHandle = nOldHandle;
    }
    void OnStreamLost(Lvw::WndChannel_Info_t& info) override { Write("lost", info); }
    void OnCellClosing(Lvw::WndChannel_Info_t& info) override
    {
        Write("closing", info);
        if (info.pPreview != nullptr)
            m_setClosedWithPreview.insert(info.nWndIndex);
    }
    void OnWindowClosing() override { m_listLog << m_strName + ":window"; }

    static bool Counted(const Lvw::WndChannel_Info_t& info)
    {
        return RuRAV::KvSingleton<Velmo::CGlobalPlayInfo>::Instance().IsRunningPreview(info.NameForCount(), 0);
    }

    QString m_strReopenedFrom;
    int m_nStoredState = -1;
    bool m_bCountedWhileReplacing = true;
    QSet<int> m_setClosedWithPreview; // cells whose preview was still there when they closed
    int m_nOldHandle = 0;

private:
    void Write(const char* szEvent, const Lvw::WndChannel_Info_t& info)
    {
        m_listLog << QString("%1:%2@%3").arg(m_strName, szEvent).arg(info.nWndIndex);
    }
    QString m_strName;
    QStringList& m_listLog;
};

// The host's results, handed to the GUI thread as the live window does.
class CResultRelay : public Orvex::IObserver
{
public:
    explicit CResultRelay(Lvw::CCellStreams& streams)
        : m_streams(streams)
    {
    }
    void NotifyObserver(std::shared_ptr<Orvex::BaseParam> pParam) override
    {
        auto pPreview = std::dynamic_pointer_cast<Lumora::CPreviewParam>(pParam);
        if (!pPreview)
            return;
        QMetaObject::invokeMethod(
            &m_streams, [this, pPreview] { m_streams.OnPreviewEvent(*pPreview); }, Qt::QueuedConnection);
    }

private:
    Lvw::CCellStreams& m_streams;
};

class CellStreamsTest : public PyrandelTest::CLiveSimFixture
{
protected:
    void SetUp() override
    {
        LiveOptions options;
        options.szDevices = kDevices;
        ASSERT_NO_FATAL_FAILURE(StartPlatform(options));
        for (int nWnd = 0; nWnd < Lvw::kLiveCellCount; ++nWnd)
            m_records[static_cast<size_t>(nWnd)].nWndIndex = nWnd;
        m_grid.resize(640, 480);
        m_grid.SetWndDivision(4, true);
        m_grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_grid));
        m_services.Take(&m_registry);
        Lvw::CCellStreams::Surface_t surface;
        surface.hwnd = [this](int nWnd) { return m_grid.GetWindowHwnd(nWnd); };
        surface.background = [](int, bool) {};
        surface.clearLines = [](int) {};
        surface.smartTrackOff = [](int) {};
        m_streams.SetSurface(surface);
        m_streams.SetModuleName("002001");
        m_streams.AddListener(&m_first);
        m_streams.AddListener(&m_second);
        m_services.RegisterObserver(&m_relay);
    }
    void TearDown() override
    {
        m_streams.CloseWindow();
        m_services.UnRegisterObserver(&m_relay);
        QCoreApplication::sendPostedEvents(&m_streams, QEvent::MetaCall);
        m_services.Forget();
        CLiveSimFixture::TearDown();
    }
    int Open(const char* szChannel, int nWnd)
    {
        Lvw::CCellStreams::OpenRequest_t request;
        request.strChannelId = szChannel;
        return m_streams.Open(request, nWnd);
    }
    // The log entries of one event, in the order the listeners were told.
    QStringList Entries(const QString& strEvent) const { return m_listLog.filter(":" + strEvent + "@"); }

    std::array<Lvw::WndChannel_Info_t, Lvw::kLiveCellCount> m_records;
    Lvw::CLiveCellTable m_cells{[this](int nWnd) { return &m_records[static_cast<size_t>(nWnd)]; },
                                Lvw::kLiveCellCount};
    Velmo::CSmartVideoWnd m_grid;
    Lvw::CLiveServices m_services;
    Lvw::CCellContext m_context{m_cells, &m_grid, m_services, [] { return QString("002001"); }};
    Lvw::CCellStatePresenter m_presenter;
    Lvw::CPreviewCounter m_counter{[](const QString&, bool) {}};
    Lvw::CCellStreams m_streams{m_context, m_presenter, m_counter, Lvw::CCellStreams::Surface_t()};
    CResultRelay m_relay{m_streams};
    QStringList m_listLog;
    CRecordingListener m_first{"first", m_listLog};
    CRecordingListener m_second{"second", m_listLog};
};

TEST_F(CellStreamsTest, EveryListenerFollowsOpenExchangeAndCloseInItsOrder)
{
    ASSERT_EQ(Open(kSteady, 1), 0);
    EXPECT_EQ(Entries("attached"), QStringList({"first:attached@1", "second:attached@1"}));
    ASSERT_TRUE(WaitFor([&] { return Entries("frame").size() == 2 && Entries("data").size() == 2; }));
    EXPECT_EQ(Entries("frame"), QStringList({"first:frame@1", "second:frame@1"}));
    EXPECT_LT(m_listLog.indexOf("first:attached@1"), m_listLog.indexOf("first:frame@1"));

    const int nHandle = m_records[1].nObjectHandle;
    ASSERT_TRUE(CRecordingListener::Counted(m_records[1]));
    m_listLog.clear();
    ASSERT_EQ(m_streams.Exchange(1, 2, false, false), 0);
    EXPECT_EQ(m_listLog,
              QStringList({"first:replacing@1", "second:replacing@1", "first:replaced@1", "second:replaced@1"}));
    EXPECT_FALSE(m_first.m_bCountedWhileReplacing) << "the old stream's count goes before the features hear of it";
    EXPECT_EQ(m_second.m_nOldHandle, nHandle);
    EXPECT_EQ(m_records[1].nStreamType, 2);
    ASSERT_TRUE(WaitFor([&] { return Entries("frame").size() == 2; })) << "the new stream's first picture";

    m_listLog.clear();
    ASSERT_EQ(m_streams.Close(1, 0), 0);
    EXPECT_EQ(m_listLog, QStringList({"first:closing@1", "second:closing@1"}));
    EXPECT_TRUE(m_second.m_setClosedWithPreview.contains(1)) << "a closing cell's features still have its preview";
    EXPECT_EQ(m_records[1].pPreview, nullptr);
    EXPECT_FALSE(CRecordingListener::Counted(m_records[1]));
}

TEST_F(CellStreamsTest, ALostStreamReopensWithTheRecordItHad)
{
    ASSERT_EQ(Open(kDrops, 0), 0);
    ASSERT_TRUE(WaitFor([&] { return Entries("lost").size() == 2; }, 15000)) << "the camera drops its stream";
    EXPECT_EQ(Entries("lost"), QStringList({"first:lost@0", "second:lost@0"}));
    EXPECT_EQ(m_records[0].nStreamState, 2);
    ASSERT_NE(m_records[0].pPreview, nullptr) << "a lost stream keeps its cell";

    m_listLog.clear();
    ASSERT_EQ(m_streams.ReopenDevice("8200001"), 0);
    // The old stream closes, the new one attaches, then every listener gets the record as it was.
    EXPECT_EQ(m_listLog, QStringList({"first:closing@0", "second:closing@0", "first:attached@0", "second:attached@0",
                                      "first:reopened@0", "second:reopened@0"}));
    EXPECT_EQ(m_second.m_strReopenedFrom, QString(kDrops));
    EXPECT_EQ(m_second.m_nStoredState, 2);
    EXPECT_TRUE(WaitFor([&] { return Entries("frame").size() == 2; }, 15000));
}

TEST_F(CellStreamsTest, TheWindowClosesItsCellsBeforeItsFeaturesLetGo)
{
    ASSERT_EQ(Open(kSteady, 2), 0);
    m_listLog.clear();
    m_streams.CloseWindow();
    // Every cell closes (the empty ones too), the one with a stream with its preview still there; the
    // features let go of the window last.
    ASSERT_EQ(m_listLog.size(), 2 * Lvw::kLiveCellCount + 2);
    EXPECT_EQ(m_second.m_setClosedWithPreview, QSet<int>({2}));
    EXPECT_LT(m_listLog.indexOf("second:closing@2"), m_listLog.indexOf("first:window"));
    EXPECT_EQ(m_listLog.mid(m_listLog.size() - 2), QStringList({"first:window", "second:window"}));
    EXPECT_EQ(m_records[2].pPreview, nullptr);
}

} // namespace
