// Preview tours and intelligent-video overlays end to end: the live window with the host's tour, player and
// overlays, logged in to the platform simulator. A channel tour rotates the streams the platform serves and
// stops; the rules and objects of an analysing camera appear on the painted cell and go when hidden.
#include <gtest/gtest.h>

#include <ostream>

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <json/json.h>

#include "CLiveSimFixture.h"
#include "WaitFor.h"
#include "livevideo/CTourCellFiller.h"
#include "livevideo/QRealMonitorWnd.h"
#include "lumora/CIvsOverlay.h"
#include "orvex/CInterfaceSetManager.h"
#include "velmo/CSmartVideoWnd.h"
#include "velmo/CVideoSurface.h"

inline void PrintTo(const QString& strText, std::ostream* pOut)
{
    *pOut << '"' << strText.toStdString() << '"';
}

namespace {

// Three cameras; the first two analyse their pictures.
const char* const kDevices = R"({
  "devices": [
    {
      "code": "8100001", "name": "Tour bench", "type": 1, "kind": 1026, "online": 1,
      "channels": [
        {"code": "8100001$1$0$0", "name": "Door", "online": 1, "kind": 1026, "type": 1, "flags": 0, "subStreamRight": 1, "ivs": 1},
        {"code": "8100001$1$0$1", "name": "Hall", "online": 1, "kind": 1026, "type": 1, "flags": 0, "subStreamRight": 1, "ivs": 1},
        {"code": "8100001$1$0$2", "name": "Yard", "online": 1, "kind": 1026, "type": 1, "flags": 0, "subStreamRight": 1}
      ]
    }
  ],
  "plans": []
})";
const char* const kDoor = "8100001$1$0$0";
const char* const kHall = "8100001$1$0$1";
const char* const kYard = "8100001$1$0$2";

using PyrandelTest::WaitFor;

bool IsRuleColor(QRgb rgb)
{
    return qGreen(rgb) > qRed(rgb) + 100 && qBlue(rgb) > 180;
}
bool IsObjectColor(QRgb rgb)
{
    return qGreen(rgb) > qRed(rgb) + 100 && qBlue(rgb) < 120;
}

class TourIvsAgainstSimTest : public PyrandelTest::CLiveSimFixture
{
protected:
    void SetUp() override
    {
        LiveOptions options;
        options.szDevices = kDevices;
        options.nSplit = 1;
        options.size = QSize(640, 400);
        ASSERT_NO_FATAL_FAILURE(Start(options));
    }

    // channel -> [live answers now, answers begun], as the platform counts them.
    std::map<std::string, std::pair<int, int>> Streams() const
    {
        std::map<std::string, std::pair<int, int>> mapStreams;
        const Json::Value root = SimGet("/sim/streams");
        for (const Json::Value& stream : root["streams"]) {
            auto& entry = mapStreams[stream["channel"].asString()];
            entry.first += stream["live"].asInt();
            entry.second += stream["opened"].asInt();
        }
        return mapStreams;
    }
    // Only this channel is served live.
    bool OnlyLive(const std::string& strChannel) const
    {
        for (const auto& entry : Streams()) {
            if (entry.second.first != (entry.first == strChannel ? 1 : 0))
                return false;
        }
        return Streams().count(strChannel) == 1;
    }

    QImage Cell(int nWnd) const
    {
        Velmo::CVideoSurface* pSurface = Velmo::CVideoSurface::FromHandle(m_pGrid->GetWindowHwnd(nWnd));
        return pSurface ? pSurface->grab().toImage() : QImage();
    }
    // Pixels of the rule and object colours in the painted cell.
    std::pair<int, int> OverlayPixels(int nWnd) const
    {
        const QImage image = Cell(nWnd);
        std::pair<int, int> count{0, 0};
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb rgb = image.pixel(x, y);
                count.first += IsRuleColor(rgb) ? 1 : 0;
                count.second += IsObjectColor(rgb) ? 1 : 0;
            }
        }
        return count;
    }
};

TEST_F(TourIvsAgainstSimTest, AChannelTourRotatesTheStreamsAndStops)
{
    Lvw::CTourCellFiller filler(m_pWnd, "002001");
    QSignalSpy spyStopped(m_pWnd, SIGNAL(sgnTourStopped()));
    // One cell, one second per channel: the cell changes its channel at every step.
    ASSERT_EQ(m_pWnd->StartChannelTour({kDoor, kHall, kYard}, 1, 1), 0);
    ASSERT_TRUE(WaitFor([&] { return OnlyLive(kDoor); })) << "the first channel plays";
    ASSERT_TRUE(WaitFor([&] { return OnlyLive(kHall); })) << "then the second, the first closed";
    ASSERT_TRUE(WaitFor([&] { return OnlyLive(kYard); }));
    ASSERT_TRUE(WaitFor([&] { return OnlyLive(kDoor); })) << "and round again";
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(0)->strChannelId, kDoor);

    m_pWnd->StopTour();
    EXPECT_EQ(spyStopped.count(), 1);
    EXPECT_EQ(m_pWnd->GetTour(), nullptr);
    // The cell keeps what it showed, and nothing rotates any more: no new answer begins within three steps.
    QApplication::processEvents();
    const auto before = Streams();
    EXPECT_FALSE(WaitFor([&] { return Streams() != before; }, 3500)) << "the tour went on after its stop";
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(0)->strChannelId, kDoor);
    EXPECT_NE(m_pWnd->GetLiveWndInfo(0)->pPreview, nullptr);
}

TEST_F(TourIvsAgainstSimTest, AToursPagesFillTheGrid)
{
    // Two cells, three channels: pages [Door, Hall] and [Yard], the second cell closed on the short page.
    ASSERT_EQ(m_pWnd->SetSplit(4), 0);
    Lvw::CTourCellFiller filler(m_pWnd, "002001");
    ASSERT_EQ(m_pWnd->StartChannelTour({kDoor, kHall, kYard, kYard, kDoor}, 1, 1), 0);
    ASSERT_TRUE(WaitFor([&] {
        const auto streams = Streams();
        return streams.count(kDoor) && streams.at(kDoor).first == 1 && streams.count(kHall)
               && streams.at(kHall).first == 1 && streams.count(kYard) && streams.at(kYard).first == 2;
    })) << "the first page: Door, Hall, Yard, Yard";
    ASSERT_TRUE(WaitFor([&] { return OnlyLive(kDoor) && m_pWnd->GetLiveWndInfo(1)->pPreview == nullptr; }))
        << "the second page: Door alone in cell 0";
    m_pWnd->StopTour();
}

TEST_F(TourIvsAgainstSimTest, OverlaysAppearOnThePaintedCellAndGoWhenHidden)
{
    ASSERT_EQ(m_pWnd->SetSplit(4), 0);
    ASSERT_EQ(Open(kDoor, 0), 0);
    ASSERT_EQ(Open(kYard, 1), 0);
    // No [Video] setting in the client's configuration: overlays are shown once the stream's data is parsed.
    ASSERT_TRUE(WaitFor([&] {
        const auto count = OverlayPixels(0);
        return count.first > 50 && count.second > 20;
    })) << "rules and objects of the analysing camera on its cell";
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(0)->nIvsRuleShow, 1);
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(0)->nIvsObjShow, 1);
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(0)->nStreamManufacture, 0);
    // The camera without analysis sends no metadata: its cell shows the picture alone.
    ASSERT_TRUE(WaitFor([&] { return m_pGrid->GetPlayState(1) == Velmo::CSmartVideoWnd::PlayPlaying; }));
    EXPECT_EQ(OverlayPixels(1), std::make_pair(0, 0));

    ASSERT_EQ(m_pWnd->SetIvsRule(0), 0);
    ASSERT_TRUE(WaitFor([&] {
        const auto count = OverlayPixels(0);
        return count.first == 0 && count.second > 20;
    })) << "rules hidden, objects still shown";
    ASSERT_EQ(m_pWnd->SwitchIvsObjShow(0, 0), 0);
    ASSERT_TRUE(WaitFor([&] { return OverlayPixels(0) == std::make_pair(0, 0); })) << "both hidden";
    ASSERT_EQ(m_pWnd->SetIvsRule(0), 0);
    ASSERT_TRUE(WaitFor([&] {
        const auto count = OverlayPixels(0);
        return count.first > 50 && count.second == 0;
    })) << "rules shown again, objects still hidden";
}

} // namespace
