// Split trace without a stream: the geometry of the layouts, the layout file, and the mode popup.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "livevideo/CSplitInfoFile.h"
#include "livevideo/CSplitTraceLayout.h"
#include "livevideo/CSplitTraceMenuDlg.h"

namespace {

using Lvw::CSplitInfoFile;
using Lvw::CSplitTraceLayout;
using Lvw::SplitTraceLayout;
using Lvw::SplitTraceRegion;

// Builds a region whose picture size defaults to 0 x 0, so inputs can omit it while expected
// results state the picture size that the layout functions fill in.
SplitTraceRegion Rect(int nLeft, int nTop, int nRight, int nBottom, int nWidth = 0, int nHeight = 0)
{
    SplitTraceRegion region;
    region.nLeft = nLeft;
    region.nTop = nTop;
    region.nRight = nRight;
    region.nBottom = nBottom;
    region.nPicWidth = nWidth;
    region.nPicHeight = nHeight;
    return region;
}

// At 1920 x 1080, mode 1 gives three regions: one centred at the top (489 + 1430 = 2 × 959.5) and
// two side by side at the bottom, each 941 pixels wide.
TEST(SplitTraceLayout, ModeOneDefaultsForFullHd)
{
    const auto vec = CSplitTraceLayout::DefaultRegions(1, 1920, 1080);
    ASSERT_EQ(vec.size(), 3u);
    EXPECT_EQ(vec[0], Rect(489, 5, 1430, 534, 1920, 1080));
    EXPECT_EQ(vec[1], Rect(9, 545, 950, 1074, 1920, 1080));
    EXPECT_EQ(vec[2], Rect(969, 545, 1910, 1074, 1920, 1080));
}

TEST(SplitTraceLayout, EveryModeHasItsRegionsInsideThePicture)
{
    // RegionCount must agree with DefaultRegions for every supported mode, and each region must
    // have a positive width and height inside the picture.
    for (int nMode : {1, 2, 4, 5}) {
        const auto vec = CSplitTraceLayout::DefaultRegions(nMode, 1280, 720);
        ASSERT_EQ(static_cast<int>(vec.size()), CSplitTraceLayout::RegionCount(nMode)) << nMode;
        for (const SplitTraceRegion& r : vec) {
            EXPECT_TRUE(r.nLeft >= 0 && r.nLeft < r.nRight && r.nRight <= 1280) << nMode;
            EXPECT_TRUE(r.nTop >= 0 && r.nTop < r.nBottom && r.nBottom <= 720) << nMode;
        }
    }
    // Mode 3 has no default layout, so an empty vector is returned.
    EXPECT_TRUE(CSplitTraceLayout::DefaultRegions(3, 1280, 720).empty());
    // No picture yet: no arithmetic on a zero width.
    EXPECT_EQ(CSplitTraceLayout::DefaultRegions(5, 0, 0).size(), 6u);
}

TEST(SplitTraceLayout, LayoutOfSmallerPictureIsRescaled)
{
    SplitTraceLayout layout;
    layout.nMode = 1;
    layout.vecRegion = CSplitTraceLayout::DefaultRegions(1, 1280, 720);
    // The 3 is the region count asked for; the layout was built for 1280 x 720 and now matches the
    // full-HD defaults of the first test.
    ASSERT_TRUE(CSplitTraceLayout::Rescale(layout, 3, 1920, 1080));
    // x * 1.5 + 0.5, truncated: (326, 3, 953, 356) of 1280 x 720 becomes (489, 5, 1430, 534).
    EXPECT_EQ(layout.vecRegion[0], Rect(489, 5, 1430, 534, 1920, 1080));
    // The layout is already at 1920 x 1080, so a second rescale to that size returns false.
    EXPECT_FALSE(CSplitTraceLayout::Rescale(layout, 3, 1920, 1080));
    EXPECT_FALSE(CSplitTraceLayout::Rescale(layout, 4, 1280, 720)); // fewer regions than asked
}

TEST(SplitTraceLayout, EditingKeepsRegionsInsideThePicture)
{
    struct SCase
    {
        const char* szName;
        SplitTraceRegion in;
        SplitTraceRegion out;
    };
    // Worked cases at 640 x 360. A region sticking out is shifted back with its size kept
    // (600..700 becomes 540..640). One larger than the picture is cut to the picture. A reversed
    // one collapses to a 16-pixel square at its left-top corner. Coordinates near two million
    // still land at the bottom-right corner, with no overflow.
    const SCase aCase[] = {
        {"inside stays", Rect(10, 10, 110, 60), Rect(10, 10, 110, 60, 640, 360)},
        {"left of the picture", Rect(-50, 10, 50, 60), Rect(0, 10, 100, 60, 640, 360)},
        {"beyond the bottom right", Rect(600, 340, 700, 400), Rect(540, 300, 640, 360, 640, 360)},
        {"larger than the picture", Rect(-10, -10, 1000, 1000), Rect(0, 0, 640, 360, 640, 360)},
        {"reversed becomes the smallest", Rect(100, 100, 50, 50), Rect(100, 100, 116, 116, 640, 360)},
        {"far outside", Rect(2000000, 2000000, 2000100, 2000100), Rect(540, 260, 640, 360, 640, 360)},
    };
    for (const SCase& c : aCase)
        EXPECT_EQ(CSplitTraceLayout::KeepInside(c.in, 640, 360), c.out) << c.szName;

    // A push against an edge stops there with the size kept.
    EXPECT_EQ(CSplitTraceLayout::Moved(Rect(10, 10, 110, 60), -500, 1000, 640, 360), Rect(0, 310, 100, 360, 640, 360));
    // Growing stops at the picture, shrinking stops at the smallest side.
    const SplitTraceRegion big = CSplitTraceLayout::Scaled(Rect(0, 0, 640, 360), 110, 640, 360);
    EXPECT_EQ(big, Rect(0, 0, 640, 360, 640, 360));
    SplitTraceRegion small = Rect(300, 150, 340, 190);
    // Thirty shrinks to 90% would take a 40-pixel side to about 1.7 pixels, so the checks below
    // only pass if Scaled stops at kMinRegionSide.
    for (int i = 0; i < 30; ++i)
        small = CSplitTraceLayout::Scaled(small, 90, 640, 360);
    EXPECT_GE(small.nRight - small.nLeft, CSplitTraceLayout::kMinRegionSide);
    EXPECT_GE(small.nBottom - small.nTop, CSplitTraceLayout::kMinRegionSide);
}

TEST(SplitTraceLayout, FramesMapIntoThePanoramaWithColoursAndSeparators)
{
    const auto vec = CSplitTraceLayout::DefaultRegions(1, 1920, 1080);
    // The panorama is 800 x 450. The final 2 picks the selected region, whose cyan frame and
    // detail-window frame are drawn last.
    const QList<Lvw::WndLine_t> listLine = CSplitTraceLayout::Frames(1, vec, 1920, 1080, 800, 450, 2);
    // Two separators, three region frames, the selected detail window's frame; drawn in ascending order.
    ASSERT_EQ(listLine.size(), 6);
    EXPECT_EQ(listLine[0].color, QColor(119, 119, 119));
    // The first separator is vertical at half the panorama width (800 / 2 = 400), running over the
    // full 450 height.
    EXPECT_EQ(listLine[0].vecPoint, (QVector<QPoint>{QPoint(400, 0), QPoint(400, 450)}));
    for (int i = 1; i < listLine.size(); ++i)
        EXPECT_LE(listLine[i - 1].nOrder, listLine[i].nOrder);
    // Region 0 in the top-left quarter: x * 800 / 1920 / 2.
    const Lvw::WndLine_t& first = listLine[3];
    EXPECT_EQ(first.color, QColor(0, 255, 0));
    EXPECT_EQ(first.nWidth, 2);
    // Worked: 489 * 800 / 1920 = 203, then / 2 = 101. And 5 * 450 / 1080 = 2, then / 2 = 1.
    // Integer division gives (101, 1).
    EXPECT_EQ(first.vecPoint.first(), QPoint(489 * 800 / 1920 / 2, 5 * 450 / 1080 / 2));
    EXPECT_EQ(first.vecPoint.size(), 5);
    // The selected region (cyan) and its detail window, bottom right, on top.
    EXPECT_EQ(listLine[4].color, QColor(0, 255, 255));
    EXPECT_EQ(listLine[4].nWidth, 3);
    // (400, 225) is the centre of the panorama, the top-left corner of the bottom-right quarter.
    EXPECT_EQ(listLine[5].vecPoint.first(), QPoint(400, 225));
    EXPECT_EQ(listLine[5].nOrder, CSplitTraceLayout::kSelectedOrder);

    // Strip modes: y * ph / H, then * 3.75 / 9 + ph * 5.25 / 9.
    EXPECT_EQ(CSplitTraceLayout::MapToCell(5, 0, 1080, 1920, 1080, 900, 900), QPoint(0, 900));
    // Mode 4: x = 960 gives 960 * 900 / 1920 = 450. y = 0 gets only the 525 offset.
    EXPECT_EQ(CSplitTraceLayout::MapToCell(4, 960, 0, 1920, 1080, 900, 900), QPoint(450, 525));
}

// Each test gets a fresh temporary directory. Write stops the test if the file cannot be opened,
// and ReadBack returns an empty array when the file is missing.
class SplitInfoFileTest : public ::testing::Test
{
protected:
    QString Path() const { return m_dir.filePath("SplitInfo.xml"); }
    void Write(const QByteArray& text)
    {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QByteArray ReadBack() const
    {
        QFile file(Path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};

// IDs are server|user|camera. Entries of the login given to Read go into Mine keyed by camera; all
// others go into Others keyed by the whole ID.
TEST_F(SplitInfoFileTest, OtherLoginsKeepTheirEntriesInKeyOrder)
{
    Write("<?xml version=\"1.0\"?><SplitInfo version=\"1.13.0\">"
          "<CameraInfo ID=\"zz:1|7|C9\" No=\"0\" SplitMode=\"1+3\" PicWidth=\"640\" PicHeight=\"360\" "
          "Wnd0_left=\"1\" Wnd0_right=\"2\" Wnd0_top=\"3\" Wnd0_bottom=\"4\"/>"
          "<CameraInfo ID=\"10.0.0.1:443|1|C1\" No=\"1\" SplitMode=\"1+5\" PicWidth=\"1920\" PicHeight=\"1080\" "
          "Wnd4_left=\"40\" Wnd4_right=\"50\" Wnd4_top=\"60\" Wnd4_bottom=\"70\"/>"
          "<CameraInfo ID=\"aa:1|7|C2\" No=\"2\" SplitMode=\"4\"/>"
          "</SplitInfo>");
    CSplitInfoFile file(Path());
    ASSERT_TRUE(file.Read("1", "10.0.0.1:443"));
    ASSERT_EQ(file.Mine().keys(), QStringList{"C1"});
    // The SplitMode text "1+5" reads as mode 2, while "4" (checked below) reads as 0.
    EXPECT_EQ(file.Mine()["C1"].nMode, 2);
    EXPECT_EQ(file.Mine()["C1"].vecRegion[4], Rect(40, 60, 50, 70, 1920, 1080));
    EXPECT_EQ(file.Mine()["C1"].vecRegion[0], Rect(0, 0, 0, 0, 1920, 1080)); // missing attributes read as 0
    EXPECT_EQ(file.Others().keys(), (QStringList{"aa:1|7|C2", "zz:1|7|C9"}));
    EXPECT_EQ(file.Others()["aa:1|7|C2"].nMode, 0);

    SplitTraceLayout mine;
    mine.nMode = 1;
    mine.vecRegion = CSplitTraceLayout::DefaultRegions(1, 1920, 1080);
    file.Mine()["C0"] = mine;
    // Save writes Mine and Others together, sorted by full ID and renumbered from 0. Entries of
    // other logins keep their own attributes.
    ASSERT_TRUE(file.Save("1", "10.0.0.1:443"));
    const QByteArray text = ReadBack();
    // Key order: "10.0.0.1:443|1|C0" < "10.0.0.1:443|1|C1" < "aa:..." < "zz:...", numbered from 0.
    const int nC0 = text.indexOf("ID=\"10.0.0.1:443|1|C0\" No=\"0\"");
    const int nC1 = text.indexOf("ID=\"10.0.0.1:443|1|C1\" No=\"1\"");
    // An entry without a mode is written with ID and number only.
    const int nAa = text.indexOf("ID=\"aa:1|7|C2\" No=\"2\" />");
    const int nZz = text.indexOf("ID=\"zz:1|7|C9\" No=\"3\" SplitMode=\"1+3\" PicWidth=\"640\"");
    EXPECT_TRUE(nC0 > 0 && nC0 < nC1 && nC1 < nAa && nAa < nZz) << text.toStdString();
    EXPECT_TRUE(
        text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SplitInfo version=\"1.13.0\">\n\t<CameraInfo"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Wnd0_left=\"489\" Wnd0_right=\"1430\" Wnd0_top=\"5\" Wnd0_bottom=\"534\""));
    // A mode 1 layout has three regions, yet a fourth window slot is written with zeros.
    EXPECT_TRUE(text.contains("Wnd3_left=\"0\" Wnd3_right=\"0\" Wnd3_top=\"0\" Wnd3_bottom=\"0\""));

    // What was written reads back the same.
    CSplitInfoFile again(Path());
    ASSERT_TRUE(again.Read("1", "10.0.0.1:443"));
    EXPECT_EQ(again.Mine()["C0"].vecRegion[2], mine.vecRegion[2]);
    // A second reader sees the same regions and the same foreign entries.
    EXPECT_EQ(again.Others().keys(), file.Others().keys());
}

// Logins are matched as whole fields: user "1" does not take user "11"'s layouts, nor user "3" those of a server
// whose port ends in 3, and nothing is rewritten under a login it does not belong to.
TEST_F(SplitInfoFileTest, EachLoginTakesOnlyItsOwnEntries)
{
    Write("<?xml version=\"1.0\"?><SplitInfo version=\"1.13.0\">"
          "<CameraInfo ID=\"10.0.0.1:8443|1|C1\" SplitMode=\"1+3\"/>"
          "<CameraInfo ID=\"10.0.0.1:8443|11|C11\" SplitMode=\"1+5\"/>"
          "<CameraInfo ID=\"10.0.0.1:8443|5|C5\" SplitMode=\"4\"/>"
          "</SplitInfo>");
    struct SCase
    {
        const char* szUser;
        const char* szServer;
        QStringList listMine;
    };
    const SCase aCase[] = {
        {"1", "10.0.0.1:8443", {"C1"}}, {"11", "10.0.0.1:8443", {"C11"}},
        {"3", "10.0.0.1:8443", {}},     {"5", "10.0.0.1:8443", {"C5"}},
        {"1", "10.0.0.1:844", {}},      {"10.0.0.1:8443", "1", {"C1"}}, // the fields' order was never checked
    };
    for (const SCase& c : aCase) {
        CSplitInfoFile file(Path());
        ASSERT_TRUE(file.Read(c.szUser, c.szServer));
        EXPECT_EQ(file.Mine().keys(), c.listMine) << c.szUser << " on " << c.szServer;
        // Every entry lands in Mine or Others, so none is lost whatever the login.
        EXPECT_EQ(file.Mine().size() + file.Others().size(), 3) << c.szUser << " on " << c.szServer;
    }

    // User "1" saving keeps user "11"'s entry under its own login.
    CSplitInfoFile file(Path());
    ASSERT_TRUE(file.Read("1", "10.0.0.1:8443"));
    // A read followed at once by a save must not move user "11"'s entry into user "1"'s login.
    ASSERT_TRUE(file.Save("1", "10.0.0.1:8443"));
    const QByteArray text = ReadBack();
    EXPECT_TRUE(text.contains("ID=\"10.0.0.1:8443|11|C11\"")) << text.toStdString();
    EXPECT_FALSE(text.contains("ID=\"10.0.0.1:8443|1|C11\"")) << text.toStdString();
}

TEST_F(SplitInfoFileTest, UnreadableFilesReadNothingAndBadOnesAreSetAside)
{
    struct SCase
    {
        const char* szName;
        QByteArray text;
        bool bSetAside;
    };
    QByteArray huge = "<SplitInfo version=\"1.13.0\"><CameraInfo ID=\"b|a|C1\" SplitMode=\"1+3\"/>";
    // The padding makes the text exactly kMaxFileBytes long, so the closing tag puts the "too big"
    // case 12 bytes over the bound.
    huge += QByteArray(static_cast<int>(CSplitInfoFile::kMaxFileBytes) - huge.size(), ' ');
    const SCase aCase[] = {
        {"truncated", "<?xml version=\"1.0\"?><SplitInfo><CameraInfo ID=\"b|a|C1\" SplitMode=\"1+3\" Wnd0_le", true},
        {"not XML", "\x89PNG\r\n\x1a\n garbage", true},
        {"no entries", "<SplitInfo version=\"1.13.0\"/>", false}, // what Save writes without layouts
        {"other root", "<Layouts><CameraInfo ID=\"b|a|C1\"/></Layouts>", true},
        {"empty", "", true},
        {"too big", huge + "</SplitInfo>", true},
    };
    for (const SCase& c : aCase) {
        Write(c.text);
        CSplitInfoFile file(Path());
        // A layout already in Mine shows that a failed Read leaves earlier state untouched.
        file.Mine()["kept"] = SplitTraceLayout();
        EXPECT_FALSE(file.Read("a", "b")) << c.szName;
        EXPECT_EQ(file.Mine().keys(), QStringList{"kept"}) << c.szName;
        // A set-aside file is renamed to Path + ".bad", which clears the way for the next Save. A
        // file without entries is not set aside, even though Read returns false.
        EXPECT_EQ(QFile::exists(Path()), !c.bSetAside) << c.szName;
        QFile bad(Path() + ".bad");
        EXPECT_EQ(bad.exists(), c.bSetAside) << c.szName;
        if (c.bSetAside) {
            // The next save starts a fresh file; the bad one stays as it was.
            ASSERT_TRUE(file.Save("a", "b")) << c.szName;
            EXPECT_TRUE(ReadBack().contains("ID=\"b|a|kept\"")) << c.szName;
            ASSERT_TRUE(bad.open(QIODevice::ReadOnly)) << c.szName;
            EXPECT_EQ(bad.readAll(), c.text) << c.szName;
            bad.close();
            bad.remove();
        }
    }
    // Within the bound a file is read whole.
    Write(huge.left(huge.size() - 20) + "</SplitInfo>");
    CSplitInfoFile large(Path());
    EXPECT_TRUE(large.Read("a", "b"));
    CSplitInfoFile missing(m_dir.filePath("none.xml"));
    EXPECT_FALSE(missing.Read("a", "b"));
    Write("<SplitInfo><CameraInfo ID=\"b|a|C1\" SplitMode=\"1+3\" PicWidth=\"x\" Wnd0_left=\"99999999999999\"/>"
          "</SplitInfo>");
    CSplitInfoFile odd(Path());
    // An empty user name makes Read fail even when the file is valid.
    EXPECT_FALSE(odd.Read("", "b"));
    ASSERT_TRUE(odd.Read("a", "b"));
    // A non-numeric PicWidth reads as 0. A coordinate too long to fit is clamped to
    // kMaxCoordinate.
    EXPECT_EQ(odd.Mine()["C1"].vecRegion[0].nPicWidth, 0);
    EXPECT_EQ(odd.Mine()["C1"].vecRegion[0].nLeft, CSplitInfoFile::kMaxCoordinate);
}

TEST_F(SplitInfoFileTest, StripModesAreWrittenWithIdAndNumberOnly)
{
    CSplitInfoFile file(Path());
    SplitTraceLayout strip;
    strip.nMode = 5;
    strip.vecRegion = CSplitTraceLayout::DefaultRegions(5, 1920, 1080);
    file.Mine()["C5"] = strip;
    ASSERT_TRUE(file.Save("a", "b"));
    // Mode 5 regions are not written, so the layout reads back with mode 0 and no strip regions.
    EXPECT_TRUE(ReadBack().contains("<CameraInfo ID=\"b|a|C5\" No=\"0\" />")) << ReadBack().toStdString();
    CSplitInfoFile again(Path());
    ASSERT_TRUE(again.Read("a", "b"));
    EXPECT_EQ(again.Mine()["C5"].nMode, 0);
}

TEST(SplitTraceMenuDlg, CheckedButtonEmitsNothing)
{
    Lvw::CSplitTraceMenuDlg popup;
    QSignalSpy spyMode(&popup, SIGNAL(SignalSplitModelChanged(int)));
    QSignalSpy spyHide(&popup, SIGNAL(SignalHide()));
    auto* pOneThree = popup.findChild<QAbstractButton*>("btn1P_3");
    auto* pOriginal = popup.findChild<QAbstractButton*>("btnOriginal");
    ASSERT_TRUE(pOneThree && pOriginal);
    // The first click on an unchecked button emits its mode (1) and one hide request.
    pOneThree->click();
    ASSERT_EQ(spyMode.size(), 1);
    EXPECT_EQ(spyMode[0][0].toInt(), 1);
    EXPECT_EQ(spyHide.size(), 1);
    // Clicking the already checked button emits no mode change.
    pOneThree->click();
    EXPECT_EQ(spyMode.size(), 1);
    EXPECT_TRUE(pOneThree->isChecked());
    // Choosing another mode emits 0 and unchecks the previous button, so the buttons act as an
    // exclusive group.
    pOriginal->click();
    ASSERT_EQ(spyMode.size(), 2);
    EXPECT_EQ(spyMode[1][0].toInt(), 0);
    EXPECT_FALSE(pOneThree->isChecked());
    EXPECT_EQ(Lvw::CSplitTraceMenuDlg::ModeOf(popup.findChild<QAbstractButton*>("btn1_6Ex")), 5);
}

} // namespace
