/*
 * Wraps the cache lookup of one INI file with logging that happens once per absence. Two static
 * helpers turn a value into a bounded whole number or into text, and fall back to the default
 * whenever the key is absent or the value is unusable.
 */
#include "setrix/CLocalcfgReader.h"

#include <cerrno>
#include <cstdlib>

#include <QString>

#include "common/CIniFileCache.h"
#include "kvl/HostLog.h"

namespace Setrix {

CLocalcfgReader::CLocalcfgReader(std::string strFile)
    : m_strFile(std::move(strFile))
{
}

std::shared_ptr<const Common::CIniFile> CLocalcfgReader::Read() const
{
    bool bRead = false;
    std::shared_ptr<const Common::CIniFile> pIni = Common::CIniFileCache::Get(QString::fromStdString(m_strFile),
                                                                              &bRead);
    // A successful read rearms the message, so a file that disappears again is reported again;
    // exchange lets only the first caller log it.
    if (bRead)
        m_bMissingLogged = false;
    else if (!m_bMissingLogged.exchange(true))
        HOST_LOG_INFO("cannot read %s; the default record and picture settings are used", m_strFile.c_str());
    return pIni;
}

int CLocalcfgReader::IntValue(const Common::CIniFile& ini, const char* szSection, const char* szKey, int nDefault,
                              int nMin, int nMax)
{
    if (!ini.Contains(szSection, szKey))
        return nDefault;
    const std::string strValue = ini.Value(szSection, szKey);
    // errno is cleared first because strtol only sets it, on overflow, and never resets it.
    errno = 0;
    char* pEnd = nullptr;
    const long lValue = std::strtol(strValue.c_str(), &pEnd, 10);
    // Rejected: an empty value, an overflow, a value with no digits, trailing characters ("30 min"
    // and "30 " both fail) and anything out of range, e.g. "1500" against 0..1440. strtol skips
    // leading spaces, so " 30" passes.
    if (strValue.empty() || errno != 0 || pEnd == strValue.c_str() || *pEnd != '\0' || lValue < nMin || lValue > nMax) {
        HOST_LOG_ERROR("[%s] %s=%s is not a whole number from %d to %d; %d is used", szSection, szKey, strValue.c_str(),
                       nMin, nMax, nDefault);
        return nDefault;
    }
    // The cast cannot lose value because lValue lies within [nMin, nMax], both of which are ints.
    return static_cast<int>(lValue);
}

std::string CLocalcfgReader::TextValue(const Common::CIniFile& ini, const char* szSection, const char* szKey,
                                       const std::string& strDefault)
{
    // A key that is present but empty returns an empty string, not the default.
    return ini.Contains(szSection, szKey) ? ini.Value(szSection, szKey) : strDefault;
}

} // namespace Setrix
