#pragma once
#include <QString>
#include <QVariant>

namespace Velmo {

class CLocalIniFile
{
public:
    // Value of [strSection] strKey in strFile (relative to the client's working folder unless absolute);
    // an invalid QVariant when the file, the section or the key is absent.
    static QVariant ReadValue(const QString& strSection, const QString& strKey, const QString& strFile);
};

} // namespace Velmo
