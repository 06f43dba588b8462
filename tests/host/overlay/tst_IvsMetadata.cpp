// Reading the intelligent-video metadata parts of a live stream: what is kept, what is left out, and what
// makes the whole part malformed.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "lumora/CIvsMetadata.h"

namespace {

using Lumora::CIvsMetadata;

// One row of the table: a name for the trace, the JSON part, the expected result, and the expected
// numbers of kept rules, kept objects and dropped elements.
struct Case
{
    const char* szName;
    std::string strJson;
    CIvsMetadata::Result eResult;
    size_t nRules;
    size_t nObjects;
    size_t nDropped;
};

// Passes the bytes as pointer and length and discards the error text.
CIvsMetadata::Result Parse(const std::string& strJson, Lumora::IvsScene& scene, size_t& nDropped)
{
    std::string strError;
    return CIvsMetadata::Parse(strJson.data(), strJson.size(), scene, nDropped, strError);
}

TEST(IvsMetadata, PartsAndTheirElements)
{
    // 8191 is a corner accepted in the table, while 8192 is dropped in the "coordinate beyond the
    // range" row.
    const std::string strLine = R"({"id": 1, "name": "Door", "kind": "line", "points": [[0, 0], [8191, 8191]]})";
    const std::string strRegion = R"({"id": 2, "kind": "region", "points": [[10, 10], [20, 10], [15, 30]]})";
    // A label with a non-ASCII character, to show that such labels are kept.
    const std::string strBox = R"({"id": 7, "box": [100, 200, 300, 400], "label": "36.6 °C"})";
    // A part with neither rules nor objects is NotIvs, not malformed; structural faults make the
    // whole part malformed, while a bad element is only dropped and counted, with the rest kept.
    const Case cases[] = {
        {"a whole part",
         R"({"frameTime": 1700000000123, "rules": [)" + strLine + "," + strRegion + R"(], "objects": [)" + strBox
             + "]}",
         CIvsMetadata::Result_Scene, 2, 1, 0},
        {"objects only", R"({"objects": [)" + strBox + "]}", CIvsMetadata::Result_Scene, 0, 1, 0},
        {"nothing detected", R"({"rules": [], "objects": []})", CIvsMetadata::Result_Scene, 0, 0, 0},
        {"a lock event is another kind of metadata", R"({"event": "locked", "by": "guard"})",
         CIvsMetadata::Result_NotIvs, 0, 0, 0},
        {"not JSON", "{\"rules\": [", CIvsMetadata::Result_Malformed, 0, 0, 0},
        {"not an object", "[1, 2]", CIvsMetadata::Result_Malformed, 0, 0, 0},
        {"rules not an array", R"({"rules": {"id": 1}})", CIvsMetadata::Result_Malformed, 0, 0, 0},
        {"empty", "", CIvsMetadata::Result_Malformed, 0, 0, 0},
        {"coordinate beyond the range",
         R"({"rules": [{"kind": "line", "points": [[0, 0], [8192, 5]]}], "objects": [)" + strBox + "]}",
         CIvsMetadata::Result_Scene, 0, 1, 1},
        {"negative coordinate", R"({"objects": [{"box": [-1, 0, 10, 10]}]})", CIvsMetadata::Result_Scene, 0, 0, 1},
        {"coordinate not a number", R"({"objects": [{"box": ["1", 0, 10, 10]}]})", CIvsMetadata::Result_Scene, 0, 0, 1},
        {"box turned inside out", R"({"objects": [{"box": [50, 0, 10, 10]}, {"box": [0, 10, 10, 10]}]})",
         CIvsMetadata::Result_Scene, 0, 0, 2},
        {"box of three numbers", R"({"objects": [{"box": [0, 0, 10]}]})", CIvsMetadata::Result_Scene, 0, 0, 1},
        {"line of one point, region of two, unknown kind",
         R"({"rules": [{"kind": "line", "points": [[1, 1]]}, {"kind": "region", "points": [[1, 1], [2, 2]]},
                      {"kind": "circle", "points": [[1, 1], [2, 2], [3, 3]]}]})",
         CIvsMetadata::Result_Scene, 0, 0, 3},
        {"point of three numbers", R"({"rules": [{"kind": "line", "points": [[1, 1, 1], [2, 2]]}]})",
         CIvsMetadata::Result_Scene, 0, 0, 1},
        {"elements that are no objects", R"({"rules": [5], "objects": [null, "x"]})", CIvsMetadata::Result_Scene, 0, 0,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        Lumora::IvsScene scene;
        // 99 is a sentinel; nDropped is checked only for Result_Scene rows, so nothing relies on
        // its value after other results.
        size_t nDropped = 99;
        EXPECT_EQ(Parse(c.strJson, scene, nDropped), c.eResult);
        // Even for a malformed or non-IVS part, the scene must hold no rules or objects.
        EXPECT_EQ(scene.vecRule.size(), c.nRules);
        EXPECT_EQ(scene.vecObject.size(), c.nObjects);
        if (c.eResult == CIvsMetadata::Result_Scene) {
            EXPECT_EQ(nDropped, c.nDropped);
        }
    }
}

TEST(IvsMetadata, ValuesAreKept)
{
    Lumora::IvsScene scene;
    size_t nDropped = 0;
    ASSERT_EQ(Parse(R"({"frameTime": 1700000000123, "rules": [{"id": 3, "name": "Door", "kind": "region",
        "points": [[0, 1], [8191, 2.4], [5, 8190.6]]}], "objects": [{"id": 9, "box": [1, 2, 3, 4], "label": "x"}]})",
                    scene, nDropped),
              CIvsMetadata::Result_Scene);
    EXPECT_EQ(scene.nFrameTimeMs, 1700000000123LL);
    ASSERT_EQ(scene.vecRule.size(), 1u);
    EXPECT_EQ(scene.vecRule[0].nId, 3);
    EXPECT_EQ(scene.vecRule[0].strName, "Door");
    EXPECT_TRUE(scene.vecRule[0].bRegion);
    // Fractional coordinates are rounded to the nearest integer: 2.4 gives 2 and 8190.6 gives
    // 8191, which is still in range.
    EXPECT_EQ(scene.vecRule[0].vecPoint[1].y, 2);
    EXPECT_EQ(scene.vecRule[0].vecPoint[2].y, 8191);
    ASSERT_EQ(scene.vecObject.size(), 1u);
    EXPECT_EQ(scene.vecObject[0].nId, 9);
    // The box reads as left, top, right, bottom, so the fourth number, 4, is nBottom.
    EXPECT_EQ(scene.vecObject[0].nBottom, 4);
    EXPECT_EQ(scene.vecObject[0].strLabel, "x");
}

TEST(IvsMetadata, SizesAreBounded)
{
    // Labels are cut at a character boundary; lists beyond their bound are left out.
    std::string strLabel;
    // 40 copies of a two-byte UTF-8 character make an 80-byte label.
    for (int i = 0; i < 40; ++i)
        strLabel += "\xC2\xB0"; // two bytes each
    std::string strObjects;
    // Three objects more than kMaxObjects; each extra one must be counted as dropped.
    for (size_t i = 0; i < CIvsMetadata::kMaxObjects + 3; ++i)
        strObjects += std::string(i ? "," : "") + R"({"box": [0, 0, 10, 10], "label": ")" + strLabel + "\"}";
    Lumora::IvsScene scene;
    size_t nDropped = 0;
    ASSERT_EQ(Parse("{\"objects\": [" + strObjects + "]}", scene, nDropped), CIvsMetadata::Result_Scene);
    EXPECT_EQ(scene.vecObject.size(), CIvsMetadata::kMaxObjects);
    EXPECT_EQ(nDropped, 3u);
    EXPECT_LE(scene.vecObject[0].strLabel.size(), CIvsMetadata::kMaxLabelBytes);
    // An even byte length means the cut fell between two-byte characters.
    EXPECT_EQ(scene.vecObject[0].strLabel.size() % 2, 0u) << "a character was cut in two";

    // A padding string of kMaxPartBytes alone makes the part too large, whatever its content.
    const std::string strHuge = "{\"objects\": [], \"pad\": \"" + std::string(CIvsMetadata::kMaxPartBytes, 'x') + "\"}";
    EXPECT_EQ(Parse(strHuge, scene, nDropped), CIvsMetadata::Result_Malformed);
    // Deep nesting is refused, not followed down.
    EXPECT_EQ(Parse(std::string(5000, '[') + std::string(5000, ']'), scene, nDropped), CIvsMetadata::Result_Malformed);
}

// A frame time that no 64-bit clock holds (jsoncpp's accessor threw on the first) names no picture; the part is
// still read.
TEST(IvsMetadata, FrameTimesThatNameNoPictureAreLeftOut)
{
    // Each row pairs a frameTime literal with the expected nFrameTimeMs: 0 for values that are out
    // of range, negative, fractional, strings or huge; a whole number written as a float is taken,
    // and the largest signed 64-bit value is kept exactly.
    const std::pair<const char*, long long> cases[] = {
        {"10000000000000000000", 0},
        {"18446744073709551615", 0},
        {"-5", 0},
        {"1.5", 0},
        {"\"1700000000123\"", 0},
        {"1e300", 0},
        {"1700000000123.0", 1700000000123},
        {"9223372036854775807", 9223372036854775807LL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        Lumora::IvsScene scene;
        size_t nDropped = 0;
        EXPECT_EQ(Parse(std::string("{\"frameTime\": ") + c.first + R"(, "objects": [{"box": [0, 0, 1, 1]}]})", scene,
                        nDropped),
                  CIvsMetadata::Result_Scene);
        EXPECT_EQ(scene.nFrameTimeMs, c.second);
        // A frame time that is left out never drops the object.
        EXPECT_EQ(scene.vecObject.size(), 1u);
    }
}

// Metadata keeps its own nesting limit, well below what other readers of platform JSON accept.
TEST(IvsMetadata, NestingBeyondThirtyTwoLevelsIsMalformed)
{
    Lumora::IvsScene scene;
    size_t nDropped = 0;
    // Places nDepth nested empty arrays under "extra", inside the outer object, which adds one
    // more level.
    const auto Nested = [](int nDepth) {
        return R"({"objects": [], "extra": )" + std::string(static_cast<size_t>(nDepth), '[')
               + std::string(static_cast<size_t>(nDepth), ']') + "}";
    };
    // 20 levels are within the limit and 40 are past it; the thirty-two level boundary named by
    // the test lies between them.
    EXPECT_EQ(Parse(Nested(20), scene, nDropped), CIvsMetadata::Result_Scene);
    EXPECT_EQ(Parse(Nested(40), scene, nDropped), CIvsMetadata::Result_Malformed);
}

} // namespace
