// The live window's plain rules as tables: record lookups over the cells, what a cell shows about its
// stream (picture keeping, state and failure texts, display types) and the balance of the preview counts.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "RecordingServices.h"
#include "livevideo/CCellStatePresenter.h"
#include "livevideo/CLiveCellTable.h"
#include "livevideo/CPreviewCounter.h"
#include "rurav/KvSingleton.h"
#include "velmo/CGlobalPlayInfo.h"

using Fakes::CFakePreviewManager;
using Fakes::CJournal;
using Lvw::CCellStatePresenter;
using Lvw::CLiveCellTable;
using Lvw::CPreviewCounter;
using Lvw::WndChannel_Info_t;

namespace {

// ---- cell table ----

// Eight cells; cells 1, 3 and 5 have previews (handles 1001, 1002, 1003).
class CellTable : public ::testing::Test
{
protected:
    // The table reads records through the callback on each lookup. m_journal is declared before
    // m_previews, so it already exists when m_previews is built from it.
    CellTable()
        : m_previews(m_journal)
        , m_table([this](int nWnd) { return Record(nWnd); }, kCells)
    {
        // Each record holds its own index, so a lookup can report which cell it found.
        for (int nWnd = 0; nWnd < kCells; ++nWnd)
            m_records[nWnd].nWndIndex = nWnd;
        Open(1, "chA", "devA");
        Open(3, "chB", "devA");
        Open(5, "chA", "devB");
    }
    // Cell 7 answers null, so the table meets a cell without a record.
    WndChannel_Info_t* Record(int nWnd) { return nWnd == kMissing ? nullptr : &m_records[nWnd]; }
    void Open(int nWnd, const char* szChannel, const char* szDevice)
    {
        WndChannel_Info_t& info = m_records[nWnd];
        info.pPreview = m_previews.CreatePreview();
        // The stored handle starts equal to the preview's own handle; a later test changes only
        // the stored one.
        info.nObjectHandle = info.pPreview->GetObjectHandle();
        info.strChannelId = szChannel;
        info.strDeviceId = szDevice;
    }

    static const int kCells = 8;
    static const int kMissing = 7; // a cell without a record
    CJournal m_journal;
    CFakePreviewManager m_previews;
    WndChannel_Info_t m_records[kCells];
    CLiveCellTable m_table;
};

TEST_F(CellTable, FindsRecordsByCellAndHandle)
{
    struct Case
    {
        const char* szName;
        int nKey;
        int nByCell;
        int nByPreview;
        int nByStored;
    };
    // Each key goes to both lookups; 999 and -1 match no handle, so both give -1.
    const std::vector<Case> cases = {
        {"FirstOpenCell", 1001, 1001, 1, 1},
        {"LastOpenCell", 1003, 1003, 5, 5},
        {"UnknownHandle", 999, 999, -1, -1},
        {"NegativeCellIndex", -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        const WndChannel_Info_t* pPreview = m_table.ByPreviewHandle(c.nKey);
        const WndChannel_Info_t* pStored = m_table.ByStoredHandle(c.nKey);
        EXPECT_EQ(pPreview ? pPreview->nWndIndex : -1, c.nByPreview);
        EXPECT_EQ(pStored ? pStored->nWndIndex : -1, c.nByStored);
    }
    // Cell() gives the record for an index in range, and null for the missing record, for -1 and
    // for 8, one past the last cell.
    EXPECT_EQ(m_table.Cell(3), &m_records[3]);
    EXPECT_EQ(m_table.Cell(kMissing), nullptr);
    EXPECT_EQ(m_table.Cell(-1), nullptr);
    EXPECT_EQ(m_table.Cell(kCells), nullptr);
}

TEST_F(CellTable, AHandleChangedByTheStreamIsFoundUnderBothKeysOnlyOnceStored)
{
    // The preview reports a new handle before the record learns it: only the preview lookup finds it.
    m_records[3].nObjectHandle = 42;
    EXPECT_EQ(m_table.ByPreviewHandle(1002), &m_records[3]);
    EXPECT_EQ(m_table.ByStoredHandle(1002), nullptr);
    EXPECT_EQ(m_table.ByStoredHandle(42), &m_records[3]);
    // A closed cell keeps no stream: its stored handle matches nothing.
    m_records[3].pPreview = nullptr;
    // So the stored-handle lookup also needs the record to hold a preview.
    EXPECT_EQ(m_table.ByStoredHandle(42), nullptr);
}

TEST_F(CellTable, AnswersWhetherCellsShowAChannel)
{
    // The second argument is the cell to leave out. chA is in cells 1 and 5, so leaving either out
    // still finds the other, while chB is only in cell 3; -1 leaves out no cell.
    EXPECT_TRUE(m_table.AnyOtherShows("chA", 1));
    EXPECT_TRUE(m_table.AnyOtherShows("chA", 5));
    EXPECT_FALSE(m_table.AnyOtherShows("chB", 3));
    EXPECT_TRUE(m_table.AnyOtherShows("chB", 0));
    EXPECT_FALSE(m_table.AnyOtherShows("chC", -1));
    // True while any record holds a preview; it turns false once the three opened cells drop
    // theirs.
    EXPECT_TRUE(m_table.AnyInUse());
    for (int nWnd : {1, 3, 5})
        m_records[nWnd].pPreview = nullptr;
    EXPECT_FALSE(m_table.AnyInUse());
}

TEST_F(CellTable, FindsCellsOfRemovedDevicesAndChannels)
{
    // Only cells opened by channel id alone are affected; a cell playing back counts under its playback
    // channel.
    m_records[1].bByChannelId = true;
    m_records[3].bByChannelId = true;
    m_records[2].bByChannelId = true;
    m_records[2].strPlaybackChannelId = "chP";
    m_records[2].strDeviceId = "devP";
    struct Case
    {
        const char* szName;
        QStringList listId;
        bool bDevices;
        QList<int> listExpected;
    };
    // Results come in cell order, not list order: chP matches cell 2 through its playback channel
    // and chB matches cell 3, giving {2, 3}. Cell 2 has no preview yet still counts. With bDevices
    // false, ids are matched only against channels, so devA finds nothing.
    const std::vector<Case> cases = {
        {"ChannelOfTwoCellsOneOpenedOtherwise", {"chA"}, false, {1}},
        {"DeviceOfTwoCells", {"devA"}, true, {1, 3}},
        {"PlaybackChannel", {"chP", "chB"}, false, {2, 3}},
        {"DeviceIdIsNotAChannel", {"devA"}, false, {}},
        {"EmptyList", {}, true, {}},
        {"UnknownDevice", {"devZ"}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        EXPECT_EQ(m_table.CellsOfRemoved(c.listId, c.bDevices), c.listExpected);
    }
}

TEST_F(CellTable, FindsLostCellsOfADevice)
{
    // All three opened cells are put in stream state 2; the last check shows that state 3 is not
    // counted.
    m_records[1].nStreamState = 2;
    m_records[3].nStreamState = 2;
    m_records[5].nStreamState = 2;
    m_records[5].bByChannelId = true; // not reopened: opened by channel id alone
    const std::map<QString, QString> owners = {{"chB", "devMoved"}};
    // Stands in for the channel directory: it names a channel's current device, or gives an empty
    // QString for a channel it does not know.
    const auto ownerOf = [&owners](const QString& strChannel) {
        const auto it = owners.find(strChannel);
        return it == owners.end() ? QString() : it->second;
    };
    // chA is unknown to the directory now: the device kept at opening stands in.
    EXPECT_EQ(m_table.LostCellsOfDevice("devA", ownerOf), QList<int>({1}));
    // chB now belongs to devMoved, so cell 3 is found under devMoved and not under devA, where
    // only cell 1 remains. Cell 5 is left out, so devB finds nothing.
    EXPECT_EQ(m_table.LostCellsOfDevice("devMoved", ownerOf), QList<int>({3}));
    EXPECT_EQ(m_table.LostCellsOfDevice("devB", ownerOf), QList<int>());
    m_records[1].nStreamState = 3; // timed out, not lost
    EXPECT_EQ(m_table.LostCellsOfDevice("devA", ownerOf), QList<int>());
}

// ---- cell state presenter ----

TEST(CellStatePresenter, KeepsThePictureOnlyWhenEnabledWithAFlag)
{
    struct Case
    {
        bool bEnable;
        bool bFlag1;
        bool bFlag2;
        bool bKeep;
    };
    // Keeping needs the enable and at least one flag. Flags without the enable, or the enable
    // alone, keep nothing, and IsKeepPicEnabled reports the enable whatever the flags are.
    const std::vector<Case> cases = {
        {false, false, false, false}, {false, true, true, false}, {true, false, false, false},
        {true, true, false, true},    {true, false, true, true},  {true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bEnable << c.bFlag1 << c.bFlag2);
        CCellStatePresenter presenter;
        presenter.SetKeepPicEnable(c.bEnable);
        presenter.SetKeepPicFlag1(c.bFlag1);
        presenter.SetKeepPicFlag2(c.bFlag2);
        EXPECT_EQ(presenter.IsKeepPicture(), c.bKeep);
        EXPECT_EQ(presenter.IsKeepPicEnabled(), c.bEnable);
    }
}

TEST(CellStatePresenter, WritesStateTextsOnlyWhenShown)
{
    CCellStatePresenter presenter;
    // A fresh presenter shows state texts, so the text comes back unchanged until showing is
    // turned off.
    EXPECT_EQ(presenter.StateText("Request Timeout"), "Request Timeout");
    presenter.SetShowStateText(false);
    EXPECT_EQ(presenter.StateText("Request Timeout"), QString());
    EXPECT_FALSE(presenter.IsShowStateText());
}

TEST(CellStatePresenter, NamesTheFailureOfAStream)
{
    struct Case
    {
        const char* szName;
        int nResult;
        int nUserError;
        bool bEmpty;
        const char* szContains;
    };
    const std::vector<Case> cases = {
        {"NoFailure", 0, 0, true, ""},
        {"ConnectFailedNamesTheAddress", -401, 0, false, "Failed to connect 10.0.0.7:554"},
        {"PullFailed", 500, 0, false, "Failed to pull stream"},
        {"PullFailedWithUserErrorNamesIt", 500, 17, false, "(error code 17)"},
        {"OtherResult", -3, 0, false, "Failed to open video"},
        {"UserErrorWithCode", -3, 23, false, "(error code 23)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        const QString strText = CCellStatePresenter::StreamFailedText(c.nResult, "10.0.0.7", 554, c.nUserError);
        EXPECT_EQ(strText.isEmpty(), c.bEmpty) << strText.toStdString();
        EXPECT_TRUE(strText.contains(c.szContains)) << strText.toStdString();
    }
    // Result 0 has its own lost text; any other result is named by its code.
    EXPECT_EQ(CCellStatePresenter::StreamLostText(0), "Session has been removed");
    EXPECT_TRUE(CCellStatePresenter::StreamLostText(-12).contains("(error code -12)"));
}

TEST(CellStatePresenter, GivesTheDisplayTypeOfAChannel)
{
    struct Case
    {
        bool bChnFlag;
        quint32 nFlags;
        int nType;
    };
    // With bChnFlag set the type is 0 whatever the flags. Otherwise the 1012 device-type flag
    // gives 2 even with the fisheye flag set, and fisheye alone or no flag gives 3.
    const std::vector<Case> cases = {
        {true, WndChannel_Info_t::kChnFlagDeviceType1012, 0},
        {false, WndChannel_Info_t::kChnFlagDeviceType1012, 2},
        {false, WndChannel_Info_t::kChnFlagDeviceType1012 | WndChannel_Info_t::kChnFlagFisheye, 2},
        {false, WndChannel_Info_t::kChnFlagFisheye, 3},
        {false, 0, 3},
    };
    for (const Case& c : cases) {
        WndChannel_Info_t info;
        info.bChnFlag = c.bChnFlag;
        info.nChnFlags = c.nFlags;
        EXPECT_EQ(CCellStatePresenter::DisplayTypeOf(info), c.nType) << c.bChnFlag << " " << c.nFlags;
    }
}

// ---- preview counter ----

int HostCount(const QString& strName)
{
    // Reads the play info singleton, whose counts outlive each case, so cases compare against the
    // count read before they run.
    return RuRAV::KvSingleton<Velmo::CGlobalPlayInfo>::Instance().GetPreviewCount(strName, 0);
}

TEST(PreviewCounter, GivesBackEachCountOnceUnderTheNameItWasTakenUnder)
{
    // Steps: T take, G give back, R rename the cell's display code in between.
    struct Case
    {
        const char* szName;
        const char* szSteps;
        int nHostAfter;
        QStringList listReports;
    };
    // At most one take and one give back are reported per case: a second Take or GiveBack adds
    // nothing, and a GiveBack with nothing taken reports nothing. After a rename, the give back
    // still reports cnt1.
    const std::vector<Case> cases = {
        {"TakeThenGive", "TG", 0, {"+cnt1", "-cnt1"}},
        {"TakeTwiceCountsOnce", "TTG", 0, {"+cnt1", "-cnt1"}},
        {"GiveWithoutTakeIsNothing", "GG", 0, {}},
        {"GiveTwiceGivesOnce", "TGG", 0, {"+cnt1", "-cnt1"}},
        {"RenamedCellGivesBackTheOldName", "TRG", 0, {"+cnt1", "-cnt1"}},
        {"StillCounted", "T", 1, {"+cnt1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        const QString strName = "cnt1";
        const int nBefore = HostCount(strName);
        QStringList listReports;
        const CPreviewCounter counter(
            [&listReports](const QString& strCounted, bool bAdd) { listReports << (bAdd ? "+" : "-") + strCounted; });
        WndChannel_Info_t info;
        info.strChannelId = strName;
        // Steps run left to right; any letter other than T or G sets the display code to other.
        for (const char* p = c.szSteps; *p; ++p) {
            if (*p == 'T')
                counter.Take(info);
            else if (*p == 'G')
                counter.GiveBack(info);
            else
                info.strDisplayCode = "other";
        }
        EXPECT_EQ(listReports, c.listReports);
        EXPECT_EQ(HostCount(strName) - nBefore, c.nHostAfter);
        // The renamed display code is never counted under its new name.
        EXPECT_EQ(HostCount("other"), 0);
        // Gives back the count StillCounted leaves, so later cases and tests start from the same
        // host count.
        counter.GiveBack(info);
    }
}

} // namespace
