#pragma once
#include <memory>

#include "setrix/CLocalcfgReader.h"
#include "setrix/CRecordConfigExternal.h"

namespace Setrix {

// Record settings from Localcfg.ini:
//   [Record]
//   path=D:/Records        folder of local recordings (empty: the caller's default)
//   fileMinutes=30         0..1440, minutes per record file (0: one file per recording)
//   nameRule=0             0..3, file name order (see RecordSettingInfo)
// Thread-safe.
class CRecordConfig : public CRecordConfigExternal
{
public:
    explicit CRecordConfig(std::shared_ptr<const CLocalcfgReader> pReader);
    int GetRecordSettingInfo(RecordSettingInfo& info) override;

private:
    std::shared_ptr<const CLocalcfgReader> m_pReader;
};

} // namespace Setrix
