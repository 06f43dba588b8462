// Small readers of platform answers: PTZ presets and talk sessions. Each answer is read as the platform session
// reads every answer (PlatformReply::ReadBody), then by the service's reader; members of the wrong kind or
// beyond an int are refused, never an exception.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mekan/CPtzPresetReader.h"
#include "orvex/PlatformReply.h"
#include "vocel/CTalkSessionAnswer.h"
#include "vocel/TalkTypes.h"

namespace {

// Builds a reply the way the session does after a transfer: status and raw body are set, then
// ReadBody parses the body, which sets bJson and what GetData returns. Every case here keeps the
// default 200, so results such as busy or format refused come from the envelope's code, not from
// the HTTP status.
Orvex::PlatformReply Reply(const std::string& strBody, int nHttpStatus = 200)
{
    Orvex::PlatformReply reply;
    reply.nHttpStatus = nHttpStatus;
    reply.strBody = strBody;
    reply.ReadBody();
    return reply;
}

// Wraps a data member in a success envelope with code 1000. strData is pasted in as raw JSON, so
// it may be an object, an array or a string; for example, Ok("[1]") gives {"code": 1000, "desc":
// "ok", "data": [1]}.
std::string Ok(const std::string& strData)
{
    return R"({"code": 1000, "desc": "ok", "data": )" + strData + "}";
}

// One row: the data member, whether ReadList should return true, the preset numbers expected in
// vecPreset in order, and the guard number expected afterwards. The guard stays -1 where no usable
// guard is read.
struct PresetCase
{
    const char* szName;
    std::string strData;
    bool bList;
    std::vector<int> vecNumber; // the presets kept
    int nGuard;
};

TEST(PtzPresetReader, ListsKeepOnlyPresetsWithAUsableNumber)
{
    // In the third row only 4 survives: 10^19 and 2147483648 exceed an int, -1 is negative, "3" is
    // text and 1.5 is a fraction. The guard -7 is refused, so the guard stays -1. Entries that are
    // not objects are skipped without failing the list. ReadList returns false only when presets
    // or data is of the wrong kind.
    const PresetCase cases[] = {
        {"two presets and a guard",
         R"({"presets": [{"number": 1, "name": "Gate"}, {"number": 2}], "guard": {"number": 2}})",
         true,
         {1, 2},
         2},
        {"no guard", R"({"presets": []})", true, {}, -1},
        {"numbers beyond an int, negative, text, fractions",
         R"({"presets": [{"number": 10000000000000000000}, {"number": 2147483648}, {"number": -1},
                         {"number": "3"}, {"number": 1.5}, {"number": 4}], "guard": {"number": -7}})",
         true,
         {4},
         -1},
        {"entries and guard that are no objects", R"({"presets": [7, "x", null, [1]], "guard": "none"})", true, {}, -1},
        {"presets an object", R"({"presets": {"number": 1}})", false, {}, -1},
        {"data an array", R"([{"presets": []}])", false, {}, -1},
        {"data text", R"("presets")", false, {}, -1},
    };
    for (const PresetCase& c : cases) {
        SCOPED_TRACE(c.szName);
        const Orvex::PlatformReply reply = Reply(Ok(c.strData));
        // Every data member here is valid JSON, so a parse failure stops the row before the reader
        // is blamed.
        ASSERT_TRUE(reply.bJson);
        Mekan::CruisePresetInfo_t guard;
        Mekan::PrePointInfoVec vecPreset;
        EXPECT_EQ(Mekan::CPtzPresetReader::ReadList(reply.GetData(), guard, vecPreset), c.bList);
        std::vector<int> vecNumber;
        for (const Mekan::CruisePresetInfo_t& preset : vecPreset)
            vecNumber.push_back(preset.nNumber);
        EXPECT_EQ(vecNumber, c.vecNumber);
        EXPECT_EQ(guard.nNumber, c.nGuard);
    }
}

TEST(PtzPresetReader, AddedPresetNeedsAUsableNumber)
{
    // Each data member is paired with the number expected in nNumber. Where -1 is expected,
    // ReadAdded must also return false, because the expected return is derived as second >= 0.
    const std::pair<const char*, int> cases[] = {
        {R"({"number": 12})", 12},
        {R"({"number": "12"})", -1},
        {R"({"number": 10000000000000000000})", -1},
        {R"({"number": -3})", -1},
        {R"([12])", -1},
        {R"("12")", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        int nNumber = -1;
        EXPECT_EQ(Mekan::CPtzPresetReader::ReadAdded(Reply(Ok(c.first)).GetData(), nNumber), c.second >= 0);
        EXPECT_EQ(nNumber, c.second);
    }
}

// nAudioType is what format[0] must hold after Read. nSessionId stays at its starting 0 unless the
// start succeeds.
struct TalkCase
{
    const char* szName;
    std::string strBody;
    int nResult;
    int nSessionId; // when the start succeeds
    long nAudioType;
};

TEST(TalkSessionAnswer, OnlyASoundAnswerOpensATalk)
{
    // The 99 row still copies the audio type into format while reporting failure. A 1701 envelope
    // yields FormatRefused with the proposed type 22. A 1409 envelope yields Busy even though its
    // data is an array. Non-JSON, array and text data leave format[0] at 0.
    const TalkCase cases[] = {
        {"opened", Ok(R"({"sessionId": 7, "audioType": 2, "bits": 16, "sampleRate": 8000})"), 0, 7, 2},
        {"session beyond 64 bits", Ok(R"({"sessionId": 10000000000000000000, "audioType": 2})"),
         Vocel::Talk_Result_Failed, 0, 2},
        {"session as text", Ok(R"({"sessionId": "7", "audioType": 2})"), Vocel::Talk_Result_Failed, 0, 2},
        {"format the codec does not speak", Ok(R"({"sessionId": 7, "audioType": 99})"), Vocel::Talk_Result_Failed, 0,
         99},
        {"data an array", Ok("[7, 14, 16, 8000]"), Vocel::Talk_Result_Failed, 0, 0},
        {"data text", Ok(R"("session 7")"), Vocel::Talk_Result_Failed, 0, 0},
        {"format refused with the proposal",
         R"({"code": 1701, "desc": "format", "data": {"audioType": 22, "bits": 16, "sampleRate": 8000}})",
         Vocel::Talk_Result_FormatRefused, 0, 22},
        {"busy, data an array", R"({"code": 1409, "desc": "busy", "data": [1]})", Vocel::Talk_Result_Busy, 0, 0},
        {"not JSON", "<html>busy</html>", Vocel::Talk_Result_Failed, 0, 0},
    };
    for (const TalkCase& c : cases) {
        SCOPED_TRACE(c.szName);
        int nSessionId = 0;
        // The -1 sentinels show whether Read writes format[0]; every row expects it overwritten,
        // with 2, 99, 22 or 0.
        long format[3] = {-1, -1, -1};
        EXPECT_EQ(Vocel::CTalkSessionAnswer::Read(Reply(c.strBody), nSessionId, format), c.nResult);
        EXPECT_EQ(nSessionId, c.nSessionId);
        EXPECT_EQ(format[0], c.nAudioType);
    }
}

} // namespace
