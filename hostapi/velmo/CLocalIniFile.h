#pragma once
#include <QString>
#include <QVariant>

namespace Velmo {

class CLocalIniFile
{
public:
    // Value of [strSection] strKey in strFile (relative to the client's working folder unless absolute);
    // an invalid QVariant when the file, the section or the key is absent, or when the file is not a
    // well-formed INI file (logged). Values come back as text, trimmed, without surrounding double quotes;
    // the file is read afresh on every call. An empty section reads the keys before the first section.
    static QVariant ReadValue(const QString& strSection, const QString& strKey, const QString& strFile);
};

} // namespace Velmo
