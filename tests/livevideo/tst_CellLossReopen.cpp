// A cell whose stream is lost and opened again when its device returns gets back what the operator had set
// in it: its sound, its overlay switches and its split-trace mode with the channel's layout. The live window
// runs with the host's real player against the platform simulator, whose camera drops every stream after a
// while.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "CLiveSimFixture.h"
#include "WaitFor.h"
#include "livevideo/QRealMonitorWnd.h"
#include "lumora/CPreviewExternal.h"
#include "rurav/KvSingleton.h"
#include "velmo/CGlobalPlayInfo.h"
#include "vocel/CAudioEndpoints.h"

namespace {

using PyrandelTest::WaitFor;

// A camera with sound and analysis whose streams end after three seconds, as a camera on a failing link.
const char* const kDevices = R"({
  "devices": [
    {
      "code": "8100001", "name": "Failing link", "type": 1, "kind": 1026, "online": 1,
      "channels": [
        {"code": "8100001$1$0$0", "name": "Gate on a failing link", "online": 1, "kind": 1026, "type": 1,
         "flags": 0, "subStreamRight": 3, "audio": 1, "ivs": 1,
         "liveBehaviour": "dropsAfter", "dropAfterSeconds": 3}
      ]
    }
  ]
})";
constexpr const char* kChannel = "8100001$1$0$0";
constexpr const char* kDevice = "8100001";

class CellLossReopenTest : public PyrandelTest::CLiveSimFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_files.isValid());
        Vocel::CAudioEndpoints::Instance().SetSpeakerFile(m_files.filePath("speaker.wav").toStdString());
        LiveOptions options;
        options.szDevices = kDevices;
        options.nUseType = 1;
        ASSERT_NO_FATAL_FAILURE(Start(options));
    }
    void TearDown() override
    {
        CLiveSimFixture::TearDown();
        Vocel::CAudioEndpoints::Instance().SetSpeakerFile(std::string());
    }
    Lvw::WndChannel_Info_t* Info(int nWnd) const { return m_pWnd->GetLiveWndInfo(nWnd); }
    static void* SoundOwner() { return RuRAV::KvSingleton<Velmo::CGlobalPlayInfo>::Instance().GetOpenSoundInstance(); }
    bool Playing(int nWnd) const
    {
        const Lvw::WndChannel_Info_t* pInfo = Info(nWnd);
        return pInfo != nullptr && pInfo->pPreview != nullptr && pInfo->nStreamState == 0
               && pInfo->pPreview->GetVideoState() == Lumora::VideoState_Playing;
    }

    bool PictureKnown(int nWnd) const
    {
        int nWidth = 0, nHeight = 0;
        const Lvw::WndChannel_Info_t* pInfo = Info(nWnd);
        return pInfo != nullptr && pInfo->pPreview != nullptr && pInfo->pPreview->GetPictureSize(nWidth, nHeight)
               && nWidth > 0;
    }

    QTemporaryDir m_files;
};

TEST_F(CellLossReopenTest, AReopenedCellHasItsSoundOverlaysAndSplitModeBack)
{
    ASSERT_EQ(Open(kChannel, 0), 0);
    ASSERT_TRUE(WaitFor([&] { return Playing(0) && PictureKnown(0); }));
    // What the operator sets in the cell.
    ASSERT_EQ(m_pWnd->SetCellSound(0, true), 0);
    ASSERT_TRUE(Info(0)->bAudio);
    ASSERT_EQ(m_pWnd->SwitchIvsRuleShow(0, 0), 0);
    ASSERT_EQ(m_pWnd->SetSplitTraceMode(1, 0), 0);
    ASSERT_TRUE(WaitFor([&] { return !m_pWnd->GetWndLines(0).isEmpty(); })) << "the split-trace frames show";
    Lumora::CPreviewExternal* pBefore = Info(0)->pPreview;
    const int nHandleBefore = Info(0)->nObjectHandle;

    ASSERT_TRUE(WaitFor([&] { return Info(0)->nStreamState == 2; }, 15000)) << "the camera drops the stream";
    EXPECT_NE(SoundOwner(), static_cast<void*>(pBefore)) << "the lost stream let the sound output go";

    ASSERT_EQ(m_pWnd->ReopenDeviceVideo(kDevice), 0);
    // Until the first picture the cell is requesting; its stream then plays for three seconds, in which the
    // operator's settings must have come back (they stay through the next loss, so a slow machine that sees
    // the second drop first still sees them).
    ASSERT_TRUE(WaitFor([&] { return Info(0)->nSplitTraceMode == 1; }, 15000)) << "split mode back";
    const Lvw::WndChannel_Info_t* pInfo = Info(0);
    ASSERT_NE(pInfo->pPreview, nullptr);
    EXPECT_NE(pInfo->nObjectHandle, nHandleBefore) << "a new stream";
    EXPECT_TRUE(pInfo->bAudio);
    EXPECT_EQ(pInfo->nIvsRuleShow, 0) << "the rules the operator hid stay hidden";
    EXPECT_EQ(pInfo->nIvsObjShow, 1);
    EXPECT_TRUE(WaitFor([&] { return !m_pWnd->GetWndLines(0).isEmpty(); })) << "the split-trace frames show again";
    if (pInfo->nStreamState == 0) {
        EXPECT_EQ(SoundOwner(), static_cast<void*>(pInfo->pPreview)) << "the new stream plays the cell's sound";
    }
}

} // namespace
