#pragma once
#include <map>
#include <string>

namespace Common {

// Read-only view of a Windows-style INI file ("[Section]", "key=value", ";" or "#" comments).
// Section and key names match case-insensitively, as the client's INI files have always been read;
// values are kept verbatim apart from surrounding blanks and one pair of enclosing quotes, so paths with commas or
// backslashes survive. Keys before the first section belong to the section "". Lines of another shape are
// passed over. Plain value class.
class CIniFile
{
public:
    // Reads strPath through CIniFileCache (bounded, read again only when it changed; a file too big or not text
    // is set aside); false (and an empty view) when the file cannot be read. A missing file is normal.
    bool Load(const std::string& strPath);
    void LoadText(const std::string& strText);

    bool Contains(const std::string& strSection, const std::string& strKey) const;
    std::string Value(const std::string& strSection, const std::string& strKey,
                      const std::string& strDefault = std::string()) const;

private:
    static std::string Key(const std::string& strSection, const std::string& strKey);
    std::map<std::string, std::string> m_mapValue;
};

} // namespace Common
