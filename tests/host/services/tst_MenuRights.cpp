// The user's rights as the platform lists them.
#include <gtest/gtest.h>

#include <sstream>

#include "idrel/CMenuRights.h"

namespace {

// Parses text into a Json::Value. A parse error is reported as a non-fatal failure with the
// parser's message and leaves the value null.
Json::Value Parsed(const std::string& strText)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string strError;
    std::istringstream stream(strText);
    EXPECT_TRUE(Json::parseFromStream(builder, stream, &value, &strError)) << strError;
    return value;
}

// videoex has five entries, but only the first two count. The first has a numeric id, and the
// second has its id as decimal text. The third has a number as its code, the fourth is not an
// object, and the fifth has no id. tz appears only in subServices, and sca only as an empty list
// in menuRights.
const char* const kRights = R"({
  "subServices": ["vsl", "videoex", "tz"],
  "menuRights": {
    "vsl": [{"id": 2002, "code": "002002"}, {"id": 2005, "code": "002005"}],
    "videoex": [{"id": 154003001, "code": "003001"}, {"id": "154003008", "code": "003008"},
                {"id": 1, "code": 7}, "junk", {"code": "no-id"}],
    "sca": []
  }})";

struct SRightCase
{
    const char* m_szRight;
    bool m_bHeld;
};

class MenuRightExistTest : public testing::TestWithParam<SRightCase>
{};

// A right is held when written as a service, an underscore and a code of that service, or as a
// bare code. 003001 belongs to videoex, so vsl_003001 fails. An empty code fails, as does sca_,
// since sca lists nothing.
TEST_P(MenuRightExistTest, PrefixedOrWholeCode)
{
    Idrel::CMenuRights rights;
    std::string strError;
    ASSERT_TRUE(rights.Parse(Parsed(kRights), strError)) << strError;
    EXPECT_EQ(rights.HasRight(GetParam().m_szRight), GetParam().m_bHeld) << GetParam().m_szRight;
}

INSTANTIATE_TEST_SUITE_P(Rights, MenuRightExistTest,
                         testing::Values(SRightCase{"vsl_002005", true}, SRightCase{"vsl_002002", true},
                                         SRightCase{"002005", true}, SRightCase{"vsl_003001", false},
                                         SRightCase{"videoex_003008", true}, SRightCase{"tz_001001", false},
                                         SRightCase{"vsl_", false}, SRightCase{"vsl", false}, SRightCase{"", false},
                                         SRightCase{"sca_", false}));

TEST(MenuRights, SubServicesAndEntries)
{
    Idrel::CMenuRights rights;
    std::string strError;
    ASSERT_TRUE(rights.Parse(Parsed(kRights), strError)) << strError;
    EXPECT_TRUE(rights.HasSubService("tz"));  // listed, without menu rights
    EXPECT_TRUE(rights.HasSubService("sca")); // only a key of menuRights
    EXPECT_FALSE(rights.HasSubService("face"));

    std::vector<Idrel::MenuRight_t> vecRight;
    // Of the five videoex entries, only the first two survive parsing.
    ASSERT_TRUE(rights.GetMenuRight("videoex", vecRight));
    ASSERT_EQ(vecRight.size(), 2u); // entries without a numeric id or a text code are skipped
    EXPECT_EQ(vecRight[0].llId, 154003001);
    EXPECT_EQ(vecRight[1].llId, 154003008); // an id may come as decimal text
    EXPECT_EQ(vecRight[1].strCode, "003008");
    ASSERT_TRUE(rights.GetMenuRight("tz", vecRight));
    EXPECT_TRUE(vecRight.empty());
    // Filled beforehand to show that a failed lookup still empties the vector.
    vecRight.resize(3);
    EXPECT_FALSE(rights.GetMenuRight("face", vecRight));
    EXPECT_TRUE(vecRight.empty());
}

// Each text is valid JSON but not an object of the expected shape. Parse returns false with a
// message, and afterwards no right is held.
TEST(MenuRights, AnswersThatAreNotRights)
{
    for (const char* szText : {"null", "[]", "\"rights\"", "{}", R"({"subServices": 3, "menuRights": []})"}) {
        Idrel::CMenuRights rights;
        std::string strError;
        EXPECT_FALSE(rights.Parse(Parsed(szText), strError)) << szText;
        EXPECT_FALSE(strError.empty()) << szText;
        EXPECT_FALSE(rights.HasRight("vsl_002005")) << szText;
    }
}

} // namespace
