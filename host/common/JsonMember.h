#pragma once
#include <string>

#include <json/json.h>

namespace Common {

// Reading members of platform answers without jsoncpp's surprises: operator[] on a non-object throws and
// on a const object of the wrong kind asserts; these never do.

// The member named szName of object, or null when object is not an object or has no such member.
const Json::Value* JsonMember(const Json::Value& object, const char* szName);
// The member, or a null value.
const Json::Value& JsonMemberOrNull(const Json::Value& object, const char* szName);
// A string member as it is, an integral member as its decimal text, anything else empty.
std::string JsonMemberText(const Json::Value& object, const char* szName);

} // namespace Common
