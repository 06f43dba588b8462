#pragma once

#include <json/json.h>

#include <string>

namespace PyrandelSim {

// JSON text in and out, with the settings the simulator relies on everywhere.
class CSimJson
{
public:
    // Strict parse: no comments, no trailing text, no duplicate keys, bounded nesting.
    // Returns false and a one-line reason in strError when the text is not such JSON.
    static bool Parse(const std::string& strText, Json::Value& value, std::string& strError);

    // One-line text; non-ASCII stays UTF-8 instead of \u escapes, so Chinese text reads as it was sent.
    static std::string Compact(const Json::Value& value);

    // Indented text for the data files a person may edit.
    static std::string Pretty(const Json::Value& value);
};

} // namespace PyrandelSim
