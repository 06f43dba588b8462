#pragma once
#include <cstdint>
#include <string>

namespace Idrel {

// One menu right of the logged-in user, as the platform lists it under a sub-service.
struct MenuRight_t
{
    int64_t llId = 0;
    std::string strCode;
};

} // namespace Idrel
