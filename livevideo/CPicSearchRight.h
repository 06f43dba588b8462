#pragma once

namespace Idrel {
class CLoginManagerExternal;
}

namespace Lvw {

// Whether the operator may search pictures from a live cell (the toolbar's "Picture Search" button of
// clients other than the workdesk ones): the login manager reports the sub-service "videoex" and its menu
// rights hold the entry 154003001 or 154003008, or one whose code is "003008". Asks only what the login
// manager keeps, so it may run on the GUI thread; a null manager or rights not known yet hold nothing.
// Plain rule, no state.
class CPicSearchRight
{
public:
    static bool IsHeld(Idrel::CLoginManagerExternal* pLogin);
};

} // namespace Lvw
