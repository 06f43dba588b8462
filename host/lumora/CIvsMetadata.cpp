#include "lumora/CIvsMetadata.h"

#include <cmath>
#include <exception>
#include <memory>

#include <json/json.h>

#include "common/JsonMember.h"

namespace Lumora {

namespace {

// A coordinate: a number (integral or not) within 0..kMaxCoord, rounded.
bool ReadCoord(const Json::Value& value, int& nCoord)
{
    if (!value.isNumeric())
        return false;
    const double dValue = value.asDouble();
    if (!std::isfinite(dValue) || dValue < 0.0 || dValue > CIvsMetadata::kMaxCoord)
        return false;
    nCoord = static_cast<int>(std::lround(dValue));
    return true;
}

int ReadId(const Json::Value& element)
{
    const Json::Value& id = Common::JsonMemberOrNull(element, "id");
    return id.isInt() ? id.asInt() : 0;
}

std::string ReadText(const Json::Value& element, const char* szName)
{
    const Json::Value& text = Common::JsonMemberOrNull(element, szName);
    if (!text.isString())
        return std::string();
    std::string strText = text.asString();
    if (strText.size() > CIvsMetadata::kMaxLabelBytes) {
        // Cut at a character boundary: never in the middle of a UTF-8 sequence.
        size_t nCut = CIvsMetadata::kMaxLabelBytes;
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
    if (strKind != "line" && strKind != "region")
        return false;
    rule.bRegion = strKind == "region";
    const Json::Value& points = Common::JsonMemberOrNull(element, "points");
    if (!points.isArray() || points.size() > CIvsMetadata::kMaxPoints)
        return false;
    for (const Json::Value& point : points) {
        IvsPoint pt;
        if (!point.isArray() || point.size() != 2 || !ReadCoord(point[0], pt.x) || !ReadCoord(point[1], pt.y))
            return false;
        rule.vecPoint.push_back(pt);
    }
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
    const Json::Value& box = Common::JsonMemberOrNull(element, "box");
    if (!box.isArray() || box.size() != 4 || !ReadCoord(box[0], object.nLeft) || !ReadCoord(box[1], object.nTop)
        || !ReadCoord(box[2], object.nRight) || !ReadCoord(box[3], object.nBottom))
        return false;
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
    if (nSize > kMaxPartBytes) {
        strError = "metadata part of " + std::to_string(nSize) + " bytes is too large";
        return Result_Malformed;
    }
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["stackLimit"] = 32;
    builder["rejectDupKeys"] = false;
    const std::unique_ptr<Json::CharReader> pReader(builder.newCharReader());
    Json::Value root;
    std::string strJsonError;
    bool bParsed = false;
    try {
        bParsed = pReader->parse(pData, pData + nSize, &root, &strJsonError);
    } catch (const std::exception& e) {
        // jsoncpp throws, rather than fails, on nesting deeper than its stack limit.
        strJsonError = e.what();
    }
    if (!bParsed) {
        strError = "metadata part is no JSON: " + strJsonError;
        return Result_Malformed;
    }
    if (!root.isObject()) {
        strError = "metadata part is no JSON object";
        return Result_Malformed;
    }
    const Json::Value* pRules = Common::JsonMember(root, "rules");
    const Json::Value* pObjects = Common::JsonMember(root, "objects");
    if (pRules == nullptr && pObjects == nullptr)
        return Result_NotIvs;
    if ((pRules && !pRules->isArray()) || (pObjects && !pObjects->isArray())) {
        strError = "\"rules\" and \"objects\" must be arrays";
        return Result_Malformed;
    }
    const Json::Value& frameTime = Common::JsonMemberOrNull(root, "frameTime");
    if (frameTime.isIntegral() && frameTime.asLargestInt() > 0)
        scene.nFrameTimeMs = static_cast<long long>(frameTime.asLargestInt());

    if (pRules) {
        for (const Json::Value& element : *pRules) {
            IvsRule rule;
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
    if (nDropped > 0)
        strError = std::to_string(nDropped) + " rule(s) or object(s) out of range or malformed, left out";
    return Result_Scene;
}

} // namespace Lumora
