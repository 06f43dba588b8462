#include "lumora/CPreviewManager.h"

namespace Lumora {

CPreviewManager::CPreviewManager() = default;
CPreviewManager::~CPreviewManager() = default;

} // namespace Lumora
