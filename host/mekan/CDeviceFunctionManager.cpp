#include "mekan/CDeviceFunctionManager.h"

#include "mekan/CPtzService.h"

namespace Mekan {

CDeviceFunctionManager::CDeviceFunctionManager(std::shared_ptr<Orvex::CPlatformSession> pSession)
    : m_pPtz(new CPtzService())
{
    if (pSession)
        m_pRemoteRecord.reset(new CRemoteRecordService(
            std::move(pSession), [this](const std::shared_ptr<Orvex::BaseParam>& pParam) { Notify(pParam); }));
}

CDeviceFunctionManager::~CDeviceFunctionManager()
{
    // The remote-record thread notifies through this manager: end it while the observer list exists.
    m_pRemoteRecord.reset();
}

CDeviceFunctionExternal* CDeviceFunctionManager::GetDeviceFunctionExternal()
{
    return m_pRemoteRecord.get();
}

CPtzExternal* CDeviceFunctionManager::GetPtz()
{
    return m_pPtz.get();
}

} // namespace Mekan
