#pragma once
#include <string>

#include "orvex/BaseParam.h"

namespace Revana {

// Record data notification (business 21): which days of a channel hold recordings.
class CRecordDataParam : public Orvex::BaseParam
{
public:
    CRecordDataParam(int nEventType, int nEventResult, const std::string& strChannelId = std::string())
        : Orvex::BaseParam(Orvex::Business_RecordData, nEventType, nEventResult)
        , m_strChannelId(strChannelId)
    {
    }
    const std::string& GetChannelId() const { return m_strChannelId; }

private:
    std::string m_strChannelId;
};

} // namespace Revana
