// Any long-poll answer, then every alarm text it yields, the way the page consumes them.
#include <cstddef>
#include <cstdint>
#include <string>

#include <QByteArray>
#include <QString>

#include "ui/CSubscribeReplyParser.h"
#include "ui/QPyrandelDefine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const QByteArray body(reinterpret_cast<const char*>(pData), static_cast<int>(nSize));
    PyrandelUI::CSubscribeReplyParser parser;
    if (parser.Parse(body) != PyrandelUI::CSubscribeReplyParser::Result_Ok)
        return 0;
    // Every element of results counts, whatever totalCount says: each is either taken or reported as skipped.
    const size_t nSeen = parser.GetAlarmTexts().size() + parser.GetSkippedElements().size();
    if (nSeen != static_cast<size_t>(parser.GetResultCount()))
        __builtin_trap();
    for (const std::string& strAlarm : parser.GetAlarmTexts()) {
        const PyrandelUI::AlarmInfoMsg msg(QString::fromStdString(strAlarm));
        (void)msg;
    }
    return 0;
}
