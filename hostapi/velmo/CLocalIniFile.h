#pragma once
#include <QString>
#include <QVariant>

namespace Velmo {

class CLocalIniFile
{
public:
    // Value of [strSection] strKey in strFile (relative to the client's working folder unless absolute);
    // an invalid QVariant when the file, the section or the key is absent, or when the file is not an INI
    // file. Names match case-insensitively; values come back as text, trimmed, without surrounding double
    // quotes. An empty section reads the keys before the first section. The file is read once and again
    // only when it changes; one larger than 1 MiB or holding binary data is logged and set aside as
    // "<file>.bad" (see Common::CWorkFolderFile). Any thread.
    static QVariant ReadValue(const QString& strSection, const QString& strKey, const QString& strFile);
};

} // namespace Velmo
