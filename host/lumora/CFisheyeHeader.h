#pragma once
#include <string>

#include "lumora/CPreviewParam.h"

namespace Lumora {

// Reads a stream's fisheye description, the answer header "X-Fisheye: A,B,C,D,E": A the radius of the
// fisheye circle, B and C its centre (picture pixels, 16-bit), D the lens's field of view in hundredths
// of a degree, E the mount the camera reports (1 ceiling, 2 wall, 3 ground). A value that is missing, not
// a decimal number or out of its range reads as 0 (and the text says which); the caller then treats the
// stream as having no usable fisheye picture where A, B or C is 0.
class CFisheyeHeader
{
public:
    // true when all five values were read as sent; strProblem names the first one that was not.
    static bool Parse(const std::string& strHeader, CPreviewParam::FisheyeInfo_t& info, std::string& strProblem);
};

} // namespace Lumora
