/*
 * Decides from the login manager alone whether the picture-search right is held. The sub-service
 * query must answer 0 and its menu rights must be read. One rights entry must then match one of
 * the ids or the code.
 */
#include "livevideo/CPicSearchRight.h"

#include <vector>

#include "idrel/CLoginManagerExternal.h"

namespace Lvw {

namespace {
const char* const kSubService = "videoex";
const long long kRightIds[] = {154003001LL, 154003008LL};
const char* const kRightCode = "003008";
} // namespace

bool CPicSearchRight::IsHeld(Idrel::CLoginManagerExternal* pLogin)
{
    // Any nonzero answer from either query counts as not held, as does a null manager.
    if (pLogin == nullptr || pLogin->QuerySubServiceExist(kSubService) != 0)
        return false;
    std::vector<Idrel::MenuRight_t> vecRight;
    if (pLogin->GetMenuRight(kSubService, vecRight) != 0)
        return false;
    for (const Idrel::MenuRight_t& right : vecRight) {
        for (const long long llId : kRightIds)
            if (right.llId == llId)
                return true;
        if (right.strCode == kRightCode)
            return true;
    }
    return false;
}

} // namespace Lvw
