#include "velmo/CLocalIniFile.h"

#include <sstream>

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "kvl/DPrintLog.h"
#include "rurav/KvDir.h"

namespace Velmo {

namespace {
QString ResolveIniPath(const QString& strFile)
{
    if (QDir::isAbsolutePath(strFile))
        return strFile;
    return QDir(RuRAV::KvDir::GetCurrentPath()).filePath(strFile);
}

void LogError(int nLine, const QString& strPath, const char* pReason)
{
    kvl::DPrintLog::instance()->Log("CLocalIniFile", nLine, "Velmo::CLocalIniFile::ReadValue", "", 6,
                                    "cannot read ini file %s: %s", strPath.toUtf8().constData(), pReason);
}

// The file is read afresh on every call: the client and the operator edit it while we run, and a reader
// that caches by size and time stamp misses an edit of the same length made within the same moment.
bool ParseIniFile(const QString& strPath, boost::property_tree::ptree& tree)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly)) {
        LogError(__LINE__, strPath, "cannot open");
        return false;
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3); // a byte order mark left by an editor
    std::istringstream stream(bytes.toStdString());
    try {
        boost::property_tree::ini_parser::read_ini(stream, tree);
    } catch (const boost::property_tree::ini_parser_error& error) {
        LogError(__LINE__, strPath, error.what());
        return false;
    }
    return true;
}

QString Unquote(const QString& strValue)
{
    if (strValue.size() >= 2 && strValue.startsWith(QLatin1Char('"')) && strValue.endsWith(QLatin1Char('"')))
        return strValue.mid(1, strValue.size() - 2);
    return strValue;
}
} // namespace

QVariant CLocalIniFile::ReadValue(const QString& strSection, const QString& strKey, const QString& strFile)
{
    if (strFile.isEmpty() || strKey.isEmpty())
        return QVariant();
    const QString strPath = ResolveIniPath(strFile);
    if (!QFileInfo(strPath).isFile())
        return QVariant(); // an absent file is normal: every value then takes its default

    boost::property_tree::ptree tree;
    if (!ParseIniFile(strPath, tree))
        return QVariant();

    const boost::property_tree::ptree* pSection = &tree;
    if (!strSection.isEmpty()) {
        const auto itSection = tree.find(strSection.toStdString());
        if (itSection == tree.not_found())
            return QVariant();
        pSection = &itSection->second;
    }
    const auto itKey = pSection->find(strKey.toStdString());
    if (itKey == pSection->not_found() || !itKey->second.empty())
        return QVariant(); // absent, or the name of a section rather than of a key
    return Unquote(QString::fromStdString(itKey->second.data()));
}

} // namespace Velmo
