/*
 * Parses INI text into one map whose key is the lower-cased section and key joined by a newline,
 * and answers lookups from that map. Load does not read the file itself: it copies the map of the
 * CIniFile that CIniFileCache keeps for the path, and LoadText is the parser the cache uses.
 */
#include "common/CIniFile.h"
#include "common/CIniFileCache.h"
#include "common/TextUtil.h"

#include <sstream>

#include <QString>

namespace Common {

bool CIniFile::Load(const std::string& strPath)
{
    bool bRead = false;
    const std::shared_ptr<const CIniFile> pIni = CIniFileCache::Get(QString::fromStdString(strPath), &bRead);
    // Copied, so this object never changes with the cache; after a failed read the cached object
    // is empty, and so is this one.
    m_mapValue = pIni->m_mapValue;
    return bRead;
}

void CIniFile::LoadText(const std::string& strText)
{
    m_mapValue.clear();
    std::string strBody = strText;
    if (strBody.compare(0, 3, "\xEF\xBB\xBF") == 0) // UTF-8 byte order mark written by Windows editors
        strBody.erase(0, 3);

    std::istringstream lines(strBody);
    std::string strLine;
    std::string strSection;
    while (std::getline(lines, strLine)) {
        strLine = Trim(strLine);
        if (strLine.empty() || strLine[0] == ';' || strLine[0] == '#')
            continue;
        if (strLine.front() == '[') {
            const size_t nClose = strLine.find(']');
            // A header without ] puts the following keys in section "": "[net" then "port=1"
            // stores the key "\nport".
            strSection = nClose == std::string::npos ? std::string() : Trim(strLine.substr(1, nClose - 1));
            continue;
        }
        const size_t nEqual = strLine.find('=');
        if (nEqual == std::string::npos)
            continue;
        const std::string strKey = Trim(strLine.substr(0, nEqual));
        if (strKey.empty())
            continue;
        std::string strValue = Trim(strLine.substr(nEqual + 1));
        // Only one enclosing pair is removed: ""x"" becomes "x".
        if (strValue.size() >= 2 && strValue.front() == '"' && strValue.back() == '"')
            strValue = strValue.substr(1, strValue.size() - 2);
        // The first occurrence wins, as with the Windows profile functions.
        m_mapValue.emplace(Key(strSection, strKey), strValue);
    }
}

bool CIniFile::Contains(const std::string& strSection, const std::string& strKey) const
{
    return m_mapValue.count(Key(strSection, strKey)) != 0;
}

std::string CIniFile::Value(const std::string& strSection, const std::string& strKey,
                            const std::string& strDefault) const
{
    const auto it = m_mapValue.find(Key(strSection, strKey));
    return it == m_mapValue.end() ? strDefault : it->second;
}

std::string CIniFile::Key(const std::string& strSection, const std::string& strKey)
{
    // getline splits on newlines, so no parsed name holds one, and section "a" with key "bc" never
    // meets section "ab" with key "c".
    return Lower(strSection) + '\n' + Lower(strKey);
}

} // namespace Common
