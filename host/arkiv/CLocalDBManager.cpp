#include "arkiv/CLocalDBManager.h"

namespace Arkiv {

CLocalDBManager::CLocalDBManager() = default;
CLocalDBManager::~CLocalDBManager() = default;

} // namespace Arkiv
