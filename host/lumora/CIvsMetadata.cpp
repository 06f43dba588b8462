/*
 * Checks a metadata part for size, valid JSON, nesting depth and a top-level object, and tells a
 * part with neither "rules" nor "objects" apart from a malformed one. It then reads each rule and
 * object on its own. One that is malformed or past its cap is left out and counted, the rest still
 * form the scene, and strError reports the count alongside Result_Scene.
 */
#include "lumora/CIvsMetadata.h"

#include <cmath>

#include "kvl/CJsonReader.h"

namespace Lumora {

namespace {

using kvl::CJsonReader;

// Metadata nests four levels (part, list, element, point); anything far deeper is no metadata of a camera.
constexpr int kMaxDepth = 32;

// A coordinate: a number (integral or not) within 0..kMaxCoord, rounded.
bool ReadCoord(const Json::Value& value, int& nCoord)
{
    double dValue = 0.0;
    if (!CJsonReader::ToDouble(value, dValue) || dValue < 0.0 || dValue > CIvsMetadata::kMaxCoord)
        return false;
    // std::lround rounds halves away from zero: 12.5 becomes 13.
    nCoord = static_cast<int>(std::lround(dValue));
    return true;
}

int ReadId(const Json::Value& element)
{
    return CJsonReader::IntOr(element, "id", 0);
}

std::string ReadText(const Json::Value& element, const char* szName)
{
    std::string strText = CJsonReader::StringOr(element, szName, std::string());
    if (strText.size() > CIvsMetadata::kMaxLabelBytes) {
        // Cut at a character boundary: never in the middle of a UTF-8 sequence.
        size_t nCut = CIvsMetadata::kMaxLabelBytes;
        // A byte of the form 10xxxxxx continues a UTF-8 sequence. Stepping back until
        // strText[nCut] is not one drops a character cut at the limit whole: a two-byte character
        // whose second byte sits at the limit goes entirely.
        while (nCut > 0 && (static_cast<unsigned char>(strText[nCut]) & 0xC0) == 0x80)
            --nCut;
        strText.resize(nCut);
    }
    return strText;
}

bool ReadRule(const Json::Value& element, IvsRule& rule)
{
    if (!element.isObject())
        return false;
    const std::string strKind = ReadText(element, "kind");
    // Only these two kinds are read; any other kind makes the element malformed.
    if (strKind != "line" && strKind != "region")
        return false;
    rule.bRegion = strKind == "region";
    const Json::Value& points = CJsonReader::MemberOrNull(element, "points");
    if (!points.isArray() || points.size() > CIvsMetadata::kMaxPoints)
        return false;
    for (const Json::Value& point : points) {
        IvsPoint pt;
        // Each point must be a pair [x, y] of coordinates in range.
        if (!point.isArray() || point.size() != 2 || !ReadCoord(point[0], pt.x) || !ReadCoord(point[1], pt.y))
            return false;
        rule.vecPoint.push_back(pt);
    }
    // A line needs two points and a region three; fewer draw nothing.
    if (rule.vecPoint.size() < (rule.bRegion ? 3u : 2u))
        return false;
    rule.nId = ReadId(element);
    rule.strName = ReadText(element, "name");
    return true;
}

bool ReadObject(const Json::Value& element, IvsObject& object)
{
    if (!element.isObject())
        return false;
    const Json::Value& box = CJsonReader::MemberOrNull(element, "box");
    if (!box.isArray() || box.size() != 4 || !ReadCoord(box[0], object.nLeft) || !ReadCoord(box[1], object.nTop)
        || !ReadCoord(box[2], object.nRight) || !ReadCoord(box[3], object.nBottom))
        return false;
    // The box is left, top, right, bottom and must have positive width and height, so [10, 20, 10,
    // 40] is rejected.
    if (object.nRight <= object.nLeft || object.nBottom <= object.nTop)
        return false;
    object.nId = ReadId(element);
    object.strLabel = ReadText(element, "label");
    return true;
}

} // namespace

CIvsMetadata::Result CIvsMetadata::Parse(const char* pData, size_t nSize, IvsScene& scene, size_t& nDropped,
                                         std::string& strError)
{
    scene = IvsScene();
    nDropped = 0;
    strError.clear();
    if (pData == nullptr || nSize == 0) {
        strError = "empty metadata part";
        return Result_Malformed;
    }
    // The size is checked before parsing, so an oversized part is never parsed.
    if (nSize > kMaxPartBytes) {
        strError = "metadata part of " + std::to_string(nSize) + " bytes is too large";
        return Result_Malformed;
    }
    Json::Value root;
    if (!CJsonReader::Parse(pData, nSize, root, "intelligent-video metadata", kMaxPartBytes, kMaxDepth)) {
        strError = "metadata part is no JSON or nests too deep";
        return Result_Malformed;
    }
    if (!root.isObject()) {
        strError = "metadata part is no JSON object";
        return Result_Malformed;
    }
    const Json::Value* pRules = CJsonReader::Member(root, "rules");
    const Json::Value* pObjects = CJsonReader::Member(root, "objects");
    // A JSON object with neither key is some other metadata, not an error.
    if (pRules == nullptr && pObjects == nullptr)
        return Result_NotIvs;
    if ((pRules && !pRules->isArray()) || (pObjects && !pObjects->isArray())) {
        strError = "\"rules\" and \"objects\" must be arrays";
        return Result_Malformed;
    }
    // A frame time that is no whole number of milliseconds a 64-bit clock holds names no picture.
    int64_t nFrameTimeMs = 0;
    // A missing, non-integral or non-positive frame time leaves scene.nFrameTimeMs as IvsScene
    // sets it.
    if (CJsonReader::MemberInt64(root, "frameTime", nFrameTimeMs) && nFrameTimeMs > 0)
        scene.nFrameTimeMs = static_cast<long long>(nFrameTimeMs);

    if (pRules) {
        for (const Json::Value& element : *pRules) {
            IvsRule rule;
            // The cap is checked first, so every element past kMaxRules counts as dropped without
            // being read; objects below follow the same rule.
            if (scene.vecRule.size() < kMaxRules && ReadRule(element, rule))
                scene.vecRule.push_back(std::move(rule));
            else
                ++nDropped;
        }
    }
    if (pObjects) {
        for (const Json::Value& element : *pObjects) {
            IvsObject object;
            if (scene.vecObject.size() < kMaxObjects && ReadObject(element, object))
                scene.vecObject.push_back(std::move(object));
            else
                ++nDropped;
        }
    }
    // Dropped elements produce a message but not a failure.
    if (nDropped > 0)
        strError = std::to_string(nDropped) + " rule(s) or object(s) out of range or malformed, left out";
    return Result_Scene;
}

} // namespace Lumora
