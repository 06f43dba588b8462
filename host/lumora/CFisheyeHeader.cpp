/*
 * Splits the header at its commas, trims blanks around each field and reads the first five as
 * plain decimals, each bounded by its own maximum. A field that fails becomes 0, and only the
 * first failure is named in strProblem. Extra fields are reported only when all five were good.
 */
#include "lumora/CFisheyeHeader.h"

#include <cstdint>
#include <sstream>
#include <vector>

namespace Lumora {

namespace {

const char* const kNames[] = {"radius", "centre x", "centre y", "field of view", "mount"};

std::string Trim(const std::string& str)
{
    const size_t nBegin = str.find_first_not_of(" \t");
    if (nBegin == std::string::npos)
        return std::string();
    const size_t nEnd = str.find_last_not_of(" \t");
    return str.substr(nBegin, nEnd - nBegin + 1);
}

// A plain decimal number up to nMax; false for anything else (signs, blanks inside, overflow).
bool ReadNumber(const std::string& strText, uint32_t nMax, uint32_t& nValue)
{
    // Ten digits at most keep n within 64 bits while it is built, so "99999999999" fails here and
    // "65536" fails against a radius's nMax.
    if (strText.empty() || strText.size() > 10)
        return false;
    uint64_t n = 0;
    for (char c : strText) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    if (n > nMax)
        return false;
    nValue = static_cast<uint32_t>(n);
    return true;
}

} // namespace

bool CFisheyeHeader::Parse(const std::string& strHeader, CPreviewParam::FisheyeInfo_t& info, std::string& strProblem)
{
    info = CPreviewParam::FisheyeInfo_t();
    strProblem.clear();
    std::vector<std::string> vecField;
    std::stringstream stream(strHeader);
    std::string strField;
    while (std::getline(stream, strField, ','))
        vecField.push_back(Trim(strField));
    // getline yields no empty field after a trailing comma, so one is added: "1,2,3,4,5," then
    // counts six fields, and "1,2,3,4," leaves the mount empty.
    if (!strHeader.empty() && strHeader.back() == ',')
        vecField.push_back(std::string());
    // Radius and centre are 16-bit; the field of view is at most a full turn; mounts are 1 to 3.
    const uint32_t kMax[] = {65535, 65535, 65535, 36000, 3};
    uint32_t nValue[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < 5; ++i) {
        // The size check comes first, so a header with fewer than five fields reads only the
        // fields that exist.
        const bool bRead = i < static_cast<int>(vecField.size()) && ReadNumber(vecField[i], kMax[i], nValue[i]);
        if (!bRead) {
            nValue[i] = 0;
            if (strProblem.empty())
                strProblem = std::string("the ") + kNames[i] + " is missing or out of range";
        }
    }
    if (strProblem.empty() && vecField.size() > 5)
        strProblem = "more than five values";
    // The casts keep every value, since kMax bounds each one to its field's type.
    info.nRadius = static_cast<unsigned short>(nValue[0]);
    info.nCenterX = static_cast<unsigned short>(nValue[1]);
    info.nCenterY = static_cast<unsigned short>(nValue[2]);
    info.nFovCenti = static_cast<int>(nValue[3]);
    info.nMount = static_cast<int>(nValue[4]);
    return strProblem.empty();
}

} // namespace Lumora
