#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace Lumora {

// The intelligent-video analysis of one picture, as a stream's metadata part carries it. Coordinates are
// in 0 .. CIvsMetadata::kMaxCoord across the whole picture (left to right, top to bottom).
struct IvsPoint
{
    int x = 0;
    int y = 0;
};

struct IvsRule
{
    int nId = 0;
    std::string strName;
    bool bRegion = false; // a region (closed polygon); otherwise a line (tripwire, open polyline)
    std::vector<IvsPoint> vecPoint;
};

struct IvsObject
{
    int nId = 0;
    int nLeft = 0;
    int nTop = 0;
    int nRight = 0;
    int nBottom = 0;
    std::string strLabel;
};

struct IvsScene
{
    long long nFrameTimeMs = 0; // the picture described (X-Frame-Time), 0 when the part names none
    std::vector<IvsRule> vecRule;
    std::vector<IvsObject> vecObject;
};

// Reads a metadata part of a live stream:
//   {"frameTime": ms, "rules": [{"id": int, "name": s, "kind": "line"|"region", "points": [[x, y]...]}],
//    "objects": [{"id": int, "box": [l, t, r, b], "label": s}]}
// Nothing from a bad part is ever drawn: a part that is no JSON object, or whose "rules" or "objects" is no
// array, is malformed as a whole; a rule or object that breaks the rules below (a coordinate outside
// 0..kMaxCoord or not a number, a line of fewer than 2 points, a region of fewer than 3, an unknown kind,
// a box whose right or bottom is not beyond its left or top) is left out and counted. Sizes are bounded:
// larger parts and longer lists are malformed or cut, labels are cut to kMaxLabelBytes. Plain rules,
// no state: any thread.
class CIvsMetadata
{
public:
    static constexpr int kMaxCoord = 8191;
    static constexpr size_t kMaxPartBytes = 256 * 1024;
    static constexpr size_t kMaxRules = 64;
    static constexpr size_t kMaxObjects = 256;
    static constexpr size_t kMaxPoints = 64;
    static constexpr size_t kMaxLabelBytes = 64;

    enum Result
    {
        Result_Scene,     // scene filled (possibly with elements left out: nDropped)
        Result_NotIvs,    // a JSON object without "rules" and "objects" (another kind of stream metadata)
        Result_Malformed, // see strError
    };

    static Result Parse(const char* pData, size_t nSize, IvsScene& scene, size_t& nDropped, std::string& strError);
};

} // namespace Lumora
