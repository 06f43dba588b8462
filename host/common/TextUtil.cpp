/*
 * Trimming and ASCII lowering of std::string, done by hand with find_first_not_of and a byte loop.
 */
#include "common/TextUtil.h"

namespace Common {

std::string Trim(const std::string& strText)
{
    static const char* const kBlank = " \t\r\n";
    const size_t nBegin = strText.find_first_not_of(kBlank);
    if (nBegin == std::string::npos)
        return std::string();
    const size_t nEnd = strText.find_last_not_of(kBlank);
    // For "  ab " nBegin is 2 and nEnd 3, so substr(2, 2) gives "ab".
    return strText.substr(nBegin, nEnd - nBegin + 1);
}

std::string Lower(std::string strText)
{
    for (char& c : strText) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return strText;
}

} // namespace Common
