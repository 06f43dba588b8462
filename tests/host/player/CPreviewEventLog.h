#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "orvex/IObserver.h"

namespace PlayerTest {

// Records every preview result (business 26) with what the GUI thread needs of it and whether it
// arrived on the GUI thread. Other businesses are counted as foreign.
class CPreviewEventLog : public Orvex::IObserver
{
public:
    struct Event
    {
        int nType = 0;
        int nResult = 0;
        int nHandle = 0;
        int nUserError = 0;
        std::string strIp;
        int nPort = 0;
        std::string strCode;
        bool bForceMain = false;
        bool bOnGuiThread = false;
    };

    void NotifyObserver(std::shared_ptr<Orvex::BaseParam> pParam) override;

    std::vector<Event> All() const;
    std::vector<Event> Of(int nHandle) const;
    std::vector<int> TypesOf(int nHandle) const;
    bool Has(int nHandle, int nType) const;
    // The first event of that type for the handle; a default event when there is none.
    Event First(int nHandle, int nType) const;
    int ForeignCount() const;

private:
    mutable std::mutex m_mutex;
    std::vector<Event> m_vecEvent;
    int m_nForeign = 0;
};

} // namespace PlayerTest
