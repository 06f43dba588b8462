/*
 * Builds the snapshot settings on every call from a fresh read through the shared reader, so a
 * change to the file shows up on the next call. Each numeric value is bounded on its own and falls
 * back to its own default. The format is only checked and logged; the result always carries the
 * default format.
 */
#include "setrix/CPicAccessConfig.h"

#include <algorithm>
#include <cctype>

#include "kvl/HostLog.h"

namespace Setrix {

namespace {
const char* const kSection = "Picture";

// Lowers byte by byte. The unsigned char parameter keeps tolower from receiving a negative value
// for non-ASCII bytes.
std::string Lower(std::string strText)
{
    std::transform(strText.begin(), strText.end(), strText.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return strText;
}
} // namespace

CPicAccessConfig::CPicAccessConfig(std::shared_ptr<const CLocalcfgReader> pReader)
    : m_pReader(std::move(pReader))
{
}

int CPicAccessConfig::GetPicAccessSettingInfo(PicAccessSettingInfo& info)
{
    const std::shared_ptr<const Common::CIniFile> pIni = m_pReader->Read();
    // Read never returns null, so the dereference needs no check.
    const Common::CIniFile& ini = *pIni;
    const PicAccessSettingInfo defaults;
    info.strPicturePath = CLocalcfgReader::TextValue(ini, kSection, "path", defaults.strPicturePath);
    info.nPicNameRule = CLocalcfgReader::IntValue(ini, kSection, "nameRule", defaults.nPicNameRule, 0, 2);
    // The host writes the frames as the platform sends them (JPEG): another type would be a lie in the name.
    const std::string strFormat = Lower(CLocalcfgReader::TextValue(ini, kSection, "format", defaults.strPicFormat));
    // After lowering, "JPG" and "Jpeg" also pass; any other value is logged again on every call.
    if (strFormat != "jpg" && strFormat != "jpeg")
        HOST_LOG_ERROR("[Picture] format=%s is not written by this client; %s is used", strFormat.c_str(),
                       defaults.strPicFormat.c_str());
    // The default is set even when the file says "jpeg", so callers always see one spelling.
    info.strPicFormat = defaults.strPicFormat;
    // For example, continuousCount=25 lies outside 1..20, so it is logged and the default count is
    // used.
    info.nContinuousCount = CLocalcfgReader::IntValue(ini, kSection, "continuousCount", defaults.nContinuousCount, 1,
                                                      20);
    info.nContinuousIntervalMs = CLocalcfgReader::IntValue(ini, kSection, "continuousIntervalMs",
                                                           defaults.nContinuousIntervalMs, 100, 10000);
    return 0;
}

} // namespace Setrix
