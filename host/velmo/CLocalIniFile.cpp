#include "velmo/CLocalIniFile.h"

#include <QDir>

#include "common/CIniFileCache.h"
#include "rurav/KvDir.h"

namespace Velmo {

namespace {
QString ResolveIniPath(const QString& strFile)
{
    if (QDir::isAbsolutePath(strFile))
        return strFile;
    return QDir(RuRAV::KvDir::GetCurrentPath()).filePath(strFile);
}
} // namespace

QVariant CLocalIniFile::ReadValue(const QString& strSection, const QString& strKey, const QString& strFile)
{
    if (strFile.isEmpty() || strKey.isEmpty())
        return QVariant();
    // Asked on every poll: the parsed file is shared and read again only when it changed.
    const std::shared_ptr<const Common::CIniFile> pIni = Common::CIniFileCache::Get(ResolveIniPath(strFile));
    const std::string strSectionName = strSection.toStdString(), strKeyName = strKey.toStdString();
    if (!pIni->Contains(strSectionName, strKeyName))
        return QVariant();
    return QString::fromStdString(pIni->Value(strSectionName, strKeyName));
}

} // namespace Velmo
