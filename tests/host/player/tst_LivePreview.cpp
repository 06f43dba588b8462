/*
 * Runs the live preview player end to end against the fixture's local test server.
 * CPlayerFixture's Open starts a CPreviewExternal on a channel. Frames reach counting sinks or
 * real widgets, and result events reach the event log m_log, keyed by object handle. Each channel
 * name is paired with the server behaviour the test expects, such as a refusal, a stall or bad
 * data. Most checks wait with WaitUntil for an event or frame count, then compare event order,
 * results, delivering thread, video state and picture size. Destroy also clears the caller's
 * pointer, which the observer test relies on.
 */
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <set>

#include <QColor>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "CPlayerFixture.h"
#include "CTestSurfaces.h"
#include "TestTimeScale.h"
#include "idrel/CUserManagerExternal.h"
#include "lumora/CPreviewParam.h"
#include "orvex/CPlatformSession.h"
#include "orvex/CServiceDirectory.h"
#include "velmo/CFrameSink.h"
#include "velmo/CVideoSurface.h"

using Lumora::CPreviewExternal;
using Lumora::CPreviewParam;
using namespace PlayerTest;

namespace {

bool Near(QRgb rgb, const QColor& expected)
{
    // Same per-channel tolerance of 39 as in the decoder test, for JPEG error.
    return std::abs(qRed(rgb) - expected.red()) < 40 && std::abs(qGreen(rgb) - expected.green()) < 40
           && std::abs(qBlue(rgb) - expected.blue()) < 40;
}

std::vector<int> Head(const std::vector<int>& vecType, size_t nCount)
{
    // Clamps the count to the vector's length. Asking for 4 types from a handle with only 2 logged
    // returns those 2, so the comparison fails cleanly instead of reading past the end.
    return std::vector<int>(vecType.begin(), vecType.begin() + static_cast<long>(std::min(nCount, vecType.size())));
}

// The user manager the client announces; only the session id matters here.
class CSessionUserManager : public Idrel::CUserManagerExternal
{
public:
    explicit CSessionUserManager(int nSessionId)
        : m_nSessionId(nSessionId)
    {
    }
    Idrel::CLoginManagerExternal* GetLoginManager() override { return nullptr; }
    int GetUserSessionId() override { return m_nSessionId; }
    std::string GetUserID() override { return "1"; }
    std::string GetUserName() override { return "admin"; }
    std::string GetRestToken() override { return std::string(); }

private:
    int m_nSessionId;
};

// Does what the live window does: NotifyObserver only queues the work to the GUI thread, and there the
// preview's state is read. Records (event type, state seen) in arrival order.
class CQueuingObserver : public Orvex::IObserver
{
public:
    // Holds a reference to the caller's pointer, not its value. Each queued call therefore reads
    // whatever the variable holds when the GUI thread runs it, including a preview assigned after
    // this observer was built.
    CQueuingObserver(CPreviewExternal*& pPreview, QObject& guiObject)
        : m_pPreview(pPreview)
        , m_guiObject(guiObject)
    {
    }

    void NotifyObserver(std::shared_ptr<Orvex::BaseParam> pParam) override
    {
        // Only the event type is read on the notifying thread. The state is read inside the queued
        // call, so it reflects the preview at handling time, as the live window would see it.
        const int nType = pParam->GetEventType();
        QMetaObject::invokeMethod(
            &m_guiObject,
            [this, nType] {
                // Events handled while no preview is assigned, e.g. after Destroy cleared the
                // pointer, are dropped.
                if (m_pPreview != nullptr)
                    m_vecSeen.emplace_back(nType, m_pPreview->GetVideoState());
            },
            Qt::QueuedConnection);
    }

    // Returns the state recorded with the first event of that type, or -100 when none has been
    // handled yet. Tests poll until the value leaves -100.
    int StateSeenAt(int nType) const
    {
        for (const auto& seen : m_vecSeen) {
            if (seen.first == nType)
                return seen.second;
        }
        return -100;
    }

private:
    CPreviewExternal*& m_pPreview;
    QObject& m_guiObject;
    std::vector<std::pair<int, int>> m_vecSeen;
};

} // namespace

class LivePreview : public CPlayerFixture
{};

TEST_F(LivePreview, FramesArriveDecodedOnTheGuiThreadAndResultsFromThePlayerThread)
{
    CCountingSink sink;
    CPreviewExternal* pPreview = Open("cam-1", &sink);
    const int nHandle = pPreview->GetObjectHandle();
    EXPECT_NE(nHandle, -1);
    // Open returns with the state already Requesting, before any frame arrives.
    EXPECT_EQ(pPreview->GetVideoState(), Lumora::VideoState_Requesting);

    ASSERT_TRUE(WaitUntil([&] { return sink.Frames() >= 5; }));
    // A healthy stream starts with these four events in this order; later events are not checked.
    EXPECT_EQ(Head(m_log.TypesOf(nHandle), 4),
              (std::vector<int>{CPreviewParam::Event_StreamRequesting, CPreviewParam::Event_GetStreamResult,
                                CPreviewParam::Event_FirstDataParse, CPreviewParam::Event_FirstStreamOccur}));
    // Every result for this handle is delivered off the GUI thread and reports success.
    for (const CPreviewEventLog::Event& event : m_log.Of(nHandle)) {
        EXPECT_FALSE(event.bOnGuiThread) << "event " << event.nType;
        EXPECT_EQ(event.nResult, 0) << "event " << event.nType;
    }
    const CPreviewEventLog::Event started = m_log.First(nHandle, CPreviewParam::Event_GetStreamResult);
    EXPECT_EQ(started.strIp, "127.0.0.1");
    EXPECT_EQ(started.nPort, m_server.Port());
    EXPECT_EQ(started.strCode, "cam-1");
    EXPECT_FALSE(started.bForceMain);

    // Frames, unlike results, reach the sink only on the GUI thread.
    EXPECT_EQ(sink.CallsOffGuiThread(), 0);
    EXPECT_EQ(sink.LastImage().size(), QSize(320, 240));
    EXPECT_EQ(pPreview->GetVideoState(), Lumora::VideoState_Playing);
    int nWidth = 0;
    int nHeight = 0;
    EXPECT_TRUE(pPreview->GetPictureSize(nWidth, nHeight));
    EXPECT_EQ(QSize(nWidth, nHeight), QSize(320, 240));
    EXPECT_EQ(pPreview->GetDemuxDecType(), Lumora::DemuxDecType_Mjpeg);
    EXPECT_GT(pPreview->GetFrameTime(), 1600000000000ULL);
    // Polled with a longer scaled limit instead of read once, since the rate is 0 before enough
    // data has come.
    EXPECT_TRUE(WaitUntil([&] { return pPreview->GetRealFrameBitRate() > 0.0; }, PyrandelTest::ScaledMs(10000)));
    EXPECT_EQ(pPreview->GetObjectHandle(), nHandle);
    // The live request carried the session token.
    EXPECT_TRUE(m_server.LastHadToken());
    EXPECT_EQ(m_log.ForeignCount(), 0);
    Destroy(pPreview);
}

// The query is encoded, the stream type travels, and parts without a length play as well.
TEST_F(LivePreview, RequestCarriesChannelAndStream)
{
    struct Case
    {
        std::string strChannel;
        int nStream;
        std::string strTarget;
        QSize picture;
    };
    // The first channel holds a space, a slash, two bytes above 0x7F, an ampersand and an equals
    // sign. Each is percent-encoded in the target so none can split the query. The stream number
    // passes through unchanged, and the picture size expected differs by channel and stream.
    const Case cases[] = {
        {"cam 1/\xC3\xA4&x=1", 2, "/videoService/media/live?channel=cam%201%2F%C3%A4%26x%3D1&stream=2",
         QSize(160, 120)},
        {"camnolen-1", 1, "/videoService/media/live?channel=camnolen-1&stream=1", QSize(320, 240)},
        {"cam-3", 3, "/videoService/media/live?channel=cam-3&stream=3", QSize(160, 120)},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.strChannel);
        CCountingSink sink;
        CPreviewExternal* pPreview = Open(testCase.strChannel, &sink, testCase.nStream);
        ASSERT_TRUE(WaitUntil([&] { return sink.Frames() >= 3; }));
        EXPECT_EQ(m_server.LastTarget(), testCase.strTarget);
        int nWidth = 0;
        int nHeight = 0;
        EXPECT_TRUE(pPreview->GetPictureSize(nWidth, nHeight));
        EXPECT_EQ(QSize(nWidth, nHeight), testCase.picture);
        Destroy(pPreview);
    }
}

// Each fault of the platform or the stream ends in its own result, on the player's thread.
TEST_F(LivePreview, FaultsMapToTheirEvents)
{
    struct Case
    {
        const char* pChannel;
        int nType;
        int nResult;
        int nUserError;
        int nFinalState;
        bool bStarted;  // the platform answered with a stream first
        bool bPictures; // good pictures came before the fault
    };
    // Columns: the event the fault ends in, its result and user error, the state the preview
    // settles in, whether the platform first answered with result 0, and whether a good picture
    // arrived. The empty-picture channels stay Playing: their fault is reported on
    // FirstStreamOccur instead.
    const Case cases[] = {
        {"offline-1", CPreviewParam::Event_GetStreamResult, 404, 1404, Lumora::VideoState_Stopped, false, false},
        {"refused-1", CPreviewParam::Event_NoDeviceRight, 403, 1403, Lumora::VideoState_Stopped, false, false},
        {"silent-1", CPreviewParam::Event_RequestTimeout, CPreviewParam::StreamResult_TimedOut, 0,
         Lumora::VideoState_Stopped, false, false},
        {"text-1", CPreviewParam::Event_GetStreamResult, CPreviewParam::StreamResult_PullFailed, 0,
         Lumora::VideoState_Stopped, false, false},
        {"error500-1", CPreviewParam::Event_GetStreamResult, 500, 0, Lumora::VideoState_Stopped, false, false},
        {"drop-1", CPreviewParam::Event_StreamRunState, 0, 0, Lumora::VideoState_Stopped, true, true},
        {"ended-1", CPreviewParam::Event_StreamRunState, 0, 0, Lumora::VideoState_Stopped, true, true},
        {"stall-1", CPreviewParam::Event_StreamRunState, CPreviewParam::StreamResult_TimedOut, 0,
         Lumora::VideoState_Stopped, true, true},
        {"garbage-1", CPreviewParam::Event_StreamRunState, CPreviewParam::StreamResult_BadData, 0,
         Lumora::VideoState_Stopped, true, false},
        {"noboundary-1", CPreviewParam::Event_StreamRunState, CPreviewParam::StreamResult_BadData, 0,
         Lumora::VideoState_Stopped, true, false},
        {"huge-1", CPreviewParam::Event_StreamRunState, CPreviewParam::StreamResult_BadData, 0,
         Lumora::VideoState_Stopped, true, false},
        {"empty-1", CPreviewParam::Event_FirstStreamOccur, CPreviewParam::StreamResult_EmptyPicture, 0,
         Lumora::VideoState_Playing, true, false},
        {"zerojpeg-1", CPreviewParam::Event_FirstStreamOccur, CPreviewParam::StreamResult_EmptyPicture, 0,
         Lumora::VideoState_Playing, true, false},
    };
    // All at once: the faults take the time limits to show, and the players are independent.
    std::vector<std::unique_ptr<CCountingSink>> vecSink;
    std::vector<CPreviewExternal*> vecPreview;
    // Opening every case before waiting on any lets their time limits run in parallel, so the test
    // takes about as long as its slowest case.
    for (const Case& testCase : cases) {
        vecSink.emplace_back(new CCountingSink());
        vecPreview.push_back(Open(testCase.pChannel, vecSink.back().get()));
    }
    for (size_t i = 0; i < vecPreview.size(); ++i) {
        const Case& testCase = cases[i];
        SCOPED_TRACE(testCase.pChannel);
        const int nHandle = vecPreview[i]->GetObjectHandle();
        ASSERT_TRUE(WaitUntil([&] { return m_log.Has(nHandle, testCase.nType); }));
        const CPreviewEventLog::Event event = m_log.First(nHandle, testCase.nType);
        EXPECT_EQ(event.nResult, testCase.nResult);
        EXPECT_EQ(event.nUserError, testCase.nUserError);
        EXPECT_EQ(event.strCode, testCase.pChannel);
        EXPECT_FALSE(event.bOnGuiThread);
        // The final state may lag the fault event, so it is polled; the message prints the state
        // last seen.
        EXPECT_TRUE(WaitUntil([&] { return vecPreview[i]->GetVideoState() == testCase.nFinalState; },
                              PyrandelTest::ScaledMs(5000)))
            << vecPreview[i]->GetVideoState();
        const CPreviewEventLog::Event answer = m_log.First(nHandle, CPreviewParam::Event_GetStreamResult);
        // bStarted must hold exactly when a GetStreamResult was logged with result 0.
        EXPECT_EQ(testCase.bStarted, m_log.Has(nHandle, CPreviewParam::Event_GetStreamResult) && answer.nResult == 0);
        int nWidth = 0;
        int nHeight = 0;
        // GetPictureSize succeeds only once a picture was decoded, so it must agree with
        // bPictures; so must a successful FirstStreamOccur.
        EXPECT_EQ(vecPreview[i]->GetPictureSize(nWidth, nHeight), testCase.bPictures);
        EXPECT_EQ(m_log.Has(nHandle, CPreviewParam::Event_FirstStreamOccur)
                      && m_log.First(nHandle, CPreviewParam::Event_FirstStreamOccur).nResult == 0,
                  testCase.bPictures);
        // A surface that showed pictures is told that the stream stopped.
        if (testCase.bPictures)
            EXPECT_TRUE(WaitUntil([&] { return vecSink[i]->Stops() >= 1; }, PyrandelTest::ScaledMs(5000)));
        else
            EXPECT_EQ(vecSink[i]->Stops(), 0);
    }
    // Closing reports only the close; a stream that had ended reports nothing more at all.
    std::vector<size_t> vecOther;
    // Each handle's event count is taken before any Destroy, so what closing adds can be counted.
    for (CPreviewExternal* pPreview : vecPreview)
        vecOther.push_back(m_log.Of(pPreview->GetObjectHandle()).size());
    std::vector<int> vecHandle;
    for (CPreviewExternal*& pPreview : vecPreview) {
        vecHandle.push_back(pPreview->GetObjectHandle());
        Destroy(pPreview);
    }
    // Gives late events time to arrive before the counts are compared.
    Settle(300);
    for (size_t i = 0; i < vecHandle.size(); ++i) {
        SCOPED_TRACE(cases[i].pChannel);
        std::vector<int> vecType = m_log.TypesOf(vecHandle[i]);
        // A Playing case with 5 events before Destroy must end with 6, the last being
        // CloseStreamResult. A stopped case may or may not log CloseStreamResult; with it removed,
        // nothing else may have been added.
        if (cases[i].nFinalState == Lumora::VideoState_Playing) {
            ASSERT_EQ(vecType.size(), vecOther[i] + 1);
            EXPECT_EQ(vecType.back(), CPreviewParam::Event_CloseStreamResult);
        } else {
            vecType.erase(std::remove(vecType.begin(), vecType.end(), CPreviewParam::Event_CloseStreamResult),
                          vecType.end());
            EXPECT_EQ(vecType.size(), vecOther[i]);
        }
    }
}

// Lost before or after the stream started: the drop case above covers after; here the platform dies.
TEST_F(LivePreview, UnreachablePlatformFailsWithItsAddress)
{
    // Stopping the server before Open makes the connect itself fail. Port still returns the port
    // it listened on, which the result must name.
    m_server.Stop();
    CCountingSink sink;
    CPreviewExternal* pPreview = Open("cam-1", &sink);
    const int nHandle = pPreview->GetObjectHandle();
    ASSERT_TRUE(WaitUntil([&] { return m_log.Has(nHandle, CPreviewParam::Event_GetStreamResult); }));
    const CPreviewEventLog::Event event = m_log.First(nHandle, CPreviewParam::Event_GetStreamResult);
    EXPECT_EQ(event.nResult, CPreviewParam::StreamResult_ConnectFailed);
    EXPECT_EQ(event.strIp, "127.0.0.1");
    EXPECT_EQ(event.nPort, m_server.Port());
    // After the connect failure the preview settles in Stopped, not Idle.
    EXPECT_TRUE(WaitUntil([&] { return pPreview->GetVideoState() == Lumora::VideoState_Stopped; }));
    Destroy(pPreview);
}

// CloseVideo wakes the player in every phase at once (the time limits here are a minute), reports the
// close last, and nothing follows.
TEST_F(LivePreview, CloseIsPromptAndSilentAfterwards)
{
    // A request and stall limit of a minute means no timeout can end a phase within the 5 s bound
    // below. A prompt return therefore shows that CloseVideo itself woke the player. The settings
    // are changed before the loop so every Open uses them.
    Lumora::CPreviewContext::Settings settings = m_pManager->GetSettings();
    settings.nRequestTimeoutMs = 60000;
    settings.nStallTimeoutMs = 60000;
    m_pManager->SetSettings(settings);

    struct Case
    {
        const char* pChannel;
        int nWaitForType;
        bool bStreaming;
    };
    const Case cases[] = {
        {"cam-close", CPreviewParam::Event_FirstStreamOccur, true},     // reading the stream
        {"silent-close", CPreviewParam::Event_StreamRequesting, false}, // waiting for the answer
        {"stall-close", CPreviewParam::Event_FirstStreamOccur, false},  // the stream went quiet
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.pChannel);
        CCountingSink sink;
        CPreviewExternal* pPreview = Open(testCase.pChannel, &sink);
        const int nHandle = pPreview->GetObjectHandle();
        ASSERT_TRUE(WaitUntil([&] { return m_log.Has(nHandle, testCase.nWaitForType); }));
        // Lets the player settle into the phase under test before the close.
        Settle(300);

        QElapsedTimer timer;
        timer.start();
        // CloseVideo is synchronous: on return the state is already Idle and the close result is
        // already the last logged event.
        EXPECT_EQ(pPreview->CloseVideo(), 0);
        EXPECT_LT(timer.elapsed(), 5000);
        EXPECT_EQ(pPreview->GetVideoState(), Lumora::VideoState_Idle);
        const std::vector<CPreviewEventLog::Event> vecEvent = m_log.Of(nHandle);
        ASSERT_FALSE(vecEvent.empty());
        EXPECT_EQ(vecEvent.back().nType, CPreviewParam::Event_CloseStreamResult);
        EXPECT_EQ(vecEvent.back().nResult, 0);
        EXPECT_EQ(vecEvent.back().strCode, testCase.pChannel);
        const int nFramesAtClose = sink.Frames();
        // Any event or frame still queued at close would show up during this pause.
        Settle(700);
        EXPECT_EQ(m_log.Of(nHandle).size(), vecEvent.size());
        EXPECT_EQ(sink.Frames(), nFramesAtClose);
        EXPECT_EQ(sink.Stops(), nFramesAtClose > 0 ? 1 : 0); // told once, if it showed anything
        EXPECT_EQ(pPreview->GetVideoState(), Lumora::VideoState_Idle);
        // A second close finds nothing open and is refused.
        EXPECT_EQ(pPreview->CloseVideo(), -1);
        Destroy(pPreview);
        // The connection was really closed: the platform can no longer write to it.
        if (testCase.bStreaming) {
            // Only the case still reading a stream is checked for a closed server connection.
            EXPECT_TRUE(WaitUntil([&] { return m_server.ActiveStreams() == 0; }));
        }
    }
}

TEST_F(LivePreview, DisplayRegionCropsThePicture)
{
    CCountingSink sink;
    CPreviewExternal* pPreview = Open("cam-zoom", &sink);
    ASSERT_TRUE(WaitUntil([&] { return sink.Frames() >= 2; }));
    // Before any region is set, pixel (40, 30) of the full 320x240 picture lies in the red
    // top-left quadrant.
    EXPECT_TRUE(Near(sink.LastImage().pixel(40, 30), Qt::red));

    // The colour expected in the middle of the shown image's bottom-right quarter.
    struct Case
    {
        const char* pName;
        Lumora::DisplayRegion region;
        bool bSurface;
        bool bEnable;
        QSize size;
        QColor colour;
    };
    // Regions read as left, top, right, bottom: {240, 0, 320, 60} gives 80x60 and {0, 0, 160, 240}
    // gives 160x240. {50, 50, 50, 80} has zero width, so the whole picture shows, as it does when
    // bEnable is false.
    const Case cases[] = {
        {"top-left quadrant", {0, 0, 160, 120}, false, true, QSize(160, 120), QColor(Qt::red)},
        {"bottom-right quadrant, naming the surface",
         {160, 120, 320, 240},
         true,
         true,
         QSize(160, 120),
         QColor(Qt::white)},
        {"top-right strip", {240, 0, 320, 60}, false, true, QSize(80, 60), QColor(Qt::green)},
        {"left half", {0, 0, 160, 240}, false, true, QSize(160, 240), QColor(Qt::blue)},
        {"switched off", {0, 0, 160, 120}, false, false, QSize(320, 240), QColor(Qt::white)},
        {"empty region shows all", {50, 50, 50, 80}, false, true, QSize(320, 240), QColor(Qt::white)},
    };
    const auto fnSample = [](const QImage& image) {
        // Samples at three quarters of each side. On the 160x240 left half that is (120, 180), in
        // the blue quadrant. On the 80x60 strip it is (60, 45), which is (300, 45) of the picture,
        // in the green quarter. A null image yields 0 so the wait keeps polling.
        return image.isNull() ? QRgb(0) : image.pixel(image.width() * 3 / 4, image.height() * 3 / 4);
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.pName);
        // The surface argument may be null or the preview's own sink; both are accepted.
        EXPECT_EQ(pPreview->SetDisplayRegion(testCase.region, testCase.bSurface ? &sink : nullptr, testCase.bEnable),
                  0);
        // The new region takes effect on a later frame, so the last image is polled until both its
        // size and its colour match.
        EXPECT_TRUE(WaitUntil(
            [&] {
                return sink.LastImage().size() == testCase.size && Near(fnSample(sink.LastImage()), testCase.colour);
            },
            10000))
            << std::hex << fnSample(sink.LastImage());
    }
    QWidget other;
    // Naming a widget the preview does not draw on is refused with -1.
    EXPECT_EQ(pPreview->SetDisplayRegion({0, 0, 10, 10}, &other, true), -1);
    Destroy(pPreview);
}

// A grid of 16 small cells: every cell plays, each decoded at its cell's size.
TEST_F(LivePreview, SixteenPreviewsAtOnce)
{
    // The cells are children of grid, so Qt deletes them with it; vecSink holds pointers it does
    // not own.
    QWidget grid;
    auto* pLayout = new QGridLayout(&grid);
    std::vector<CCountingSink*> vecSink;
    for (int i = 0; i < 16; ++i) {
        auto* pSink = new CCountingSink(&grid);
        // The fixed 160x120 cells make each preview decode at that size rather than at the full
        // picture size, as checked below.
        pSink->setFixedSize(160, 120);
        pLayout->addWidget(pSink, i / 4, i % 4);
        vecSink.push_back(pSink);
    }
    std::vector<CPreviewExternal*> vecPreview;
    std::set<int> setHandle;
    for (int i = 0; i < 16; ++i) {
        vecPreview.push_back(Open("cam-grid-" + std::to_string(i), vecSink[static_cast<size_t>(i)]));
        setHandle.insert(vecPreview.back()->GetObjectHandle());
    }
    // The set holds 16 entries only if no two previews share a handle.
    EXPECT_EQ(setHandle.size(), 16u);
    EXPECT_TRUE(WaitUntil(
        [&] {
            return std::all_of(vecSink.begin(), vecSink.end(),
                               [](CCountingSink* pSink) { return pSink->Frames() >= 3; });
        },
        60000));
    // Each preview holds its own server stream, sixteen at once.
    EXPECT_EQ(m_server.ActiveStreams(), 16);
    for (size_t i = 0; i < vecSink.size(); ++i) {
        EXPECT_EQ(vecSink[i]->LastImage().size(), QSize(160, 120)) << i;
        EXPECT_EQ(vecSink[i]->CallsOffGuiThread(), 0);
        EXPECT_TRUE(m_log.Has(vecPreview[i]->GetObjectHandle(), CPreviewParam::Event_FirstStreamOccur));
    }
    for (CPreviewExternal*& pPreview : vecPreview)
        Destroy(pPreview);
    // Destroy takes each preview out of the manager immediately, while the server may see its
    // streams close later, hence the wait.
    EXPECT_EQ(m_pManager->PreviewCount(), 0u);
    EXPECT_TRUE(WaitUntil([&] { return m_server.ActiveStreams() == 0; }));
}

TEST_F(LivePreview, ExchangeStreamTypeReplacesTheStreamUnderANewHandle)
{
    CCountingSink sink;
    CPreviewExternal* pPreview = Open("cam-exchange", &sink, 1);
    const int nOldHandle = pPreview->GetObjectHandle();
    ASSERT_TRUE(WaitUntil([&] { return m_log.Has(nOldHandle, CPreviewParam::Event_FirstStreamOccur); }));

    // Changing the stream type replaces the running stream. The preview takes a new handle, whose
    // log starts with the stream's stop and the handle change, before a fresh request.
    EXPECT_EQ(pPreview->ExchangeStreamType(2), 0);
    const int nNewHandle = pPreview->GetObjectHandle();
    EXPECT_NE(nNewHandle, nOldHandle);
    const size_t nOldEvents = m_log.Of(nOldHandle).size();
    ASSERT_TRUE(WaitUntil([&] { return m_log.Has(nNewHandle, CPreviewParam::Event_FirstStreamOccur); }));
    EXPECT_EQ(Head(m_log.TypesOf(nNewHandle), 6),
              (std::vector<int>{CPreviewParam::Event_StreamStopped, CPreviewParam::Event_HandleChanged,
                                CPreviewParam::Event_StreamRequesting, CPreviewParam::Event_GetStreamResult,
                                CPreviewParam::Event_FirstDataParse, CPreviewParam::Event_FirstStreamOccur}));
    EXPECT_EQ(m_server.LastTarget(), "/videoService/media/live?channel=cam-exchange&stream=2");
    int nWidth = 0;
    int nHeight = 0;
    // Polled until the size reported is that of the stream-2 picture, 160 wide.
    EXPECT_TRUE(WaitUntil([&] { return pPreview->GetPictureSize(nWidth, nHeight) && nWidth == 160; }));
    EXPECT_EQ(pPreview->GetVideoParam().nStreamType, 2);

    // Asking for the type already playing succeeds and keeps the handle.
    EXPECT_EQ(pPreview->ExchangeStreamType(2), 0);
    EXPECT_EQ(pPreview->GetObjectHandle(), nNewHandle);
    // Types 0 and 4 are refused; only 1 to 3 are accepted in these tests.
    EXPECT_EQ(pPreview->ExchangeStreamType(0), -1);
    EXPECT_EQ(pPreview->ExchangeStreamType(4), -1);
    Settle(300);
    // After the exchange the old handle logs nothing more; the stop was reported under the new
    // handle.
    EXPECT_EQ(m_log.Of(nOldHandle).size(), nOldEvents); // the old stream went silently
    Destroy(pPreview);
    EXPECT_EQ(pPreview, nullptr);

    // A channel without the sub-stream right gets the main stream, and the result says so.
    CPreviewExternal* pNoSub = Open("nosub-1", &sink, 2);
    const int nHandle = pNoSub->GetObjectHandle();
    ASSERT_TRUE(WaitUntil([&] { return m_log.Has(nHandle, CPreviewParam::Event_GetStreamResult); }));
    // bForceMain marks that the main stream was given instead of the sub-stream asked for.
    EXPECT_TRUE(m_log.First(nHandle, CPreviewParam::Event_GetStreamResult).bForceMain);
    Destroy(pNoSub);
}

// Every kind of surface shows the pictures: the grid's cell surface, a plain widget the player paints
// over, and none at all (the pictures are only checked).
TEST_F(LivePreview, AnySurfaceShowsThePictures)
{
    Velmo::CVideoSurface cell;
    cell.resize(160, 120);
    CPreviewExternal* pCell = Open("cam-cell", &cell);
    // A CVideoSurface receives frames through its own frame sink, where they are counted.
    ASSERT_TRUE(WaitUntil([&] { return cell.GetFrameSink()->GetFrameCount() >= 3; }));
    EXPECT_TRUE(cell.HasFrame());
    EXPECT_EQ(cell.GetFrame().size(), QSize(160, 120)); // decoded at the cell's size
    EXPECT_EQ(m_log.First(pCell->GetObjectHandle(), CPreviewParam::Event_FirstStreamOccur).nResult, 0);
    // Closing clears the cell's frame, so the cell no longer holds the last picture.
    pCell->CloseVideo();
    EXPECT_FALSE(cell.HasFrame());
    Destroy(pCell);

    QWidget plain;
    plain.resize(320, 240);
    CPreviewExternal* pPainted = Open("cam-paint", &plain);
    const int nHandle = pPainted->GetObjectHandle();
    ASSERT_TRUE(WaitUntil([&] { return m_log.Has(nHandle, CPreviewParam::Event_FirstStreamOccur); }));
    EXPECT_TRUE(WaitUntil(
        [&] {
            const QImage image = plain.grab().toImage();
            // On the 320x240 widget, (60, 50) lies in the red quarter and (260, 190) in the white
            // one, so the whole picture is painted over the widget at its size.
            return Near(image.pixel(60, 50), Qt::red) && Near(image.pixel(260, 190), Qt::white);
        },
        10000));
    pPainted->CloseVideo();
    // Gives the widget time to repaint before it is grabbed again.
    Settle(100);
    EXPECT_FALSE(Near(plain.grab().toImage().pixel(60, 50), Qt::red)); // the widget paints itself again
    Destroy(pPainted);

    // With no surface the stream still plays, and the picture size is known from the decoded
    // pictures.
    CPreviewExternal* pBlind = Open("cam-blind", nullptr);
    const int nBlind = pBlind->GetObjectHandle();
    ASSERT_TRUE(WaitUntil([&] { return m_log.Has(nBlind, CPreviewParam::Event_FirstStreamOccur); }));
    int nWidth = 0;
    int nHeight = 0;
    EXPECT_TRUE(pBlind->GetPictureSize(nWidth, nHeight));
    EXPECT_EQ(QSize(nWidth, nHeight), QSize(320, 240));
    Destroy(pBlind);
}

// The live window reads GetVideoState when it handles a queued result: it must see the state the
// result speaks of, not an older or newer one.
TEST_F(LivePreview, StateIsSeenInStepWithTheQueuedResults)
{
    QObject guiObject;
    CPreviewExternal* pPreview = nullptr;
    CQueuingObserver observer(pPreview, guiObject);
    // Registered before Open, so the first StreamRequesting result is recorded too.
    ASSERT_TRUE(m_pManager->RegisterObserver(&observer));

    CCountingSink sink;
    // Assigned after the observer is built; the observer reads this variable through its
    // reference.
    pPreview = Open("drop-step", &sink);
    const int nHandle = pPreview->GetObjectHandle();
    // The run-state result is queued after the earlier results, so once it is handled the earlier
    // ones have been handled as well.
    ASSERT_TRUE(WaitUntil([&] { return observer.StateSeenAt(CPreviewParam::Event_StreamRunState) != -100; }));
    EXPECT_EQ(observer.StateSeenAt(CPreviewParam::Event_StreamRequesting), Lumora::VideoState_Requesting);
    // GetStreamResult already sees Playing, so the state changes before the result is queued.
    EXPECT_EQ(observer.StateSeenAt(CPreviewParam::Event_GetStreamResult), Lumora::VideoState_Playing);
    EXPECT_EQ(observer.StateSeenAt(CPreviewParam::Event_FirstStreamOccur), Lumora::VideoState_Playing);
    EXPECT_EQ(observer.StateSeenAt(CPreviewParam::Event_StreamRunState), Lumora::VideoState_Stopped);
    EXPECT_TRUE(m_log.Has(nHandle, CPreviewParam::Event_StreamRunState));
    Destroy(pPreview);

    // A fresh observer so the lookups below see only silent-step's events. The first observer is
    // unregistered so it records no more. pPreview was cleared by Destroy and is set again by the
    // next Open.
    CQueuingObserver timeoutObserver(pPreview, guiObject);
    m_pManager->UnRegisterObserver(&observer);
    ASSERT_TRUE(m_pManager->RegisterObserver(&timeoutObserver));
    pPreview = Open("silent-step", &sink);
    ASSERT_TRUE(WaitUntil([&] { return timeoutObserver.StateSeenAt(CPreviewParam::Event_RequestTimeout) != -100; }));
    // The timeout result is handled with the preview already Stopped.
    EXPECT_EQ(timeoutObserver.StateSeenAt(CPreviewParam::Event_RequestTimeout), Lumora::VideoState_Stopped);
    Destroy(pPreview);
    m_pManager->UnRegisterObserver(&timeoutObserver);
}

TEST_F(LivePreview, VerifiedTlsOnly)
{
    // The fixture restarts its server with TLS. With true the stream plays; with false the connect
    // fails.
    StartTls(true);
    {
        CCountingSink sink;
        CPreviewExternal* pPreview = Open("cam-tls", &sink);
        EXPECT_TRUE(WaitUntil([&] { return sink.Frames() >= 3; }));
        Destroy(pPreview);
    }
    StartTls(false);
    {
        CCountingSink sink;
        CPreviewExternal* pPreview = Open("cam-untrusted", &sink);
        const int nHandle = pPreview->GetObjectHandle();
        ASSERT_TRUE(WaitUntil([&] { return m_log.Has(nHandle, CPreviewParam::Event_GetStreamResult); }));
        EXPECT_EQ(m_log.First(nHandle, CPreviewParam::Event_GetStreamResult).nResult,
                  CPreviewParam::StreamResult_ConnectFailed);
        EXPECT_EQ(sink.Frames(), 0);
        // Because the connect failed, no live request ever reached the server.
        EXPECT_EQ(m_server.LiveRequests(), 0); // nothing was sent to the untrusted server
        Destroy(pPreview);
    }
}

// Without a provider the manager plays from the session of the user manager the client announced.
TEST_F(LivePreview, SessionComesFromTheAnnouncedUserManager)
{
    // A local manager with no session provider set, unlike the one in
    // ManagerGoingAwayStopsItsPreviews.
    Lumora::CPreviewManager manager;
    manager.RegisterObserver(&m_log);
    CSessionUserManager userManager(m_pSession->GetSessionId());
    Orvex::CServiceDirectory::Services services;
    services.pUserManager = &userManager;
    // Announces a user manager whose session id is the fixture's logged-in session.
    Orvex::CServiceDirectory::Instance().Announce(services);

    CCountingSink sink;
    CPreviewExternal* pPreview = manager.CreatePreview();
    Lumora::VideoParam param;
    param.strChannelId = "cam-directory";
    param.hWnd = &sink;
    EXPECT_EQ(pPreview->SetVideoParam(param), 0);
    EXPECT_EQ(pPreview->OpenVideo(), 0);
    EXPECT_TRUE(WaitUntil([&] { return sink.Frames() >= 2; }));
    pPreview->CloseVideo();

    // Withdrawing the services leaves no user manager. The next OpenVideo then has no session and
    // the state stays Idle.
    Orvex::CServiceDirectory::Instance().Withdraw();
    EXPECT_EQ(pPreview->OpenVideo(), -1); // no user manager, no session
    EXPECT_EQ(pPreview->GetVideoState(), Lumora::VideoState_Idle);
    manager.DestroyPreview(pPreview);
    manager.UnRegisterObserver(&m_log);
}

TEST_F(LivePreview, WrongCallsAreRefusedWithoutHarm)
{
    CPreviewExternal* pPreview = m_pManager->CreatePreview();
    // A fresh preview has no channel: nothing can be opened, closed or exchanged, and each getter
    // gives its empty value.
    EXPECT_EQ(pPreview->OpenVideo(), -1);  // no channel
    EXPECT_EQ(pPreview->CloseVideo(), -1); // nothing open
    EXPECT_EQ(pPreview->ExchangeStreamType(2), -1);
    EXPECT_EQ(pPreview->GetVideoState(), Lumora::VideoState_Idle);
    int nWidth = 0;
    int nHeight = 0;
    EXPECT_FALSE(pPreview->GetPictureSize(nWidth, nHeight));
    EXPECT_EQ(pPreview->GetRealFrameBitRate(), 0.0);
    EXPECT_EQ(pPreview->GetDemuxDecType(), Lumora::DemuxDecType_Unknown);
    EXPECT_EQ(pPreview->LockVideo(true), -1);
    EXPECT_FALSE(pPreview->IsMulitcast());
    EXPECT_EQ(pPreview->OpenSound(), -1) << "no stream, so no sound to open";
    EXPECT_FALSE(pPreview->IsOpenSound());
    EXPECT_EQ(pPreview->StopSound(), 0);
    EXPECT_FALSE(pPreview->IsOpenSound());

    // A handle whose widget is gone.
    Lumora::NativeHandle hGone = new QWidget();
    delete hGone;
    Lumora::VideoParam param;
    param.strChannelId = "cam-1";
    param.hWnd = hGone;
    EXPECT_EQ(pPreview->SetVideoParam(param), -1);
    EXPECT_EQ(pPreview->OpenVideo(), -1);
    // This call is accepted, and the stream type reads back as Main.
    EXPECT_EQ(pPreview->SetPreviewVideoParam("cam-1", nullptr, 0, 9, std::string()), 0);
    EXPECT_EQ(pPreview->GetVideoParam().nStreamType, Lumora::StreamType_Main);

    // Logged out: no stream without a token.
    m_pSession->Logout();
    EXPECT_EQ(pPreview->OpenVideo(), -1);
    EXPECT_EQ(m_server.LiveRequests(), 0);

    m_pManager->DestroyPreview(nullptr);
    Lumora::CPreviewManager other;
    CPreviewExternal* pForeign = other.CreatePreview();
    // A preview from another manager is ignored here. Its own manager still counts it and destroys
    // it itself.
    m_pManager->DestroyPreview(pForeign); // not ours: ignored
    EXPECT_EQ(other.PreviewCount(), 1u);
    other.DestroyPreview(pForeign);
    m_pManager->DestroyPreview(pPreview);
    EXPECT_EQ(m_pManager->PreviewCount(), 0u);
}

// A manager that goes away stops the previews still open and reports nothing more.
TEST_F(LivePreview, ManagerGoingAwayStopsItsPreviews)
{
    CCountingSink sink;
    auto pManager = std::make_unique<Lumora::CPreviewManager>();
    // The preview gets its session from this provider, the fixture's logged-in session.
    pManager->SetSessionProvider([this] { return m_pSession; });
    // A log of its own, so only this manager's events are counted.
    PlayerTest::CPreviewEventLog log;
    pManager->RegisterObserver(&log);
    CPreviewExternal* pPreview = pManager->CreatePreview();
    Lumora::VideoParam param;
    param.strChannelId = "cam-orphan";
    param.hWnd = &sink;
    pPreview->SetVideoParam(param);
    ASSERT_EQ(pPreview->OpenVideo(), 0);
    ASSERT_TRUE(WaitUntil([&] { return sink.Frames() >= 2; }));
    // Destroying the manager while its preview plays must stop it: the state is Idle at once and
    // no event follows.
    pManager.reset();
    const size_t nEvents = log.All().size();
    EXPECT_EQ(pPreview->GetVideoState(), Lumora::VideoState_Idle);
    Settle(300);
    EXPECT_EQ(log.All().size(), nEvents);
    // The preview outlives its manager and is deleted directly.
    delete pPreview;
}
