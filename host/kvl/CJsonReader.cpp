/*
 * Parses JSON text with a per-thread jsoncpp reader under size and depth limits, and reads members
 * and typed values out of the result without throwing. Parse and ParseObject reset the output
 * first and log each failure through a per-name rate limit. The To... helpers accept a value only
 * of the right kind and range; the Member..., ...Or and Text helpers build on them through Member
 * and leave the output untouched on failure.
 */
#include "kvl/CJsonReader.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <mutex>

#include "kvl/HostLog.h"

namespace kvl {

namespace {

// A camera that sends bad metadata with every frame must not fill the log: one line a second per source,
// with the count of the lines left out since.
void LogMalformed(const char* szWhat, const char* szWhy, size_t nSize)
{
    static std::mutex s_mutex;
    // Per name: the time of the last logged line and the count left out since. E.g. calls at 0 s,
    // 0.2 s, 0.5 s and 1.3 s log at 0 s with 0 left out and at 1.3 s with 2 left out.
    static std::map<std::string, std::pair<std::chrono::steady_clock::time_point, unsigned>> s_last;
    const std::string strWhat = szWhat != nullptr ? szWhat : "JSON";
    const auto now = std::chrono::steady_clock::now();
    unsigned nLeftOut = 0;
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        auto it = s_last.find(strWhat);
        if (it != s_last.end() && now - it->second.first < std::chrono::seconds(1)) {
            ++it->second.second;
            return;
        }
        if (it != s_last.end())
            nLeftOut = it->second.second;
        // Clearing drops the pending counts of all names, so the next line for each name logs at
        // once with 0 left out.
        if (s_last.size() > 256) // names are literals of the readers; this only guards against misuse
            s_last.clear();
        s_last[strWhat] = {now, 0u};
    }
    HOST_LOG_ERROR("malformed %s (%zu bytes): %s; %u more left out of the log", strWhat.c_str(), nSize, szWhy,
                   nLeftOut);
}

Json::CharReader* NewReader(int nMaxDepth)
{
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["allowComments"] = false;
    // failIfExtra makes text after the first value, such as "{} x", a failure; stackLimit caps the
    // nesting.
    builder["failIfExtra"] = true;
    builder["stackLimit"] = nMaxDepth;
    return builder.newCharReader();
}

Json::CharReader& ThreadReader(int nMaxDepth)
{
    // Building a reader costs more than reading a small answer: one per thread, and one per other depth limit
    // (readers ask for a handful of them at most).
    thread_local std::unique_ptr<Json::CharReader> pReader(NewReader(CJsonReader::kMaxDepth));
    thread_local std::map<int, std::unique_ptr<Json::CharReader>> mapOther;
    // Any request of kMaxDepth or more gets the shared kMaxDepth reader, so a larger limit is not
    // honoured.
    if (nMaxDepth >= CJsonReader::kMaxDepth)
        return *pReader;
    std::unique_ptr<Json::CharReader>& pOther = mapOther[nMaxDepth];
    if (!pOther)
        pOther.reset(NewReader(nMaxDepth));
    return *pOther;
}

} // namespace

bool CJsonReader::Parse(const char* pText, size_t nSize, Json::Value& value, const char* szWhat, size_t nMaxBytes,
                        int nMaxDepth)
{
    value = Json::Value();
    // The size limit is checked before the null check, so an oversized call with null text is
    // logged as too long.
    if (nSize > nMaxBytes) {
        LogMalformed(szWhat, "longer than the limit", nSize);
        return false;
    }
    if (pText == nullptr || nSize == 0) {
        LogMalformed(szWhat, "empty", 0);
        return false;
    }
    std::string strErrors;
    bool bOk = false;
    try {
        // A depth of 0 or less is read as 1.
        bOk = ThreadReader(std::max(1, nMaxDepth)).parse(pText, pText + nSize, &value, &strErrors);
    } catch (const std::exception&) {
        // jsoncpp throws past its stack limit; anything it throws is text we cannot read.
        strErrors = "nested too deep";
        bOk = false;
    }
    if (!bOk) {
        // Partial results are discarded, so a failed parse always leaves a null value.
        value = Json::Value();
        // Only the first line of jsoncpp's report is logged, at most 200 characters of it.
        const size_t nLine = strErrors.find('\n');
        LogMalformed(szWhat,
                     strErrors.substr(0, nLine == std::string::npos ? 200 : std::min<size_t>(nLine, 200)).c_str(),
                     nSize);
    }
    return bOk;
}

bool CJsonReader::Parse(const std::string& strText, Json::Value& value, const char* szWhat, size_t nMaxBytes,
                        int nMaxDepth)
{
    return Parse(strText.data(), strText.size(), value, szWhat, nMaxBytes, nMaxDepth);
}

bool CJsonReader::ParseObject(const char* pText, size_t nSize, Json::Value& value, const char* szWhat, size_t nMaxBytes,
                              int nMaxDepth)
{
    if (!Parse(pText, nSize, value, szWhat, nMaxBytes, nMaxDepth))
        return false;
    if (value.isObject())
        return true;
    // E.g. "[1]" parses but is refused here and leaves value null.
    LogMalformed(szWhat, "not an object", nSize);
    value = Json::Value();
    return false;
}

bool CJsonReader::ParseObject(const std::string& strText, Json::Value& value, const char* szWhat, size_t nMaxBytes,
                              int nMaxDepth)
{
    return ParseObject(strText.data(), strText.size(), value, szWhat, nMaxBytes, nMaxDepth);
}

const Json::Value* CJsonReader::Member(const Json::Value& object, const char* szName)
{
    if (!object.isObject() || szName == nullptr)
        return nullptr;
    // find with an explicit end looks the name up by its bytes; any non-object gives nullptr.
    return object.find(szName, szName + std::strlen(szName));
}

const Json::Value& CJsonReader::MemberOrNull(const Json::Value& object, const char* szName)
{
    // A static null, so the returned reference stays valid after the call.
    static const Json::Value s_null;
    const Json::Value* pValue = Member(object, szName);
    return pValue != nullptr ? *pValue : s_null;
}

namespace {

// A whole number within [dMin, dMax] from a double; a double's range checks must happen before any cast.
template <typename T>
bool WholeFromDouble(double d, T& out)
{
    // NaN, infinities and fractions such as 2.5 are refused before any range check.
    if (!std::isfinite(d) || std::trunc(d) != d)
        return false;
    // The bounds as doubles: max of 64-bit types rounds up to 2^63 / 2^64, which must itself be refused.
    const double dMin = static_cast<double>(std::numeric_limits<T>::min());
    const double dMax = static_cast<double>(std::numeric_limits<T>::max());
    // For int, dMax is exactly 2147483647, so the bound becomes 2147483648: 2147483648.0 is
    // refused and 2147483647.0 passes. For 64-bit types dMax is already 2^63 or 2^64, so the bound
    // needs no extra 1.
    if (d < dMin || d >= dMax + (sizeof(T) >= 8 ? 0.0 : 1.0))
        return false;
    out = static_cast<T>(d);
    return true;
}

} // namespace

bool CJsonReader::ToInt(const Json::Value& value, int& nOut)
{
    if (value.isInt()) {
        nOut = value.asInt();
        return true;
    }
    // Anything jsoncpp does not class as int must be a whole double in range; a string such as "5"
    // fails and nOut keeps its value.
    return value.isDouble() && WholeFromDouble(value.asDouble(), nOut);
}

bool CJsonReader::ToInt64(const Json::Value& value, int64_t& nOut)
{
    if (value.isInt64()) {
        nOut = value.asInt64();
        return true;
    }
    return value.isDouble() && WholeFromDouble(value.asDouble(), nOut);
}

bool CJsonReader::ToUInt(const Json::Value& value, unsigned& nOut)
{
    if (value.isUInt()) {
        nOut = value.asUInt();
        return true;
    }
    return value.isDouble() && WholeFromDouble(value.asDouble(), nOut);
}

bool CJsonReader::ToDouble(const Json::Value& value, double& dOut)
{
    if (!value.isNumeric())
        return false;
    const double d = value.asDouble(); // defined for every numeric kind
    // Refuses non-finite results, which only a double can hold.
    if (!std::isfinite(d))
        return false;
    dOut = d;
    return true;
}

bool CJsonReader::ToBool(const Json::Value& value, bool& bOut)
{
    if (!value.isBool())
        return false;
    bOut = value.asBool();
    return true;
}

bool CJsonReader::ToString(const Json::Value& value, std::string& strOut)
{
    if (!value.isString())
        return false;
    strOut = value.asString();
    return true;
}

bool CJsonReader::MemberInt(const Json::Value& object, const char* szName, int& nOut)
{
    const Json::Value* pValue = Member(object, szName);
    return pValue != nullptr && ToInt(*pValue, nOut);
}

bool CJsonReader::MemberInt64(const Json::Value& object, const char* szName, int64_t& nOut)
{
    const Json::Value* pValue = Member(object, szName);
    return pValue != nullptr && ToInt64(*pValue, nOut);
}

bool CJsonReader::MemberDouble(const Json::Value& object, const char* szName, double& dOut)
{
    const Json::Value* pValue = Member(object, szName);
    return pValue != nullptr && ToDouble(*pValue, dOut);
}

bool CJsonReader::MemberBool(const Json::Value& object, const char* szName, bool& bOut)
{
    const Json::Value* pValue = Member(object, szName);
    return pValue != nullptr && ToBool(*pValue, bOut);
}

bool CJsonReader::MemberString(const Json::Value& object, const char* szName, std::string& strOut)
{
    const Json::Value* pValue = Member(object, szName);
    return pValue != nullptr && ToString(*pValue, strOut);
}

int CJsonReader::IntOr(const Json::Value& object, const char* szName, int nDefault)
{
    int nValue = nDefault;
    // The default is also returned when the member exists but has the wrong kind or range.
    return MemberInt(object, szName, nValue) ? nValue : nDefault;
}

std::string CJsonReader::StringOr(const Json::Value& object, const char* szName, const std::string& strDefault)
{
    std::string strValue;
    return MemberString(object, szName, strValue) ? strValue : strDefault;
}

std::string CJsonReader::Text(const Json::Value& object, const char* szName)
{
    const Json::Value* pValue = Member(object, szName);
    if (pValue == nullptr)
        return std::string();
    // Strings come back as they are and whole numbers as decimal text (42 gives "42"). 4.5, true,
    // null, arrays and objects give an empty string, as does a missing member.
    if (pValue->isString())
        return pValue->asString();
    if (pValue->isInt64())
        return std::to_string(pValue->asInt64());
    if (pValue->isUInt64())
        return std::to_string(pValue->asUInt64());
    return std::string();
}

} // namespace kvl
