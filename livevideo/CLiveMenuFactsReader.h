#pragma once
#include "livevideo/CLiveMenuModel.h"

namespace Quorin {
class CGroupManagerExternal;
}
namespace Idrel {
class CLoginManagerExternal;
}

namespace Lvw {

class QRealMonitorWnd;

// Reads what the right-click menu of a live cell needs to know (LiveMenuFacts_t) from a copy of the cell's
// record, the window's flags and the host services the menu holds. The menu's own switches are given.
// GUI thread only (the rights may be fetched from the platform on the first question).
class CLiveMenuFactsReader
{
public:
    // The menu's switches (see QRealMonitorMenu).
    struct Switches_t
    {
        bool bAlarmWndEntry = true;
        bool bEmbedded = false;
        bool bSuperviseEntry = false;
        bool bIllegalEntry = false;
        bool bPlaybackSwitchEntry = true;
    };

    // -1 when cell nWnd's record cannot be copied (the facts are left alone), else 0.
    static int Read(QRealMonitorWnd& wnd, int nWnd, Quorin::CGroupManagerExternal* pGroups,
                    Idrel::CLoginManagerExternal* pLogin, const Switches_t& switches, LiveMenuFacts_t& facts);

    // The channel and its device are found in the directory and the device's kind is neither 9 nor 10.
    static bool IsSubStream2Device(Quorin::CGroupManagerExternal* pGroups, const QString& strChannelId);
    // The user holds the menu right "vsl_002002"; held when there is no login manager.
    static bool HasPlaybackRight(Idrel::CLoginManagerExternal* pLogin);
    // Some cell of the window plays back, or has a preview that plays, requests or lost its stream.
    static bool AnyCellBusy(const QRealMonitorWnd& wnd);
};

} // namespace Lvw
