#include "velmo/CPlayerCtrl.h"

#include "velmo/CPlayerWnd.h"

namespace Velmo {

// Placeholder until playback plays: every call fails.
class CPlayerCtrl::CImpl
{
public:
    CPlayerWnd* pWnd = nullptr;
};

CPlayerCtrl::CPlayerCtrl(QWidget* pParent, int, bool) : QWidget(pParent), m_pImpl(new CImpl)
{
    m_pImpl->pWnd = new CPlayerWnd(this);
}
CPlayerCtrl::~CPlayerCtrl() = default;
int CPlayerCtrl::Init(Orvex::CInterfaceSetManager*) { return -1; }
void CPlayerCtrl::UnInit() {}
void CPlayerCtrl::SetSimplePlaybackMode(bool) {}
bool CPlayerCtrl::IsSimplePlaybackMode() const { return false; }
CPlayerWnd* CPlayerCtrl::GetPlayerWnd() const { return m_pImpl->pWnd; }
int CPlayerCtrl::SetWndDivision(int, bool) { return -1; }
int CPlayerCtrl::GetSelectWndIndex() const { return 0; }
int CPlayerCtrl::SetSelectedWndIndex(int) { return -1; }
int CPlayerCtrl::GotoNextWnd(int) { return -1; }
int CPlayerCtrl::QueryRecord(int, const Revana::RecordQueryParam&, int, int64_t, bool, const std::string&,
                             const std::string&, const Quorin::ChannelInfo&, bool)
{
    return -1;
}
void CPlayerCtrl::CloseAllPlayback() {}

} // namespace Velmo
