/*
 * Keeps each cell's preview count balanced. Take marks the record counted, remembers the name it
 * counted under and raises the shared play bookkeeping. GiveBack clears the mark and lowers the
 * bookkeeping under that remembered name. Each step then tells the optional report.
 */
#include "livevideo/CPreviewCounter.h"

#include <utility>

#include "rurav/KvSingleton.h"
#include "velmo/CGlobalPlayInfo.h"

namespace Lvw {

namespace {
// The host's count type of the window's own preview bookkeeping.
const int kCountTypeWindow = 0;

Velmo::CGlobalPlayInfo& PlayInfo()
{
    return RuRAV::KvSingleton<Velmo::CGlobalPlayInfo>::Instance();
}
} // namespace

CPreviewCounter::CPreviewCounter(Report report)
    : m_report(std::move(report))
{
}

void CPreviewCounter::Take(WndChannel_Info_t& info) const
{
    if (info.bPreviewCounted)
        return;
    info.bPreviewCounted = true;
    // The name is stored in the record so the matching GiveBack uses this exact name.
    info.strCountedName = info.NameForCount();
    PlayInfo().IncreasePreviewCount(info.strCountedName, kCountTypeWindow);
    if (m_report)
        m_report(info.strCountedName, true);
}

void CPreviewCounter::GiveBack(WndChannel_Info_t& info) const
{
    if (!info.bPreviewCounted)
        return;
    info.bPreviewCounted = false;
    // Copied before clearing, so the release uses the name taken even if NameForCount would now
    // give another.
    const QString strName = info.strCountedName;
    info.strCountedName.clear();
    PlayInfo().DecreasePreviewCount(strName, kCountTypeWindow);
    if (m_report)
        m_report(strName, false);
}

} // namespace Lvw
