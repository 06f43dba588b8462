/*
 * Reads the single [Video] ivsShow flag, bounded to 0 or 1, afresh on each call.
 */
#include "setrix/CVideoConfig.h"

namespace Setrix {

CVideoConfig::CVideoConfig(std::shared_ptr<const CLocalcfgReader> pReader)
    : m_pReader(std::move(pReader))
{
}

int CVideoConfig::GetVideoSettingInfo(VideoSettingInfo* pInfo)
{
    // A null output pointer is the only case that returns -1.
    if (pInfo == nullptr)
        return -1;
    const std::shared_ptr<const Common::CIniFile> pIni = m_pReader->Read();
    const Common::CIniFile& ini = *pIni;
    const VideoSettingInfo defaults;
    pInfo->nIvsShow = CLocalcfgReader::IntValue(ini, "Video", "ivsShow", defaults.nIvsShow, 0, 1);
    return 0;
}

} // namespace Setrix
