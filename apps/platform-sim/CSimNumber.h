#pragma once

#include <string>

namespace PyrandelSim {

// Numbers in request parameters and paths: the whole text must be the number, within the range.
class CSimNumber
{
public:
    // A whole number in [nMin, nMax]; false (nValue untouched) otherwise.
    static bool ParseWhole(const std::string& strText, long long nMin, long long nMax, long long& nValue);
    // A finite number in [dMin, dMax]; false (dValue untouched) otherwise.
    static bool ParseNumber(const std::string& strText, double dMin, double dMax, double& dValue);
};

} // namespace PyrandelSim
