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
        Result_Ok,             // nNextMsgId and vecAlarmText are set
        Result_NotJson,        // the body is not a JSON object
        Result_MissingMembers, // one of the three members is absent: nothing to take
        Result_WrongTypes,     // the members are there with the wrong types
    };

    Result Parse(const QByteArray& body);

    int GetNextMsgId() const { return m_nNextMsgId; }
    // What the answer claims; every element of "results" is taken whatever it says (a platform that
    // miscounts must not make the page drop alarms the cursor has already moved past).
    int GetTotalCount() const { return m_nTotalCount; }
    int GetResultCount() const { return m_nResultCount; }
    // The alarm texts of the elements of "results" that are strings, in order.
    const std::vector<std::string>& GetAlarmTexts() const { return m_vecAlarmText; }
    // Positions whose element is not a string.
    const std::vector<int>& GetSkippedElements() const { return m_vecSkipped; }

private:
    int m_nNextMsgId = 0;
    int m_nTotalCount = 0;
    std::vector<std::string> m_vecAlarmText;
    std::vector<int> m_vecSkipped;
    int m_nResultCount = 0;
};

} // namespace PyrandelUI
