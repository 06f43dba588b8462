/*
 * Wraps jsoncpp so the simulator's readers and writers share one configuration: Parse reads in
 * strict mode with a nesting limit and flattens the error report to one line, while Compact and
 * Pretty both go through Write and differ only in indentation.
 */
#include "CSimJson.h"

#include <memory>
#include <sstream>

namespace PyrandelSim {

namespace {

std::string Write(const Json::Value& value, const char* szIndent)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = szIndent;
    builder["emitUTF8"] = true;
    // Temperatures such as 38.2 would otherwise come out as 38.200000000000003.
    builder["precision"] = 15;
    return Json::writeString(builder, value);
}

} // namespace

bool CSimJson::Parse(const std::string& strText, Json::Value& value, std::string& strError)
{
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    // Nesting deeper than 200 levels fails the parse instead of recursing further.
    builder["stackLimit"] = 200;
    std::unique_ptr<Json::CharReader> pReader(builder.newCharReader());
    std::string strErrors;
    const char* pBegin = strText.data();
    if (!pReader->parse(pBegin, pBegin + strText.size(), &value, &strErrors)) {
        // jsoncpp reports several lines; the first names the place and the fault.
        const auto nEnd = strErrors.find('\n', strErrors.find('\n') + 1);
        strError = strErrors.substr(0, nEnd);
        while (!strError.empty() && (strError.back() == '\n' || strError.back() == ' '))
            strError.pop_back();
        for (char& c : strError) {
            if (c == '\n')
                c = ' ';
        }
        if (strError.empty())
            strError = "not valid JSON";
        return false;
    }
    return true;
}

std::string CSimJson::Compact(const Json::Value& value)
{
    return Write(value, "");
}

std::string CSimJson::Pretty(const Json::Value& value)
{
    return Write(value, "  ") + "\n";
}

} // namespace PyrandelSim
