/*
 * Parses whole and decimal numbers from request text strictly, taking the whole text and checking
 * the range.
 */
#include "CSimNumber.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace PyrandelSim {

bool CSimNumber::ParseWhole(const std::string& strText, long long nMin, long long nMax, long long& nValue)
{
    if (strText.empty())
        return false;
    char* pEnd = nullptr;
    errno = 0;
    const long long nParsed = std::strtoll(strText.c_str(), &pEnd, 10);
    // Trailing text, overflow or a value out of range fails: "12" passes, "12a" and "0x10" fail.
    // strtoll still skips leading spaces.
    if (errno != 0 || *pEnd != '\0' || nParsed < nMin || nParsed > nMax)
        return false;
    nValue = nParsed;
    return true;
}

bool CSimNumber::ParseNumber(const std::string& strText, double dMin, double dMax, double& dValue)
{
    if (strText.empty())
        return false;
    char* pEnd = nullptr;
    errno = 0;
    const double dParsed = std::strtod(strText.c_str(), &pEnd);
    // strtod accepts inf and nan, which isfinite then refuses.
    if (errno != 0 || *pEnd != '\0' || !std::isfinite(dParsed) || dParsed < dMin || dParsed > dMax)
        return false;
    dValue = dParsed;
    return true;
}

} // namespace PyrandelSim
