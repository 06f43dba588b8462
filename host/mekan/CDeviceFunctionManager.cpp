#include "mekan/CDeviceFunctionManager.h"

namespace Mekan {

CDeviceFunctionManager::CDeviceFunctionManager() = default;
CDeviceFunctionManager::~CDeviceFunctionManager() = default;

} // namespace Mekan
