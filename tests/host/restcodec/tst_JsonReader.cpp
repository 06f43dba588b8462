// The one reader of JSON from a platform or camera: bounded size and nesting, one value only, and member
// conversions that refuse what does not fit instead of throwing (jsoncpp's own accessors throw or assert).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kvl/CJsonReader.h"

using kvl::CJsonReader;

namespace {

struct ParseCase
{
    const char* szName;
    std::string strText;
    bool bOk;
    // The depth passed to Parse; by default the reader's own kMaxDepth.
    int nMaxDepth = CJsonReader::kMaxDepth; // the caller's own, shallower limit
};

class JsonReaderParse : public ::testing::TestWithParam<ParseCase>
{};

// The value starts as 42, so a refused text must actively leave it null.
TEST_P(JsonReaderParse, AcceptsOneBoundedValueOnly)
{
    Json::Value value(42);
    const ParseCase& c = GetParam();
    EXPECT_EQ(CJsonReader::Parse(c.strText, value, "test text", CJsonReader::kMaxBytes, c.nMaxDepth), c.bOk);
    if (!c.bOk) {
        EXPECT_TRUE(value.isNull()) << "a refused text leaves no partial value behind";
    }
}

// Depth rows: kMaxDepth - 1 nested arrays pass, 200 fail by default, and 40 pass by default, so
// kMaxDepth lies between 41 and 200. With 32 as the limit, 31 levels pass and 40 fail. Passing
// 1000 still refuses 200 levels, so a limit above kMaxDepth is held to kMaxDepth. Rows are named
// after szName.
INSTANTIATE_TEST_SUITE_P(
    Table, JsonReaderParse,
    ::testing::Values(
        ParseCase{"object", R"({"code":1000,"data":[1,2]})", true}, ParseCase{"trailing_space", "{\"a\":1} \r\n", true},
        ParseCase{"at_depth_limit",
                  std::string(CJsonReader::kMaxDepth - 1, '[') + std::string(CJsonReader::kMaxDepth - 1, ']'), true},
        ParseCase{"deep_array_1001", std::string(1001, '['), false},
        ParseCase{"deep_closed_array", std::string(200, '[') + std::string(200, ']'), false},
        ParseCase{"deep_in_object", "{\"a\":" + std::string(5000, '[') + "}", false},
        ParseCase{"trailing_text", "{\"a\":1} junk", false}, ParseCase{"two_values", "{} {}", false},
        ParseCase{"empty", "", false}, ParseCase{"leading_comment", "/* note */ {\"a\":1}", false},
        ParseCase{"truncated", "{\"a\":[1,2", false},
        ParseCase{"within_a_shallower_limit", std::string(31, '[') + std::string(31, ']'), true, 32},
        ParseCase{"beyond_a_shallower_limit", std::string(40, '[') + std::string(40, ']'), false, 32},
        ParseCase{"beyond_the_limit_of_another_caller", std::string(40, '[') + std::string(40, ']'), true},
        ParseCase{"a_deeper_limit_is_the_readers", std::string(200, '[') + std::string(200, ']'), false, 1000}),
    [](const ::testing::TestParamInfo<ParseCase>& row) { return std::string(row.param.szName); });

// The text is 104 bytes: a bound of 50 refuses it, and a bound equal to its size accepts it.
TEST(JsonReader, RefusesTextLongerThanTheBoundWithoutReadingIt)
{
    const std::string strText = "[" + std::string(100, ' ') + "1]";
    Json::Value value;
    EXPECT_FALSE(CJsonReader::Parse(strText, value, "test text", 50));
    EXPECT_TRUE(CJsonReader::Parse(strText, value, "test text", strText.size()));
}

// ParseObject accepts only a JSON object; arrays and strings are refused.
TEST(JsonReader, ParseObjectRefusesOtherKinds)
{
    Json::Value value;
    EXPECT_TRUE(CJsonReader::ParseObject("{}", value, "test text"));
    EXPECT_FALSE(CJsonReader::ParseObject("[]", value, "test text"));
    EXPECT_FALSE(CJsonReader::ParseObject("\"text\"", value, "test text"));
}

struct IntCase
{
    const char* szName;
    // Each row also gives the expected result and value for MemberInt and MemberInt64.
    const char* szMember; // the JSON text of member "v"
    bool bInt;
    int nInt;
    bool bInt64;
    int64_t nInt64;
};

class JsonReaderNumbers : public ::testing::TestWithParam<IntCase>
{};

// -7 is a marker: if it is still there, a refused conversion did not touch its target.
TEST_P(JsonReaderNumbers, ConvertOnlyWhatFits)
{
    const IntCase& c = GetParam();
    Json::Value object;
    ASSERT_TRUE(CJsonReader::Parse(std::string("{\"v\":") + c.szMember + "}", object, "test text"));
    int nValue = -7;
    EXPECT_EQ(CJsonReader::MemberInt(object, "v", nValue), c.bInt);
    EXPECT_EQ(nValue, c.bInt ? c.nInt : -7) << "a refused conversion leaves the target as it was";
    int64_t nValue64 = -7;
    EXPECT_EQ(CJsonReader::MemberInt64(object, "v", nValue64), c.bInt64);
    EXPECT_EQ(nValue64, c.bInt64 ? c.nInt64 : -7);
}

// 2147483648 fits int64 but not int. 3.0 converts, 2.5 does not. Values beyond int64, whether
// integer text or doubles such as 1e300 and 9223372036854775808.0, fail both conversions, as do
// strings, booleans, arrays and null.
INSTANTIATE_TEST_SUITE_P(
    Table, JsonReaderNumbers,
    ::testing::Values(IntCase{"small", "12", true, 12, true, 12}, IntCase{"negative", "-3", true, -3, true, -3},
                      IntCase{"whole_double", "3.0", true, 3, true, 3}, IntCase{"fraction", "2.5", false, 0, false, 0},
                      IntCase{"int_max", "2147483647", true, 2147483647, true, 2147483647},
                      IntCase{"past_int", "2147483648", false, 0, true, 2147483648LL},
                      IntCase{"past_int64", "10000000000000000000", false, 0, false, 0},
                      IntCase{"uint64_max", "18446744073709551615", false, 0, false, 0},
                      IntCase{"huge_double", "1e300", false, 0, false, 0},
                      IntCase{"double_two_pow_63", "9223372036854775808.0", false, 0, false, 0},
                      IntCase{"text", "\"12\"", false, 0, false, 0}, IntCase{"bool", "true", false, 0, false, 0},
                      IntCase{"array", "[1]", false, 0, false, 0}, IntCase{"null", "null", false, 0, false, 0}),
    [](const ::testing::TestParamInfo<IntCase>& row) { return std::string(row.param.szName); });

// Member lookups on an array give "missing" rather than throwing; value[2] is the object that
// holds "x".
TEST(JsonReader, MembersOfValuesThatAreNoObjectsAreMissingNotExceptions)
{
    Json::Value value;
    ASSERT_TRUE(CJsonReader::Parse("[1,\"a\",{\"x\":\"y\"}]", value, "test text"));
    std::string strText;
    EXPECT_EQ(CJsonReader::Member(value, "x"), nullptr);
    EXPECT_TRUE(CJsonReader::MemberOrNull(value, "x").isNull());
    EXPECT_FALSE(CJsonReader::MemberString(value, "x", strText));
    EXPECT_EQ(CJsonReader::IntOr(value, "x", 5), 5);
    EXPECT_EQ(CJsonReader::StringOr(value[2], "x", "none"), "y");
    EXPECT_EQ(CJsonReader::Text(value[2], "x"), "y");
}

// Text returns strings as they are and whole numbers as decimal text, even above int64, as in "c";
// a fraction or an array gives the empty string.
TEST(JsonReader, TextOfWholeNumbersAndNothingElse)
{
    Json::Value object;
    ASSERT_TRUE(CJsonReader::Parse(R"({"a":"t","b":-12,"c":18446744073709551615,"d":1.5,"e":[1]})", object, "t"));
    EXPECT_EQ(CJsonReader::Text(object, "a"), "t");
    EXPECT_EQ(CJsonReader::Text(object, "b"), "-12");
    EXPECT_EQ(CJsonReader::Text(object, "c"), "18446744073709551615");
    EXPECT_EQ(CJsonReader::Text(object, "d"), "");
    EXPECT_EQ(CJsonReader::Text(object, "e"), "");
}

} // namespace
