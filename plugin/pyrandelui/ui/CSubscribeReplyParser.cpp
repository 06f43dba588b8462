/*
 * Parses one long-poll answer with kvl's JSON reader in three checked stages: a JSON object, then
 * the three members present, then their types. Only after all three does it copy the cursor, the
 * total and each string element of "results" into the fields the getters return.
 */
#include "ui/CSubscribeReplyParser.h"

#include "kvl/CJsonReader.h"

namespace PyrandelUI {

CSubscribeReplyParser::Result CSubscribeReplyParser::Parse(const QByteArray& body)
{
    using kvl::CJsonReader;
    // The lists and result count are reset up front, but the cursor and total keep the last good
    // answer's values on every failure, as they are assigned only after all checks pass.
    m_vecAlarmText.clear();
    m_vecSkipped.clear();
    m_nResultCount = 0;

    kvl::Json::Value root;
    if (!CJsonReader::Parse(body.constData(), static_cast<size_t>(body.size()), root, "event center answer")
        || !root.isObject())
        return Result_NotJson;
    const kvl::Json::Value* pNextMsgId = CJsonReader::Member(root, "nextMsgId");
    const kvl::Json::Value* pTotalCount = CJsonReader::Member(root, "totalCount");
    const kvl::Json::Value* pResults = CJsonReader::Member(root, "results");
    if (pNextMsgId == nullptr || pTotalCount == nullptr || pResults == nullptr)
        return Result_MissingMembers;
    int nNextMsgId = 0;
    int nTotalCount = 0;
    if (!pNextMsgId->isInt() || !pTotalCount->isInt() || !pResults->isArray()
        || !CJsonReader::ToInt(*pNextMsgId, nNextMsgId) || !CJsonReader::ToInt(*pTotalCount, nTotalCount))
        return Result_WrongTypes;

    m_nNextMsgId = nNextMsgId;
    m_nTotalCount = nTotalCount;
    m_nResultCount = static_cast<int>(pResults->size());
    // For results ["a", 5, "b"] the texts are a and b, the skipped positions [1], and the result
    // count 3.
    for (int i = 0; i < m_nResultCount; ++i) {
        // The element's own string value, so quotes and backslashes inside the alarm's texts survive.
        std::string strText;
        if (CJsonReader::ToString((*pResults)[i], strText))
            m_vecAlarmText.push_back(std::move(strText));
        else
            m_vecSkipped.push_back(i);
    }
    return Result_Ok;
}

} // namespace PyrandelUI
