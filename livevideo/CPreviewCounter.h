#pragma once
#include <functional>

#include <QString>

#include "livevideo/WndChannelInfo.h"

namespace Lvw {

// The preview counts of the live window's cells. A cell's stream is counted from its "stream obtained" result
// until it is closed or lost: in the host's play bookkeeping (count type 0) and, through the report
// callback, in the page's counts. Every count taken is given back exactly once, under the name it was taken
// under, whatever the order of results and closes; the record remembers whether and how it is counted.
//
// Thread: GUI thread only.
class CPreviewCounter
{
public:
    // Called with the counted name and true when a count is taken, false when it is given back.
    using Report = std::function<void(const QString& strName, bool bAdd)>;
    explicit CPreviewCounter(Report report);

    // Counts the cell's stream unless it is counted already.
    void Take(WndChannel_Info_t& info) const;
    // Gives the cell's count back if it holds one.
    void GiveBack(WndChannel_Info_t& info) const;

private:
    Report m_report;
};

} // namespace Lvw
