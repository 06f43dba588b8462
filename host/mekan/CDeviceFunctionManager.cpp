#include "mekan/CDeviceFunctionManager.h"

namespace Mekan {

CDeviceFunctionManager::CDeviceFunctionManager(std::shared_ptr<Orvex::CPlatformSession> pSession)
{
    if (pSession)
        m_pRemoteRecord.reset(new CRemoteRecordService(
            std::move(pSession), [this](const std::shared_ptr<Orvex::BaseParam>& pParam) { Notify(pParam); }));
}

CDeviceFunctionManager::~CDeviceFunctionManager()
{
    m_pRemoteRecord.reset();
}

CDeviceFunctionExternal* CDeviceFunctionManager::GetDeviceFunctionExternal()
{
    return m_pRemoteRecord.get();
}

} // namespace Mekan
