#pragma once
#include <string>
#include <vector>

#include <QByteArray>

namespace PyrandelUI {

// Reads one answer of the event center's long poll: {"nextMsgId": n, "totalCount": k, "results": [s...]}
// where each element of "results" is a string holding one alarm message's JSON text. No Qt GUI, no network:
// the page hands it the body and logs what it reports.
class CSubscribeReplyParser
{
public:
    enum Result
    {
        Result_Ok,               // nNextMsgId and vecAlarmText are set
        Result_NotJson,          // the body is not a JSON object
        Result_MissingMembers,   // one of the three members is absent: nothing to take
        Result_WrongTypes,       // the members are there with the wrong types
    };

    Result Parse(const QByteArray& body);

    int GetNextMsgId() const { return m_nNextMsgId; }
    int GetTotalCount() const { return m_nTotalCount; }
    // The alarm texts of the first totalCount elements that are strings, in order.
    const std::vector<std::string>& GetAlarmTexts() const { return m_vecAlarmText; }
    // Positions (below totalCount) whose element is not a string, and whether totalCount ran past the array.
    const std::vector<int>& GetSkippedElements() const { return m_vecSkipped; }
    bool IsTruncated() const { return m_bTruncated; }

private:
    int m_nNextMsgId = 0;
    int m_nTotalCount = 0;
    std::vector<std::string> m_vecAlarmText;
    std::vector<int> m_vecSkipped;
    bool m_bTruncated = false;
};

} // namespace PyrandelUI
