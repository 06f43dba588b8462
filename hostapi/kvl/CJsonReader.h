#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "kvl/Json.h"

namespace kvl {

// The one way text that arrives from a platform or a camera becomes JSON, and the one way its members become
// numbers and text. Everything here is bounded and never throws: text that is too long, nests too deep, is not
// exactly one JSON value, or holds a member that does not fit the type asked for is "malformed", which the
// caller treats like any other refusal. jsoncpp's own accessors (asInt, asString, operator[] on a value of the
// wrong kind) throw or assert on such input, so readers use these instead.
//
// Thread: every function may be called from any thread at the same time.
class CJsonReader
{
public:
    // Largest text Parse accepts (a platform answer is cut at the same size before it gets here).
    static constexpr size_t kMaxBytes = 4 * 1024 * 1024;
    // Deepest nesting of arrays and objects accepted; no answer of the platform nests beyond a handful.
    static constexpr int kMaxDepth = 64;

    // Reads exactly one JSON value (white space may follow) from pText. false, with value set to null, when the
    // text is longer than nMaxBytes, nests deeper than nMaxDepth (at most kMaxDepth: a larger one counts as
    // kMaxDepth) or is not JSON; then one line naming szWhat goes to the log (at most one a second for the same
    // szWhat, with the number left out since the last one).
    static bool Parse(const char* pText, size_t nSize, Json::Value& value, const char* szWhat,
                      size_t nMaxBytes = kMaxBytes, int nMaxDepth = kMaxDepth);
    static bool Parse(const std::string& strText, Json::Value& value, const char* szWhat, size_t nMaxBytes = kMaxBytes,
                      int nMaxDepth = kMaxDepth);
    // As Parse, and the value must be an object.
    static bool ParseObject(const char* pText, size_t nSize, Json::Value& value, const char* szWhat,
                            size_t nMaxBytes = kMaxBytes, int nMaxDepth = kMaxDepth);
    static bool ParseObject(const std::string& strText, Json::Value& value, const char* szWhat,
                            size_t nMaxBytes = kMaxBytes, int nMaxDepth = kMaxDepth);

    // The member szName of object; nullptr when object is not an object or has no such member.
    static const Json::Value* Member(const Json::Value& object, const char* szName);
    // The member, or a null value (never throws, whatever object is).
    static const Json::Value& MemberOrNull(const Json::Value& object, const char* szName);

    // Checked conversions: true and the value in nOut when value holds a number of that type that is whole and
    // in range (a whole double such as 3.0 counts), otherwise false with nOut unchanged.
    static bool ToInt(const Json::Value& value, int& nOut);
    static bool ToInt64(const Json::Value& value, int64_t& nOut);
    static bool ToUInt(const Json::Value& value, unsigned& nOut);
    // Any finite number.
    static bool ToDouble(const Json::Value& value, double& dOut);
    static bool ToBool(const Json::Value& value, bool& bOut);
    // A string as it is.
    static bool ToString(const Json::Value& value, std::string& strOut);

    // The same for a member of object.
    static bool MemberInt(const Json::Value& object, const char* szName, int& nOut);
    static bool MemberInt64(const Json::Value& object, const char* szName, int64_t& nOut);
    static bool MemberDouble(const Json::Value& object, const char* szName, double& dOut);
    static bool MemberBool(const Json::Value& object, const char* szName, bool& bOut);
    static bool MemberString(const Json::Value& object, const char* szName, std::string& strOut);

    // Shorthands with a fallback for members that may be missing: the member's value, or nDefault.
    static int IntOr(const Json::Value& object, const char* szName, int nDefault);
    static std::string StringOr(const Json::Value& object, const char* szName, const std::string& strDefault);
    // A string member as it is, a whole number member as its decimal text, anything else empty.
    static std::string Text(const Json::Value& object, const char* szName);
};

} // namespace kvl
