#pragma once

#include "CSimVideoScene.h"

#include <cstdint>
#include <string>
#include <vector>

namespace PyrandelSim {

// The intelligent-video metadata of a camera with "ivs": 1, one JSON part before each frame of its live
// video: two rules, a tripwire across the doorway and the screening region in front of it, and each
// walking figure in the frame as an object, its box around the body and its temperature as the label.
// Coordinates in 0..kMaxCoord across the picture, as the platform's API gives them. Stateless: any thread.
class CSimIvsMetadata
{
public:
    static constexpr int kMaxCoord = 8191;
    static constexpr int kTripwireId = 1;
    static constexpr int kRegionId = 2;

    // The JSON text of the part describing the frame at nFrameTimeMs that shows vecFigure.
    static std::string Part(const std::vector<CSimVideoScene::SFigure>& vecFigure, int64_t nFrameTimeMs);
    // A fraction of the frame (0..1) as a coordinate, clamped to the range.
    static int Coord(double dFraction);
};

} // namespace PyrandelSim
