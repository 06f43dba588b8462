/*
 * Tests for CDeviceDirectory::FromJson, which turns a parsed JSON tree into device and channel
 * records that can be looked up by code. The tests check several behaviours: devices and channels
 * keep the order they have in the text, and ids and owner codes are copied from "code". Members of
 * the wrong type read as empty or zero, and entries without a code or with a repeated code are
 * skipped and reported. A tree with no "devices" array is refused. Every test builds its input
 * with Parse and then reads it back through FindDevice, FindChannel, GetDevices and the equality
 * operators.
 */
#include <gtest/gtest.h>

#include <json/json.h>

#include "quorin/CDeviceDirectory.h"

namespace {

// Reads the literal text with JsonCpp's CharReader. A parse error is a non-fatal expectation
// failure that prints the reader's messages, and whatever value was read is still returned, so the
// calling test goes on.
Json::Value Parse(const std::string& strText)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> pReader(builder.newCharReader());
    std::string strErrors;
    EXPECT_TRUE(pReader->parse(strText.data(), strText.data() + strText.size(), &value, &strErrors)) << strErrors;
    return value;
}

// Two devices. D1 carries members the directory does not use ("vendor", "unknown" with nested
// data), and the first test expects no problem to be reported for them. D3 has three channels, and
// the third has a different kind.
const char* const kTree = R"({
  "devices": [
    {"code": "D1", "name": "Gate", "type": 1, "kind": 1026, "online": 1, "vendor": "extra member",
     "channels": [
       {"code": "D1$1$0$0", "name": "Gate 1", "online": 1, "kind": 1026, "type": 1, "flags": 1, "subStreamRight": 1,
        "unknown": {"nested": [1, 2]}}
     ]},
    {"code": "D3", "name": "Lobby", "type": 2, "kind": 1026, "online": 0,
     "channels": [
       {"code": "D3$1$0$0", "name": "Lobby 1", "online": 1, "kind": 1026, "type": 1, "flags": 0, "subStreamRight": 1},
       {"code": "D3$1$0$1", "name": "Lobby 2", "online": 0, "kind": 1026, "type": 1, "flags": 0, "subStreamRight": 0},
       {"code": "D3$1$0$2", "name": "Lobby 3", "online": 1, "kind": 765, "type": 1, "flags": 0, "subStreamRight": 1}
     ]}
  ]
})";

TEST(DeviceDirectory, ReadsDevicesAndChannelsInPlatformOrder)
{
    Quorin::CDeviceDirectory directory;
    std::vector<std::string> vecProblem;
    // FromJson is static: it fills the directory passed in, appends problem strings to the vector
    // and returns whether the tree was accepted.
    ASSERT_TRUE(Quorin::CDeviceDirectory::FromJson(Parse(kTree), directory, vecProblem));
    EXPECT_TRUE(vecProblem.empty());
    ASSERT_EQ(directory.GetDevices().size(), 2u);
    // The channel count spans all devices: 1 on D1 plus 3 on D3 gives 4.
    EXPECT_EQ(directory.GetChannelCount(), 4u);

    const Quorin::DeviceInfoAll* pLobby = directory.FindDevice("D3");
    ASSERT_NE(pLobby, nullptr);
    // Both the id and the code come from the one "code" member. nParam reads 0 because the tree
    // has no member for it.
    EXPECT_EQ(pLobby->info.strDeviceId, "D3");
    EXPECT_EQ(pLobby->info.strCode, "D3");
    EXPECT_EQ(pLobby->info.strName, "Lobby");
    EXPECT_EQ(pLobby->info.nType, 2);
    EXPECT_EQ(pLobby->info.nKind, 1026);
    EXPECT_EQ(pLobby->info.nOnline, 0);
    EXPECT_EQ(pLobby->info.nParam, 0);
    // Channel codes are kept in the order they appear in the device's "channels" array.
    EXPECT_EQ(pLobby->vecChannelCode, (std::vector<std::string>{"D3$1$0$0", "D3$1$0$1", "D3$1$0$2"}));

    const Quorin::ChannelInfo* pChannel = directory.FindChannel("D3$1$0$2");
    ASSERT_NE(pChannel, nullptr);
    EXPECT_EQ(pChannel->strChannelId, "D3$1$0$2");
    EXPECT_EQ(pChannel->strCode, "D3$1$0$2");
    // The owner code comes from the enclosing device, and nIndex is the position within it: "Lobby
    // 3" is the third channel, so 2.
    EXPECT_EQ(pChannel->strDevCode, "D3");
    EXPECT_EQ(pChannel->strName, "Lobby 3");
    EXPECT_EQ(pChannel->nIndex, 2);
    EXPECT_EQ(pChannel->nKind, 765);
    EXPECT_EQ(pChannel->nOnline, 1);

    const Quorin::ChannelInfo* pFisheye = directory.FindChannel("D1$1$0$0");
    ASSERT_NE(pFisheye, nullptr);
    EXPECT_EQ(pFisheye->nFlags, 1u);
    EXPECT_EQ(pFisheye->nSubStreamRight, 1);
    EXPECT_EQ(pFisheye->nIndex, 0);

    // Devices and channels are looked up separately, so a channel code is never found as a device.
    EXPECT_EQ(directory.FindChannel("nope"), nullptr);
    EXPECT_EQ(directory.FindDevice("D3$1$0$0"), nullptr);
}

TEST(DeviceDirectory, WrongTypesReadAsEmptyOrZero)
{
    // Traced case by case. A name of 17 gives "", a type of "1" (a string) gives 0, a kind of 1.5
    // gives 0, an online of true gives 0, and a channels member that is an object gives no
    // channels.
    const char* const kOdd = R"({"devices": [
      {"code": "D1", "name": 17, "type": "1", "kind": 1.5, "online": true, "channels": {"not": "an array"}},
      {"code": "D2", "name": null, "type": 3.0, "kind": -4, "online": 99999999999,
       "channels": [{"code": "C1", "name": ["x"], "flags": -1, "subStreamRight": {}, "online": "1"}]}
    ]})";
    Quorin::CDeviceDirectory directory;
    std::vector<std::string> vecProblem;
    // Wrong member types do not make FromJson fail. Only the values read are checked here.
    ASSERT_TRUE(Quorin::CDeviceDirectory::FromJson(Parse(kOdd), directory, vecProblem));

    const Quorin::DeviceInfoAll* pFirst = directory.FindDevice("D1");
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->info.strName, "");
    EXPECT_EQ(pFirst->info.nType, 0);
    EXPECT_EQ(pFirst->info.nKind, 0);
    EXPECT_EQ(pFirst->info.nOnline, 0);
    EXPECT_TRUE(pFirst->vecChannelCode.empty());

    const Quorin::DeviceInfoAll* pSecond = directory.FindDevice("D2");
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pSecond->info.nType, 3); // an integral number written as 3.0 is still 3
    EXPECT_EQ(pSecond->info.nKind, -4);
    EXPECT_EQ(pSecond->info.nOnline, 0); // out of int range
    const Quorin::ChannelInfo* pChannel = directory.FindChannel("C1");
    ASSERT_NE(pChannel, nullptr);
    EXPECT_EQ(pChannel->strName, "");
    // A flags value of -1 gives 0 for the unsigned field, an object for subStreamRight gives 0,
    // and an online of "1" gives 0.
    EXPECT_EQ(pChannel->nFlags, 0u);
    EXPECT_EQ(pChannel->nSubStreamRight, 0);
    EXPECT_EQ(pChannel->nOnline, 0);
}

TEST(DeviceDirectory, EntriesWithoutCodesOrRepeatedAreSkippedAndReported)
{
    // Three devices are kept from this input: the first D1, and D2 with only C3. Everything else
    // is dropped.
    const char* const kBroken = R"({"devices": [
      "not an object", 42, null,
      {"name": "no code"},
      {"code": "", "name": "empty code"},
      {"code": "D1", "channels": [{"code": "C1"}, {"name": "no code"}, 7, {"code": "C1"}, {"code": "C2"}]},
      {"code": "D1", "channels": [{"code": "C9"}]},
      {"code": "D2", "channels": [{"code": "C2"}, {"code": "C3"}]}
    ]})";
    Quorin::CDeviceDirectory directory;
    std::vector<std::string> vecProblem;
    ASSERT_TRUE(Quorin::CDeviceDirectory::FromJson(Parse(kBroken), directory, vecProblem));
    ASSERT_EQ(directory.GetDevices().size(), 2u);
    EXPECT_EQ(directory.GetDevices()[0].vecChannelCode, (std::vector<std::string>{"C1", "C2"}));
    EXPECT_EQ(directory.GetDevices()[1].vecChannelCode, (std::vector<std::string>{"C3"}));
    // C2 belongs to the first D1. The later D2 entry for C2 is a repeat and is skipped.
    EXPECT_EQ(directory.FindChannel("C2")->strDevCode, "D1");
    // Among D1's entries only C1 and C2 are kept: the one without a code, the 7 and the second C1
    // are dropped, so C2's position is 1.
    EXPECT_EQ(directory.FindChannel("C2")->nIndex, 1);
    EXPECT_EQ(directory.FindChannel("C3")->nIndex, 0); // positions count the channels kept
    // C9 is lost together with the repeated D1 device that holds it.
    EXPECT_EQ(directory.FindChannel("C9"), nullptr);
    // At least nine problems are reported: the three non-object devices, the missing code, the
    // empty code, the channel without a code, the 7, the repeated C1 and the repeated D1. The
    // repeated C2 makes a tenth, hence GE.
    EXPECT_GE(vecProblem.size(), 9u);
}

TEST(DeviceDirectory, DataWithoutDeviceArrayIsRefused)
{
    // None of these has an array under "devices" (null, an array, an empty object, an object or
    // string for devices, a number). Each must be refused with at least one problem reported.
    for (const char* pText : {"null", "[]", "{}", R"({"devices": {}})", R"({"devices": "x"})", "3"}) {
        Quorin::CDeviceDirectory directory;
        std::vector<std::string> vecProblem;
        EXPECT_FALSE(Quorin::CDeviceDirectory::FromJson(Parse(pText), directory, vecProblem)) << pText;
        EXPECT_FALSE(vecProblem.empty());
    }
    Quorin::CDeviceDirectory empty;
    std::vector<std::string> vecProblem;
    // An empty device array is still accepted and gives an empty directory.
    EXPECT_TRUE(Quorin::CDeviceDirectory::FromJson(Parse(R"({"devices": []})"), empty, vecProblem));
    EXPECT_TRUE(empty.GetDevices().empty());
}

TEST(DeviceDirectory, EqualityNoticesEveryChange)
{
    Quorin::CDeviceDirectory base;
    std::vector<std::string> vecProblem;
    ASSERT_TRUE(Quorin::CDeviceDirectory::FromJson(Parse(kTree), base, vecProblem));
    Quorin::CDeviceDirectory same;
    ASSERT_TRUE(Quorin::CDeviceDirectory::FromJson(Parse(kTree), same, vecProblem));
    EXPECT_TRUE(base == same);

    // Each edit changes exactly one field. A channel name; D3's online flag, since only D3's
    // "online" is followed by the "channels" line, while D1's is followed by "vendor"; D1's
    // channel flags; and D3's type. "\"type\": 2" appears only on D3.
    const std::vector<std::pair<std::string, std::string>> edits = {
        {"\"name\": \"Lobby 2\"", "\"name\": \"Lobby two\""},
        {"\"online\": 0,\n     \"channels\"", "\"online\": 1,\n     \"channels\""},
        {"\"flags\": 1", "\"flags\": 0"},
        {"\"type\": 2", "\"type\": 3"},
    };
    for (const auto& edit : edits) {
        std::string strText = kTree;
        const size_t nPos = strText.find(edit.first);
        // If kTree stops containing the search text, the test stops here instead of comparing two
        // identical trees.
        ASSERT_NE(nPos, std::string::npos) << edit.first;
        strText.replace(nPos, edit.first.size(), edit.second);
        Quorin::CDeviceDirectory changed;
        ASSERT_TRUE(Quorin::CDeviceDirectory::FromJson(Parse(strText), changed, vecProblem));
        // Uses != so that both equality operators are exercised.
        EXPECT_TRUE(base != changed) << edit.second;
    }
}

} // namespace
