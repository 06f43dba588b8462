#pragma once
#include <memory>

#include "setrix/CLocalcfgReader.h"
#include "setrix/CPicAccessConfigExternal.h"

namespace Setrix {

// Snapshot settings from Localcfg.ini:
//   [Picture]
//   path=D:/Pictures       folder of snapshots (empty: the caller's default)
//   nameRule=0             0..2, how the channel is named (see PicAccessSettingInfo)
//   format=jpg             only "jpg" is written; anything else is logged and replaced
//   continuousCount=3      1..20 pictures per continuous capture
//   continuousIntervalMs=500   100..10000 ms between them
// Thread-safe.
class CPicAccessConfig : public CPicAccessConfigExternal
{
public:
    explicit CPicAccessConfig(std::shared_ptr<const CLocalcfgReader> pReader);
    int GetPicAccessSettingInfo(PicAccessSettingInfo& info) override;

private:
    std::shared_ptr<const CLocalcfgReader> m_pReader;
};

} // namespace Setrix
