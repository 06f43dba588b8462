/*
 * Resolves the catalogue file's absolute path once, at construction, and hands each caller a new
 * CLocalRecordDB on that path, which DestroyLocalRecordDB deletes again.
 */
#include "arkiv/CLocalDBManager.h"

#include <QDir>

#include "arkiv/CLocalRecordDB.h"

namespace Arkiv {

CLocalDBManager::CLocalDBManager(const std::string& strWorkDir)
{
    const QString strFolder = strWorkDir.empty() ? QDir::currentPath() : QString::fromStdString(strWorkDir);
    m_strFile = QDir(strFolder).absoluteFilePath(QString::fromLatin1(kFileName));
}

CLocalDBManager::~CLocalDBManager() = default;

CLocalRecordDBExternal* CLocalDBManager::CreateLocalRecordDB()
{
    // Each call makes a separate connection with its own name; the caller owns it until it is
    // passed back.
    return new CLocalRecordDB(m_strFile);
}

void CLocalDBManager::DestroyLocalRecordDB(CLocalRecordDBExternal* pDB)
{
    delete pDB;
}

} // namespace Arkiv
