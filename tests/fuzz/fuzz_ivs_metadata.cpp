// A live stream's intelligent-video metadata part on arbitrary input: never an exception, and whatever is
// kept stays within the bounds the overlay relies on (coordinates in range, lists cut, boxes not inside out).
#include <cstddef>
#include <cstdint>
#include <string>

#include "lumora/CIvsMetadata.h"

using Lumora::CIvsMetadata;

namespace {

bool InRange(int nCoord)
{
    return nCoord >= 0 && nCoord <= CIvsMetadata::kMaxCoord;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    Lumora::IvsScene scene;
    size_t nDropped = 0;
    std::string strError;
    const CIvsMetadata::Result eResult = CIvsMetadata::Parse(reinterpret_cast<const char*>(pData), nSize, scene,
                                                             nDropped, strError);
    if (eResult != CIvsMetadata::Result_Scene && (!scene.vecRule.empty() || !scene.vecObject.empty()))
        __builtin_trap(); // nothing of a refused part may be drawn
    if (scene.vecRule.size() > CIvsMetadata::kMaxRules || scene.vecObject.size() > CIvsMetadata::kMaxObjects
        || scene.nFrameTimeMs < 0)
        __builtin_trap();
    for (const Lumora::IvsRule& rule : scene.vecRule) {
        if (rule.vecPoint.size() < (rule.bRegion ? 3u : 2u) || rule.vecPoint.size() > CIvsMetadata::kMaxPoints
            || rule.strName.size() > CIvsMetadata::kMaxLabelBytes)
            __builtin_trap();
        for (const Lumora::IvsPoint& point : rule.vecPoint) {
            if (!InRange(point.x) || !InRange(point.y))
                __builtin_trap();
        }
    }
    for (const Lumora::IvsObject& object : scene.vecObject) {
        if (!InRange(object.nLeft) || !InRange(object.nTop) || !InRange(object.nRight) || !InRange(object.nBottom)
            || object.nRight <= object.nLeft || object.nBottom <= object.nTop
            || object.strLabel.size() > CIvsMetadata::kMaxLabelBytes)
            __builtin_trap();
    }
    return 0;
}
