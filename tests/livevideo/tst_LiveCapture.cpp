// Snapshots of the live window over the recording preview service: the checks before a picture is asked
// for, the toolbar buttons that ask, and what each kind of answer becomes.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "LiveWndFixture.h"
#include "rurav/KvMessageNotify.h"
#include "velmo/CErrorCode.h"
#include "velmo/CUIPluginMessage.h"

namespace {

using LiveTest::Event;

// Fixture on the live window test base, with helpers that bring a cell to playing and read back
// what the preview journal and the plugin singleton collected.
class LiveCaptureTest : public LiveTest::LiveWndTest
{
protected:
    // Plays cell nWnd's stream up to its first picture.
    void PlayCell(int nWnd, const char* szChannel)
    {
        // Opening must return 0 before events are replayed, and the stream result is replayed
        // before the first picture.
        ASSERT_EQ(Open(szChannel, nWnd), 0);
        Play(nWnd, Event::Event_GetStreamResult, 0);
        Play(nWnd, Event::Event_FirstStreamOccur, 0);
    }
    // Keeps single and continuous capture calls in journal order and skips every other entry; an
    // entry reads as preview handle, call and arguments, e.g.
    // preview1001.CapturePicture:000000,C1, for the first preview playing C1.
    std::vector<std::string> Captures() const
    {
        std::vector<std::string> vecCall;
        for (const std::string& strEntry : m_services.m_journal.Entries())
            if (strEntry.find(".CapturePicture:") != std::string::npos
                || strEntry.find(".MultiCapturePicture:") != std::string::npos)
                vecCall.push_back(strEntry);
        return vecCall;
    }
    // This is a shared singleton, so tests that compare posted events clear it first and see only
    // their own posts.
    static Velmo::CUIPluginMessage& Plugin() { return RuRAV::KvSingleton<Velmo::CUIPluginMessage>::Instance(); }
    // The plugin events posted, as "type:second value"; the first value must be the grid (or empty for 115).
    std::vector<std::string> Posted() const
    {
        std::vector<std::string> vecEvent;
        for (const Velmo::PluginMsg_Param& param : Plugin().GetPostedEvents()) {
            // Type 115 must carry no first value and every other type the grid; a mismatch fails
            // the check but the event is still listed.
            if (param.nMsgType == 115)
                EXPECT_FALSE(param.value.isValid());
            else
                EXPECT_EQ(param.value.value<QObject*>(), static_cast<QObject*>(m_pGrid)) << param.nMsgType;
            // Each entry joins the type and the second value, e.g. 157:/pic/C1.jpg.
            vecEvent.push_back(std::to_string(param.nMsgType) + ":" + param.value2.toString().toStdString());
        }
        return vecEvent;
    }
};

// ---- the checks before the preview is asked ----

struct CheckCase
{
    const char* szName;
    std::function<void(Lvw::WndChannel_Info_t&)> fnSetUp; // changes the playing cell 0; empty: none
    bool bPlaying;                                        // cell 0 plays (else it is only requesting)
    // Asks through ContinueCapture instead of CapturePicture.
    bool bContinuous;
    // Cell passed to the call; -1 first selects cell 0 in the grid, so the window has to find the
    // cell itself.
    int nWnd;
    int nResult;
    const char* szNotice; // shown as a notification; "" for none
    const char* szCall;   // what the preview was asked; "" for nothing
};

// Lets GoogleTest print a failing parameter by its name instead of its raw bytes.
void PrintTo(const CheckCase& test, std::ostream* pOut)
{
    *pOut << test.szName;
}

class CaptureChecks : public LiveCaptureTest, public ::testing::WithParamInterface<CheckCase>
{};

TEST_P(CaptureChecks, AskThePreviewOnlyForAPlayingPlainCell)
{
    const CheckCase& test = GetParam();
    ASSERT_EQ(Open("C1", 0), 0);
    // Every case reports cell 0 as requesting; the stream result is added only for playing cases,
    // so the Requesting cases never reach playing and expect -1.
    Play(0, Event::Event_StreamRequesting, 0);
    if (test.bPlaying)
        Play(0, Event::Event_GetStreamResult, 0);
    // Applied after the stream state is set, so the capture sees a playing cell with the one
    // changed field.
    if (test.fnSetUp)
        test.fnSetUp(*m_pWnd->GetLiveWndInfo(0));
    if (test.nWnd == -1)
        m_pGrid->SetWndVideoSelected(0);
    // Made after opening and playing, so only notifications raised by the capture call are
    // counted.
    QSignalSpy spyNotice(&RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance(),
                         SIGNAL(SignalNotificationAdded(QString)));

    // With all five options off, the preview receives six zero flags, as in
    // preview1001.CapturePicture:000000,C1,.
    const int nResult = test.bContinuous ? m_pWnd->ContinueCapture(test.nWnd)
                                         : m_pWnd->CapturePicture(test.nWnd, false, false, false, false, false);
    EXPECT_EQ(nResult, test.nResult);
    if (*test.szNotice) {
        ASSERT_EQ(spyNotice.count(), 1);
        EXPECT_EQ(spyNotice.at(0).at(0).toString(), QString(test.szNotice));
    } else {
        EXPECT_EQ(spyNotice.count(), 0);
    }
    const std::vector<std::string> vecCall = Captures();
    if (*test.szCall) {
        EXPECT_EQ(vecCall, std::vector<std::string>({test.szCall}));
    } else {
        // The streamed message is built only when the check fails, so front() is read only from a
        // non-empty vector.
        EXPECT_TRUE(vecCall.empty()) << vecCall.front();
    }
}

// Each setup changes one field of cell 0's record, and any one of them makes the capture return -1
// without asking the preview.
const auto kFishOpen = [](Lvw::WndChannel_Info_t& info) { info.bFishOpen = true; };
const auto kMounted = [](Lvw::WndChannel_Info_t& info) { info.nFishMountMode = 1; };
const auto kPlayingBack = [](Lvw::WndChannel_Info_t& info) { info.strPlaybackChannelId = "C1"; };

// Case names become test names, so each must be unique and use only letters, digits and
// underscores. Cell 3 is empty and 64 lies past the grid; both return -1 with no notice and no
// call.
INSTANTIATE_TEST_SUITE_P(
    Cells, CaptureChecks,
    ::testing::Values(CheckCase{"PlainPlaying", {}, true, false, 0, 0, "", "preview1001.CapturePicture:000000,C1,"},
                      CheckCase{"SelectedCell", {}, true, false, -1, 0, "", "preview1001.CapturePicture:000000,C1,"},
                      CheckCase{"ContinuousPlaying", {}, true, true, 0, 0, "", "preview1001.MultiCapturePicture:C1,"},
                      CheckCase{"EmptyCell", {}, true, false, 3, -1, "", ""},
                      CheckCase{"BeyondTheGrid", {}, true, false, 64, -1, "", ""},
                      CheckCase{"Requesting", {}, false, false, 0, -1, "", ""},
                      CheckCase{"ContinuousRequesting", {}, false, true, 0, -1, "", ""},
                      CheckCase{"PlayingBackWithoutItsPlayer", kPlayingBack, true, false, 0, -1, "", ""},
                      CheckCase{"FishEye", kFishOpen, true, false, 0, -1,
                                "Capture Picture Failed: FishEye unsupported snapshot", ""},
                      CheckCase{"FishEyeContinuous", kFishOpen, true, true, 0, -1,
                                "Continue Capture Picture Failed: FishEye unsupported snapshot", ""},
                      CheckCase{"MountedFishEye", kMounted, true, false, 0, -1,
                                "Capture Picture Failed: Install mode unsupported snapshot", ""}),
    [](const ::testing::TestParamInfo<CheckCase>& param) { return std::string(param.param.szName); });

// ---- the toolbar's snapshot buttons ----

TEST_F(LiveCaptureTest, SnapshotButtonsAskWithTheirOption)
{
    PlayCell(0, "C1");
    // Each toolbar button id maps to the six flags the preview should receive; e.g. button 1 turns
    // on the second flag, giving 010000.
    const struct
    {
        int nButton;
        const char* szFlags; // the six flags the preview receives
    } kButtons[] = {{5, "000000"}, {1, "010000"}, {4, "000100"}, {16, "000010"}};
    for (const auto& button : kButtons) {
        // Cleared for each button, so each comparison holds only the call that one click caused.
        m_services.m_journal.Clear();
        m_pWnd->OnVideoWndButtonClicked(0, button.nButton);
        EXPECT_EQ(Captures(),
                  std::vector<std::string>({std::string("preview1001.CapturePicture:") + button.szFlags + ",C1,"}))
            << "button " << button.nButton;
    }
}

// ---- the answers ----

struct ResultCase
{
    const char* szName;
    int nResult;
    Lumora::CPreviewParam::PictureInfo_t info;
    // Plugin events expected in posting order, as type:second value.
    std::vector<std::string> vecPosted;
    const char* szShown; // sgnshowNotify; "" for none
    bool bPictureNotice; // sgnShowPictureNotify with the path
    bool bSupervise;     // sgnSupCapSuccessNotify with the path
};

void PrintTo(const ResultCase& test, std::ostream* pOut)
{
    *pOut << test.szName;
}

// Builds the details for /pic/C1.jpg with the listed flags on; flags are numbered 1 to 6, so
// Picture({1, 2}) sets bFlag1 and bFlag2.
Lumora::CPreviewParam::PictureInfo_t Picture(std::initializer_list<int> listFlag, bool bContinuous = false,
                                             unsigned char cLeading = 0)
{
    Lumora::CPreviewParam::PictureInfo_t info;
    info.strPicturePath = "/pic/C1.jpg";
    info.bContinuous = bContinuous;
    info.cLeading = cLeading;
    // Pointers to the six members let a flag number pick its member at index nFlag - 1.
    bool* const flags[] = {&info.bFlag1, &info.bFlag2, &info.bFlag3, &info.bFlag4, &info.bFlag5, &info.bFlag6};
    for (int nFlag : listFlag)
        *flags[nFlag - 1] = true;
    return info;
}

// Compared byte for byte, so key order, the three-space indent and the final newline must match;
// the view variant differs only by its upLoadViewOperation line.
const char* const kDeskJson =
    "158:{\n   \"channelId\" : \"C1\",\n   \"capTime\" : 0,\n   \"picPath\" : \"/pic/C1.jpg\",\n"
    "   \"upLoadDesk\" : 1,\n   \"channelName\" : \"Cam C1\"\n}\n";
const char* const kViewJson =
    "158:{\n   \"channelId\" : \"C1\",\n   \"capTime\" : 0,\n   \"picPath\" : \"/pic/C1.jpg\",\n"
    "   \"upLoadDesk\" : 1,\n   \"upLoadViewOperation\" : 1,\n   \"channelName\" : \"Cam C1\"\n}\n";

class CaptureResults : public LiveCaptureTest, public ::testing::WithParamInterface<ResultCase>
{};

TEST_P(CaptureResults, BecomeTheirEventsAndNotices)
{
    const ResultCase& test = GetParam();
    PlayCell(0, "C1");
    // Cleared after PlayCell, so events from opening and playing are not compared.
    Plugin().ClearPostedEvents();
    QSignalSpy spyShown(m_pWnd, SIGNAL(sgnshowNotify(QString)));
    QSignalSpy spyPicture(m_pWnd, SIGNAL(sgnShowPictureNotify(QString, QString)));
    QSignalSpy spySupervise(m_pWnd, SIGNAL(sgnSupCapSuccessNotify(QString)));

    // The lambda fills the event's parameter with the case's picture details before the window
    // handles the event.
    Play(0, Event::Event_CapturePicture, test.nResult,
         [&](Lumora::CPreviewParam& param) { param.SetPictureInfo(test.info); });

    EXPECT_EQ(Posted(), test.vecPosted);
    if (*test.szShown) {
        ASSERT_EQ(spyShown.count(), 1);
        EXPECT_EQ(spyShown.at(0).at(0).toString(), QString(test.szShown));
    } else {
        EXPECT_EQ(spyShown.count(), 0);
    }
    // Asserted before at(0) is read, so a missing signal stops the test instead of indexing an
    // empty spy.
    ASSERT_EQ(spyPicture.count(), test.bPictureNotice ? 1 : 0);
    if (test.bPictureNotice) {
        EXPECT_EQ(spyPicture.at(0), QList<QVariant>({"Capture Picture Succeed", "/pic/C1.jpg"}));
    }
    ASSERT_EQ(spySupervise.count(), test.bSupervise ? 1 : 0);
    if (test.bSupervise) {
        EXPECT_EQ(spySupervise.at(0).at(0).toString(), "/pic/C1.jpg");
    }
}

// Initialized before the case table because it is defined earlier in this file, and it lives for
// the whole run, so the c_str() pointer the table keeps stays valid.
const std::string kFailed =
    Velmo::CErrorCode::GetErrorCodeInfo("Capture Picture Failed", -1, true, false).toStdString();
const std::string kContinueFailed =
    Velmo::CErrorCode::GetErrorCodeInfo("Continue Capture Picture Failed", -1, true, false).toStdString();

// Contrasts: flag 1 alone posts 157 and 115, while flags 1 and 2 post only 129 and give no picture
// notice. A continuous picture with cLeading 1 also shows the continue-success text, and with
// cLeading 0 nothing is shown. A -1 result shows only the failure text, even with a flag set.
INSTANTIATE_TEST_SUITE_P(
    Answers, CaptureResults,
    ::testing::Values(ResultCase{"Failed", -1, Picture({2}), {}, kFailed.c_str(), false, false},
                      ResultCase{
                          "ContinuousFailed", -1, Picture({}, true, 1), {}, kContinueFailed.c_str(), false, false},
                      ResultCase{"Plain", 0, Picture({}), {"157:/pic/C1.jpg"}, "", true, false},
                      ResultCase{"LinkCase", 0, Picture({1}), {"157:/pic/C1.jpg", "115:/pic/C1.jpg"}, "", true, false},
                      ResultCase{"PictureSearch", 0, Picture({1, 2}), {"129:/pic/C1.jpg"}, "", false, false},
                      ResultCase{"UploadDesk", 0, Picture({4}), {kDeskJson}, "", false, false},
                      ResultCase{"UploadView", 0, Picture({5}), {kViewJson}, "", false, false},
                      ResultCase{"Supervise", 0, Picture({6}), {}, "", false, true},
                      ResultCase{"BurstFirst",
                                 0,
                                 Picture({}, true, 1),
                                 {"157:/pic/C1.jpg"},
                                 "Continue Capture Picture Succeed.",
                                 true,
                                 false},
                      ResultCase{"BurstLater", 0, Picture({}, true, 0), {"157:/pic/C1.jpg"}, "", true, false}),
    [](const ::testing::TestParamInfo<ResultCase>& param) { return std::string(param.param.szName); });

} // namespace
