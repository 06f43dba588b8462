// The table-driven REST codec: records to JSON bodies and URIs, answer data back into records, and the
// ownership of the codec strings inside records (the ASan build reports any string that leaks).
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <json/json.h>

#include "orvex/RestCodec.h"

using namespace Orvex;

namespace {

// A record with every member kind: an int, a string guarded by a presence flag, a plain string, an int
// after a string (alignment gap before it).
struct SampleRecord
{
    // The offsets in these comments hold for an 8-byte const_string. SampleInfo uses offsetof, so
    // it is right either way.
    int32_t nCount;          // 0  "count"
    // When non-zero, "note" is sent. When a parse finds "note", it sets this flag to 1, as the
    // allMembers parse case expects.
    int32_t hasFieldOf_note; // 4  guards "note"
    const_string note;       // 8  "note"
    const_string name;       // 16 "name"
    int32_t nLevel;          // 24 "level"
};

const MetaInfo* SampleInfo()
{
    // A function-local static builds the descriptor once, on the first call. Later calls return
    // the same pointer, and nothing here frees it.
    static MetaInfo* s_pInfo = [] {
        MetaInfo* pInfo = metainfo_create(sizeof(SampleRecord));
        // The results of metainfo_add_member go unchecked here. The MetaInfo test shows that each
        // of these members is accepted with 0.
        metainfo_add_member(pInfo, offsetof(SampleRecord, nCount), MetaMember_Int32, "count", 0);
        // The flag is named hasFieldOf_ plus the name of the member it guards, the same pattern
        // the placeholder uses for "_nouse".
        metainfo_add_member(pInfo, offsetof(SampleRecord, hasFieldOf_note), MetaMember_PresenceFlag, "hasFieldOf_note",
                            0);
        metainfo_add_member(pInfo, offsetof(SampleRecord, note), MetaMember_String, "note", 0);
        metainfo_add_member(pInfo, offsetof(SampleRecord, name), MetaMember_String, "name", 0);
        metainfo_add_member(pInfo, offsetof(SampleRecord, nLevel), MetaMember_Int32, "level", 0);
        return pInfo;
    }();
    return s_pInfo;
}

// The record used for messages with no fields. With its flag at 0, it gives the body "{}" and adds
// nothing to a URI.
struct Placeholder
{
    int32_t hasFieldOf_nouse;
    int32_t _nouse;
};

const MetaInfo* PlaceholderInfo()
{
    static MetaInfo* s_pInfo = [] {
        MetaInfo* pInfo = metainfo_create(sizeof(Placeholder));
        // Literal offsets 0 and 4 match the two int32 fields of Placeholder.
        metainfo_add_member(pInfo, 0, MetaMember_PresenceFlag, "hasFieldOf_nouse", 0);
        metainfo_add_member(pInfo, 4, MetaMember_Int32, "_nouse", 0);
        return pInfo;
    }();
    return s_pInfo;
}

// A record whose strings are released when the test ends, whatever it asserted.
template <typename Record>
struct OwnedRecord
{
    // Zeroes the whole record so every string handle starts null. The destructor then releases
    // only the strings a test set.
    explicit OwnedRecord(const MetaInfo* pRecordInfo)
        : pInfo(pRecordInfo)
    {
        std::memset(&record, 0, sizeof(record));
    }
    // Runs even when a failed ASSERT returned early from the test, so strings never outlive it.
    ~OwnedRecord() { object_clear(&record, pInfo); }
    // Copying is deleted because two owners would clear the same strings.
    OwnedRecord(const OwnedRecord&) = delete;
    OwnedRecord& operator=(const OwnedRecord&) = delete;
    Record* operator->() { return &record; }
    Record record;
    const MetaInfo* pInfo;
};

// A request head with room for nothing after it: the URI tests only touch its URI slot.
struct OwnedRequest
{
    explicit OwnedRequest(const char* szUri)
    {
        std::memset(&head, 0, sizeof(head));
        head.strUri = const_string_new(szUri);
    }
    // Releases whatever handle head.strUri holds at the end, including one that
    // kvs_request_build_uri put there.
    ~OwnedRequest() { const_string_clear(head.strUri); }
    std::string Uri() const { return const_string_data(head.strUri); }
    PSDKRequest head;
};

// A response head carrying data text, as the pass-through leaves it.
struct OwnedResponse
{
    // szData may be null, as in the noData case. const_string_new(nullptr) gives null, so the head
    // then carries no data.
    explicit OwnedResponse(const char* szData)
    {
        std::memset(&head, 0, sizeof(head));
        head.strData = const_string_new(szData);
    }
    ~OwnedResponse() { const_string_clear(head.strData); }
    PSDKResponse head;
};

// Copies the text out. A null handle reads as "", which is how the parse tests compare an unset
// note.
std::string Text(const_string str)
{
    return const_string_data(str);
}

Json::Value ParseJson(const std::string& strText)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> pReader(builder.newCharReader());
    std::string strErrors;
    // Reads the whole string. A parse failure is reported with the text, but the caller still gets
    // the value back.
    EXPECT_TRUE(pReader->parse(strText.data(), strText.data() + strText.size(), &value, &strErrors)) << strText;
    return value;
}

} // namespace

// A null text gives a null handle, and a null handle reads as "" and clears as a no-op. An empty
// text still gets a real handle, so null and "" stay distinct.
TEST(ConstString, NullIsEmptyAndTextIsCopied)
{
    EXPECT_EQ(const_string_new(nullptr), nullptr);
    EXPECT_STREQ(const_string_data(nullptr), "");
    const_string_clear(nullptr);

    char szBuffer[] = "体温 \"37.9\"";
    const_string str = const_string_new(szBuffer);
    // Changing the source buffer afterwards must not change the handle's text.
    szBuffer[0] = 'x'; // the handle owns its own copy
    EXPECT_EQ(Text(str), "体温 \"37.9\"");
    const_string_clear(str);

    const_string strEmpty = const_string_new("");
    ASSERT_NE(strEmpty, nullptr);
    EXPECT_STREQ(const_string_data(strEmpty), "");
    const_string_clear(strEmpty);
}

// In a 16-byte record on a 64-bit build, "b" covers bytes 8 to 15. So "c" at 12 overlaps it, "d"
// at 16 ends past the record, and "e" wraps when 4 is added to its offset. Kind 1 is not a member
// kind. The flag at 4 fits into the gap between "a" and "b".
TEST(MetaInfo, RefusesMembersOutsideTheRecordUnknownKindsAndOverlaps)
{
    MetaInfo* pInfo = metainfo_create(16);
    ASSERT_NE(pInfo, nullptr);
    EXPECT_EQ(metainfo_size(pInfo), 16u);
    EXPECT_EQ(metainfo_add_member(pInfo, 0, MetaMember_Int32, "a", 0), 0);
    EXPECT_EQ(metainfo_add_member(pInfo, 8, MetaMember_String, "b", 0), 0);
    EXPECT_EQ(metainfo_add_member(pInfo, 12, MetaMember_Int32, "c", 0), -1) << "overlaps b";
    EXPECT_EQ(metainfo_add_member(pInfo, 16, MetaMember_Int32, "d", 0), -1) << "past the end";
    EXPECT_EQ(metainfo_add_member(pInfo, SIZE_MAX - 2, MetaMember_Int32, "e", 0), -1) << "offset wraps";
    EXPECT_EQ(metainfo_add_member(pInfo, 4, 1, "f", 0), -1) << "unknown kind";
    EXPECT_EQ(metainfo_add_member(pInfo, 4, MetaMember_Int32, nullptr, 0), -1);
    EXPECT_EQ(metainfo_add_member(nullptr, 0, MetaMember_Int32, "g", 0), -1);
    EXPECT_EQ(metainfo_add_member(pInfo, 4, MetaMember_PresenceFlag, "hasFieldOf_b", 0), 0);
    EXPECT_EQ(metainfo_size(nullptr), 0u);
}

// With the flag at 0, the only member is skipped and the body is "{}". Setting the flag sends
// "_nouse" with its value 0.
TEST(RequestBody, PlaceholderGivesEmptyObject)
{
    Placeholder placeholder{};
    const_string strBody = vsl_request_build(&placeholder, PlaceholderInfo());
    EXPECT_EQ(Text(strBody), "{}");
    const_string_clear(strBody);

    // Its flag guards "_nouse": set, the member is sent.
    placeholder.hasFieldOf_nouse = 1;
    strBody = vsl_request_build(&placeholder, PlaceholderInfo());
    EXPECT_EQ(Text(strBody), "{\"_nouse\":0}");
    const_string_clear(strBody);

    // A null record or a null descriptor gives no body at all, not "{}".
    EXPECT_EQ(vsl_request_build(nullptr, PlaceholderInfo()), nullptr);
    EXPECT_EQ(vsl_request_build(&placeholder, nullptr), nullptr);
}

// Record -> body text -> answer data -> fresh record gives back every member that was sent.
struct RoundTripCase
{
    const char* szName;
    int32_t nCount;
    // Sets only the flag. The note text is stored either way, so flagOff checks that a set note
    // stays out of the body.
    bool bNote;
    const char* szNote;
    const char* szTextName;
    int32_t nLevel;
};

class RoundTrip : public testing::TestWithParam<RoundTripCase>
{};

TEST_P(RoundTrip, BodyTextReadsBackIntoTheSameRecord)
{
    const RoundTripCase& c = GetParam();
    OwnedRecord<SampleRecord> source(SampleInfo());
    source->nCount = c.nCount;
    source->hasFieldOf_note = c.bNote ? 1 : 0;
    source->note = const_string_new(c.szNote);
    source->name = const_string_new(c.szTextName);
    source->nLevel = c.nLevel;

    const_string strBody = vsl_request_build(&source.record, SampleInfo());
    ASSERT_NE(strBody, nullptr);
    const std::string strText = Text(strBody);
    const_string_clear(strBody);

    const Json::Value json = ParseJson(strText);
    ASSERT_TRUE(json.isObject()) << strText;
    EXPECT_EQ(json.isMember("note"), c.bNote) << strText;
    EXPECT_FALSE(json.isMember("hasFieldOf_note")) << "flags are not members: " << strText;
    // count, name and level are always written, and note is added when flagged: 4 members,
    // otherwise 3.
    EXPECT_EQ(json.size(), c.bNote ? 4u : 3u) << strText;

    // The body text is fed back as answer data, in the strData slot the pass-through fills.
    OwnedResponse response(strText.c_str());
    OwnedRecord<SampleRecord> target(SampleInfo());
    ASSERT_EQ(kvs_response_parse(&response.head, &target.record, SampleInfo()), 0);
    EXPECT_EQ(target->nCount, c.nCount);
    EXPECT_EQ(target->nLevel, c.nLevel);
    EXPECT_EQ(Text(target->name), c.szTextName);
    EXPECT_EQ(target->hasFieldOf_note, c.bNote ? 1 : 0);
    // Without the note member, the fresh record keeps a null note, which Text reads as "".
    EXPECT_EQ(Text(target->note), c.bNote ? std::string(c.szNote) : std::string());
}

// The naming lambda turns szName into the test's name, so each szName must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Codec, RoundTrip,
    testing::Values(RoundTripCase{"plain", 7, true, "note", "name", 1},
                    RoundTripCase{"flagOff", 7, false, "not sent", "name", 2},
                    RoundTripCase{"empty", 0, true, "", "", 0},
                    RoundTripCase{"limits", INT32_MIN, true, "n", "m", INT32_MAX},
                    RoundTripCase{"chinese", 3, true, "已确认，体温复测正常", "张三", 2},
                    RoundTripCase{"quotesAndBackslashes", 1, true, "say \"hi\" \\ C:\\temp\\", "a\"b\\c", 5},
                    RoundTripCase{"controlsAndSlash", 1, true, "line1\nline2\ttab\r/\x01", "</script>", 4},
                    RoundTripCase{"emoji", 1, true, "\xF0\x9F\x8C\xA1 38.5\xE2\x84\x83", "x", 1}),
    [](const testing::TestParamInfo<RoundTripCase>& caseInfo) { return std::string(caseInfo.param.szName); });

// The digits "42" in a string stay a JSON string, while the int stays a number. The unset level is
// still written as 0, but note with its flag at 0 is left out.
TEST(RequestBody, WritesIntsAsNumbersAndStringsAsStrings)
{
    OwnedRecord<SampleRecord> record(SampleInfo());
    record->nCount = 42;
    record->name = const_string_new("42");
    const_string strBody = vsl_request_build(&record.record, SampleInfo());
    const Json::Value json = ParseJson(Text(strBody));
    const_string_clear(strBody);
    EXPECT_TRUE(json["count"].isInt());
    EXPECT_TRUE(json["name"].isString());
    EXPECT_EQ(json["name"].asString(), "42");
    EXPECT_EQ(json["level"].asInt(), 0);
    EXPECT_FALSE(json.isMember("note"));
}

// ---- URI: path parameters and query string ----

struct QueryRecord
{
    // QueryInfo registers literal offsets 0, 8 and 12, which match this layout only with an 8-byte
    // const_string.
    const_string alarmCode;  // 0
    int32_t hasFieldOf_page; // 8
    int32_t nPage;           // 12 "page"
};

const MetaInfo* QueryInfo()
{
    static MetaInfo* s_pInfo = [] {
        MetaInfo* pInfo = metainfo_create(sizeof(QueryRecord));
        metainfo_add_member(pInfo, 0, MetaMember_String, "alarmCode", 0);
        metainfo_add_member(pInfo, 8, MetaMember_PresenceFlag, "hasFieldOf_page", 0);
        metainfo_add_member(pInfo, 12, MetaMember_Int32, "page", 0);
        return pInfo;
    }();
    return s_pInfo;
}

struct QueryCase
{
    const char* szName;
    const char* szUri;
    const char* szAlarmCode;
    bool bPage;
    int32_t nPage;
    const char* szExpected;
};

class QueryString : public testing::TestWithParam<QueryCase>
{};

// The path record is a Placeholder, so only query members change the URI. page is appended only
// when its flag is set.
TEST_P(QueryString, IsPercentEncodedAndAppended)
{
    const QueryCase& c = GetParam();
    OwnedRequest request(c.szUri);
    OwnedRecord<QueryRecord> query(QueryInfo());
    query->alarmCode = const_string_new(c.szAlarmCode);
    query->hasFieldOf_page = c.bPage ? 1 : 0;
    query->nPage = c.nPage;
    Placeholder path{};
    ASSERT_EQ(kvs_request_build_uri(&request.head, &path, PlaceholderInfo(), &query.record, QueryInfo()), 0);
    EXPECT_EQ(request.Uri(), c.szExpected);
}

// Letters, digits and "-._~" pass unchanged. Every other byte, each UTF-8 byte included, becomes
// "%" and two upper-case hex digits, e.g. a space becomes %20 and "%" becomes %25. An existing
// query gets "&" before the new members, and a bare trailing "?" gets none.
INSTANTIATE_TEST_SUITE_P(
    Codec, QueryString,
    testing::Values(QueryCase{"plain", "/a/b", "A1", false, 0, "/a/b?alarmCode=A1"},
                    QueryCase{"unreservedKept", "/a", "Az09-._~", false, 0, "/a?alarmCode=Az09-._~"},
                    QueryCase{"reservedEncoded", "/a", "x y&z=1?#/+%", false, 0,
                              "/a?alarmCode=x%20y%26z%3D1%3F%23%2F%2B%25"},
                    QueryCase{"utf8Encoded", "/a", "温度", false, 0, "/a?alarmCode=%E6%B8%A9%E5%BA%A6"},
                    QueryCase{"quotesEncoded", "/a", "\"\\'", false, 0, "/a?alarmCode=%22%5C%27"},
                    QueryCase{"emptyValue", "/a", "", false, 0, "/a?alarmCode="},
                    QueryCase{"flaggedIntOn", "/a", "A1", true, -3, "/a?alarmCode=A1&page=-3"},
                    QueryCase{"existingQuery", "/a?x=1", "A1", false, 0, "/a?x=1&alarmCode=A1"},
                    QueryCase{"existingBareQuestionMark", "/a?", "A1", false, 0, "/a?alarmCode=A1"}),
    [](const testing::TestParamInfo<QueryCase>& caseInfo) { return std::string(caseInfo.param.szName); });

// Placeholder records, or none at all, leave the URI unchanged. Only a null request fails, with
// -1.
TEST(RequestUri, PlaceholderRecordsLeaveTheUriAsItIs)
{
    OwnedRequest request("/videoService/eventCenter/messages/subscribeAddress");
    Placeholder path{};
    Placeholder query{};
    ASSERT_EQ(kvs_request_build_uri(&request.head, &path, PlaceholderInfo(), &query, PlaceholderInfo()), 0);
    EXPECT_EQ(request.Uri(), "/videoService/eventCenter/messages/subscribeAddress");

    ASSERT_EQ(kvs_request_build_uri(&request.head, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(request.Uri(), "/videoService/eventCenter/messages/subscribeAddress");
    EXPECT_EQ(kvs_request_build_uri(nullptr, &path, PlaceholderInfo(), &query, PlaceholderInfo()), -1);
}

struct PathRecord
{
    const_string alarmId; // 0
    int32_t nPlan;        // 8
};

const MetaInfo* PathInfo()
{
    static MetaInfo* s_pInfo = [] {
        MetaInfo* pInfo = metainfo_create(sizeof(PathRecord));
        metainfo_add_member(pInfo, 0, MetaMember_String, "alarmId", 0);
        metainfo_add_member(pInfo, 8, MetaMember_Int32, "plan", 0);
        return pInfo;
    }();
    return s_pInfo;
}

// Every {alarmId} is replaced, and {plan} takes 12 as decimal text. Encoding the value keeps "/",
// "?" and braces from changing the path. Unknown names stay as written, and placeholders after "?"
// are left alone.
TEST(RequestUri, PathParametersAreSubstitutedEncodedAndOnlyInThePath)
{
    struct Case
    {
        const char* szUri;
        const char* szAlarmId;
        const char* szExpected;
    };
    const Case cases[] = {
        {"/alarm/{alarmId}/plan/{plan}", "A1", "/alarm/A1/plan/12"},
        {"/alarm/{alarmId}/again/{alarmId}", "A1", "/alarm/A1/again/A1"},
        // A value cannot add segments or start a query.
        {"/alarm/{alarmId}", "../x?y=1", "/alarm/..%2Fx%3Fy%3D1"},
        {"/alarm/{alarmId}", "{alarmId}", "/alarm/%7BalarmId%7D"},
        {"/alarm/{alarmId}", "报警", "/alarm/%E6%8A%A5%E8%AD%A6"},
        {"/alarm/{unknown}", "A1", "/alarm/{unknown}"},
        {"/alarm?id={alarmId}", "A1", "/alarm?id={alarmId}"},
    };
    for (const Case& c : cases) {
        OwnedRequest request(c.szUri);
        OwnedRecord<PathRecord> path(PathInfo());
        path->alarmId = const_string_new(c.szAlarmId);
        path->nPlan = 12;
        Placeholder query{};
        ASSERT_EQ(kvs_request_build_uri(&request.head, &path.record, PathInfo(), &query, PlaceholderInfo()), 0);
        EXPECT_EQ(request.Uri(), c.szExpected) << c.szUri << " with " << c.szAlarmId;
    }
}

// ---- Answer data into the body record ----

struct ParseCase
{
    const char* szName;
    const char* szData; // null: the answer had no data
    int nResult;
    int32_t nCount; // expected; the record starts as {count 99, name "old"}
    const char* szNote;
    int32_t nNoteFlag;
    const char* szTextName;
    int32_t nLevel;
};

class ResponseParse : public testing::TestWithParam<ParseCase>
{};

// Each case starts with count 99 and name "old", with note, flag and level at 0. The parse changes
// only members that are present with a matching JSON type.
TEST_P(ResponseParse, FillsWhatIsThereWithTheRightType)
{
    const ParseCase& c = GetParam();
    OwnedResponse response(c.szData);
    OwnedRecord<SampleRecord> body(SampleInfo());
    body->nCount = 99;
    body->name = const_string_new("old");
    EXPECT_EQ(kvs_response_parse(&response.head, &body.record, SampleInfo()), c.nResult);
    EXPECT_EQ(body->nCount, c.nCount);
    EXPECT_EQ(Text(body->note), c.szNote);
    EXPECT_EQ(body->hasFieldOf_note, c.nNoteFlag);
    EXPECT_EQ(Text(body->name), c.szTextName);
    EXPECT_EQ(body->nLevel, c.nLevel);
}

// 4294967296 and -2147483649 fall outside int32 and are refused. 2.5 is refused, while 3.0 is
// taken as 3. Array or string data returns 0 and fills nothing. Text that is not one complete JSON
// value returns -1 and leaves the record as it was.
INSTANTIATE_TEST_SUITE_P(
    Codec, ResponseParse,
    testing::Values(
        ParseCase{"noData", nullptr, 0, 99, "", 0, "old", 0},
        ParseCase{"allMembers", R"({"count":1,"note":"n","name":"张三","level":-2})", 0, 1, "n", 1, "张三", -2},
        ParseCase{"missingMembersUntouched", R"({"level":3})", 0, 99, "", 0, "old", 3},
        ParseCase{"extraMembersIgnored", R"({"other":[1,2],"name":"x"})", 0, 99, "", 0, "x", 0},
        ParseCase{"wrongTypesUntouched", R"({"count":"5","note":5,"name":null,"level":true})", 0, 99, "", 0, "old", 0},
        ParseCase{"objectsAndArraysAreWrongTypes", R"({"name":{"a":1},"count":[1]})", 0, 99, "", 0, "old", 0},
        ParseCase{"intOutOfRange", R"({"count":4294967296,"level":-2147483649})", 0, 99, "", 0, "old", 0},
        ParseCase{"fractionRefusedWholeDoubleTaken", R"({"count":2.5,"level":3.0})", 0, 99, "", 0, "old", 3},
        ParseCase{"escapes", R"({"name":"a\"b\\c\u4e2d\n"})", 0, 99, "", 0, "a\"b\\c中\n", 0},
        ParseCase{"dataIsArray", "[1,2]", 0, 99, "", 0, "old", 0},
        ParseCase{"dataIsString", "\"text\"", 0, 99, "", 0, "old", 0},
        ParseCase{"notJson", "{\"count\":1", -1, 99, "", 0, "old", 0},
        ParseCase{"trailingText", "{\"count\":1} x", -1, 99, "", 0, "old", 0},
        ParseCase{"emptyText", "", -1, 99, "", 0, "old", 0},
        ParseCase{"plainWords", "internal error", -1, 99, "", 0, "old", 0}),
    [](const testing::TestParamInfo<ParseCase>& caseInfo) { return std::string(caseInfo.param.szName); });

TEST(ResponseParse, RefusesMissingRecordOrDescriptor)
{
    OwnedResponse response("{}");
    SampleRecord body{};
    // A null head, record or descriptor each give -1.
    EXPECT_EQ(kvs_response_parse(nullptr, &body, SampleInfo()), -1);
    EXPECT_EQ(kvs_response_parse(&response.head, nullptr, SampleInfo()), -1);
    EXPECT_EQ(kvs_response_parse(&response.head, &body, nullptr), -1);
}

TEST(ResponseParse, DeeplyNestedDataIsRefusedWithoutCrashing)
{
    // 100000 nested arrays must make the parse return -1 and not crash.
    const std::string strDeep = std::string(100000, '[') + std::string(100000, ']');
    OwnedResponse response(strDeep.c_str());
    OwnedRecord<SampleRecord> body(SampleInfo());
    EXPECT_EQ(kvs_response_parse(&response.head, &body.record, SampleInfo()), -1);
}

// ---- Copy and clear ----

TEST(ObjectCopy, DuplicatesStringsSoBothRecordsLiveApart)
{
    OwnedRecord<SampleRecord> source(SampleInfo());
    source->nCount = 5;
    source->hasFieldOf_note = 1;
    source->note = const_string_new("备注 \"x\"");
    // A null name checks that a copy keeps null handles null.
    source->name = nullptr;
    source->nLevel = 9;

    OwnedRecord<SampleRecord> copy(SampleInfo());
    // Ints and flags are copied as values, and each string gets its own copy, so the two note
    // handles differ.
    object_copy(&copy.record, &source.record, SampleInfo());
    EXPECT_NE(copy->note, source->note);
    EXPECT_EQ(copy->name, nullptr) << "a null string stays null";

    // Clearing releases strings and sets them to null but keeps ints. A second clear then finds
    // only null handles.
    object_clear(&source.record, SampleInfo());
    EXPECT_EQ(source->note, nullptr);
    EXPECT_EQ(source->nCount, 5) << "clear releases strings only";
    object_clear(&source.record, SampleInfo()); // a second clear is harmless

    // The copy is intact after the source was cleared, which shows the two records share no
    // string.
    EXPECT_EQ(copy->nCount, 5);
    EXPECT_EQ(copy->hasFieldOf_note, 1);
    EXPECT_EQ(Text(copy->note), "备注 \"x\"");
    EXPECT_EQ(copy->nLevel, 9);

    // Copying a record onto itself must keep its text. A null record or a null descriptor makes
    // copy and clear do nothing.
    object_copy(&copy.record, &copy.record, SampleInfo()); // onto itself: nothing changes, nothing leaks
    EXPECT_EQ(Text(copy->note), "备注 \"x\"");
    object_copy(nullptr, &copy.record, SampleInfo());
    object_clear(nullptr, SampleInfo());
    object_clear(&copy.record, nullptr);
}
