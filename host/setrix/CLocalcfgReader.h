#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "common/CIniFile.h"

namespace Setrix {

// Reads the client's local configuration file (Localcfg.ini) and turns its values into settings with their
// defaults: a missing file, a missing key or a value that is not usable keeps the default. The file is read
// once and again only when it changes (Common::CIniFileCache, which also bounds it and sets aside a bad one).
// A missing file is logged once until it appears again; an unusable value each time it is asked for.
// Thread-safe.
class CLocalcfgReader
{
public:
    explicit CLocalcfgReader(std::string strFile);

    // The file's contents; empty (all defaults) when it cannot be read. Never null.
    std::shared_ptr<const Common::CIniFile> Read() const;

    // [strSection] strKey as a whole number within [nMin, nMax]; nDefault when absent or unusable.
    static int IntValue(const Common::CIniFile& ini, const char* szSection, const char* szKey, int nDefault, int nMin,
                        int nMax);
    // [strSection] strKey as text; strDefault when absent.
    static std::string TextValue(const Common::CIniFile& ini, const char* szSection, const char* szKey,
                                 const std::string& strDefault);

    const std::string& GetFile() const { return m_strFile; }

private:
    const std::string m_strFile;
    mutable std::atomic<bool> m_bMissingLogged{false};
};

} // namespace Setrix
