#include "vocel/CAudioTalkManager.h"

namespace Vocel {

CAudioTalkManager::CAudioTalkManager() = default;
CAudioTalkManager::~CAudioTalkManager() = default;

} // namespace Vocel
