#include "kvl/DStr.h"

#include <cctype>
#include <climits>

namespace kvl {
namespace DStr {

int atoi(const std::string& strText)
{
    size_t nPos = 0;
    while (nPos < strText.size() && std::isspace(static_cast<unsigned char>(strText[nPos])))
        ++nPos;

    bool bNegative = false;
    if (nPos < strText.size() && (strText[nPos] == '+' || strText[nPos] == '-')) {
        bNegative = strText[nPos] == '-';
        ++nPos;
    }

    // Accumulate in a wider type and stop growing once past the int range, so overflow never happens.
    const long long llLimit = bNegative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long llValue = 0;
    for (; nPos < strText.size() && std::isdigit(static_cast<unsigned char>(strText[nPos])); ++nPos) {
        if (llValue < llLimit)
            llValue = llValue * 10 + (strText[nPos] - '0');
    }
    if (llValue > llLimit)
        llValue = llLimit;
    return static_cast<int>(bNegative ? -llValue : llValue);
}

} // namespace DStr
} // namespace kvl
