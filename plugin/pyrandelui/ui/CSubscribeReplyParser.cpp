#include "ui/CSubscribeReplyParser.h"

#include <exception>
#include <memory>

#include "kvl/Json.h"

namespace PyrandelUI {

CSubscribeReplyParser::Result CSubscribeReplyParser::Parse(const QByteArray& body)
{
    m_vecAlarmText.clear();
    m_vecSkipped.clear();
    m_nResultCount = 0;

    kvl::Json::Value root;
    kvl::Json::CharReaderBuilder builder;
    std::unique_ptr<kvl::Json::CharReader> pReader(builder.newCharReader());
    std::string strErrors;
    try {
        if (!pReader->parse(body.constData(), body.constData() + body.size(), &root, &strErrors) || !root.isObject())
            return Result_NotJson;
    } catch (const std::exception&) {
        // jsoncpp throws for text nested deeper than its stack limit.
        return Result_NotJson;
    }
    if (!root.isMember("nextMsgId") || !root.isMember("totalCount") || !root.isMember("results"))
        return Result_MissingMembers;
    const kvl::Json::Value& nextMsgId = root["nextMsgId"];
    const kvl::Json::Value& totalCount = root["totalCount"];
    const kvl::Json::Value& results = root["results"];
    if (!nextMsgId.isInt() || !totalCount.isInt() || !results.isArray())
        return Result_WrongTypes;

    m_nNextMsgId = nextMsgId.asInt();
    m_nTotalCount = totalCount.asInt();
    m_nResultCount = static_cast<int>(results.size());
    for (int i = 0; i < m_nResultCount; ++i) {
        const kvl::Json::Value& element = results[i];
        // The element's own string value, so quotes and backslashes inside the alarm's texts survive.
        if (element.isString())
            m_vecAlarmText.push_back(element.asString());
        else
            m_vecSkipped.push_back(i);
    }
    return Result_Ok;
}

} // namespace PyrandelUI
