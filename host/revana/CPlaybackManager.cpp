#include "revana/CPlaybackManager.h"

namespace Revana {

CPlaybackManager::CPlaybackManager() = default;
CPlaybackManager::~CPlaybackManager() = default;

} // namespace Revana
