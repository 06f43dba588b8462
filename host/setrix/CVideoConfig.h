#pragma once
#include <memory>

#include "setrix/CLocalcfgReader.h"
#include "setrix/CVideoConfigExternal.h"

namespace Setrix {

// Video display settings from Localcfg.ini:
//   [Video]
//   ivsShow=1              1 draws the intelligent-video rules and objects over live pictures, 0 not
// Thread-safe.
class CVideoConfig : public CVideoConfigExternal
{
public:
    explicit CVideoConfig(std::shared_ptr<const CLocalcfgReader> pReader);
    int GetVideoSettingInfo(VideoSettingInfo* pInfo) override;

private:
    std::shared_ptr<const CLocalcfgReader> m_pReader;
};

} // namespace Setrix
