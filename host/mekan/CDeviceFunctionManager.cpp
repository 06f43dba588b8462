#include "mekan/CDeviceFunctionManager.h"

#include "mekan/CPtzService.h"

namespace Mekan {

CDeviceFunctionManager::CDeviceFunctionManager()
    : m_pPtz(new CPtzService())
{
}

CDeviceFunctionManager::~CDeviceFunctionManager() = default;

CPtzExternal* CDeviceFunctionManager::GetPtz()
{
    return m_pPtz.get();
}

} // namespace Mekan
