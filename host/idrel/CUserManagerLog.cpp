/*
 * Forwards UpdateExternalLog to the member operation log, which queues the entry.
 */
#include "idrel/CUserManager.h"

namespace Idrel {

int CUserManager::UpdateExternalLog(const char* szText, int nType, const std::string& strModule)
{
    return m_operationLog.Write(szText, nType, strModule);
}

} // namespace Idrel
