// The rules of the live cell's right-click menu, driven by tables of cell facts without a display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingServices.h"
#include "livevideo/CLiveMenuFactsReader.h"
#include "livevideo/CLiveMenuModel.h"

using Lvw::CLiveMenuModel;
using Lvw::LiveMenuEntry_t;
using Lvw::LiveMenuFacts_t;

namespace {

// The menu as the operator reads it: top-level texts in order ("-" a separator), submenu entries as
// "Holder>Entry", a checked entry ending in " *".
void Flatten(const std::vector<LiveMenuEntry_t>& vecEntry, const std::string& strPrefix, std::vector<std::string>& out)
{
    // Runs depth first, so each submenu's entries follow right after their holder. Separators are
    // kept only at the top level, and never two in a row. A holder's full text, including " *" if
    // it is checked, becomes the prefix of its children.
    for (const LiveMenuEntry_t& entry : vecEntry) {
        if (entry.eKind == LiveMenuEntry_t::Kind_Separator) {
            if (strPrefix.empty() && (out.empty() || out.back() != "-"))
                out.push_back("-");
            continue;
        }
        // For example, under the unchecked holder "Stream Type", the checked child "Main Stream"
        // becomes "Stream Type>Main Stream *".
        std::string strText = strPrefix + entry.strText.toStdString();
        if (entry.bChecked)
            strText += " *";
        out.push_back(strText);
        Flatten(entry.vecChild, strText + ">", out);
    }
}

std::vector<std::string> Texts(const LiveMenuFacts_t& facts)
{
    // The model is built from the facts alone, with no widgets or window involved.
    std::vector<std::string> out;
    Flatten(CLiveMenuModel::Build(facts), "", out);
    // Separators at the ends show nothing.
    while (!out.empty() && out.front() == "-")
        out.erase(out.begin());
    while (!out.empty() && out.back() == "-")
        out.pop_back();
    return out;
}

// Requires an exact match, so a checked entry is found only in its " *" form. "Stream Type>Sub
// Stream 2" does not match "Stream Type>Sub Stream 2 *".
bool Has(const LiveMenuFacts_t& facts, const std::string& strText)
{
    for (const std::string& strEntry : Texts(facts))
        if (strEntry == strText)
            return true;
    return false;
}

// Searches depth first and returns the first action entry with the id. A holder or separator
// carrying the same id is skipped. The pointer points into vecEntry, which has to outlive it.
const LiveMenuEntry_t* Find(const std::vector<LiveMenuEntry_t>& vecEntry, int nId)
{
    for (const LiveMenuEntry_t& entry : vecEntry) {
        if (entry.nId == nId && entry.eKind == LiveMenuEntry_t::Kind_Action)
            return &entry;
        if (const LiveMenuEntry_t* pChild = Find(entry.vecChild, nId))
            return pChild;
    }
    return nullptr;
}

// A cell playing its live stream on a window with every service: the common case.
LiveMenuFacts_t Playing()
{
    // The rule tables copy these facts and change one or two fields, so every row begins from a
    // menu that offers all of its entries.
    LiveMenuFacts_t facts;
    facts.nVideoState = 3;
    facts.bHasPreview = true;
    facts.bAnyCellBusy = true;
    facts.strChannelId = "C1";
    facts.nStreamType = 1;
    facts.bLocalRecordAllowed = true;
    facts.bHasGroupManager = true;
    facts.bHasLoginManager = true;
    facts.bSubStream2Device = true;
    facts.bPlaybackRight = true;
    facts.bChannelAudio = true;
    // A client with every module the entries hand their work to.
    facts.bPlaybackModule = true;
    facts.bCaseModule = true;
    facts.bViolationModule = true;
    facts.bAlarmWndModule = true;
    return facts;
}

} // namespace

TEST(LiveMenuRules, PlayingCellOffersItsEntriesInMenuOrder)
{
    // With stream type 1 and the default play mode, Main Stream and Quality carry the check.
    // Separators split the menu into groups.
    EXPECT_EQ(Texts(Playing()), (std::vector<std::string>{"Close",
                                                          "Close All",
                                                          "-",
                                                          "Start Audio",
                                                          "Open Talk",
                                                          "Start Record",
                                                          "Start Remote Record",
                                                          "CapturePic",
                                                          "Continue Capture Picture",
                                                          "-",
                                                          "Set Alarm Window",
                                                          "-",
                                                          "Stream Type",
                                                          "Stream Type>Main Stream *",
                                                          "Stream Type>Sub Stream 1",
                                                          "Stream Type>Sub Stream 2",
                                                          "Play Mode",
                                                          "Play Mode>Quality *",
                                                          "Play Mode>Smooth",
                                                          "Play Mode>Poise",
                                                          "Play Mode>UserDefine",
                                                          "VideoChanged",
                                                          "VideoChanged>Video Adjust",
                                                          "-",
                                                          "Locating to Tree",
                                                          "-",
                                                          "Full Screen",
                                                          "-",
                                                          "Switch to Playback"}));
}

TEST(LiveMenuRules, TouringWindowOffersOnlyStopTourAndFullScreen)
{
    LiveMenuFacts_t facts = Playing();
    // The fisheye, preset and split-trace facts are switched on as well, yet touring still leaves
    // only the two entries. Full screen then swaps in the closing text.
    facts.bTouring = true;
    facts.bChnFlag = true;
    facts.bFishOpen = true;
    facts.nChnFlags = 1;
    facts.nFishMountMode = 1;
    facts.nParam = 1;
    EXPECT_EQ(Texts(facts), (std::vector<std::string>{"Stop Tour", "-", "Full Screen"}));
    facts.bFullScreen = true;
    EXPECT_EQ(Texts(facts), (std::vector<std::string>{"Stop Tour", "-", "Close Full Screen"}));
}

TEST(LiveMenuRules, CloseOnlyForABusyCellAndCloseAllForABusyWindow)
{
    struct Row
    {
        const char* szName;
        int nVideoState;
        int nStreamState;
        bool bPlaybackId;
        bool bAnyBusy;
        bool bClose;
        bool bCloseAll;
    };
    // In these rows Close appears whenever the video state or stream state is nonzero, or a
    // playback id is set. Close All follows only bAnyCellBusy.
    const Row rows[] = {
        {"idle cell, idle window", 0, 0, false, false, false, false},
        {"idle cell, another cell busy", 0, 0, false, true, false, true},
        {"requesting", 1, 0, false, true, true, true},
        {"failed (stopped)", 4, 0, false, true, true, true},
        {"lost stream", 0, 2, false, true, true, true},
        {"playing back", 0, 0, true, true, true, true},
    };
    // Each row starts from default facts, not from Playing, so capture entries must be absent and
    // Full Screen present in every row.
    for (const Row& row : rows) {
        LiveMenuFacts_t facts;
        facts.nVideoState = row.nVideoState;
        facts.nStreamState = row.nStreamState;
        facts.bPlaybackIdSet = row.bPlaybackId;
        facts.bAnyCellBusy = row.bAnyBusy;
        EXPECT_EQ(Has(facts, "Close"), row.bClose) << row.szName;
        EXPECT_EQ(Has(facts, "Close All"), row.bCloseAll) << row.szName;
        // Nothing that needs a playing stream.
        EXPECT_FALSE(Has(facts, "CapturePic")) << row.szName;
        EXPECT_TRUE(Has(facts, "Full Screen")) << row.szName;
    }
}

TEST(LiveMenuRules, EntriesOfAPlayingCellAndTheirConditions)
{
    struct Row
    {
        const char* szName;
        std::function<void(LiveMenuFacts_t&)> fnSet;
        const char* szEntry;
        bool bOffered;
    };
    const std::vector<Row> rows = {
        {"remote record for a local channel", [](LiveMenuFacts_t&) {}, "Start Remote Record", true},
        {"no remote record for a channel of another platform", [](LiveMenuFacts_t& f) { f.strChannelId = "C1@peer"; },
         "Start Remote Record", false},
        {"remote record running", [](LiveMenuFacts_t& f) { f.bRemoteRecording = true; }, "Stop Remote Record", true},
        {"no remote record while disconnected", [](LiveMenuFacts_t& f) { f.bOperEnabled = false; },
         "Start Remote Record", false},
        {"talk kind 1 closes", [](LiveMenuFacts_t& f) { f.bTalking = true; }, "Close Talk", true},
        {"talk kind 2 reopens",
         [](LiveMenuFacts_t& f) {
             f.bTalking = true;
             // The talk kind that does not close turns a running talk back into Open Talk.
             f.bTalkKindCloses = false;
         },
         "Open Talk", true},
        {"no talk without a group manager", [](LiveMenuFacts_t& f) { f.bHasGroupManager = false; }, "Open Talk", false},
        {"no talk for a cell opened by channel", [](LiveMenuFacts_t& f) { f.bByChannelId = true; }, "Open Talk", false},
        {"sub stream 2 of a device of kind 9 or 10", [](LiveMenuFacts_t& f) { f.bSubStream2Device = false; },
         "Stream Type>Sub Stream 2", false},
        {"no stream type for a multicast stream", [](LiveMenuFacts_t& f) { f.bMulticast = true; }, "Stream Type",
         false},
        {"sound on", [](LiveMenuFacts_t& f) { f.bAudio = true; }, "Stop Audio", true},
        {"recording", [](LiveMenuFacts_t& f) { f.bRecording = true; }, "Stop Record", true},
        {"no local record without the right", [](LiveMenuFacts_t& f) { f.bLocalRecordAllowed = false; }, "Start Record",
         false},
        {"link-case capture with the service", [](LiveMenuFacts_t& f) { f.bLinkCaseService = true; },
         "CapturePicLinkCase", true},
        {"no link-case capture without a login manager",
         [](LiveMenuFacts_t& f) {
             f.bLinkCaseService = true;
             // The link-case service alone is not enough: without a login manager the capture
             // entry is dropped.
             f.bHasLoginManager = false;
         },
         "CapturePicLinkCase", false},
        {"violation with the service", [](LiveMenuFacts_t& f) { f.bViolateService = true; }, "Submit Violate Event",
         true},
        {"supervise capture when allowed", [](LiveMenuFacts_t& f) { f.bSuperviseEntry = true; },
         "Supervise Capture Picture", true},
        {"illegal entry when allowed", [](LiveMenuFacts_t& f) { f.bIllegalEntry = true; }, "Illegal Entry", true},
        {"alarm window marked", [](LiveMenuFacts_t& f) { f.bAlarmWnd = true; }, "Cancel Alarm Window", true},
        {"no alarm window on client type 3", [](LiveMenuFacts_t& f) { f.nClientType = 3; }, "Set Alarm Window", false},
        {"no alarm window entry when the window has none", [](LiveMenuFacts_t& f) { f.bAlarmWndEntry = false; },
         "Set Alarm Window", false},
        {"no locating when embedded", [](LiveMenuFacts_t& f) { f.bEmbedded = true; }, "Locating to Tree", false},
        {"no locating when disabled", [](LiveMenuFacts_t& f) { f.bLocateDisabled = true; }, "Locating to Tree", false},
        {"play mode checked", [](LiveMenuFacts_t& f) { f.nPlayMode = 2; }, "Play Mode>Poise *", true},
        {"stream type checked", [](LiveMenuFacts_t& f) { f.nStreamType = 3; }, "Stream Type>Sub Stream 2 *", true},
        {"client type 4 never offers playback", [](LiveMenuFacts_t& f) { f.nClientType = 4; }, "Switch to Playback",
         false},
        {"client type 3 offers playback when the client can jump",
         [](LiveMenuFacts_t& f) {
             f.nClientType = 3;
             f.bPlaybackRight = false;
             // Under client type 3, the jump takes the place of the playback right. The next row
             // shows the entry is missing without it.
             f.bPlaybackJump = true;
         },
         "Switch to Playback", true},
        {"client type 3 without the jump", [](LiveMenuFacts_t& f) { f.nClientType = 3; }, "Switch to Playback", false},
        {"no playback without the right", [](LiveMenuFacts_t& f) { f.bPlaybackRight = false; }, "Switch to Playback",
         false},
        {"no playback when the switch is off", [](LiveMenuFacts_t& f) { f.bPlaybackSwitchEntry = false; },
         "Switch to Playback", false},
        {"no playback while embedded", [](LiveMenuFacts_t& f) { f.bEmbedded = true; }, "Switch to Playback", false},
        {"screen mode for a split-trace cell", [](LiveMenuFacts_t& f) { f.nParam = 1; }, "Screen Mode>Normal Mode *",
         true},
        {"the check follows the cell's screen mode",
         [](LiveMenuFacts_t& f) {
             f.nParam = 1;
             // Screen mode 2 moves the check to "1+5 Mode".
             f.nScreenMode = 2;
         },
         "Screen Mode>1+5 Mode *", true},
        {"the mode popup for a split-trace cell", [](LiveMenuFacts_t& f) { f.nParam = 1; }, "Spilt trace", true},
        {"no mode popup for another cell", [](LiveMenuFacts_t&) {}, "Spilt trace", false},
        {"no sound on a silent channel", [](LiveMenuFacts_t& f) { f.bChannelAudio = false; }, "Start Audio", false},
        {"sound that is on can be stopped anywhere",
         [](LiveMenuFacts_t& f) {
             f.bChannelAudio = false;
             // A running sound keeps Stop Audio even on a channel without audio, while Start Audio
             // needs channel audio.
             f.bAudio = true;
         },
         "Stop Audio", true},
        {"no talk on a silent channel", [](LiveMenuFacts_t& f) { f.bChannelAudio = false; }, "Open Talk", false},
        {"no stream choice on a channel without sub streams", [](LiveMenuFacts_t& f) { f.nSubStreamRight = 1; },
         "Stream Type", false},
        {"sub stream 1 where it is the only one", [](LiveMenuFacts_t& f) { f.nSubStreamRight = 2; },
         "Stream Type>Sub Stream 1", true},
        {"no sub stream 2 where only sub stream 1 is allowed", [](LiveMenuFacts_t& f) { f.nSubStreamRight = 2; },
         "Stream Type>Sub Stream 2", false},
        {"the shown sub stream stays listed without the right",
         [](LiveMenuFacts_t& f) {
             f.nSubStreamRight = 1;
             // Stream type 2 is sub stream 1. It stays listed and checked even though the right
             // for sub streams is 1.
             f.nStreamType = 2;
         },
         "Stream Type>Sub Stream 1 *", true},
        {"no playback switch without a playback module", [](LiveMenuFacts_t& f) { f.bPlaybackModule = false; },
         "Switch to Playback", false},
        {"no link-case capture without a case module",
         [](LiveMenuFacts_t& f) {
             f.bLinkCaseService = true;
             f.bCaseModule = false;
         },
         "CapturePicLinkCase", false},
        {"no violation without a violation module",
         [](LiveMenuFacts_t& f) {
             f.bViolateService = true;
             f.bViolationModule = false;
         },
         "Submit Violate Event", false},
        {"no alarm window without an alarm-window module", [](LiveMenuFacts_t& f) { f.bAlarmWndModule = false; },
         "Set Alarm Window", false},
        {"no screen mode for a fisheye channel",
         [](LiveMenuFacts_t& f) {
             f.nParam = 1;
             // A fisheye channel flag removes Screen Mode even with a split-trace parameter.
             f.nChnFlags = 1;
         },
         "Screen Mode", false},
        {"no screen mode for layout 1",
         [](LiveMenuFacts_t& f) {
             f.nParam = 1;
             // Split layout 1 also removes Screen Mode.
             f.nSplitLayout = 1;
         },
         "Screen Mode", false},
    };
    for (const Row& row : rows) {
        // Each row gets a fresh copy of Playing, so a row's changes never carry over to the next
        // row.
        LiveMenuFacts_t facts = Playing();
        row.fnSet(facts);
        EXPECT_EQ(Has(facts, row.szEntry), row.bOffered) << row.szName;
    }
}

TEST(LiveMenuRules, PresetsListNewThenGuardThenTheRestInNumberOrder)
{
    LiveMenuFacts_t facts = Playing();
    EXPECT_FALSE(Has(facts, "PrePoint")) << "only for a channel of kind 1";
    // The PrePoint submenu needs the channel flag. Preset 5 is made the guard preset and is given
    // a name.
    facts.bChnFlag = true;
    facts.nGuardPrePoint = 5;
    facts.strGuardPrePointName = "Gate";
    facts.mapPrePoint = {{9, "Yard"}, {5, "Gate"}, {2, "Door"}};
    const std::vector<LiveMenuEntry_t> vecEntry = CLiveMenuModel::Build(facts);
    std::vector<int> vecId;
    std::vector<std::string> vecText;
    for (const LiveMenuEntry_t& entry : vecEntry)
        if (entry.strText == "PrePoint")
            for (const LiveMenuEntry_t& child : entry.vecChild) {
                vecId.push_back(child.nId);
                vecText.push_back(child.strText.toStdString());
            }
    // Each preset's id is 768 plus its number, and new PrePoint takes 768. The named guard preset
    // 5 (773) comes next, and then 2 and 9 by number, even though they were given as 9, 5, 2.
    EXPECT_EQ(vecId, (std::vector<int>{768, 773, 770, 777}));
    EXPECT_EQ(vecText, (std::vector<std::string>{"new PrePoint", "Gate", "Door", "Yard"}));

    // A guard preset without a name is listed among the others.
    facts.strGuardPrePointName.clear();
    vecId.clear();
    for (const LiveMenuEntry_t& entry : CLiveMenuModel::Build(facts))
        if (entry.strText == "PrePoint")
            for (const LiveMenuEntry_t& child : entry.vecChild)
                vecId.push_back(child.nId);
    // Without a guard name, preset 5 falls back into number order: 770, 773, 777.
    EXPECT_EQ(vecId, (std::vector<int>{768, 770, 773, 777}));

    // A multicast stream hides the whole preset submenu.
    facts.bMulticast = true;
    EXPECT_FALSE(Has(facts, "PrePoint"));
}

TEST(LiveMenuRules, EntriesCarryIdentifiersObjectNamesIconsAndCheckedForms)
{
    LiveMenuFacts_t facts = Playing();
    // Stream type 2 puts the check on id 7, and talking switches the talk icon to its talking
    // form.
    facts.nStreamType = 2;
    facts.bTalking = true;
    const std::vector<LiveMenuEntry_t> vecEntry = CLiveMenuModel::Build(facts);
    struct Row
    {
        int nId;
        const char* szObjectName;
        const char* szIcon;
    };
    // The local record (3) and the remote record (39) share the object name MENU_RECORD and differ
    // only in id and icon. Entries with "" have no icon.
    const Row rows[] = {{1, "MENU_CLOSE_VIDEO", "CloseNormal.svg"},
                        {2, "MENU_CLOSE_ALL_VIDEO", ""},
                        {17, "MENU_AUDIO", "AudioOffNormal.svg"},
                        {18, "MENU_TALK", "Talking.svg"},
                        {3, "MENU_RECORD", "RecordNormal.svg"},
                        {39, "MENU_RECORD", "remotevideo-n.svg"},
                        {4, "MENU_CAPTURE_PIC", "SnapNormal.svg"},
                        {5, "MENU_CON_CAPTURE_PIC", "captures-n.svg"},
                        {72, "MENU_ALAEM_WND", "AlarmNormal.svg"},
                        {6, "MENU_MAIN_STREAM", ""},
                        {7, "MENU_ASSIST_STREAM", ""},
                        {35, "MENU_THIRD_STREAM", ""},
                        {8, "MENU_QUALITY_STREAMEREALTIME", ""},
                        {23, "MENU_ADJUST", ""},
                        {86, "MENU_LOCATING_TO_TREE", ""},
                        {20, "MENU_FULL_SCREEN", "FullScreenNormal.svg"},
                        {68, "MENU_SWITCH_PLAYBACK", "PlayBackNormal.svg"}};
    for (const Row& row : rows) {
        const LiveMenuEntry_t* pEntry = Find(vecEntry, row.nId);
        ASSERT_NE(pEntry, nullptr) << row.nId;
        EXPECT_EQ(pEntry->strObjectName.toStdString(), row.szObjectName) << row.nId;
        EXPECT_EQ(pEntry->strIcon.toStdString(), row.szIcon) << row.nId;
    }
    // Only the checked entry of a group is checkable.
    EXPECT_TRUE(Find(vecEntry, 7)->bCheckable && Find(vecEntry, 7)->bChecked);
    EXPECT_FALSE(Find(vecEntry, 6)->bCheckable);
    EXPECT_FALSE(Find(vecEntry, 35)->bCheckable);
}

TEST(LiveMenuRules, FisheyeEntriesFollowTheMountMode)
{
    LiveMenuFacts_t facts = Playing();
    // An open fisheye with channel flag 1 offers the fit modes. With mount mode 0 it offers no
    // display modes.
    facts.bFishOpen = true;
    facts.nChnFlags = 1;
    EXPECT_TRUE(Has(facts, "Fisheye_FitMode"));
    EXPECT_FALSE(Has(facts, "Fisheye_DisplayMode")) << "no display modes before a mount mode";
    facts.nFishMountMode = 2;
    const std::vector<LiveMenuEntry_t> vecEntry = CLiveMenuModel::Build(facts);
    // With mount mode 2, entry 40's icon ends in _c while 41 and 48 end in _n. The FitMode holder
    // also takes the _c menu icon.
    EXPECT_EQ(Find(vecEntry, 40)->strIcon, "fisheye/fisheye_fit_wall_c.svg");
    EXPECT_EQ(Find(vecEntry, 41)->strIcon, "fisheye/fisheye_fit_top_n.svg");
    EXPECT_EQ(Find(vecEntry, 48)->strIcon, "fisheye/fisheye_fit_terra_n.svg");
    EXPECT_TRUE(Has(facts, "Fisheye_DisplayMode"));
    for (const LiveMenuEntry_t& entry : vecEntry) {
        if (entry.strText == "Fisheye_FitMode") {
            EXPECT_EQ(entry.strIcon, "fisheye/fisheye_menu_c.svg");
        }
    }
}

// ---- facts read from the directory and the rights ----

namespace {

class CRightsLogin : public Fakes::CFakeLoginManager
{
public:
    using Fakes::CFakeLoginManager::CFakeLoginManager;
    // Returns -1 with an empty list unless the sub-service is "vsl" and m_nResult is 0. Otherwise
    // it returns one right for each code, in the order given. Clearing the list first keeps a
    // failed call from leaving earlier rights behind.
    int GetMenuRight(const std::string& strSubService, std::vector<Idrel::MenuRight_t>& vecRight) override
    {
        vecRight.clear();
        if (strSubService != "vsl" || m_nResult != 0)
            return -1;
        for (const std::string& strCode : m_vecCode) {
            Idrel::MenuRight_t right;
            right.strCode = strCode;
            vecRight.push_back(right);
        }
        return 0;
    }
    int m_nResult = 0;
    std::vector<std::string> m_vecCode;
};

} // namespace

TEST(LiveMenuFacts, SubStream2NeedsTheChannelAndADeviceOfAnotherKind)
{
    Fakes::CJournal journal;
    Fakes::CFakeGroupManager groups(journal);
    // Devices of kinds 1, 9 and 10 are added, each with one channel named "C" plus the kind.
    for (int nKind : {1, 9, 10}) {
        Quorin::DeviceInfo device;
        device.strCode = device.strDeviceId = "D" + std::to_string(nKind);
        device.nKind = nKind;
        Quorin::ChannelInfo channel;
        channel.strCode = channel.strChannelId = "C" + std::to_string(nKind);
        groups.AddDevice(device, {channel});
    }
    using Reader = Lvw::CLiveMenuFactsReader;
    // Only C1, whose device is kind 1, qualifies. An unknown channel or a null group manager gives
    // false.
    EXPECT_TRUE(Reader::IsSubStream2Device(&groups, "C1"));
    EXPECT_FALSE(Reader::IsSubStream2Device(&groups, "C9"));
    EXPECT_FALSE(Reader::IsSubStream2Device(&groups, "C10"));
    EXPECT_FALSE(Reader::IsSubStream2Device(&groups, "unknown"));
    EXPECT_FALSE(Reader::IsSubStream2Device(nullptr, "C1"));
}

TEST(LiveMenuFacts, PlaybackRightIsTheVslCode002002)
{
    Fakes::CJournal journal;
    CRightsLogin login(journal);
    using Reader = Lvw::CLiveMenuFactsReader;
    // A null login manager counts as holding the right. A manager with no codes does not.
    EXPECT_TRUE(Reader::HasPlaybackRight(nullptr)) << "held without a login manager";
    EXPECT_FALSE(Reader::HasPlaybackRight(&login));
    login.m_vecCode = {"002005", "002002"};
    // "002002" anywhere in the list grants the right. Once the rights call fails (-1), the same
    // list no longer counts.
    EXPECT_TRUE(Reader::HasPlaybackRight(&login));
    login.m_nResult = -1;
    EXPECT_FALSE(Reader::HasPlaybackRight(&login)) << "rights not known";
}
